/*
 * Drives the outside programs of a test campaign: it compiles a source for a back end, runs the
 * resulting image and turns what came out into lines that can be compared. Backends supplies the
 * command parts that BuildAndRun completes with paths, and a failure at either stage comes back as
 * text in the Run. RunParallel spreads work over threads, which is why Tally guards its counters
 * with a mutex. CheckTools belongs before the first build, since it rewrites the tool paths that
 * the commands are made from.
 */
#include "testing/difftest/runner.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <thread>

#include "testing/support/process.h"

namespace fs = std::filesystem;

namespace difftest {

std::vector<Backend> Backends(const Tools& tools, const Limits& limits) {
    // The image path is not part of the runner command: BuildAndRun appends it as the last
    // argument, so options added here must leave that place free. This entry gives no sign-on, so
    // no line is dropped from its output.
    return {{"tq", {}, "prog.tqb", {tools.tqvmrun, "--steps", std::to_string(limits.steps)}},
            {"native",
             {"--target-device=ATmega328P", "--device-parameter=clockFreq,16000000"},
             "prog.hex",
             {tools.avrsim, "-m", "atmega328p", "-f", "16000000", "-c", std::to_string(limits.cycles)},
             "Vandrel"}};
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t k = 0; k < text.size(); k++) {
        // The CR of a CR LF pair matches neither branch and is dropped, leaving the LF to end the
        // line. So "a\r\nb\rc" gives a, b and c, with no empty line after a.
        const char c = text[k];
        // a line ends in LF, CR LF or (PBasic's CR) a CR alone
        if (c == '\n' || (c == '\r' && (k + 1 == text.size() || text[k + 1] != '\n'))) {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    // Text after the last line end still counts as a line, but a final line end adds no empty one:
    // "a\n" gives one line, "a\n\n" two.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string OneLine(std::string text) {
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return text;
}

namespace {

std::string Complaint(const vdtest::RunResult& r) {
    if (!r.started) return "not started: " + r.err;
    if (r.timedOut) return "timed out";
    // The error text goes first so that the cut at 600 characters takes from the program's
    // ordinary output before it.
    std::string text = r.err + r.out;
    if (text.size() > 600) text = text.substr(0, 600) + "...";
    return "status " + std::to_string(r.status) + (r.signal ? " signal " + std::to_string(r.signal) : "") + ": " + text;
}

}  // namespace

Run BuildAndRun(const Tools& tools, const Backend& backend, const std::vector<std::string>& extra,
                const std::string& source, const std::string& dir) {
    Run run;
    fs::create_directories(dir);
    vdtest::RunOptions options;
    options.directory = dir;
    options.environment = {"VANDREL_DEFAULT_ARGS", "VANDREL_DEFAULT_TARGET_DEVICE"};
    options.timeoutMs = 120000;
    std::vector<std::string> args = {tools.vandrel, "--out=" + dir + "/"};
    args.insert(args.end(), backend.options.begin(), backend.options.end());
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(source);
    const vdtest::RunResult built = vdtest::RunProgram(args, options);
    // An exit status of 0 is not enough, because the run needs the image; without one the fault
    // reads "status 0" and whatever the compiler printed.
    if (built.status != 0 || !fs::exists(dir + "/" + backend.image)) {
        run.fault = Complaint(built);
        return run;
    }
    run.built = true;
    std::vector<std::string> runner = backend.runner;
    runner.push_back(dir + "/" + backend.image);
    options.timeoutMs = 60000;
    const vdtest::RunResult ran = vdtest::RunProgram(runner, options);
    // Taken before the status is looked at, so a run that fails still hands back the lines it
    // printed.
    run.output = SplitLines(ran.out);
    if (!backend.signOn.empty() && !run.output.empty() && run.output.front() == backend.signOn)
        run.output.erase(run.output.begin());
    run.ran = ran.status == 0;
    if (!run.ran) run.fault = Complaint(ran);
    return run;
}

void RunParallel(int jobs, int count, const std::function<void(int)>& work) {
    // Each worker draws its next index from this shared counter, so a slow program holds up one
    // thread only and no index is drawn twice. With count 3 and jobs 2 it ends at 5, as each
    // worker draws one number too high before it leaves.
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    for (int j = 0; j < jobs; j++)
        workers.emplace_back([&] {
            for (int n = next++; n < count; n = next++) work(n);
        });
    // The workers hold references to the counter and to `work`, so the function must not return
    // before they end.
    for (std::thread& worker : workers) worker.join();
}

namespace {

long long Seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Only a reference to the campaign is kept, so the campaign must outlive the tally.
Tally::Tally(const Campaign& campaign) : campaign_(campaign), start_(Seconds()) {}

void Tally::Done(bool agreed) {
    // Held through the printing too, so that progress lines from different threads don't mix.
    const std::lock_guard<std::mutex> lock(mutex_);
    done_++;
    disagreed_ += !agreed;
    if (campaign_.progress)
        std::cerr << "\rdifftest: " << done_ << "/" << campaign_.count << " programs, " << disagreed_ << " disagreed, "
                  << Seconds() - start_ << " s" << (done_ == campaign_.count ? "\n" : "") << std::flush;
}

// Reads the count of disagreements without the lock, so it belongs after RunParallel has returned.
// The last seed is inclusive: seed 5 with 10 programs gives 5 to 14.
std::string Tally::Summary(const std::string& groups) const {
    std::string text = "difftest: " + std::to_string(campaign_.count) + " programs, " +
                       std::to_string(campaign_.count - disagreed_) + " agreed, " + std::to_string(disagreed_) +
                       " disagreed, " + std::to_string(Seconds() - start_) + " s (seeds " + std::to_string(campaign_.seed) +
                       " to " + std::to_string(campaign_.seed + static_cast<uint64_t>(campaign_.count) - 1) + ", groups " +
                       groups + ")";
    if (!campaign_.out.empty()) text += "; reduced programs in " + campaign_.out;
    return text;
}

bool CheckTools(Tools& tools) {
    for (std::string* tool : {&tools.vandrel, &tools.tqvmrun, &tools.avrsim}) {
        std::error_code error;
        // The overload with an error code doesn't throw on a path that can't be examined; such a
        // path counts as missing.
        if (tool->empty() || !fs::exists(*tool, error)) {
            std::cerr << "difftest: no program \"" << *tool << "\"\n";
            return false;
        }
        *tool = fs::absolute(*tool).string();
    }
    return true;
}

}  // namespace difftest
