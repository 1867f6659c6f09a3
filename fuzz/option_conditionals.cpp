// Option and response files with conditional lines: the directives, their constant
// expressions and the predefined constants, with every active line taken whole and
// trimmed as the option reader takes it.
#include "compiler/driver/argsource.h"
#include "fuzz/front_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ReadTokens(data, size, ReaderPlain, LangVandrel,
                     [](int32_t token, SourceReader& reader, Parser& parser) {
                         if (token == TokEofMark) return;
                         std::string line(reader.Line(), reader.Length());
                         reader.DiscardLine(false);
                         parser.lastToken = TokEol;
                         TrimLine(line.data());
                     });
    return 0;
}
