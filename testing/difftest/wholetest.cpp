#include "testing/difftest/wholetest.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <future>
#include <iostream>
#include <map>
#include <mutex>
#include <set>

#include "testing/difftest/whole.h"
#include "testing/support/files.h"

namespace fs = std::filesystem;

namespace difftest {
namespace {

using whole::Program;

// A whole program's run takes well under a million TQVM instructions and 30 million AVR
// cycles (its interpreter steps are bounded); one that has not ended by these never will.
constexpr Limits RunLimits = {4000000, 100000000};

// A build of a program: a back end, with or without useless-code removal.
struct Config {
    int backend;
    bool useless;
    std::string Name(const std::vector<Backend>& backends) const {
        return backends[static_cast<size_t>(backend)].name + (useless ? "" : " no-useless-code");
    }
};

const std::vector<Config>& Configs() {
    static const std::vector<Config> configs = {{0, true}, {1, true}, {0, false}, {1, false}};
    return configs;
}

// The runs of a program, by configuration name.
using Runs = std::map<std::string, Run>;

// How a program disagrees: "tq output", "native build", "tq no-useless-code run" ..., each
// with the gist of the complaint (the first error, without its numbers), so that the
// reducer keeps the fault it started from and does not drift to another one.
using Verdict = std::map<std::string, std::string>;

std::string Gist(const std::string& fault) {
    size_t at = fault.find("rror: ");
    at = at == std::string::npos ? 0 : at + 6;
    std::string gist;
    for (size_t k = at; k < fault.size() && gist.size() < 80 && fault[k] != '\n'; k++)
        if (!std::isdigit(static_cast<unsigned char>(fault[k]))) gist += fault[k];
    return gist;
}

class WholeCampaign {
public:
    WholeCampaign(const Campaign& c, const whole::Groups& groups, bool pbasic)
        : c_(c), groups_(groups), dialect_(pbasic ? whole::Dialect::PBasic : whole::Dialect::Vandrel),
          backends_(Backends(c.tools, RunLimits)) {}

    int Run();

private:
    Runs Try(const Program& program, const std::set<std::string>& only = {}) const;
    Verdict Judge(const std::vector<std::string>& expected, const Runs& runs) const;
    Program Reduce(Program program, const Verdict& verdict) const;
    std::string Finding(const Program& program, const std::vector<std::string>& expected, const Runs& runs,
                        const Verdict& verdict) const;
    std::string Describe(const std::vector<std::string>& expected, const Runs& runs) const;
    void Count(const Program& program, const Verdict& verdict);
    void Stats() const;

