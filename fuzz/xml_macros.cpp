// The header extractor's macro reader: every line of the input as a macro body, read
// token by token and as a Define element.
#include <string>

#include "vandrel-xml/defines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        const char* type;
        std::string value;
        DefineOf(line.c_str(), type, value);
        for (const char* pos = line.c_str(); ScanToken(pos).kind != TokenKind::End;) {}
        start = end + 1;
    }
    return 0;
}
