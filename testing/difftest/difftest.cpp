// difftest: generates programs (program.h), builds each for a TQ device and for the
// ATmega328P, runs them in the test interpreter and in the simulator, and compares the
// lines: each item's folded line against its computed twin, and back end against back
// end. A program that disagrees is reduced to a small one, written with its
// `' expect-console:` lines to the folder --out names.
//
//   difftest --vandrel P --tqvmrun P --avrsim P [--seed N] [--count N] [--items N]
//            [--groups LIST] [--jobs N] [--out DIR] [--show] [--stats] [--progress]
//            [--whole [--language pbasic]]
//
// --whole: whole programs (whole.h) in place of items, each compared with the lines its
// reference interpreter gives, built with and without --optimize=no-useless-code
// (wholetest.cpp).
// --groups: "all" (the default) or names separated by commas, "-name" leaving one out,
// as in "all,-single,-string". --show prints the first program's text and runs nothing.
// --stats ends with a table: for each type, operator, routine and statement form, the
// items that used it and those of them that disagreed. --progress keeps a line on the
// standard error that says how far the campaign is.
// Exit status: 0 every program agreed, 1 some disagreed, 2 wrong usage.
#include <cstdio>
#include <filesystem>
#include <future>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testing/difftest/program.h"
#include "testing/difftest/runner.h"
#include "testing/difftest/wholetest.h"
#include "testing/support/files.h"

namespace fs = std::filesystem;
using difftest::Program;

namespace {

struct Options : difftest::Campaign {
    int items = 16;
    std::string groupsText = "all";
    bool whole = false;
    std::string language = "vandrel";
    difftest::Groups groups;
    difftest::whole::Groups wholeGroups;  // the groups of --whole
};

// What one back end did with a program, its lines by their tag: "K3 12" is "K3" -> "12".
struct Run : difftest::Run {
    std::map<std::string, std::string> lines;
};

struct Outcome {
    Run tq, native;
};

// How a program disagrees: kinds of difference ("tq build", "fold tq", "back ends" ...)
// and the items that show them.
struct Verdict {
    std::set<std::string> kinds;
    std::set<int> items;
    bool Agreed() const { return kinds.empty(); }
};

void ReadLines(Run& run) {
    for (const std::string& line : run.output) {
        const size_t space = line.find(' ');
        const std::string tag = line.substr(0, space);
        run.lines[tag] = space == std::string::npos ? "" : line.substr(space + 1);
    }
}

Outcome Try(const Options& o, const Program& program) {
    const vdtest::ScratchDir scratch("difftest");
    const std::string source = scratch / "prog.bas";
    vdtest::WriteText(source, difftest::Render(program));
    // the two back ends side by side: a program's time is the slower one's
    const std::vector<difftest::Backend> backends = difftest::Backends(o.tools, {10000000, 400000000});
    std::future<difftest::Run> native = std::async(std::launch::async, [&] {
        return difftest::BuildAndRun(o.tools, backends[1], {}, source, scratch / "native");
    });
    Outcome outcome;
    static_cast<difftest::Run&>(outcome.tq) = difftest::BuildAndRun(o.tools, backends[0], {}, source, scratch / "tq");
    static_cast<difftest::Run&>(outcome.native) = native.get();
    ReadLines(outcome.tq);
    ReadLines(outcome.native);
    return outcome;
}

const std::string* Line(const Run& run, char side, int id) {
    const auto found = run.lines.find(side + std::to_string(id));
    return found == run.lines.end() ? nullptr : &found->second;
}

bool Same(const std::string* a, const std::string* b) { return a && b && *a == *b; }

Verdict Judge(const Program& program, const Outcome& outcome) {
    Verdict v;
    for (const auto& [name, run] : {std::pair{"tq", &outcome.tq}, std::pair{"native", &outcome.native}}) {
        if (!run->built) v.kinds.insert(std::string(name) + " build");
        else if (!run->ran) v.kinds.insert(std::string(name) + " run");
    }
    if (!v.Agreed()) return v;
    for (const difftest::Item& item : program.items) {
        const std::string* tk = Line(outcome.tq, 'K', item.id);
        const std::string* tv = Line(outcome.tq, 'V', item.id);
        const std::string* nk = Line(outcome.native, 'K', item.id);
        const std::string* nv = Line(outcome.native, 'V', item.id);
        const bool foldTq = !Same(tk, tv), foldNative = !Same(nk, nv);
        const bool backEnds = !Same(tk, nk) || !Same(tv, nv);
        if (foldTq) v.kinds.insert("fold tq");
        if (foldNative) v.kinds.insert("fold native");
        if (backEnds) v.kinds.insert("back ends");
        if (foldTq || foldNative || backEnds) v.items.insert(item.id);
    }
    return v;
}

bool Shares(const Verdict& a, const Verdict& b) {
    for (const std::string& kind : a.kinds)
        if (b.kinds.count(kind)) return true;
    return false;
}

// Reduces a disagreeing program: the items alone that show the difference, then one
// item's expression made smaller, while the same kind of difference stays.
class Reducer {
public:
    Reducer(const Options& o, Program program, Verdict verdict)
        : o_(o), program_(std::move(program)), verdict_(std::move(verdict)) {}

