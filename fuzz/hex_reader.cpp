// The Intel HEX record reader: each line of the input as one record, and the record
// count of the whole input read as a file.
#include <string>

#include "compiler/output/hexrecord.h"
#include "fuzz/scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        uint8_t bytes[255];
        unsigned count, address;
        ParseHexImageRecord(line.c_str(), bytes, count, &address);
        start = end + 1;
    }
    FILE* file = fopen(fuzz::ScratchFile(data, size).c_str(), "r");
    CountHexImageRecords(file);
    fclose(file);
    return 0;
}
