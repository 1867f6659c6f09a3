// ravlet's loader without a port, its progress unreported: what the readers of ELF and
// image files need of it.
#pragma once

#include "ravlet/esp_loader.h"

namespace fuzz {

struct QuietLoader {
    SerialChannel channel;
    EspLoader loader{channel};
    QuietLoader() { loader.optionFlags |= kQuiet; }
};

}  // namespace fuzz
