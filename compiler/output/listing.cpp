// The listing file of TQVM code: the listing events recorded during the run are played
// back against the modules' source files, interleaving each source line with the code
// generated for it, the declarations with their addresses, and the messages.
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/util/dtype.h"
#include "compiler/core/compiler.h"
#include "compiler/core/flagwords.h"
#include "compiler/core/module.h"
#include "compiler/model/class.h"
#include "compiler/model/classmember.h"
#include "compiler/model/constant.h"
#include "compiler/model/method.h"
#include "compiler/model/structure.h"
#include "compiler/model/usertype.h"
#include "compiler/model/variable.h"
#include "compiler/output/vminstr.h"
#include "compiler/routines/parameter.h"
#include "compiler/routines/procblock.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/device.h"
#include "compiler/tree/term.h"

namespace {

// Lines read from the event file and from a source file.
constexpr int EventLineMax = 200;
constexpr int SourceLineMax = 1024;
// Also the greatest line number, so PrintMessagesUpTo(AllLines) lets through the messages of every
// line.
constexpr uint32_t AllLines = UINT32_MAX;

// Listing event codes.
enum ListingEvent : int {
    // The event file holds these codes in hex: an EvCode line (11) starts with "b".
    EvNone = 0,
    EvSourceFile = 1,
    EvStatement = 2,
    EvVariable = 3,
    EvLocal = 4,
    EvAlias = 5,
    EvConstant = 6,
    EvProcedure = 7,
    EvEnumMember = 10,
    EvCode = 11,
    EvProcedureEnd = 13,
    EvIncludeStart = 15,
    EvSourceOffset = 18,
    EvGenerated = 20,
    EvData = 21,
    EvMember = 23,
    EvTypeEnd = 24,
    EvClass = 28,
    EvClassMember = 30,
    EvProgMem = 31,
    EvMethod = 32,
    EvClassEnd = 33,
    EvClassTable = 34,
    EvMixinTable = 35,
};

// Names the procedures that calls in the listed code reach.
class ListingContext : public VmCodeContext {
public:
    explicit ListingContext(Compiler* compiler) : compiler(compiler) {}
    std::optional<ProcName> ProcedureAt(uint32_t address) const override {
        Procedure* p = compiler->ProcedureAt(address);
        if (!p) return std::nullopt;
        // A missing module name becomes an empty owner, for which the disassembler leaves out the
        // "::" part.
        return ProcName{p->GetModule() && p->GetModule()->Name() ? p->GetModule()->Name() : "",
                        p->Name()};
    }
    int32_t CallStackUse(uint32_t address, size_t, uint32_t& use) const override {
        int32_t own = 0;
        const int32_t effect = compiler->ProcedureStackUseAt(address, own);
        use = static_cast<uint32_t>(own);
        return effect;
    }
    int32_t IndirectCallStackUse(size_t, uint32_t& use, bool& undetermined) const override {
        use = 0;
        // The target of an indirect call is not known from the code, so the stack use is reported
        // as undetermined and not as a true zero.
        undetermined = true;
        return 0;
    }
    FILE* MessageStream() const override { return compiler->MessageStream(); }

private:
    Compiler* compiler;
};

// "%04x %c%-4u": a frame offset with its sign and magnitude.
std::string FrameText(uint32_t address) {
    // The address is read as signed: 0xFFFFFFFC is -4 and gives "fffc -4" padded to ten
    // characters, the column width that LocalLine prints.
    const auto offset = static_cast<int32_t>(address);
    char text[24];
    std::snprintf(text, sizeof text, "%04x %c%-4u", address & 0xFFFF, offset < 0 ? '-' : '+',
                  static_cast<uint32_t>(offset < 0 ? -offset : offset));
    return text;
}

const char* NotUsed(const Symbol* s) { return s->IsReferenced() ? "" : " [not used]"; }

// The state of one replay: the open source, the messages of its module, the current
// procedure and how much of its code is listed.
class ListingWriter {
public:
    ListingWriter(Compiler* compiler, ErrList& messages, FILE* file)
        : compiler(compiler), messages(messages), file(file), context(compiler) {}
    ~ListingWriter() { CloseSource(); }

