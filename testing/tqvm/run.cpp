// The interpreter's entry points (tqvm.h).
#include "testing/tqvm/machine.h"

namespace tqvm {

// Each call builds a temporary Machine, destroyed once its result is returned.
RunResult Run(const Image& image, const RunOptions& options) {
    return Machine(image, options).Run();
}

// A delay of 5 on pin 3 in state '1' becomes the line "5 3 1"; no changes give an empty text.
std::string PinTrace(const std::vector<PinChange>& pins) {
    std::string text;
    for (const PinChange& p : pins)
        text += std::to_string(p.delay) + " " + std::to_string(p.pin) + " " + p.state + "\n";
    return text;
}

}  // namespace tqvm
