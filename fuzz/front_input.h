// The front end over one fuzz input: a fresh compiler and module, the source reader
// and the parser's token stream, run to the end of the text.
#pragma once

#include <cstdint>
#include <string>

#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/front/parser.h"
#include "compiler/front/sourcereader.h"
#include "compiler/front/tokenizer.h"

namespace fuzz {

// Reads the text in the reader mode and language, handing each token the grammar
// would see to visit (the reader and parser at that token). A run that reaches the
// error limit ends there, as a compile run does.
template <typename Visit>
void ReadTokens(const uint8_t* data, size_t size, int32_t mode, int32_t language, Visit visit) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Compiler compiler(VANDREL_BIN_DIR "/vandrel");
    Module* module = compiler.NewModule("fuzz", "fuzz.bas");
    module->SetLanguage(language);
    SourceReader reader;
    reader.OpenString(text.data(), static_cast<int32_t>(text.size()), mode);
    reader.SetQuiet(true);
    reader.SetLanguage(language);
    Parser parser(&compiler, module, false);
    parser.AttachSource(&reader, mode);
    compiler.DefineModuleConstants(module, &reader);
    try {
        for (int32_t token; (token = parser.NextToken(nullptr)) != TokEnd;)
            visit(token, reader, parser);
    } catch (ErrException) {}
    parser.DetachSource();
    reader.Close();
}

}  // namespace fuzz
