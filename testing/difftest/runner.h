// What both kinds of campaign of the differential tester share: building a program for a
// back end and running its image, and running the programs of a campaign side by side.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace difftest {

struct Tools {
    std::string vandrel, tqvmrun, avrsim;
};

// The settings of a campaign that both kinds share.
struct Campaign {
    Tools tools;
    std::string out;  // the folder of the reduced programs; none: no reduction
    uint64_t seed = 1;
    int count = 1;
    int jobs = 1;
    bool show = false;
    bool stats = false;
    bool progress = false;
};

// Counts a campaign's programs as they end; with `progress` it keeps a line on the
// standard error that says how far the campaign is.
class Tally {
public:
    explicit Tally(const Campaign& campaign);
    void Done(bool agreed);
    int Disagreed() const { return disagreed_; }
    // "difftest: 120 programs, 118 agreed, 2 disagreed, 95 s (seeds 1 to 120, groups ...)"
    std::string Summary(const std::string& groups) const;

private:
    const Campaign& campaign_;
    const long long start_;
    std::mutex mutex_;  // the campaign's programs end on several threads
    int done_ = 0, disagreed_ = 0;
};

// A back end: the compiler options that choose it, the image it writes and the command
// that runs the image.
struct Backend {
    std::string name;
    std::vector<std::string> options;
    std::string image;
    std::vector<std::string> runner;
    // The line a chip sends as its start-up opens the console, before the program runs
    // (the interpreter sends none): left out of the output.
    std::string signOn;
};

// The TQ device in the test interpreter ("tq") and the ATmega328P in the simulator
// ("native"); a run stops after the limits, so that a program that never ends costs no more.
struct Limits {
    long long steps;   // TQVM instructions
    long long cycles;  // AVR cycles
};
std::vector<Backend> Backends(const Tools& tools, const Limits& limits);

// What one back end did with a program.
struct Run {
    bool built = false;
    bool ran = false;
    std::string fault;                // the compiler's or the run's complaint
    std::vector<std::string> output;  // the lines it printed
};

// Builds the source with the back end's options and `extra` into the folder and runs the
// image.
Run BuildAndRun(const Tools& tools, const Backend& backend, const std::vector<std::string>& extra,
                const std::string& source, const std::string& dir);

// A run's complaint on one line, its line ends made spaces: a line end would end the
// comment of a reduced program that quotes it.
std::string OneLine(std::string text);

// The lines of a program's output: each ends in LF, CR LF or a CR alone.
std::vector<std::string> SplitLines(const std::string& text);

// Calls work(n) for each n below count, `jobs` at a time.
void RunParallel(int jobs, int count, const std::function<void(int)>& work);

// The tools' paths made absolute (the programs run in scratch folders); false with a
// message when one is missing.
bool CheckTools(Tools& tools);

}  // namespace difftest