    const Campaign& c_;
    const whole::Groups& groups_;
    const whole::Dialect dialect_;
    const std::vector<Backend> backends_;
    std::mutex mutex_;
    // per group: programs that hold it, agreed, disagreed on each back end
    struct Counts {
        int programs = 0, agreed = 0, tq = 0, native = 0;
    };
    std::map<std::string, Counts> counts_;
};

// Builds and runs the program in every configuration (or those named), the TQ builds
// beside the native ones.
Runs WholeCampaign::Try(const Program& program, const std::set<std::string>& only) const {
    const vdtest::ScratchDir scratch("wholetest");
    const std::string source = scratch / "prog.bas";
    vdtest::WriteText(source, whole::Render(program));
    const std::vector<std::string> options = whole::Options(program);
    auto side = [&](int backend) {
        Runs runs;
        for (const Config& config : Configs()) {
            const std::string name = config.Name(backends_);
            if (config.backend != backend || (!only.empty() && !only.count(name))) continue;
            std::vector<std::string> extra = options;
            if (!config.useless) extra.push_back("--optimize=no-useless-code");
            runs[name] = BuildAndRun(c_.tools, backends_[static_cast<size_t>(backend)], extra, source,
                                     scratch / (backends_[static_cast<size_t>(backend)].name + (config.useless ? "" : "-nu")));
        }
        return runs;
    };
    std::future<Runs> native = std::async(std::launch::async, side, 1);
    Runs runs = side(0);
    runs.merge(native.get());
    return runs;
}

Verdict WholeCampaign::Judge(const std::vector<std::string>& expected, const Runs& runs) const {
    Verdict v;
    for (const auto& [name, run] : runs) {
        if (!run.built) v[name + " build"] = Gist(run.fault);
        else if (!run.ran) v[name + " run"] = Gist(run.fault);
        else if (run.output != expected) v[name + " output"] = "";
    }
    return v;
}

bool Shares(const Verdict& a, const Verdict& b) {
    for (const auto& [kind, gist] : a)
        if (b.count(kind) && b.at(kind) == gist) return true;
    return false;
}

std::string Kinds(const Verdict& verdict) {
    std::string text;
    for (const auto& entry : verdict) text += (text.empty() ? "" : ", ") + entry.first;
    return text;
}

// The configurations a verdict names.
std::set<std::string> Named(const Verdict& verdict) {
    std::set<std::string> names;
    for (const auto& entry : verdict) names.insert(entry.first.substr(0, entry.first.rfind(' ')));
    return names;
}

// Delta reduction: the first smaller variant that is valid and still disagrees in the
// same way takes the program's place, and the search goes on from the same variant; it
// ends when no variant is left or the tries run out.
Program WholeCampaign::Reduce(Program program, const Verdict& verdict) const {
    constexpr int Budget = 400;
    const std::set<std::string> configs = Named(verdict);
    int tries = 0;
    size_t from = 0;
    while (tries < Budget) {
        std::vector<Program> variants = whole::Smaller(program);
        bool found = false;
        for (size_t k = std::min(from, variants.size()); k < variants.size() && tries < Budget && !found; k++) {
            const whole::Outcome o = whole::Interpret(variants[k]);
            if (!o.Valid()) continue;
            tries++;
            if (!Shares(Judge(o.lines, Try(variants[k], configs)), verdict)) continue;
            program = std::move(variants[k]);
            from = k;
            found = true;
        }
        if (found) continue;
        if (from == 0) break;  // a whole pass found nothing smaller
        from = 0;              // once more from the start
    }
    return program;
}

// Where each run parts from the expected lines.
std::string WholeCampaign::Describe(const std::vector<std::string>& expected, const Runs& runs) const {
    std::string text;
    for (const auto& [name, run] : runs) {
        if (!run.fault.empty()) text += name + ": " + OneLine(run.fault) + "\n";
        if (!run.built || run.output == expected) continue;
        size_t k = 0;
        while (k < run.output.size() && k < expected.size() && run.output[k] == expected[k]) k++;
        text += name + ": line " + std::to_string(k + 1) + " is \"" + (k < run.output.size() ? run.output[k] : "(none)") +
                "\", not \"" + (k < expected.size() ? expected[k] : "(none)") + "\"\n";
    }
    return text;
}

std::string WholeCampaign::Finding(const Program& program, const std::vector<std::string>& expected, const Runs& runs,
                                   const Verdict& verdict) const {
    std::vector<std::string> notes;
    notes.push_back("Disagreement: " + Kinds(verdict) + ".");
    for (const std::string& line : SplitLines(Describe(expected, runs))) notes.push_back(line);
    notes.push_back("The expect-console lines are the reference interpreter's.");
    return whole::Render(program, notes, expected);
}

void WholeCampaign::Count(const Program& program, const Verdict& verdict) {
    bool tq = false, native = false;
    for (const auto& entry : verdict) {
        tq = tq || entry.first.rfind("tq", 0) == 0;
        native = native || entry.first.rfind("native", 0) == 0;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    auto add = [&](const std::string& group) {
        Counts& counts = counts_[group];
        counts.programs++;
        counts.agreed += verdict.empty();
        counts.tq += tq;
        counts.native += native;
    };
    for (const std::string& feature : program.features) add(feature);
    add("(all)");
}

void WholeCampaign::Stats() const {
    std::printf("%-12s %8s %8s %12s %16s\n", "group", "programs", "agreed", "disagreed tq", "disagreed native");
    for (const auto& [feature, counts] : counts_)
        std::printf("%-12s %8d %8d %12d %16d\n", feature.c_str(), counts.programs, counts.agreed, counts.tq, counts.native);
}

int WholeCampaign::Run() {
    if (c_.show) {
        const Program program = whole::Generate(c_.seed, groups_, dialect_);
        std::cout << whole::Render(program, {}, whole::Interpret(program).lines);
        return 0;
    }
    if (!c_.out.empty()) fs::create_directories(c_.out);
    Tally tally(c_);
    std::mutex print;
    RunParallel(c_.jobs, c_.count, [&](int n) {
        const uint64_t seed = c_.seed + static_cast<uint64_t>(n);
        const Program program = whole::Generate(seed, groups_, dialect_);
        const std::vector<std::string> expected = whole::Interpret(program).lines;
        const Runs runs = Try(program);
        const Verdict verdict = Judge(expected, runs);
        Count(program, verdict);
        tally.Done(verdict.empty());
        if (verdict.empty()) return;
        std::string report = "seed " + std::to_string(seed) + ": " + Kinds(verdict);
        for (const std::string& line : SplitLines(Describe(expected, runs))) report += "\n  " + line;
        if (!c_.out.empty()) {
            const Program reduced = Reduce(program.Clone(), verdict);
            const std::vector<std::string> lines = whole::Interpret(reduced).lines;
            const Runs again = Try(reduced);
            const std::string path = c_.out + "/seed" + std::to_string(seed) + ".bas";
            vdtest::WriteText(path, Finding(reduced, lines, again, Judge(lines, again)));
            report += "\n  reduced: " + path;
        }
        const std::lock_guard<std::mutex> lock(print);
        std::cout << report << std::endl;
    });
    if (c_.stats) Stats();
    std::cout << tally.Summary(std::string(dialect_ == whole::Dialect::PBasic ? "pbasic:" : "") + groups_.Names()) << std::endl;
    return tally.Disagreed() ? 1 : 0;
}

}  // namespace

int RunWhole(const Campaign& campaign, const whole::Groups& groups, bool pbasic) {
    return WholeCampaign(campaign, groups, pbasic).Run();
}

}  // namespace difftest
