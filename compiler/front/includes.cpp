// The #include and #import directives: another source module, or the declarations of
// a C or C++ header, brought into the compilation.
#include <cstdlib>
#include <memory>

#include "common/util/paths.h"
#include "common/util/strings.h"
#include "compiler/core/compiler.h"
#include "compiler/core/containers.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/driver/argsource.h"
#include "compiler/front/parserbase.h"
#include "compiler/front/sourcereader.h"

namespace {

// Listing events of an included module.
enum IncludeEvent : int32_t { EventModuleStart = 1, EventInclude = 15, EventFilePosition = 18 };

}  // namespace

// A designated file is a C or C++ source, an undesignated one a Vandrel module.
void ParserBase::IncludeFile(char* file, char* designator) {
    OwnedStr ownedFile(file);
    OwnedStr ownedDesignator(designator);
    if (!compiler) return;
    if (designator && CompareNoCase(designator, "C") != 0 &&
        CompareNoCase(designator, "CPP") != 0) {
        Error(MsgError, "unrecognized language designator \"%s\"", designator);
        return;
    }
    OwnedStr path(
        FindInPathList(module ? module->GetFilePath() : nullptr, file, compiler->IncludePath()));
    if (!path) {
        Error(MsgError, "can't locate file \"%s\"", file ? file : "");
        return;
    }
    TraceEvent(EventInclude, nullptr, 0);
    compiler->AddModule(path.get(), module, designator ? 0 : 1);
    TraceEvent(EventModuleStart, module, CurrentLine());
    TraceEvent(EventFilePosition, nullptr, reader ? reader->Tell() : 0);
}

// Headers are imported as C++ unless the designator says C.
void ParserBase::ImportDeclarations(char* file, StringList* names, int32_t access,
                                    char* designator) {
    OwnedStr ownedFile(file);
    OwnedStr ownedDesignator(designator);
    std::unique_ptr<StringList> ownedNames(names);
    bool cplusplus = true;
    if (designator) {
        if (CompareNoCase(designator, "C") == 0)
            cplusplus = false;
        else if (CompareNoCase(designator, "CPP") != 0)
            Error(MsgError, "unrecognized language designator \"%s\"", designator);
    }
    if (!file || !*file)
        Error(MsgError, "no filename specified with the Import directive");
    else if (GetLanguage() == LangBasicX)
        Error(MsgError, "the Import directive cannot be used in BasicX mode");
    else if (classBodyOpen)
        Error(MsgError, "the Import directive cannot be used in a class definition");
    else if (CodeType() != 2 && CodeType() != 3)
        Error(MsgError, "the Import directive can only be used with native code devices");
    else if (compiler) {
        OwnedStr symbols(names ? names->Join(',') : nullptr);
        ImportHeaders(compiler, module, CurrentLine(), file, symbols.get(), access ? access : 4,
                      cplusplus);
    }
}
