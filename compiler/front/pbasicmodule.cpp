// ModulePBasic: a PBasic module with its stack variable and its DATA area, and the
// DATA statement that lays items out in that area.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/symtab.h"
#include "compiler/front/pbasic.h"
#include "compiler/front/pbasicmodel.h"
#include "compiler/model/alias.h"
#include "compiler/model/constant.h"
#include "compiler/model/variable.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/exprlist.h"

namespace {

// Listing event of a data block.
constexpr int32_t EventDataBlock = 11;
// The stamp's register file: INS, OUTS, DIRS and B0 to B25.
constexpr int32_t RegisterFileBytes = 32;

}  // namespace

PBasicDataVar::PBasicDataVar(const char* name, Block* block) : ProgVar(name, DtypeByte, 0, block) {}

// The item's bytes are the module's DATA image, not an initializer.
int32_t PBasicDataVar::Check() {
    const int32_t errors = ProgVar::Check();
    TakeImage();
    return errors;
}

void PBasicDataVar::SetImage(Code* bytes) {
    image.Reset();
    image.AppendCode(bytes, 0);
    TakeImage();
}

// An area that no DATA statement fills still holds a byte 0, so that it is placed and
// READ and WRITE have an address to count from.
void PBasicDataVar::TakeImage() {
    CodeBuffer()->Reset();
    if (image.Size() == 0) image.EmitByte(0);
    // An array of its bytes, as C declares it.
    SetSingleDimension(0, static_cast<int32_t>(image.Size()) - 1, true);
    AppendData(&image);
}

ModulePBasic::ModulePBasic(Compiler* compiler, const char* name, const char* path, int32_t number)
    : Module(compiler, name, path, number) {
    SetLanguage(LangPBasic);
    // PBasic computes in words: every expression is an UnsignedInteger.
    SetOptimizeBits(OptWordMode, 0);
    try {
        if (!FindSymbol("$stkVar", nullptr, 0, 0))
            stackVar = DeclareVariable("$stkVar", DtypeUInt, nullptr, 0);
    } catch (SymException) {}
    if (FindSymbol("$datVar", nullptr, 0, 0)) return;
    auto* data = new PBasicDataVar("$datVar", this);
    try {
        if (AddSymbol(data, false)) {
            dataVar = data;
            FileVariable(data);
        }
    } catch (SymException) {
        delete data;
    }
}

ModulePBasic::~ModulePBasic() = default;

// A variable the module makes for itself (an array when count is above 0), in use from
// the start; null when the name is taken.
Variable* ModulePBasic::OwnVariable(const char* name, int32_t type, int32_t count) {
    Variable* made = nullptr;
    try {
        made = AsVariable(DeclareVariable(name, type, nullptr, 0));
    } catch (SymException) {}
    if (!made) return nullptr;
    if (count > 0) made->SetSingleDimension(0, count - 1, true);
    made->MarkUsed();
    return made;
}

// The registers lie in the module's RAM like its variables: the device's own addresses 0
// to 31 are not the program's.
Variable* ModulePBasic::RegisterFile() {
    if (!registerFile) registerFile = OwnVariable("$regFile", DtypeByte, RegisterFileBytes);
    return registerFile;
}

// The BS2 registers and constants are found after the module's own names.
Symbol* ModulePBasic::LookupInScope(const ScopeName& name, ExprList* args, uint32_t flags) {
    if (Symbol* found = Module::LookupInScope(name, args, flags)) return found;
    return FindPBasicBuiltIn(this, name.Text(), GetSymTab(true));
}

int32_t ModulePBasic::Check() {
    const int32_t errors = Module::Check();
    for (const auto& block : blocks)
        GetCompiler()->Trace(EventDataBlock, block.get(), block->start);
    return errors;
}

// The blocks in address order become one image; the gaps between them are zeros, so
// that an address of the DATA area is an offset into the image.
void ModulePBasic::FinishData() {
    if (!dataVar) return;
    Code image(CodeTypeVm);
    for (const auto& block : blocks) {
        if (block->start > image.length) image.FillBytes(0, block->start - image.length);
        image.AppendCode(&block->bytes, 0);
    }
    dataVar->SetImage(&image);
}

Symbol* ModulePBasic::ModifierAlias(const char* text, int32_t type, Variable* base,
                                    uint32_t bitOffset, uint32_t elements, uint32_t line) {
    std::string key(text);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (elements) key += "()";
    auto found = modifierAliases.find(key);
    if (found != modifierAliases.end()) return found->second;
    // Named as the compiler names what it makes.
    char name[24];
    std::snprintf(name, sizeof name, "~bits%zu", modifierAliases.size());
    auto* made = new Alias(name, type, base, bitOffset, this);
    made->SetLine(line);
    if (elements) made->SetSingleDimension(0, static_cast<int32_t>(elements) - 1, true);
    if (!GetSymTab(true)->Add(made)) {
        delete made;
        return nullptr;
    }
    made->Check();
    modifierAliases.emplace(key, made);
    return made;
}

// A queue's record and room for the longest text an item makes, 255 characters.
Variable* ModulePBasic::SerialQueue() {
    if (!serialQueue) serialQueue = OwnVariable("$serOut", DtypeByte, SerialQueueBytes);
    return serialQueue;
}