    void Replay(FILE* events);

private:
    void Event(int code, void* object, unsigned long value);
    void StartFile(Module* newModule, unsigned long firstLine);
    void CloseSource();
    void CopySource(uint32_t upTo);
    void PrintMessagesUpTo(uint32_t upTo);
    void ListCode(Procedure* p, uint32_t start, uint32_t end);
    void ListWhole(Procedure* p);
    void StatementCode(Statement* s);
    void ProcedureStart(Procedure* p);
    void LocalLine(Variable* v, const char* kind);
    void VariableLine(Variable* v);
    void ConstantLine(Constant* c);
    void MemberLine(uint32_t size, uint32_t offset);
    void ClassSummary(Class* c);

    Compiler* compiler;
    ErrList& messages;
    FILE* file;
    ListingContext context;
    FILE* source = nullptr;
    Module* module = nullptr;
    // Source lines passed so far. Requests for a line at or below this number copy nothing, so
    // several events may name the same line.
    uint32_t lineNumber = 0;
    // The next message to print; a negative index prints none.
    int32_t messageIndex = -1;
    // Null outside a procedure that has code; statements, locals and a procedure's own variables
    // are then left out.
    Procedure* procedure = nullptr;
    // The class whose table pointer is listed before its first member.
    Class* currentClass = nullptr;
    // Code offset up to which the current procedure has been listed. The code between two
    // statements is found by comparing against it.
    uint32_t printed = 0;
    int filesStarted = 0;
};

// Copies up to count source lines (all for AllLines) after twelve blanks; a continued
// line (ending in " _", not a comment) brings the lines of its statement along. Every
// line counts, as the statements' line numbers count them.
uint32_t CopySourceLines(FILE* source, FILE* file, uint32_t lineNumber, uint32_t count) {
    char line[SourceLineMax];
    uint32_t copied = 0;
    bool continued = false;
    // With count 1, a line "x = a + _" followed by "b" copies both lines and advances the line
    // number by two. The caller stores that number, so the second line is not copied again.
    while ((copied < count || continued) && std::fgets(line, sizeof line, source)) {
        size_t n = std::strlen(line);
        const bool whole = n && line[n - 1] == '\n';
        while (n && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = '\0';
        // A line too long for the buffer is cut, and its rest is read away up to the newline.
        // Otherwise the rest would count as another line and shift all later line numbers.
        if (!whole && n == sizeof line - 1) {
            int c;
            while ((c = std::fgetc(source)) != EOF && c != '\n') {}
        }
        std::fprintf(file, "            %s\n", line);
        const char* text = line;
        while (*text == ' ' || *text == '\t') text++;
        continued = n >= 2 && line[n - 1] == '_' && line[n - 2] == ' ' && *text != '\'';
        copied++;
        lineNumber++;
    }
    return lineNumber;
}

void ListingWriter::Replay(FILE* events) {
    std::rewind(events);
    char line[EventLineMax];
    while (std::fgets(line, sizeof line, events)) {
        char* p = line;
        const auto code = static_cast<int>(std::strtoul(p, &p, 16));
        if (*p == ',') p++;
        const auto object = static_cast<uintptr_t>(std::strtoull(p, &p, 16));
        if (*p == ',') p++;
        const unsigned long value = std::strtoul(p, &p, 10);
        if (code == EvNone) continue;
        Event(code, reinterpret_cast<void*>(object), value);
    }
    // Closing copies nothing. Source lines after the last event are listed only when a further
    // EvSourceFile event follows, even one with a null module.
    CloseSource();
}

// Works in two passes around the source line. The first switch does what must appear above the
// line, then the source and its messages are brought up to the line, and the second switch prints
// what belongs below it.
void ListingWriter::Event(int code, void* object, unsigned long value) {
    if (code == EvSourceFile) {
        StartFile(static_cast<Module*>(object), value);
        return;
    }
    // When a source could not be opened, its events are dropped until the next EvSourceFile.
    if (!source) return;
    const auto line = static_cast<uint32_t>(value);
    switch (code) {
    case EvStatement: {
        auto* s = static_cast<Statement*>(object);
        // Code that lies between the last listed offset and this statement is shown above the
        // statement's source line. With 10 bytes printed and a statement starting at 14, bytes 10
        // to 13 come first.
        if (s && s->IsReachable() && procedure && s->CodeStart() > printed)
            ListCode(procedure, printed, s->CodeStart());
        break;
    }
    case EvProcedure:
        if (object && object == compiler->EntryProcedure()) {
            if (line > 1) CopySource(line - 1);
            for (Procedure* start : {compiler->UserInitProcedure(), compiler->InitProcedure()}) {
                if (!start || !start->IsReferenced()) continue;
                std::fprintf(file, "%s:\n", start->Name());
                ListWhole(start);
                std::fputc('\n', file);
            }
        }
        break;
    // The value is a byte offset here and not a line number, so the event must return before
    // CopySource takes it for one.
    case EvSourceOffset: std::fseek(source, static_cast<long>(value), SEEK_SET); return;
    case EvClassMember:
        if (currentClass && currentClass->VtableVariable()) {
            if (line > 1) CopySource(line - 1);
            std::fputs("> @vtbl-ptr\n", file);
            MemberLine(DataTypeSize(TargetAddrType), currentClass->VtblPtrOffset());
            // Cleared so that the table pointer is listed only once, before the first member.
            currentClass = nullptr;
        }
        break;
    default: break;
    }
    // The order matters: messages are printed under the line they refer to, and the code follows
    // them.
    CopySource(line);
    PrintMessagesUpTo(line);
    switch (code) {
    case EvStatement: StatementCode(static_cast<Statement*>(object)); break;
    case EvVariable:
    case EvAlias:
    case EvProgMem: {
        auto* v = static_cast<Variable*>(object);
        // A variable outside procedures is listed at once. One in a procedure's block is listed
        // only while a procedure with code is current.
        if (v && (!v->GetBlock() || !v->GetBlock()->GetProcedure() || procedure)) VariableLine(v);
        break;
    }
    case EvLocal:
        if (procedure && object) LocalLine(static_cast<Variable*>(object), "var");
        break;
    case EvConstant: {
        auto* c = static_cast<Constant*>(object);
        if (c && (!c->GetBlock() || !c->GetBlock()->GetProcedure() || procedure)) ConstantLine(c);
        break;
    }
    case EvProcedure:
    case EvMethod: ProcedureStart(static_cast<Procedure*>(object)); break;
    case EvEnumMember:
        if (object)
            std::fprintf(file, "=%04u\n", static_cast<EnumMember*>(object)->Value() & 0xFFFF);
        break;
    case EvCode:
        if (object) {
            auto* code = static_cast<Code*>(object);
            code->DumpHexElided(file, 0, code->Size(), true);
        }
        break;
    case EvProcedureEnd:
        if (procedure) {
            // Lists what follows the last statement, such as the exit code, up to the end of the
            // buffer.
            ListCode(procedure, printed, procedure->CodeBuffer()->Size());
            if (compiler->DiagnosticWord() & DiagStackDepths)
                std::fprintf(file, "--- stack depth = %d\n", procedure->StackUse(false));
        }
        procedure = nullptr;
        break;
    // The next EvSourceFile makes StartFile copy the rest of the open file. At the end of the file
    // there is none, so the lines after the include wait until the file is resumed with its line
    // number and an EvSourceOffset.
    case EvIncludeStart: std::fseek(source, 0, SEEK_END); break;
    case EvGenerated:
        procedure = static_cast<Procedure*>(object);
        printed = 0;
        if (procedure && procedure->CodeBuffer()->Size()) {
            std::fprintf(file, "\n%s:\n", procedure->Name());
            ListWhole(procedure);
        }
        break;
    case EvData:
        if (object) {
            Code* data = static_cast<Symbol*>(object)->CodeBuffer();
            if (data) data->DumpHexElided(file, 0, data->Size(), true);
        }
        break;
    case EvMember:
    case EvClassMember:
        if (object) {
            auto* member = static_cast<AggregateMbr*>(object);
            // A member held by reference takes up only an address in the object, so the size of an
            // address is shown for it.
            MemberLine(
                member->Flags() & VarByRef ? DataTypeSize(TargetAddrType) : member->StorageSize(),
                member->Offset());
        }
        break;
    case EvTypeEnd:
        if (object)
            std::fprintf(file, "--- total size = %u bytes\n",
                         static_cast<Symbol*>(object)->DataSize());
        break;
    case EvClass: currentClass = static_cast<Class*>(object); break;
    case EvClassEnd:
        // A class without listed members never used the pointer; clearing it keeps it from a later
        // class's members.
        currentClass = nullptr;
        if (object) ClassSummary(static_cast<Class*>(object));
        break;
    case EvClassTable:
        if (object) static_cast<Class*>(object)->ListVirtualTable(file);
        break;
    case EvMixinTable:
        if (object) static_cast<MixinMember*>(object)->ListVirtualTable(file);
        break;
    default: break;
    }
}

void ListingWriter::MemberLine(uint32_t size, uint32_t offset) {
    std::fprintf(file, "> size = %u bytes, offset = %u\n", size, offset);
}

// The members the class was given for its included classes, the special procedures it
// was given, and its size.
void ListingWriter::ClassSummary(Class* c) {
    const SymList& mixins = c->MixinMembers();
    for (int32_t i = 0; i < mixins.Count(); i++) {
        auto* member = static_cast<MixinMember*>(mixins.At(i));
        Class* included = member->MemberClass();
        std::fprintf(file, "> %s As %s (auto-generated)\n", member->Name(),
                     included ? included->Name() : "");
        MemberLine(member->StorageSize(), member->Offset());
    }
    for (int32_t kind : {SpecialCreate, SpecialDestroy, SpecialAssign}) {
        Method* special = c->OwnSpecialMethod(kind);
        // Only special procedures that were given an address and have code are listed.
        if (!special || !special->AddressKnown() || !special->CodeBuffer()->Size()) continue;
        Module* owner = c->GetModule();
        std::fprintf(file, "\n@%s_%s%s: (auto-generated)\n",
                     owner && owner->Name() ? owner->Name() : "", c->Name(), special->Name());
        ListWhole(special);
    }
    std::fprintf(file, "--- total size = %u bytes\n", c->DataSize());
}

void ListingWriter::StartFile(Module* newModule, unsigned long firstLine) {
    // The file still open is finished first, with its remaining lines and messages, before
    // anything of the new one is printed.
    if (source) {
        CopySource(AllLines);
        PrintMessagesUpTo(AllLines);
        CloseSource();
    }
    if (!newModule) return;
    const char* path = newModule->GetFilePath();
    // Opened in binary because EvSourceOffset seeks to byte offsets. CopySourceLines strips the
    // carriage returns that this leaves in the lines.
    source = path ? std::fopen(path, "rb") : nullptr;
    if (!source) {
        std::fprintf(file, "Error: can't open source file \"%s\"\n", path ? path : "");
        return;
    }
    module = newModule;
    if (filesStarted++) std::fputc('\n', file);
    std::fprintf(file, "===== file: %s", path);
    if (firstLine) std::fprintf(file, " (resuming at line %lu)", firstLine);
    std::fputc('\n', file);
    messageIndex = messages.FindSource(module, 0);
    // A resumed file starts counting at the given line; moving the file position there is left to
    // an EvSourceOffset event.
    lineNumber = static_cast<uint32_t>(firstLine);
}

void ListingWriter::CloseSource() {
    if (source) std::fclose(source);
    // The null lets the destructor call this again after Replay, and makes Event ignore events
    // that need a source.
    source = nullptr;
}

void ListingWriter::CopySource(uint32_t upTo) {
    if (upTo == AllLines)
        lineNumber = CopySourceLines(source, file, lineNumber, AllLines);
    else if (upTo > lineNumber)
        lineNumber = CopySourceLines(source, file, lineNumber, upTo - lineNumber);
}

// The module's messages up to a line, each once although it may be stored twice.
void ListingWriter::PrintMessagesUpTo(uint32_t upTo) {
    const char* lastText = nullptr;
    uint32_t lastLine = 0;
    // Stops at the first message of another module or of a later line, so the list must be sorted
    // before the replay. The index stays there for the next call.
    while (messageIndex >= 0 && messageIndex < messages.Count() &&
           messages.ModuleOf(messageIndex) == module && messages.LineOf(messageIndex) <= upTo) {
        const char* text = messages.TextOf(messageIndex);
        const uint32_t at = messages.LineOf(messageIndex);
        // Compares with the previous message only, which is enough when equal messages stand next
        // to each other. They share a line number, so both fall into the same call.
        if (!lastText || at != lastLine || std::strcmp(text, lastText) != 0)
            messages.PrintText(file, messageIndex, "*** ");
        lastText = text;
        lastLine = at;
        messageIndex++;
    }
}

void ListingWriter::ListCode(Procedure* p, uint32_t start, uint32_t end) {
    if (end > start) p->CodeBuffer()->ListRange(file, start, end - start, &context);
    // The mark only moves forward, so listing an earlier statement does not make later code count
    // as unlisted.
    if (end > printed) printed = end;
}

void ListingWriter::ListWhole(Procedure* p) {
    // Leaves `printed` alone, so initialization and special procedures can be listed without
    // disturbing the place in the current one.
    p->CodeBuffer()->ListRange(file, 0, p->CodeBuffer()->Size(), &context);
}

void ListingWriter::StatementCode(Statement* s) {
    if (!s || !procedure) return;
    if (s->IsReachable())
        ListCode(procedure, s->CodeStart(), s->CodeStart() + s->CodeLength());
    else if (s->CodeLength())
        std::fprintf(file, "--- error, code generated for unreachable statement\n");
    if ((compiler->DiagnosticWord() & DiagStackDepths) && s->CodeLength())
        std::fprintf(file, "--- stack depth = %d, delta = %d\n", s->StackPeak(), s->StackDelta());
}

// A procedure with code (or the entry) becomes current: its result and parameters, then
// its code up to the first statement of its body.
void ListingWriter::ProcedureStart(Procedure* p) {
    // Reset first, so that a procedure without code leaves none current and the events of its body
    // print no code. The entry procedure is accepted even when empty.
    procedure = nullptr;
    if (!p || (!p->CodeBuffer()->Size() && p != compiler->EntryProcedure())) return;
    procedure = p;
    printed = 0;
    if (p->DataType() != DtypeSub && p->GetReturnValue()) {
        ReturnValue* result = p->GetReturnValue();
        std::string frame = FrameText(result->Address());
        std::fprintf(file, "%s ret:%s (%u)%s\n", frame.c_str(), result->Name(),
                     result->StorageSize(), NotUsed(result));
    }
    for (Parameter* parameter = p->FirstParam(); parameter; parameter = parameter->Next())
        LocalLine(parameter, "par");
    Statement* first = p->Body() ? p->Body()->FirstStatement() : nullptr;
    // With the first statement at offset 6, bytes 0 to 5 are listed here. Without a statement
    // nothing is, and EvProcedureEnd lists the whole code.
    ListCode(p, 0, first ? first->CodeStart() : 0);
}

void ListingWriter::LocalLine(Variable* v, const char* kind) {
    std::string frame = FrameText(v->Address());
    std::fprintf(file, "%-10.10s %s:%s (%u)%s\n", frame.c_str(), kind, v->Name(), v->StorageSize(),
                 NotUsed(v));
}

void ListingWriter::VariableLine(Variable* v) {
    char address[24] = "";
    // Address 0x0100 gives "0100 256" padded to ten characters. An unknown address leaves the
    // column blank, so the names still line up.
    if (v->AddressKnown())
        std::snprintf(address, sizeof address, "%04x %-5u", v->Address(), v->Address());
    const char* kind = v->Kind() == SymAlias        ? "aka"
                       : v->Kind() == SymProgMem    ? "prg"
                       : v->Kind() == SymPersistent ? "per"
                                                    : "var";
    const char* unit = v->DataType() == DtypeBit      ? "bit"
                       : v->DataType() == DtypeNibble ? "nibble"
                                                      : "byte";
    // A Bit or Nibble variable counts its bits or nibbles, whether packed or in bytes of its own.
    const uint32_t size = v->IsSubByteType() ? v->TotalSize() : v->StorageSize();
    std::fprintf(file, "%-10.10s %s:%s (%u %s%s", address, kind, v->Name(), size, unit,
                 size == 1 ? "" : "s");
    // A Program Memory item with data tells its entries and shows its bytes.
    Code* data = v->Kind() == SymProgMem ? v->CodeBuffer() : nullptr;
    // An empty data buffer counts as no data, which leaves out both the entry count and the dump.
    if (data && !data->Size()) data = nullptr;
    if (data && v->DimensionCount() == 1) {
        const uint32_t entries = v->ElementCount();
        std::fprintf(file, ", %u entr%s", entries, entries == 1 ? "y" : "ies");
    } else if (data && v->DimensionCount() == 2) {
        // The first dimension gives the columns and the second the rows: bounds 0 to 3 and 0 to 1
        // print ", 2 rows, 4 cols".
        const auto columns = static_cast<uint32_t>(v->HighBound(0) - v->LowBound(0) + 1);
        const auto rows = static_cast<uint32_t>(v->HighBound(1) - v->LowBound(1) + 1);
        std::fprintf(file, ", %u row%s, %u cols", rows, rows == 1 ? "" : "s", columns);
    }
    std::fprintf(file, ")%s\n", NotUsed(v));
    if (data) data->DumpHexElided(file, 0, data->Size(), true);
}

void ListingWriter::ConstantLine(Constant* c) {
    // A constant without a value still ends its line below, with the "[not used]" mark when it
    // applies.
    ExprTerm* value = c->HasValue() ? c->GetValue() : nullptr;
    if (value) {
        switch (value->DataType()) {
        case DtypeBool: std::fprintf(file, "=%s", value->Word() ? "True" : "False"); break;
        case DtypeInt:
        case DtypeLong:
            // The word is made a signed 32-bit value before it is widened, so 0xFFFFFFFF prints as
            // -1 also where long has 64 bits.
            std::fprintf(file, "=%ld", static_cast<long>(static_cast<int32_t>(value->Word())));
            break;
        case DtypeSng:
        case DtypeDoub:
        case DtypeReal: std::fprintf(file, "=%g", value->Real()); break;
        case DtypeStr: {
            std::fputs("=\"", file);
            const char* text = value->Text() ? value->Text() : "";
            // A known length decides the end, so text with zero bytes in it is shown in full. With
            // length 0 the text runs to its terminator, which for a missing text comes at once.
            for (int32_t i = 0; i < value->TextLength() || (value->TextLength() == 0 && text[i]);
                 i++) {
                const auto ch = static_cast<unsigned char>(text[i]);
                if (ch < 32)
                    std::fprintf(file, "\\x%02x", ch);
                else
                    std::fputc(ch, file);
            }
            std::fputc('"', file);
            break;
        }
        default: std::fprintf(file, "=%lu", static_cast<unsigned long>(value->Word())); break;
        }
    }
    std::fprintf(file, "%s\n", NotUsed(c));
}

}  // namespace

void Compiler::WriteListing(FILE* file) {
    if (!listingEventFile || !file) return;
    // The messages are moved and sorted before the replay, because the writer finds a module's
    // messages once and then walks forward through them.
    diagnostics.MoveTo(listedMessages);
    listedMessages.Sort();
    {
        // The inner block ends the writer, and with it any open source file, before the summary is
        // written.
        ListingWriter writer(this, listedMessages, file);
        writer.Replay(listingEventFile);
    }
    std::fputc('\n', file);
    WriteSummary(file, nullptr, 1);
    std::fprintf(file, "Target Device: %s, Minimum VM version: v%u.%u.%u\n", device->name,
                 minVersion[0], minVersion[1], minVersion[2]);
    std::fprintf(file, "RAM size: %u, heap size: %u\n", RamSize(), HeapSize());
}
