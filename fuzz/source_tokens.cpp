// The source reader and tokenizer of a module, with conditional compilation and the
// one-line If rewriting: every token the grammar would read. The first byte chooses
// Vandrel or BasicX.
#include "fuzz/front_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int32_t language = (data[0] & 1) ? LangBasicX : LangVandrel;
    fuzz::ReadTokens(data + 1, size - 1, ReaderBasic, language,
                     [](int32_t, SourceReader&, Parser&) {});
    return 0;
}
