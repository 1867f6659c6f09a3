// A TQVM interpreter for tests: it runs a ".tqb" download image the way a TQ device
// would, and hands back what the program printed and how its pins changed. No TQ
// device is attached to the build machines; this is how tests see generated code run.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/util/tqbimage.h"

namespace tqvm {

// A download image: code, Persistent memory, device and version records.
using Image = ::TqbImage;

// Reads an image file. False with a one-line reason in `error` when the file cannot be
// read or is not a sound image: the downloader's checks (TqbImageReader), so that the
// interpreter runs what a device would take.
bool LoadImage(const std::string& path, Image& image, std::string& error);
// The same for the text of an image.
bool ParseImage(const std::string& text, Image& image, std::string& error);

// One change of a pin: the delay count at the time, the pin code (128 + port * 8 + bit)
// and its new state: '0' or '1' driven, 'Z' input, 'P' input with pull-up.
struct PinChange {
    uint64_t delay;
    uint8_t pin;
    char state;
    bool operator==(const PinChange&) const = default;
};

struct RunOptions {
    uint64_t maxSteps = 10'000'000;  // instructions before the run is stopped
    std::string input;               // what the console receives
};

enum class RunStatus { Ended = 0, BadImage = 1, Fault = 2, StepLimit = 3 };

struct RunResult {
    RunStatus status = RunStatus::Ended;
    std::string console;          // every character the program sent to the console
    std::vector<PinChange> pins;  // pin changes in order
    std::string fault;            // "fault at %04x: " and the reason, for a fault
    uint64_t steps = 0;           // instructions executed
    uint64_t delay = 0;           // sum of every delay the program asked for
};

// Runs the image from code address 0 until every task has ended, HALT, a fault or the
// step limit.
RunResult Run(const Image& image, const RunOptions& options = {});

// One line per pin change: "<delay> <pin> <state>\n".
std::string PinTrace(const std::vector<PinChange>& pins);

}  // namespace tqvm