    Program Reduce() {
        if (!verdict_.items.empty()) KeepItem(*verdict_.items.begin());
        else DropItems();
        if (program_.items.size() == 1) ShrinkItem();
        return std::move(program_);
    }

private:
    bool StillDisagrees(const Program& candidate) {
        if (tries_++ >= 30) return false;
        return Shares(Judge(candidate, Try(o_, candidate)), verdict_);
    }

    void KeepItem(int id) {
        Program candidate = program_.Clone();
        std::erase_if(candidate.items, [&](const difftest::Item& item) { return item.id != id; });
        if (StillDisagrees(candidate)) program_ = std::move(candidate);
    }

    // A build or a run that fails as a whole: halves, then single items, left out.
    void DropItems() {
        while (program_.items.size() > 1) {
            bool dropped = false;
            const size_t half = program_.items.size() / 2;
            for (bool firstHalf : {true, false}) {
                Program candidate = program_.Clone();
                if (firstHalf) candidate.items.resize(half);
                else candidate.items.erase(candidate.items.begin(), candidate.items.begin() + half);
                if (StillDisagrees(candidate)) {
                    program_ = std::move(candidate);
                    dropped = true;
                    break;
                }
            }
            for (size_t i = 0; !dropped && i < program_.items.size(); i++) {
                Program candidate = program_.Clone();
                candidate.items.erase(candidate.items.begin() + static_cast<long>(i));
                if (StillDisagrees(candidate)) {
                    program_ = std::move(candidate);
                    dropped = true;
                }
            }
            if (!dropped) return;
        }
    }

    void ShrinkItem() {
        for (bool smaller = true; smaller;) {
            smaller = false;
            for (difftest::Item& item : difftest::Shrink(program_.items[0], program_)) {
                Program candidate = program_.Clone();
                candidate.items[0] = std::move(item);
                if (StillDisagrees(candidate)) {
                    program_ = std::move(candidate);
                    smaller = true;
                    break;
                }
            }
        }
    }

    const Options& o_;
    Program program_;
    Verdict verdict_;
    int tries_ = 0;
};

std::string Join(const std::set<std::string>& kinds) {
    std::string text;
    for (const std::string& kind : kinds) text += (text.empty() ? "" : ", ") + kind;
    return text;
}

// The reduced program with what each run printed as comments, and the lines it must
// print: the test interpreter's, its folded line where its two lines differ, and the
// native build's folded line where the interpreter ran nothing.
std::string Finding(const Program& program, const Outcome& outcome, const Verdict& verdict) {
    std::ostringstream head;
    head << "' Disagreement: " << Join(verdict.kinds) << ".\n";
    const std::vector<std::string> model = difftest::ModelLines(program);
    for (const auto& [name, run] : {std::pair{"tq", &outcome.tq}, std::pair{"native", &outcome.native}}) {
        if (!run->fault.empty()) head << "' " << name << ": " << difftest::OneLine(run->fault) << "\n";
        for (const auto& [tag, text] : run->lines) head << "' " << name << " " << tag << ": " << text << "\n";
    }
    for (const std::string& line : model) head << "' by the arithmetic: " << line << "\n";
    std::vector<std::string> expected;
    for (const difftest::Item& item : program.items) {
        const std::string* k = Line(outcome.tq, 'K', item.id);
        if (!k) k = Line(outcome.native, 'K', item.id);
        for (char side : {'K', 'V'}) {
            const std::string* line = Line(outcome.tq, side, item.id);
            if (!line || !Same(line, k)) line = k;
            if (line) expected.push_back(side + std::to_string(item.id) + " " + *line);
        }
    }
    return head.str() + difftest::Render(program, expected);
}

bool ParseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; i++) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--show") o.show = true;
        else if (arg == "--stats") o.stats = true;
        else if (arg == "--progress") o.progress = true;
        else if (arg == "--whole") o.whole = true;
        else if (!hasValue) return false;
        else if (arg == "--vandrel") o.tools.vandrel = argv[++i];
        else if (arg == "--tqvmrun") o.tools.tqvmrun = argv[++i];
        else if (arg == "--avrsim") o.tools.avrsim = argv[++i];
        else if (arg == "--out") o.out = argv[++i];
        else if (arg == "--seed") o.seed = std::stoull(argv[++i]);
        else if (arg == "--count") o.count = std::stoi(argv[++i]);
        else if (arg == "--items") o.items = std::stoi(argv[++i]);
        else if (arg == "--jobs") o.jobs = std::max(1, std::stoi(argv[++i]));
        else if (arg == "--groups") o.groupsText = argv[++i];
        else if (arg == "--language") o.language = argv[++i];
        else return false;
    }
    if (o.language != "vandrel" && o.language != "pbasic") {
        std::cerr << "difftest: unknown language \"" << o.language << "\"\n";
        return false;
    }
    std::string bad;
    const bool known = o.whole ? difftest::whole::Groups::Parse(o.groupsText, o.wholeGroups, bad)
                               : difftest::Groups::Parse(o.groupsText, o.groups, bad);
    if (!known) {
        std::cerr << "difftest: unknown group \"" << bad << "\"\n";
        return false;
    }
    // the tools run in scratch directories: their paths must not depend on this one
    if (!o.show && !difftest::CheckTools(o.tools)) return false;
    return o.count > 0 && o.items > 0;
}

