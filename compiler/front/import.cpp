// Importing the declarations of C and C++ headers. For each header the compiler runs
// the header-declaration extractor, reads the declaration file it leaves with expat,
// and makes the declarations symbols of the importing module. The headers imported so
// far are kept, so that a header is imported once and what an earlier import brought in
// is left out of a later one.
#include <expat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/util/files.h"
#include "common/util/paths.h"
#include "common/util/process.h"
#include "common/util/strings.h"
#include "compiler/core/compiler.h"
#include "compiler/core/containers.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/driver/argsource.h"
#include "compiler/front/declreader.h"
#include "compiler/front/import.h"
#include "compiler/model/structure.h"
#include "compiler/output/extfile.h"
#include "compiler/target/device.h"

namespace {

// ---- The declaration file ----

// Where the reader is inside the element tree.
enum ElementState : int32_t {
    InNothing = 0,
    InFunction = 1,
    InMethod = 2,  // a method, constructor or destructor
    InArgument = 3,
    InEnumeration = 4,
    InEnumValue = 5,
};

// The attributes of the element being read.
struct XmlAttributes {
    std::string name;
    std::string value;  // init, value or default
    std::string members;
    std::string id;
    std::string context;
    std::string type;
    std::string returns;
    std::string file;
    std::string min;
    std::string max;
    uint32_t flags = 0;
    uint32_t line = 0;
};

// The expat user data: the reader's position and the element being read.
struct XmlElementState {
    int32_t depth = 0;
    int32_t state = InNothing;
    int32_t savedState = InNothing;
    uint32_t argumentCount = 0;
    ExtSymTab* memberTable = nullptr;
    XmlAttributes attributes;
    ExtSym* currentClass = nullptr;
    DeclReader* reader = nullptr;
};

// What the reader does with an element.
enum ElementRole : int32_t {
    RoleNamespace,
    RoleScope,  // class, structure, union: a declaration and a context
    RoleBase,
    RoleTyped,  // a declaration with a type reference
    RoleFunction,
    RoleDestructor,
    RoleArgument,
    RoleEnumeration,
    RoleEnumValue,
    RoleArray,
    RoleFundamental,
    RoleFile,
    RoleDefine,
};

struct ElementRow {
    const char* name;
    ElementRole role;
    int32_t kind;
    int32_t dataType;
    uint32_t flag;
    int32_t state;  // the state a function-like element enters
};

const ElementRow Elements[] = {
    {"Namespace", RoleNamespace, ExtNamespace, 0, 0, InNothing},
    {"Class", RoleScope, ExtClass, DtypeClass, 0, InNothing},
    {"Struct", RoleScope, ExtStruct, DtypeStructType, 0, InNothing},
    {"Union", RoleScope, ExtUnion, DtypeUnionType, 0, InNothing},
    {"Base", RoleBase, 0, 0, 0, InNothing},
    {"Field", RoleTyped, ExtField, 0, 0, InNothing},
    {"Variable", RoleTyped, ExtVariable, 0, 0, InNothing},
    {"Function", RoleFunction, ExtFunction, 0, 0, InFunction},
    {"Method", RoleFunction, ExtMethod, 0, 0, InMethod},
    {"Constructor", RoleFunction, ExtConstructor, DtypeEmpty, 0, InMethod},
    {"Destructor", RoleDestructor, ExtDestructor, DtypeEmpty, 0, InMethod},
    {"Argument", RoleArgument, ExtArgument, 0, 0, InArgument},
    {"Enumeration", RoleEnumeration, ExtEnumeration, DtypeEnum, 0, InEnumeration},
    {"EnumValue", RoleEnumValue, ExtEnumValue, 0, 0, InEnumValue},
    {"ArrayType", RoleArray, ExtArray, 0, 0, InNothing},
    {"FundamentalType", RoleFundamental, ExtType, 0, ExtAttrFundamental, InNothing},
    {"Typedef", RoleTyped, ExtType, 0, ExtAttrTypedef, InNothing},
    {"PointerType", RoleTyped, ExtType, 0, ExtAttrPointer, InNothing},
    {"ReferenceType", RoleTyped, ExtType, 0, ExtAttrReference, InNothing},
    {"CvQualifiedType", RoleTyped, ExtType, 0, 0, InNothing},
    {"File", RoleFile, ExtFile, 0, 0, InNothing},
    {"Define", RoleDefine, ExtDefine, 0, 0, InNothing},
};

const ElementRow* FindElement(const char* name) {
    for (const ElementRow& row : Elements)
        if (std::strcmp(row.name, name) == 0) return &row;
    return nullptr;
}

// A decimal number up to its first non-digit (with a sign), 0 when none.
int32_t LeadingNumber(const std::string& text) {
    return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

// Attribute flags that count only when their value is "1".
struct FlagAttribute {
    const char* name;
    uint32_t flag;
};
const FlagAttribute FlagAttributes[] = {
    {"static", ExtAttrStatic},     {"virtual", ExtAttrVirtual}, {"pure_virtual", ExtAttrAbstract},
    {"abstract", ExtAttrAbstract}, {"const", ExtAttrConst},     {"volatile", ExtAttrVolatile},
};

void ReadAttribute(XmlAttributes& a, const char* name, const char* value) {
    struct TextAttribute {
        const char* name;
        std::string XmlAttributes::*field;
    };
    static const TextAttribute texts[] = {
        {"name", &XmlAttributes::name},       {"init", &XmlAttributes::value},
        {"value", &XmlAttributes::value},     {"members", &XmlAttributes::members},
        {"default", &XmlAttributes::value},   {"id", &XmlAttributes::id},
        {"context", &XmlAttributes::context}, {"type", &XmlAttributes::type},
        {"returns", &XmlAttributes::returns}, {"file", &XmlAttributes::file},
        {"min", &XmlAttributes::min},         {"max", &XmlAttributes::max},
    };
    for (const TextAttribute& t : texts)
        if (std::strcmp(name, t.name) == 0) a.*t.field = value;
    if (std::strcmp(name, "default") == 0) a.flags |= ExtAttrHasDefault;
    if (std::strcmp(name, "line") == 0)
        a.line = static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
    if (std::strcmp(name, "access") == 0) {
        if (std::strcmp(value, "public") == 0) a.flags |= ExtAttrPublic;
        if (std::strcmp(value, "protected") == 0) a.flags |= ExtAttrProtected;
        if (std::strcmp(value, "private") == 0) a.flags |= ExtAttrPrivate;
    }
    for (const FlagAttribute& f : FlagAttributes)
        if (std::strcmp(name, f.name) == 0 && std::strcmp(value, "1") == 0) a.flags |= f.flag;
}

void ReadXmlAttributes(XmlElementState* state, const char** attributes) {
    state->attributes = XmlAttributes();
    for (const char** a = attributes; a && a[0] && a[1]; a += 2)
        ReadAttribute(state->attributes, a[0], a[1]);
}

// A new declaration with what every element gives it.
ExtSym* NewDeclaration(const ElementRow& row, const std::string& key, const XmlAttributes& a) {
    auto* d = new ExtSym(key.c_str(), row.kind, row.dataType);
    d->declName = a.name;
    d->attrFlags = a.flags | row.flag;
    d->SetFlags(d->attrFlags);
    d->fileKey = a.file;
    d->SetLine(a.line);
    return d;
}

// The data type of a macro by the first letter of its type.
int32_t MacroType(const std::string& type) {
    switch (type.empty() ? 0 : type[0]) {
    case 'C': return DtypeByte;
    case 'F': return DtypeSng;
    case 'N': return DtypeIntegral;
    case 'S': return DtypeStr;
    default: return 0;
    }
}

// Arguments and enumeration values are filed in the member table of the declaration
// they belong to; outside one they are ignored.
void ReadMember(XmlElementState* state, const ElementRow& row) {
    const XmlAttributes& a = state->attributes;
    state->savedState = state->state;
    state->state = row.state;
    if (!state->memberTable) return;
    std::string key = a.name;
    if (row.role == RoleArgument) {
        ++state->argumentCount;
        if (key.empty()) key = "parm_" + std::to_string(state->argumentCount);
    } else if (key.empty()) {
        return;
    }
    ExtSym* d = NewDeclaration(row, key, a);
    if (row.role == RoleArgument) {
        d->typeRef = a.type;
        if (a.flags & ExtAttrHasDefault) d->extra = a.value;
    } else {
        d->SetValue(static_cast<uint32_t>(LeadingNumber(a.value)));
    }
    DeclReader::AddToTable(state->memberTable, d);
}

void XMLCALL OnXmlStartElement(void* data, const char* element, const char** attributes) {
    auto* state = static_cast<XmlElementState*>(data);
    state->depth++;
    ReadXmlAttributes(state, attributes);
    const ElementRow* row = FindElement(element);
    if (!row) return;
    DeclReader& reader = *state->reader;
    const XmlAttributes& a = state->attributes;
    switch (row->role) {
    case RoleNamespace: reader.DefineNamespace(a.id, a.name, a.context); return;
    case RoleBase:
        // Only the first base of a class counts.
        if (state->currentClass && !a.type.empty()) {
            state->currentClass->extra = a.type;
            state->currentClass = nullptr;
        }
        return;
    case RoleArgument:
    case RoleEnumValue: ReadMember(state, *row); return;
    case RoleFile: {
        ExtSym* file = NewDeclaration(*row, a.id, a);
        OwnedStr normalized(CopyNormalizedPath(a.name.c_str()));
        file->declName = normalized ? normalized.get() : "";
        reader.AddFile(file);
        return;
    }
    case RoleDefine: {
        ExtSym* macro = NewDeclaration(*row, "#" + a.name, a);
        macro->typeRef = a.value;
        macro->SetDataType(MacroType(a.type));
        reader.AddToContext(macro, a.context);
        return;
    }
    default: break;
    }
    ExtSym* d = NewDeclaration(*row, a.id, a);
    d->typeRef = row->role == RoleFunction ? a.returns : a.type;
    if (row->role == RoleArray) {
        d->lowBound = LeadingNumber(a.min) + 1;
        d->highBound = LeadingNumber(a.max) + 1;
    }
    if (!reader.AddToContext(d, a.context)) return;
    switch (row->role) {
    case RoleScope:
        reader.NewContext(a.id, a.name, a.context, row->kind);
        if (row->kind == ExtClass) state->currentClass = d;
        break;
    case RoleFunction:
        state->state = row->state;
        state->memberTable = d->MemberTable(ExtTableArguments, a.name.c_str());
        break;
    case RoleDestructor: state->state = row->state; break;
    case RoleEnumeration:
        state->state = InEnumeration;
        state->memberTable = d->MemberTable(ExtTableEnumValues, a.name.c_str());
        break;
    default: break;
    }
}

void XMLCALL OnXmlEndElement(void* data, const char*) {
    auto* state = static_cast<XmlElementState*>(data);
    state->depth--;
    switch (state->state) {
    case InArgument:
    case InEnumValue: state->state = state->savedState; break;
    case InFunction:
    case InMethod:
    case InEnumeration:
        state->memberTable = nullptr;
        state->state = InNothing;
        state->argumentCount = 0;
        break;
    default: break;
    }
}

}  // namespace

// Reads as much of the file as is well formed; a missing file reads nothing.
int32_t ReadDeclarationFile(DeclReader& reader, const char* fileName) {
    FILE* file = fileName ? OpenRegularFile(fileName, "r") : nullptr;
    if (!file) return 0;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XmlElementState state;
    state.reader = &reader;
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(parser, OnXmlStartElement, OnXmlEndElement);
    char chunk[1000];
    for (;;) {
        const size_t n = std::fread(chunk, 1, sizeof chunk, file);
        const bool last = n < sizeof chunk;
        if (XML_Parse(parser, chunk, static_cast<int>(n), last) == XML_STATUS_ERROR || last) break;
    }
    XML_ParserFree(parser);
    std::fclose(file);
    reader.ResolveTable(&reader.Declarations());
    return 0;
}

// ---- The extractor ----

namespace {

// "-mavr:at<mcu>" for an AVR target, "-mesp" for the ESP8266.
std::string TargetOption(Compiler* compiler) {
    Device* device = compiler->GetDevice();
    if (!compiler->TargetIsAVR() || !device) return "-mesp";
    if (device->chipMcuName) return std::string("-mavr:at") + device->chipMcuName;
    return std::string("-mavr:") + device->processor->Name(true);
}

// The directive's names that start a declaration: C identifiers; "#NAME" only selects
// a macro.
std::string StartSymbols(const StringList* names) {
    std::string joined;
    for (int i = 0; names && i < names->Count(); i++) {
        const char* name = names->GetAt(i);
        if (!name || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_'))
            continue;
        if (!joined.empty()) joined += ',';
        joined += name;
    }
    return joined;
}

}  // namespace

int32_t RunHeaderTool(Compiler* compiler, Module* module, uint32_t line, const char* xmlFile,
                      const char* header, bool cplusplus, const StringList* names,
                      ExtFileSym* record) {
    const char* programDirectory = compiler->ProgramDirectory();
    if (!xmlFile || !header || !record || !programDirectory || !*programDirectory) return 0;
    std::vector<std::string> args = {std::string(programDirectory) + "/vandrel-xml",
                                     TargetOption(compiler), cplusplus ? "-lc++" : "-lc"};
    const uint32_t diagnostics = compiler->DiagnosticWord();
    if (diagnostics & DiagKeepImportFiles) args.push_back("-k");
    if (compiler->Verbosity() > 1) {
        args.push_back("-v");
        if (diagnostics & DiagImportToolTrace) args.push_back("-v");
    }
    StringList directories;
    record->CollectIncludeDirs(&directories);
    for (int i = 0; i < directories.Count(); i++)
        args.push_back(std::string("-I") + directories.GetAt(i));
    args.push_back(std::string("-o") + xmlFile);
    args.push_back(std::string("-i") + record->Path());
    if (const std::string symbols = StartSymbols(names); !symbols.empty())
        args.push_back("-t" + symbols);
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    uint32_t exitCode = 0;
    if (!RunProcess(argv.data(), exitCode, nullptr)) {
        compiler->Error(MsgError, "one or more errors occurred while processing \"%s\"", header);
        return 1;
    }
    // The extractor has said what is wrong with the header; nothing of it is imported.
    if (exitCode != 0) {
        ReportImportError(compiler, module, line,
                          "one or more errors occurred while processing \"%s\"", header);
        return 1;
    }
    return 0;
}

// ---- Headers ----

namespace {

// The first import of a list marks the runtime's header and the compiler's built-in
// declarations as known, so that they are never imported.
void MarkKnownFiles(Compiler* compiler, ExtFileList& list) {
    if (list.Count() != 0) return;
    OwnedStr library(compiler->LibraryDir(false, 1));
    if (library) {
        OwnedStr runtime(StrCat3(library.get(), "/vandrel.h", nullptr));
        OwnedStr normalized(CopyNormalizedPath(runtime.get()));
        if (normalized) list.FileNames().AddUnique(normalized.get());
    }
    list.FileNames().AddUnique("<builtin>");
}

// The directory of temporary declaration files: the one "--temp-dir=" names, read as
// the native build reads it ("@dir" is dir itself) and made as it would be; else the
// system's.
const char* TemporaryFileDirectory(Compiler* compiler) {
    const char* option = compiler->TempDir();
    if (!option || !*option) return nullptr;
    if (*option == '@') option++;
    MakeDirs(option);
    return option;
}

// The declaration file: the one "--xml-import-file=" names, else a new temporary file
// (temporary set) that the import removes.
char* DeclarationFileName(Compiler* compiler, bool& temporary) {
    temporary = false;
    if (const char* named = compiler->XmlImportFile()) return StrDupN(named);
    temporary = true;
    return CreateUniqueFile(TemporaryFileDirectory(compiler), "vandrel_", ".xml");
}

}  // namespace

int32_t ImportHeader(Compiler* compiler, Module* module, uint32_t line, const char* header,
                     const StringList* names, uint32_t flags, uint32_t language,
                     const StringList* extraDirs) {
    OwnedStr resolved(ResolveModulePath(header, module->GetFilePath(), true));
    OwnedStr path(CopyNormalizedPath(resolved.get()));
    if (!path) return 0;
    ExtFileList& list = (flags & ImportPrivate) ? module->Headers() : compiler->Headers();
    if (list.HoldsPath(path.get())) {
        ReportImportError(compiler, module, line, "file \"%s\" has already been imported", header);
        return 1;
    }
    if (module != compiler->GetSystemModule()) {
        bool notRegular = false;
        FILE* file = OpenRegularFile(path.get(), "r", &notRegular);
        if (!file) {
            ReportImportError(compiler, module, line,
                              notRegular ? "import file \"%s\" is not a regular file."
                                         : "can't open import file \"%s\"",
                              header);
            return 1;
        }
        std::fclose(file);
    }
    // An interrupt of the extractor ends the process only after the temporary file went.
    InterruptGuard guard;
    bool temporary = false;
    OwnedStr xmlFile(DeclarationFileName(compiler, temporary));
    std::unique_ptr<char, int (*)(const char*)> remover(temporary ? xmlFile.get() : nullptr,
                                                        RemoveFile);
    if (!xmlFile) {
        const char* directory = TemporaryFileDirectory(compiler);
        ReportImportError(compiler, module, line, "can't create a temporary file in \"%s\"",
                          directory ? directory : TempDirectory());
        return 1;
    }
    auto record = std::make_unique<ExtFileSym>(path.get(), compiler->IncludePath(), nullptr);
    if (compiler->ArduinoIncludePath()) record->AddIncludeDirs(compiler->ArduinoIncludePath());
    if (extraDirs) record->AddIncludeDirList(extraDirs);
    int32_t errors = 1;
    if (RunHeaderTool(compiler, module, line, xmlFile.get(), header, language & ImportCpp, names,
                      record.get()) == 0) {
        DeclReader reader(compiler, module, flags, line, &list, path.get(), header);
        MarkKnownFiles(compiler, list);
        ReadDeclarationFile(reader, xmlFile.get());
        errors = reader.AddDeclarations(names, (language & ImportQuiet) != 0);
        if (errors == 0) list.Append(record.release());
    }
    return errors;
}

namespace {

// What a directory listing collects for a wildcard import.
struct WildcardLists {
    bool allHeaders = false;
    StringList directories;
    StringList headers;
};

bool CollectWildcardEntry(const char* path, int kind, void* data) {
    auto* lists = static_cast<WildcardLists*>(data);
    if (kind == WalkDirs) return lists->directories.AddUnique(path);
    const char* extension = ExtensionOf(path);
    if (lists->allHeaders && extension && CompareNoCase(extension, "h") == 0)
        return lists->headers.AddUnique(path);
    return false;
}

// "dir/*" imports every header of the directory, "dir/@" the header dir/dir.h; either
// way each subdirectory is an include directory. Answers false for an ordinary path.
bool ImportDirectory(Compiler* compiler, Module* module, uint32_t line, const char* header,
                     const StringList* names, uint32_t flags, uint32_t language) {
    const size_t length = std::strlen(header);
    const char last = header[length - 1];
    if (length <= 2 || (last != '@' && last != '*') || !IsPathSeparator(header[length - 2]))
        return false;
    const std::string given(header, length - 2);
    OwnedStr directory(ResolveModulePath(given.c_str(), module->GetFilePath(), true));
    if (!directory) return true;
    WildcardLists lists;
    lists.allHeaders = last == '*';
    WalkDir((std::string(directory.get()) + "/*.*").c_str(), WalkFiles | WalkDirs,
            CollectWildcardEntry, &lists);
    const char* component = FileNameOf(directory.get());
    if (last == '@' && !ExtensionOf(directory.get()) && component && *component)
        lists.headers.AddUnique((std::string(directory.get()) + "/" + component + ".h").c_str());
    const StringList* extraDirs = lists.directories.Count() ? &lists.directories : nullptr;
    for (int i = 0; i < lists.headers.Count(); i++)
        ImportHeader(compiler, module, line, lists.headers.GetAt(i), names, flags, language,
                     extraDirs);
    return true;
}

}  // namespace

void ImportHeaders(Compiler* compiler, Module* module, uint32_t line, const char* header,
                   const char* names, int32_t flags, bool cplusplus) {
    if (!compiler) return;
    // The command-line options import into the first module, or the system module.
    if (!module && line != 0) return;
    if (!module)
        module = compiler->FirstModule() ? compiler->FirstModule() : compiler->GetSystemModule();
    if (!module || !header || !*header || compiler->OptionForcedOn(OptDeviceParamFile)) return;
    uint32_t language = cplusplus ? ImportCpp : 0;
    if (compiler->DiagnosticWord() & DiagQuietImport) language |= ImportQuiet;
    const uint32_t importFlags = flags ? static_cast<uint32_t>(flags) : ImportPublic;
    std::unique_ptr<StringList> nameList(SplitString(names, ',', true));
    if (nameList) nameList->caseInsensitive = false;
    if (!ImportDirectory(compiler, module, line, header, nameList.get(), importFlags, language))
        ImportHeader(compiler, module, line, header, nameList.get(), importFlags, language,
                     nullptr);
}