// The stack keeps the return addresses of 16 GOSUBs: a deeper nesting wraps around, as
// the stamp's four places do.
void ModulePBasic::WriteReturnSlot(CodeGen* gen, Code* out, bool push, uint32_t line) {
    MakeReturnStack(line);
    returnStack->Emit(gen, out, false);
    out->Append(push ? "[" : "[--");
    returnTop->Emit(gen, out, false);
    out->Printf("%s & %u]", push ? "++" : "", ReturnStackDepth - 1);
}

uint32_t ModulePBasic::WriteReturnPush(CodeGen* gen, Code* out, uint32_t depth, uint32_t line) {
    const uint32_t number = returnPoints++;
    gen->EmitIndent(depth, out);
    WriteReturnSlot(gen, out, true, line);
    out->Printf(" = (uint16_t)&&vd_return%u;\n", number);
    return number;
}

void ModulePBasic::WriteReturnDrop(CodeGen* gen, Code* out, uint32_t line) {
    MakeReturnStack(line);
    returnTop->Emit(gen, out, false);
    out->Append("--;\n");
}

void ModulePBasic::MakeReturnStack(uint32_t line) {
    if (!returnStack) returnStack = OwnVariable("$gosub", DtypeUInt, ReturnStackDepth);
    if (!returnTop) returnTop = OwnVariable("$gosubTop", DtypeByte, 0);
    if (!returnStack || !returnTop) ThrowInternal("missing PBasic return stack", line, this);
}

ModulePBasic::DataBlock* ModulePBasic::BlockAtPointer(size_t& index) {
    for (index = 0; index < blocks.size(); index++) {
        DataBlock* block = blocks[index].get();
        if (block->start > dataPointer) break;
        if (block->End() >= dataPointer) return block;
    }
    auto made = std::make_unique<DataBlock>();
    made->start = dataPointer;
    blocks.insert(blocks.begin() + static_cast<std::ptrdiff_t>(index), std::move(made));
    return blocks[index].get();
}

namespace {

// The item's part resolved and folded; null after a message (counted in errors).
ExprTerm* ConstantPart(Expression* part, int32_t& errors, Module* module, uint32_t line) {
    if (!part) return nullptr;
    const int32_t found = part->InferType(1) + part->Check(0, 1);
    errors += found;
    if (found) return nullptr;
    ExprTerm* value = part->GetConstValue();
    if (!value) {
        errors++;
        PBasicError(module, line, "data items must be constant expressions");
    }
    return value;
}

}  // namespace

int32_t ModulePBasic::AddData(ExprList* items, uint32_t line, int32_t* firstAddress) {
    *firstAddress = -1;
    int32_t errors = 0;
    for (ExprList* node = items; node; node = node->Next()) {
        Expression* expression = node->GetExpression();
        if (!expression) ThrowInternal("missing data expression");
        auto* item = dynamic_cast<DataExpr*>(expression);
        if (!item) ThrowInternal("expected data expression");
        errors += AddDataItem(item, line, firstAddress);
    }
    return errors;
}

int32_t ModulePBasic::AddDataItem(DataExpr* item, uint32_t line, int32_t* firstAddress) {
    int32_t errors = 0;
    ExprTerm* value = ConstantPart(item->Value(), errors, this, line);
    ExprTerm* count = ConstantPart(item->Count(), errors, this, line);
    if (errors) return errors;
    if (item->Op() == DataOpPointer) {
        dataPointer = value ? value->Word() : dataPointer;
        return 0;
    }
    if (item->Op() != DataOpData) ThrowInternal("unexpected DataExpr operator");
    uint32_t repeat = count ? count->Word() : 1;
    if (!value) {
        dataPointer += repeat;
        return 0;
    }
    // A string lays out its characters, a number its bytes, little-endian.
    std::vector<uint32_t> units;
    if (value->DataType() == DtypeStr) {
        const char* text = value->Text();
        for (int32_t i = 0; text && i < value->TextLength(); i++)
            units.push_back(static_cast<uint8_t>(text[i]));
    } else {
        units.push_back(value->Word());
    }
    const uint32_t length = item->Size() == DtypeUInt ? 2 : 1;
    const uint32_t total = static_cast<uint32_t>(units.size()) * length;
    size_t index = 0;
    DataBlock* block = BlockAtPointer(index);
    if (dataPointer < block->End()) {
        return PBasicError(this, line, "data item overlaps previously defined data");
    }
    if (index + 1 < blocks.size()) {
        const uint32_t next = blocks[index + 1]->start;
        if (dataPointer + total * repeat - 1 >= next) {
            errors += PBasicError(this, line, "data item overlaps previously defined data");
            repeat = (next - dataPointer) / total;
        }
    }
    for (uint32_t r = 0; r < repeat; r++) {
        for (uint32_t unit : units) {
            if (*firstAddress < 0) *firstAddress = static_cast<int32_t>(dataPointer);
            block->bytes.EmitValue(unit, length);
            dataPointer += length;
        }
    }
    return errors;
}

// ---- DATA statement ----

StmtData::StmtData(Block* block, Constant* label, ExprList* items)
    : Statement(block), label(label), items(items) {}

StmtData::~StmtData() { delete items; }

int32_t StmtData::Check() { return Statement::Check(); }

void StmtData::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*s%-8s Data ", indent, "", label ? label->Name() : "");
    OwnedStr text(items ? items->ToString(StrDupN(""), 0) : StrDupN(""));
    std::fprintf(file, "%s\n", text.get());
}
