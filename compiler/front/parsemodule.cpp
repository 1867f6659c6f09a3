// Compiler::ParseModule: one source module read through its own reader and parser, with
// the constants every module sees predefined in the reader.
#include <cstdio>
#include <memory>

#include "compiler/core/compiler.h"
#include "common/util/dtype.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/driver/predefined.h"
#include "compiler/front/parser.h"
#include "compiler/front/pbasic.h"
#include "compiler/front/sourcereader.h"
#include "compiler/model/constant.h"

namespace {

// Listing event of a module's source.
constexpr int32_t EventModuleStart = 1;
// The smallest serial queue a program may declare.
constexpr uint32_t MinQueueSize = 10;

// The module's own names: its name, its number and the smallest queue size.
void DefineModuleNames(Module* module, SourceReader& reader) {
    reader.DefineSymbol(SystemNamed(new Constant("Module.Name", module->Name(), module)));
    reader.DefineSymbol(SystemNamed(
        new Constant("Module.Number", DtypeUInt, static_cast<uint32_t>(module->Number()), module)));
    auto* queue = SystemNamed(new Constant("System.MinQueueSize", DtypeUInt, MinQueueSize, module));
    queue->SetPredefined(true);
    reader.DefineSymbol(queue);
}

}  // namespace

int32_t Compiler::ParseModule(Module* module, FILE* stream, int32_t flag) {
    const bool pbasic = module->LanguageMode() == LangPBasic;
    const int32_t mode = flag || pbasic ? ReaderBasic : ReaderSlash;
    std::unique_ptr<Parser> vandrel(pbasic ? nullptr : new Parser(this, module, false));
    std::unique_ptr<ParserPBasic> pbasicParser(pbasic ? new ParserPBasic(this, module) : nullptr);
    ParserBase& parser = pbasic ? static_cast<ParserBase&>(*pbasicParser) : *vandrel;
    PhaseDone("setup");
    SourceReader reader;
    reader.Open(module->GetFilePath(), stream, mode);
    if (!reader.IsOpen()) {
        std::fprintf(MessageStream() ? MessageStream() : stderr,
                     "Error: can't open file \"%s\" for reading\n", module->GetFilePath());
        return 0;
    }
    reader.SetLanguage(module->LanguageMode());
    // --diag= asks for the line echo, the token trace and the predefined macros.
    reader.SetTraceFlags(static_cast<uint8_t>(DiagnosticWord() & 0xFF));
    reader.SetEchoStream(MessageStream());
    parser.AttachSource(&reader, mode);
    DefineModuleConstants(module, &reader);
    DefineModuleNames(module, reader);
    DefineDeviceSymbols(module, &reader);
    module->SetParser(&parser);
    Trace(EventModuleStart, module, 0);
    int32_t result = 0;
    try {
        result = pbasic ? pbasicParser->Parse() : vandrel->Parse();
    } catch (...) {
        module->SetParser(nullptr);
        parser.DetachSource();
        reader.Close();
        throw;
    }
    module->SetParser(nullptr);
    module->SetExternTable(reader.TakeDefines());
    parser.DetachSource();
    reader.Close();
    if (parser.ErrorLimitReached()) throw ErrLimitReached;
    PhaseDone("parse");
    return result;
}