// The item campaign: each program's items folded against computed, back end against
// back end.
int RunItems(const Options& o) {
    if (o.show) {
        std::cout << difftest::Render(difftest::Generate(o.seed, o.groups, o.items));
        return 0;
    }
    if (!o.out.empty()) fs::create_directories(o.out);
    difftest::Tally tally(o);
    std::mutex print;
    std::map<std::string, std::pair<int, int>> usage;  // feature -> items, disagreeing items
    difftest::RunParallel(o.jobs, o.count, [&](int n) {
        const uint64_t seed = o.seed + static_cast<uint64_t>(n);
        const Program program = difftest::Generate(seed, o.groups, o.items);
        const Outcome outcome = Try(o, program);
        const Verdict verdict = Judge(program, outcome);
        {
            const std::lock_guard<std::mutex> lock(print);
            for (const difftest::Item& item : program.items)
                for (const std::string& feature : difftest::Features(item)) {
                    usage[feature].first++;
                    usage[feature].second += verdict.items.count(item.id);
                }
        }
        tally.Done(verdict.Agreed());
        if (verdict.Agreed()) return;
        std::string report = "seed " + std::to_string(seed) + ": " + Join(verdict.kinds);
        for (int id : verdict.items) {
            report += "\n  item " + std::to_string(id) + ":";
            for (const auto& [name, run] : {std::pair{"tq", &outcome.tq}, std::pair{"native", &outcome.native}})
                for (char side : {'K', 'V'}) {
                    const std::string* line = Line(*run, side, id);
                    report += std::string(" ") + name + " " + side + "=" + (line ? *line : "(none)");
                }
        }
        for (const Run* run : {&outcome.tq, &outcome.native})
            if (!run->fault.empty()) report += "\n  " + run->fault;
        if (!o.out.empty()) {
            const Program reduced = Reducer(o, program.Clone(), verdict).Reduce();
            const Outcome again = Try(o, reduced);
            const std::string path = o.out + "/seed" + std::to_string(seed) + ".bas";
            vdtest::WriteText(path, Finding(reduced, again, Judge(reduced, again)));
            report += "\n  reduced: " + path;
        }
        const std::lock_guard<std::mutex> lock(print);
        std::cout << report << std::endl;
    });
    if (o.stats)
        for (const auto& [feature, counts] : usage)
            std::printf("%-16s %6d items %6d disagreed\n", feature.c_str(), counts.first, counts.second);
    std::cout << tally.Summary(o.groups.Names()) << std::endl;
    return tally.Disagreed() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    try {
        if (!ParseOptions(argc, argv, o)) {
            std::cerr << "usage: difftest --vandrel P --tqvmrun P --avrsim P [--seed N] [--count N] [--items N] "
                         "[--groups LIST] [--jobs N] [--out DIR] [--show] [--stats] [--progress] "
                         "[--whole [--language vandrel|pbasic]]\n";
            return 2;
        }
    } catch (const std::exception&) {
        std::cerr << "difftest: a number is expected\n";
        return 2;
    }
    if (o.whole) return difftest::RunWhole(o, o.wholeGroups, o.language == "pbasic");
    return RunItems(o);
}
