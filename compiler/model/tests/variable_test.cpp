// Variables as the front end declares them: sizes and dimensions after the check, the
// messages of the declaration check, the storage layout of blocks with the packing of
// Bit and Nibble variables, their TQVM access, and their C definitions.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/util/dtype.h"
#include "compiler/core/tests/model_fixture.h"
#include "testing/support/process.h"
#include "compiler/model/tests/declared_fixture.h"
#include "compiler/model/usertype.h"
#include "compiler/model/variable.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"
#include "compiler/tree/versions.h"

namespace {

// A list of Byte initial values.
ObjPtrList* Values(Block* block, std::initializer_list<uint32_t> values) {
    // The callers in these tests pass the list straight to SetInitList and never delete it
    // themselves, so a test that builds a list without handing it over would have to free it.
    auto* list = new ObjPtrList;
    for (uint32_t v : values) list->Add(ExprTerm::NewByte(block, v));
    return list;
}

// Records the static variables handed over by the storage layout.
class RecordingAllocator : public StorageAllocator {
public:
    // Only the name is kept and no address is assigned. The order of the names is therefore the
    // order in which the layout offers variables for static storage, and a variable that passes
    // through here gets no address from it.
    void Allocate(Symbol* variable) override { received.push_back(variable->Name()); }
    std::vector<std::string> received;
};

// GoogleTest builds a fresh fixture for each test, so the module's symbol table starts out anew
// and a declaration in one test cannot clash with the same name in another. The module is created
// from the base fixture's compiler, which exists by then because base classes are constructed
// first. The two code generators let one variable be emitted as TQVM bytes and as C text side by
// side.
class VariableTest : public CompilerTest {
protected:
    // The path given here is the prefix of the expected messages, as in "/src/main.bas:4: Error:",
    // and the module name appears in listings ("main.b") and in the C names of private variables
    // ("mmain_vv_b").
    Module* main = compiler.NewModule("main", "/src/main.bas");
    TQVM_CodeGen vm;
    Native_CodeGen c;

    // A private module variable, so that the module's own table holds it.
    Variable* Declare(const char* name, int32_t type, const DimRecord* dims = nullptr,
                      uint32_t flags = 0, uint32_t line = 1) {
        // SymPrivate is added to whatever flags are passed, which makes the C definition static
        // and its name carry the module prefix. Tests that need a public variable call
        // DeclareVariable directly and get a plain "vv_shared". The const_cast is there because
        // DeclareVariable takes a non-const record.
        auto* v = static_cast<Variable*>(
            main->DeclareVariable(name, type, const_cast<DimRecord*>(dims), flags | SymPrivate));
        // The line number shows up in the messages of the check, so tests that declare several
        // faulty variables pass different lines to tell their messages apart.
        v->SetLine(line);
        return v;
    }

    // A used module-level variable, as the resolution passes leave it.
    Variable* Used(const char* name, int32_t type, const DimRecord* dims = nullptr,
                   uint32_t flags = 0) {
        Variable* v = Declare(name, type, dims, flags);
        // Without this mark the storage layout skips the variable, and its C definition gets an
        // extra marker for unused data. Tests about layout or plain definitions therefore start
        // from Used, not Declare.
        v->MarkUsed();
        return v;
    }
};

// ---- Sizes and dimensions ----

TEST_F(VariableTest, SizesAfterTheCheck) {
    DimRecord ten = Dims({{1, 10}});
    // Bounds 3 to 3 give a single element. ElementCount is then 1 and ArraySize 0, the same as for
    // a scalar, although a dimension was declared.
    DimRecord one = Dims({{3, 3}});
    DimRecord grid = Dims({{0, 3}, {0, 4}});
    // The element count is 0x80000000 * 4 = 2^33, which no longer fits in 32 bits. The next record
    // spans the whole signed range, 2^32 elements, just one more than UINT32_MAX, so even a
    // one-byte element overflows.
    DimRecord huge = Dims({{0, 0x7FFFFFFF}, {1, 4}});
    DimRecord wide = Dims({{INT32_MIN, INT32_MAX}});
    struct Case {
        const char* name;
        int32_t type;
        const DimRecord* dims;
        uint32_t flags;
        // TotalSize counts a whole byte for a Bit or Nibble element, while StorageSize counts the
        // packed bytes. Ten Bits thus have a total of 10 and a storage of (10 + 7) / 8 = 2, and
        // ten Nibbles a storage of 5. ArraySize is 0 for anything with one element.
        uint32_t count, element, total, array, storage;
    } cases[] = {
        {"scalar", DtypeInt, nullptr, 0, 1, 2, 2, 0, 2},
        {"ints", DtypeInt, &ten, 0, 10, 2, 20, 20, 20},
        {"single", DtypeLong, &one, 0, 1, 4, 4, 0, 4},
        {"grid", DtypeByte, &grid, 0, 20, 1, 20, 20, 20},
        // A reference holds the address of its data: 2 bytes on AVR targets.
        {"ref", DtypeLong, nullptr, VarByRef, 1, 2, 2, 0, 2},
        // Bits with their own storage are packed eight to a byte.
        {"bits", DtypeBit, &ten, DeclOwnStorage, 10, 1, 10, 10, 2},
        {"nibs", DtypeNibble, &ten, DeclOwnStorage, 10, 1, 10, 10, 5},
        // Sizes beyond 32 bits stay at the largest size for the memory checks to report.
        {"huge", DtypeLong, &huge, 0, UINT32_MAX, 4, UINT32_MAX, UINT32_MAX, UINT32_MAX},
        {"wide", DtypeByte, &wide, 0, UINT32_MAX, 1, UINT32_MAX, UINT32_MAX, UINT32_MAX},
    };
    for (const Case& k : cases) {
        // The variable comes from NewVariable and is destroyed by the unique_ptr at the end of the
        // iteration, so it must not also be owned by the module. Variables from Declare stay with
        // the module instead and must not be deleted by a test.
        std::unique_ptr<Variable> v(static_cast<Variable*>(
            main->NewVariable(k.name, k.type, const_cast<DimRecord*>(k.dims), k.flags)));
        EXPECT_EQ(v->Check(), 0) << k.name;
        EXPECT_EQ(v->ElementCount(), k.count) << k.name;
        EXPECT_EQ(v->ElementSize(), k.element) << k.name;
        EXPECT_EQ(v->TotalSize(), k.total) << k.name;
        EXPECT_EQ(v->ArraySize(), k.array) << k.name;
        EXPECT_EQ(v->StorageSize(), k.storage) << k.name;
    }
    // Even the two saturated sizes pass the check silently, so code that uses these sizes has to
    // treat UINT32_MAX as "too large" itself.
    EXPECT_EQ(Messages(), "");
}

// The record claims nine dimensions although bounds were supplied for eight. The variable keeps
// eight, so the element count is 2^8 = 256, and asking for the bound at index 8, one past the last
// dimension, yields 0.
TEST_F(VariableTest, DimensionsBeyondEightAreCut) {
    DimRecord dims = Dims({{0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}});
    dims.count = 9;
    Variable* v = Declare("deep", DtypeByte, &dims);
    EXPECT_EQ(v->DimensionCount(), 8u);
    EXPECT_TRUE(v->IsArray());
    v->Check();
    EXPECT_EQ(v->ElementCount(), 256u);
    EXPECT_EQ(v->LowBound(8), 0);
    EXPECT_EQ(v->HighBound(7), 1);
}

// No dimension record is given. The flag alone produces one dimension with the bounds 1 to 0x7FFF,
// and because the parameter is a reference its size is the 2 bytes of an address, not the size of
// the 32767 elements.
TEST_F(VariableTest, ImplicitOneDimensionalArrayParameter) {
    std::unique_ptr<Variable> v(static_cast<Variable*>(
        main->NewVariable("arr", DtypeInt, nullptr, VarByRef | VarImplicit1D)));
    v->Check();
    EXPECT_EQ(v->DimensionCount(), 1u);
    EXPECT_EQ(v->LowBound(0), 1);
    EXPECT_EQ(v->HighBound(0), 0x7FFF);
    EXPECT_EQ(v->TotalSize(), 2u);
}

// Whether equal bounds are accepted depends on the module's language: 5 to 5 passes in the default
// language and fails in BasicX, while a high bound below the low one is refused in the default
// language.
TEST_F(VariableTest, DimensionRangeMessages) {
    DimRecord same = Dims({{5, 5}});
    DimRecord reversed = Dims({{6, 5}});
    // The return value is not looked at here. The exact message text further down, with its total
    // of one error, is what proves that this declaration was accepted.
    Declare("same", DtypeByte, &same, 0, 3)->Check();
    // Taken literally, 6 to 5 would give 5 - 6 + 1 = 0 elements. The failed check leaves a count
    // of 2 instead, so later size arithmetic does not meet an empty array.
    Variable* bad = Declare("rev", DtypeByte, &reversed, 0, 4);
    EXPECT_EQ(bad->Check(), 1);
    // The sizes stay computable after the message.
    EXPECT_EQ(bad->ElementCount(), 2u);
    EXPECT_EQ(Messages(),
              "/src/main.bas:4: Error: invalid dimension range - rev(6 to 5)\n1 error.\n");

    Module* basicx = compiler.NewModule("bx", "/src/bx.bas");
    // The language is set before the declaration is checked, because the check reads it to decide
    // about equal bounds.
    basicx->SetLanguage(LangBasicX);
    auto* v = static_cast<Variable*>(basicx->DeclareVariable("same", DtypeByte, &same, SymPrivate));
    v->SetLine(7);
    EXPECT_EQ(v->Check(), 1);
    EXPECT_NE(Messages().find("/src/bx.bas:7: Error: invalid dimension range - same(5 to 5)"),
              std::string::npos);
}

TEST_F(VariableTest, UnknownTypeNameMakesTheVariableUndefined) {
    Variable* v = Declare("thing", DtypeUserType, nullptr, 0, 2);
    v->SetTypeName("Widget");
    EXPECT_EQ(v->Check(), 1);
    EXPECT_EQ(v->DataType(), DtypeUndefined);
    // The first check has replaced the type by DtypeUndefined, so a repeated check finds nothing
    // more to report. That keeps the total at one error however often the declaration is checked.
    EXPECT_EQ(v->Check(), 0);
    EXPECT_EQ(Messages(),
              "/src/main.bas:2: Error: \"Widget\" is not a known type, structure or enumeration\n"
              "1 error.\n");
}

TEST_F(VariableTest, AliasAttributeBecomesTheCName) {
    Variable* v = Declare("count", DtypeInt);
    StringList attributes;
    // The attribute name is matched without regard to case, and blanks and tabs around the value
    // are dropped. The alias entry and the empty one are removed from the list, while the Section
    // entry stays for whoever handles it next.
    attributes.Add("aLiAs:  my_count \t");
    attributes.Add("");
    attributes.Add("Section:.noinit");
    v->ParseAttributes(&attributes);
    ASSERT_EQ(attributes.Count(), 1);
    EXPECT_STREQ(attributes.GetAt(0), "Section:.noinit");
    EXPECT_STREQ(v->CNameOverride(), "my_count");
    Code out(CodeTypeC);
    // The alias replaces the whole generated name, so the module prefix that a private variable
    // normally gets is absent.
    v->EmitCName(&c, &out, 0);
    EXPECT_EQ(TextOf(out), "my_count");
}

// ---- Bit and Nibble placement ----

TEST_F(VariableTest, PlacementInAHost) {
    Variable* host = Declare("host", DtypeByte);
    BitVariable bit("b", DtypeBit, main);
    // The position counts bits from the start of the host: 13 / 8 = 1 gives the byte, 13 % 8 = 5
    // the shift, and 1 << 5 = 0x20 the mask. For the Nibble at position 12 the same division gives
    // byte 1 and shift 4, and its four-bit mask becomes 0x0F << 4 = 0xF0.
    bit.PlaceAt(host, 13);
    EXPECT_EQ(bit.ByteOffset(), 1u);
    EXPECT_EQ(bit.BitShift(), 5u);
    EXPECT_EQ(bit.Mask(), 0x20u);
    BitVariable nib("n", DtypeNibble, main);
    nib.PlaceAt(host, 12);
    EXPECT_EQ(nib.ByteOffset(), 1u);
    EXPECT_EQ(nib.BitShift(), 4u);
    EXPECT_EQ(nib.Mask(), 0xF0u);
    // The host receives its address after the Nibble was placed, and the Nibble still reports
    // 0x140 + 1. The address is thus worked out from the host when asked for, which lets packing
    // come before the host's own allocation.
    host->SetAddress(0x140, false);
    EXPECT_EQ(nib.Address(), 0x141u);
    EXPECT_TRUE(nib.AddressKnown());
}

TEST_F(VariableTest, ModuleBitsAndNibbleShareOneHostByte) {
    // The cast relies on the module creating a BitVariable for a Bit or Nibble that has no storage
    // of its own. It would be undefined behaviour for another class of variable.
    auto* b1 = static_cast<BitVariable*>(Used("b1", DtypeBit));
    auto* n = static_cast<BitVariable*>(Used("n", DtypeNibble));
    auto* b2 = static_cast<BitVariable*>(Used("b2", DtypeBit));
    auto* b3 = static_cast<BitVariable*>(Used("b3", DtypeBit));
    // With DeclOwnStorage the Bit is kept out of the packing, so it reaches the allocator like the
    // Integer after it, and the shared host holds just the other three Bits and the Nibble.
    Used("own", DtypeBit, nullptr, DeclOwnStorage);
    Used("count", DtypeInt);
    Declare("unused", DtypeLong);
    RecordingAllocator statics;
    main->AllocateStorage(&statics, &vm);

    // Static variables go to the allocator; an unreferenced one gets no storage.
    EXPECT_EQ(statics.received, (std::vector<std::string>{"own", "count"}));
    EXPECT_FALSE(static_cast<Variable*>(main->LookupLocal("unused", 0))->OutputFlag());

    // The host is not declared by the program. The layout adds it to the module's own table under
    // this name, marked as private and as referenced.
    auto* host = static_cast<Variable*>(main->LookupLocal("~globalBitNibHost", 0));
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->DataType(), DtypeByte);
    // One Nibble and three Bits need 4 + 3 = 7 positions, which fit in one byte, so the host is a
    // scalar Byte and not an array.
    EXPECT_EQ(host->DimensionCount(), 0u);
    EXPECT_TRUE(host->IsPrivate());
    EXPECT_TRUE(host->IsReferenced());
    struct Case {
        BitVariable* v;
        uint32_t shift, mask;
    } cases[] = {{n, 0, 0x0F}, {b1, 4, 0x10}, {b2, 5, 0x20}, {b3, 6, 0x40}};
    // The Nibble comes first at shift 0, although b1 was declared before it, and the Bits follow
    // from position 4 in the order of their declaration. Placing a Nibble after a single Bit would
    // either split it or leave a gap.
    for (const Case& k : cases) {
        EXPECT_EQ(k.v->Host(), host) << k.v->Name();
        EXPECT_EQ(k.v->ByteOffset(), 0u) << k.v->Name();
        EXPECT_EQ(k.v->BitShift(), k.shift) << k.v->Name();
        EXPECT_EQ(k.v->Mask(), k.mask) << k.v->Name();
    }
    EXPECT_TRUE(b1->IsPackedBit());
    // IsPackedBit is about the Bit type alone: a Nibble in the same host answers false.
    EXPECT_FALSE(n->IsPackedBit());
}

// The ninth Bit crosses the byte boundary. Bit 7 is the top of the first byte with mask 0x80, bit
// 8 starts the second byte with mask 0x01, and the host becomes an array with the bounds 0 to 1.
TEST_F(VariableTest, NineBitsNeedATwoByteHostArray) {
    std::vector<BitVariable*> bits;
    for (int i = 0; i < 9; i++) {
        std::string name = "bit" + std::to_string(i);
        bits.push_back(static_cast<BitVariable*>(Used(name.c_str(), DtypeBit)));
    }
    RecordingAllocator statics;
    main->AllocateStorage(&statics, &vm);
    auto* host = static_cast<Variable*>(main->LookupLocal("~globalBitNibHost", 0));
    ASSERT_NE(host, nullptr);
    ASSERT_EQ(host->DimensionCount(), 1u);
    EXPECT_EQ(host->LowBound(0), 0);
    EXPECT_EQ(host->HighBound(0), 1);
    EXPECT_EQ(host->TotalSize(), 2u);
    EXPECT_EQ(bits[8]->ByteOffset(), 1u);
    EXPECT_EQ(bits[8]->Mask(), 0x01u);
    EXPECT_EQ(bits[7]->Mask(), 0x80u);
}

// A Bit with its own storage needs no host, so none is added to the table and no byte is wasted on
// an empty one.
TEST_F(VariableTest, NoHostWithoutPackedVariables) {
    Used("own", DtypeBit, nullptr, DeclOwnStorage);
    RecordingAllocator statics;
    main->AllocateStorage(&statics, &vm);
    EXPECT_EQ(main->LookupLocal("~globalBitNibHost", 0), nullptr);
}

// ---- Frame layout of a nested block ----

TEST_F(VariableTest, FrameLayoutOfABlock) {
    // The block has to be added to the module as a statement, since the layout is started on the
    // module and reaches nested blocks from there.
    auto* inner = new Block(main, "block", "inner");
    main->AddStatement(inner, 10);
    DimRecord three = Dims({{0, 2}});
    struct Local {
        const char* name;
        int32_t type;
        const DimRecord* dims;
        uint32_t flags;
    } locals[] = {
        {"a", DtypeByte, nullptr, 0}, {"b", DtypeLong, nullptr, 0},
        {"c", DtypeInt, &three, 0},   {"r", DtypeLong, nullptr, VarByRef},
        {"f", DtypeBit, nullptr, 0},  {"g", DtypeNibble, nullptr, 0},
    };
    for (const Local& l : locals) {
        auto* v = static_cast<Variable*>(
            inner->NewVariable(l.name, l.type, const_cast<DimRecord*>(l.dims), l.flags));
        ASSERT_NE(v, nullptr);
        v->Check();
        // Variables that are not marked as used get no storage, and the offsets of those after
        // them would shift.
        v->MarkUsed();
    }
    // The layout continues from the module's frame offset, so it is set to 0 first to make the
    // expected addresses plain running sums.
    main->SetFrameOffset(0);
    RecordingAllocator statics;
    main->AllocateStorage(&statics, &vm);
    // Each address is the previous one plus the previous size: a is 1 byte, so b is at 1; b is 4,
    // so c is at 5; c is 3 * 2 = 6, so r is at 11; r holds a 2-byte address, so the host is at 13.
    // The Bit and the Nibble have no slot of their own and live in the host.
    struct Expect {
        const char* name;
        uint32_t address;
    } expected[] = {{"a", 0}, {"b", 1}, {"c", 5}, {"r", 11}, {"~globalBitNibHost", 13}};
    for (const Expect& e : expected) {
        auto* v = static_cast<Variable*>(inner->LookupLocal(e.name, 0));
        ASSERT_NE(v, nullptr) << e.name;
        EXPECT_EQ(v->Address(), e.address) << e.name;
        EXPECT_TRUE(v->AddressKnown()) << e.name;
    }
    // The one-byte host at 13 ends the frame at 14. The module reports the same figure, so the
    // storage of a nested block is included in the size of its parent.
    EXPECT_EQ(inner->FrameOffset(), 14u);
    EXPECT_EQ(main->LocalStorageSize(), 14u);
    EXPECT_TRUE(statics.received.empty());

    // The Bit and the Nibble are listed at the offset of their host, with the sizes 1B and 1N to
    // mark them as parts of a byte. The name passed in is placed between the module and the
    // variable.
    std::string listing = Capture([&](FILE* f) { inner->ListLocals(f, "proc"); });
    EXPECT_EQ(listing,
              " var  byte    +0     1      1  main.proc.a\n"
              " var  long    +1     4      1  main.proc.b\n"
              " var  int     +5     6      1  main.proc.c\n"
              " var  long   +11     2      1  main.proc.r\n"
              " var  bit    +13     1B     1  main.proc.f\n"
              " var  nib    +13     1N     1  main.proc.g\n"
              " var  byte   +13     1      1  main.proc.~globalBitNibHost\n");
}

// ---- Temporaries ----

TEST_F(VariableTest, StatementAndBlockTemporaries) {
    auto* inner = new Block(main, "block", "inner");
    main->AddStatement(inner, 10);
    // The second argument is the frame offset at which the temporary is put. The caller picks it,
    // so the gap between the one-byte temporary at 4 and the next one at 6 is left as it is.
    auto* t0 = static_cast<Variable*>(inner->NewTemp(DtypeByte, 4));
    auto* t1 = static_cast<Variable*>(inner->NewTemp(DtypeLong, 6));
    ASSERT_NE(t0, nullptr);
    EXPECT_STREQ(t0->Name(), "~auto_byte_tmp00");
    // The running number goes on across types: the Long is 01 because the Byte took 00.
    EXPECT_STREQ(t1->Name(), "~auto_long_tmp01");
    EXPECT_EQ(t1->StorageClass(), StorageFrame);
    EXPECT_TRUE(t1->IsReferenced());
    EXPECT_EQ(t1->Address(), 6u);
    // The area reaches to the end of the last temporary, 6 + 4 = 10, measured from the start of
    // the frame and not from the first temporary.
    EXPECT_EQ(inner->TempArea(), 10u);

    // A temporary with a name of its own starts again at 00, although two others already exist in
    // the block, and it can be found in the block's table like a declared variable.
    auto* end = static_cast<Variable*>(inner->NewTempVariable(DtypeInt, "~forEndTemp", true));
    ASSERT_NE(end, nullptr);
    EXPECT_STREQ(end->Name(), "~forEndTemp00");
    EXPECT_EQ(end->StorageClass(), StorageFrame);
    EXPECT_EQ(inner->LookupLocal("~forEndTemp00", 0), end);
}

// ---- TQVM access of sub-byte scalars ----

TEST_F(VariableTest, StaticBitLoadsAndStoresThroughItsMask) {
    Variable* host = Declare("host", DtypeByte);
    host->SetAddress(0x0150, false);
    BitVariable bit("b", DtypeBit, main);
    // The storage class decides between an absolute and a frame address. The frame test further
    // down leaves it unset and gets frame code, so it has to be set here.
    bit.SetStorageClass(StorageStatic);
    bit.PlaceAt(host, 3);
    Code load(CodeTypeVm);
    bit.EmitVmAddress(&vm, DtypeBit, &load, nullptr, 0);
    Code store(CodeTypeVm);
    bit.EmitVmStoreElement(&vm, DtypeBit, &store, nullptr, 0);
    // The host's address goes onto the stack low byte first, and the instruction after it carries
    // the mask: position 3 gives 1 << 3 = 0x08. Load and store differ in the last opcode alone.
    const Bytes loadBytes = {PSHI_W, 0x50, 0x01, PSHIS_T, 0x08};
    const Bytes storeBytes = {PSHI_W, 0x50, 0x01, POPIS_T, 0x08};
    EXPECT_TRUE(VmCodeIs(CodeBytes(load), loadBytes, VmFragment()));
    // The store takes its value from the stack, where earlier code has to leave it. The fragment
    // is therefore checked with one value already present.
    EXPECT_TRUE(VmCodeIs(CodeBytes(store), storeBytes, VmFragment(1)));
}

// Initial values of sub-byte arrays are stored element by element at start-up, each at
// the byte and under the mask of its own bit position, never beyond the array.
TEST_F(VariableTest, InitialValuesOfSubByteArraysGoToTheirBits) {
    DimRecord ten = Dims({{0, 9}});
    Variable* bits = Used("bits", DtypeBit, &ten, DeclOwnStorage);
    // Ten values fill positions 0 to 9. The last one belongs to byte 9 / 8 = 1 and bit 9 % 8 = 1,
    // so it is stored at 0x0101 under the mask 0x02. Zeros are written out like any other value.
    bits->SetInitList(Values(main, {1, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(bits->Check(), 0);
    bits->SetAddress(0x0100, false);
    Variable* host = Declare("host", DtypeByte, nullptr);
    host->SetAddress(0x0200, false);
    DimRecord three = Dims({{0, 2}});
    Variable* nibs = Used("nibs", DtypeNibble, &three);
    nibs->SetInitList(Values(main, {7, 8, 9}));
    EXPECT_EQ(nibs->Check(), 0);
    // Position 12 is the high half of byte 1, so the elements lie at positions 12, 16 and 20: 7
    // goes to 0x0201 under 0xF0, 8 to 0x0202 under 0x0F, and 9 to 0x0202 under 0xF0. The array
    // therefore starts in the middle of a byte and still steps correctly.
    static_cast<BitVariable*>(nibs)->PlaceAt(host, 12);
    const std::vector<uint8_t> bitBytes = {
        PSHI_B, 1, PSHI_W, 0x00, 0x01, POPIS_T, 0x01, PSHI_B, 0, PSHI_W, 0x00, 0x01, POPIS_T, 0x02,
        PSHI_B, 0, PSHI_W, 0x00, 0x01, POPIS_T, 0x04, PSHI_B, 0, PSHI_W, 0x00, 0x01, POPIS_T, 0x08,
        PSHI_B, 0, PSHI_W, 0x00, 0x01, POPIS_T, 0x10, PSHI_B, 0, PSHI_W, 0x00, 0x01, POPIS_T, 0x20,
        PSHI_B, 0, PSHI_W, 0x00, 0x01, POPIS_T, 0x40, PSHI_B, 0, PSHI_W, 0x00, 0x01, POPIS_T, 0x80,
        PSHI_B, 0, PSHI_W, 0x01, 0x01, POPIS_T, 0x01, PSHI_B, 1, PSHI_W, 0x01, 0x01, POPIS_T, 0x02};
    const std::vector<uint8_t> nibBytes = {PSHI_B, 7, PSHI_W, 0x01, 0x02, POPIS_T, 0xF0,
                                           PSHI_B, 8, PSHI_W, 0x02, 0x02, POPIS_T, 0x0F,
                                           PSHI_B, 9, PSHI_W, 0x02, 0x02, POPIS_T, 0xF0};
    for (auto [v, expected] : {std::pair{bits, bitBytes}, std::pair{nibs, nibBytes}}) {
        Code out(CodeTypeVm);
        v->EmitInit(&vm, &out);
        EXPECT_TRUE(VmCodeIs(CodeBytes(out), expected, VmFragment())) << v->Name();
    }
}

TEST_F(VariableTest, FrameNibbleLoadsFromItsFrameOffset) {
    BitVariable nib("n", DtypeNibble, main);
    nib.SetAddress(6, false);
    // Without a host the position counts within the variable's own storage: position 4 is byte 0
    // with mask 0xF0, and the address stays at the frame offset 6 set before.
    nib.PlaceAt(nullptr, 4);
    Code load(CodeTypeVm);
    nib.EmitVmAddress(&vm, DtypeNibble, &load, nullptr, 0);
    const Bytes bytes = {PSHR_A, 0x06, 0x00, PSHIS_T, 0xF0};
    EXPECT_TRUE(VmCodeIs(CodeBytes(load), bytes, VmFragment()));
}

TEST_F(VariableTest, AddressOfAPackedBitIsRefused) {
    BitVariable* packed = static_cast<BitVariable*>(Used("flag", DtypeBit));
    Variable* own = Used("mine", DtypeNibble, nullptr, DeclOwnStorage);
    // A Nibble with its own storage starts at a byte of its own, so an address exists for it. A
    // packed Bit shares its byte with others and has no address that a pointer could hold.
    EXPECT_EQ(own->TakeAddress(main, 5, nullptr), 0);
    EXPECT_EQ(packed->TakeAddress(main, 6, nullptr), 1);
    // The variable is marked even though the request failed, while the address type stays 0. Code
    // that reads the mark cannot take it as proof that an address was produced.
    EXPECT_TRUE(packed->AddressTaken());
    EXPECT_EQ(packed->AddressType(), 0);
    EXPECT_EQ(Messages(),
              "/src/main.bas:6: Error: invalid attempt to take the address of Bit variable "
              "\"flag\"\n1 error.\n");
}

// ---- C definitions ----

TEST_F(VariableTest, CDefinitionsOfSubByteVariables) {
    DimRecord ten = Dims({{0, 9}});
    // Declared but not marked as used, so the definition carries VD_UNUSED. The ten Bits need two
    // bytes, hence the [2].
    Variable* bits = Declare("flags", DtypeBit, &ten, DeclOwnStorage);
    bits->Check();
    Variable* one = Used("flag", DtypeNibble, nullptr, DeclOwnStorage);
    one->Check();
    Variable* packed = Used("packed", DtypeBit);
    // Ten initial bits fill two bytes: the definition lists no values, the start-up
    // code stores them bit by bit.
    Variable* set = Used("set", DtypeBit, &ten, DeclOwnStorage);
    set->SetInitList(Values(main, {1, 0, 1, 1, 0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(set->Check(), 0);
    // A public scalar: its value belongs to the definition, never to an extern
    // declaration.
    auto* shared = static_cast<Variable*>(
        main->DeclareVariable("shared", DtypeNibble, nullptr, DeclOwnStorage));
    shared->MarkUsed();
    shared->SetInitValue(ExprTerm::NewByte(main, 9));
    EXPECT_EQ(shared->Check(), 0);
    Code out(CodeTypeC);
    EXPECT_TRUE(bits->EmitCDefinition(0, &c, &out, 1));
    EXPECT_TRUE(one->EmitCDefinition(0, &c, &out, 1));
    // A packed Bit has no definition of its own, since its byte belongs to the host. The call
    // returns false and writes nothing, so no empty line appears between the other definitions.
    EXPECT_FALSE(packed->EmitCDefinition(0, &c, &out, 1));
    // The last argument selects the form: 2 writes an extern declaration and 1 the definition
    // itself.
    EXPECT_TRUE(shared->EmitCDefinition(0, &c, &out, 2));
    EXPECT_TRUE(shared->EmitCDefinition(0, &c, &out, 1));
    EXPECT_TRUE(set->EmitCDefinition(0, &c, &out, 1));
    // Element 8 is the first of the second byte, which is why the array address gets "+ 1" and the
    // bit number starts at 0 again. The values 1 and 1 at the end are elements 8 and 9.
    set->EmitCInitCode(&c, &out);
    EXPECT_EQ(TextOf(out),
              "static uint8_t mmain_vv_flags[2] VD_UNUSED;\n"
              "static uint8_t mmain_vv_flag;\n"
              "extern uint8_t vv_shared;\n"
              "uint8_t vv_shared = 9;\n"
              "static uint8_t mmain_vv_set[2];\n"
              "\tvdSetBit((uint8_t *)mmain_vv_set, 0, 1);\n"
              "\tvdSetBit((uint8_t *)mmain_vv_set, 1, 0);\n"
              "\tvdSetBit((uint8_t *)mmain_vv_set, 2, 1);\n"
              "\tvdSetBit((uint8_t *)mmain_vv_set, 3, 1);\n"
              "\tvdSetBit((uint8_t *)mmain_vv_set, 4, 0);\n"
              "\tvdSetBit((uint8_t *)mmain_vv_set, 5, 0);\n"
              "\tvdSetBit((uint8_t *)mmain_vv_set, 6, 0);\n"
              "\tvdSetBit((uint8_t *)mmain_vv_set, 7, 0);\n"
              "\tvdSetBit((uint8_t *)mmain_vv_set + 1, 0, 1);\n"
              "\tvdSetBit((uint8_t *)mmain_vv_set + 1, 1, 1);\n");
}

TEST_F(VariableTest, ListingLineOfABit) {
    auto* b = static_cast<BitVariable*>(Used("b", DtypeBit));
    Used("n", DtypeNibble);
    RecordingAllocator statics;
    // Without the layout the Bit would have no host to list. The Nibble declared after it still
    // takes positions 0 to 3, which moves this Bit to position 4 and gives the mask 0x10.
    main->AllocateStorage(&statics, &vm);
    EXPECT_EQ(Capture([&](FILE* f) { b->WriteListing(f); }),
              "variable Bit:main.b[~globalBitNibHost, byte 0, mask 0x10]");
}

}  // namespace

namespace {

TEST_F(VariableTest, CDeclarationsOfPlainVariables) {
    // The dimensions appear in reverse in C: 1 to 3 by 1 to 2 becomes [2][3]. The first index is
    // thus the one that varies fastest in memory.
    DimRecord grid = Dims({{1, 3}, {1, 2}});
    Variable* table = Used("grid", DtypeInt, &grid);
    Variable* zero = Used("zero", DtypeByte);
    // An initial value of 0 is left out of the definition, since C clears static data anyway,
    // whereas the value 1 of the next variable is written.
    zero->SetInitValue(ExprTerm::NewByte(main, 0));
    Variable* one = Used("one", DtypeByte);
    one->SetInitValue(ExprTerm::NewByte(main, 1));
    Variable* spare = Declare("spare", DtypeLong);
    // This variable is not marked as used. Being volatile it gets USED in the definition, where an
    // ordinary unused variable gets VD_UNUSED.
    spare->SetVolatile(true);
    for (Variable* v : {table, zero, one, spare}) EXPECT_EQ(v->Check(), 0) << v->Name();
    auto* shared = static_cast<Variable*>(main->DeclareVariable("shared", DtypeUInt, nullptr, 0));
    shared->MarkUsed();

    Code out(CodeTypeC);
    // The public variable goes through the same call as the private ones and loses both "static"
    // and the module prefix, so that other modules can refer to it by the name in its extern line.
    for (Variable* v : {table, zero, one, spare, shared}) v->EmitCDefinition(0, &c, &out, 1);
    shared->EmitCDefinition(0, &c, &out, 2);
    EXPECT_EQ(TextOf(out),
              "static int16_t mmain_vv_grid[2][3];\n"
              "static uint8_t mmain_vv_zero;\n"
              "static uint8_t mmain_vv_one = 1;\n"
              "static volatile int32_t mmain_vv_spare USED;\n"
              "uint16_t vv_shared;\n"
              "extern uint16_t vv_shared;\n");
    EXPECT_EQ(Messages(), "");
}

TEST_F(VariableTest, ArrayInitializerRows) {
    DimRecord square = Dims({{0, 2}, {0, 2}});
    Variable* rows = Used("rows", DtypeByte, &square);
    // Five values are spread over rows of three. The started second row is filled up with 0, while
    // the third row is left out because C sets missing elements to zero.
    rows->SetInitList(Values(main, {1, 2, 3, 4, 5}));
    DimRecord line = Dims({{0, 3}});
    Variable* flat = Used("flat", DtypeByte, &line);
    // With one dimension there are no inner braces: each value has a line to itself, and the two
    // missing ones are not written.
    flat->SetInitList(Values(main, {7, 8}));
    Code out(CodeTypeC);
    for (Variable* v : {rows, flat}) {
        EXPECT_EQ(v->Check(), 0);
        v->EmitCDefinition(0, &c, &out, 1);
    }
    EXPECT_EQ(TextOf(out),
              "static uint8_t mmain_vv_rows[3][3] =\n{\n\t{ 1, 2, 3 },\n\t{ 4, 5, 0 }\n};\n"
              "static uint8_t mmain_vv_flat[4] =\n{\n\t7,\n\t8\n};\n");
}

// A list belongs to an array and a single value to a scalar, and neither is converted into the
// other. A list with one value is refused for a scalar just as a single value is for an array.
TEST_F(VariableTest, InitializationMessages) {
    DimRecord three = Dims({{0, 2}});
    Variable* many = Declare("many", DtypeByte, &three, 0, 2);
    // Four values for the three elements 0 to 2. Fewer values than elements are accepted, as the
    // initializer rows above show.
    many->SetInitList(Values(main, {1, 2, 3, 4}));
    Variable* scalar = Declare("scalar", DtypeByte, nullptr, 0, 3);
    scalar->SetInitList(Values(main, {1}));
    Variable* array = Declare("arr", DtypeByte, &three, 0, 4);
    array->SetInitValue(ExprTerm::NewByte(main, 1));
    for (Variable* v : {many, scalar, array}) EXPECT_EQ(v->Check(), 1) << v->Name();
    EXPECT_EQ(Messages(),
              "/src/main.bas:2: Error: too many initialization values for \"many\", element "
              "count is 3\n"
              "/src/main.bas:3: Error: \"scalar\", improper scalar variable initialization\n"
              "/src/main.bas:4: Error: \"arr\", improper array initialization\n"
              "3 errors.\n");
}

TEST_F(VariableTest, IndexingMessages) {
    DimRecord ten = Dims({{1, 10}});
    Variable* a = Declare("a", DtypeInt, &ten);
    Variable* plain = Declare("plain", DtypeInt);
    a->Check();
    auto indexes = [&](int n) {
        ExprList* list = nullptr;
        for (int i = 0; i < n; i++) {
            auto* item = new ExprList(ExprTerm::NewInteger(main, i + 1));
            // The first item becomes the list itself, and later ones are joined behind it. With n
            // = 0 the result would be a null pointer.
            list = list ? ExprList::Join(list, item) : item;
        }
        return list;
    };
    // The lists stay with the test, and the one-element list is passed to two different variables,
    // so CheckIndexing must not take ownership of what it checks.
    std::unique_ptr<ExprList> two(indexes(2));
    std::unique_ptr<ExprList> one(indexes(1));
    EXPECT_EQ(a->CheckIndexing(main, 5, two.get(), 0), 1);
    EXPECT_EQ(a->CheckIndexing(main, 6, one.get(), 0), 0);
    // A missing index list passes here although the variable is an array, with 3 as the last
    // argument instead of the 0 used in the other calls.
    EXPECT_EQ(a->CheckIndexing(main, 7, nullptr, 3), 0);
    EXPECT_EQ(plain->CheckIndexing(main, 8, one.get(), 0), 1);
    EXPECT_EQ(Messages(),
              "/src/main.bas:5: Error: array \"a\" requires 1 index expression\n"
              "/src/main.bas:8: Error: illegal indexing of non-array \"plain\"\n"
              "2 errors.\n");
}

}  // namespace

namespace {

TEST_F(VariableTest, FactoryPicksTheClassByTypeAndFlags) {
    DimRecord ten = Dims({{0, 9}});
    // Dimensions do not change the choice: an array of Bits without DeclOwnStorage is still a
    // packed variable that relies on a host.
    Variable* packed = Declare("p", DtypeBit, &ten);
    Variable* own = Declare("o", DtypeNibble, nullptr, DeclOwnStorage);
    auto* ref = Declare("r", DtypeInt, nullptr, DeclReference | DeclVolatile);
    EXPECT_FALSE(packed->HasOwnStorage());
    EXPECT_TRUE(packed->IsSubByteType());
    EXPECT_TRUE(packed->IsArray());
    EXPECT_TRUE(own->HasOwnStorage());
    EXPECT_FALSE(ref->IsSubByteType());
    EXPECT_TRUE(ref->IsVolatile());
    for (Variable* v : {packed, own, ref}) {
        // This is the storage class right after the declaration, before any layout has run, since
        // the variables belong to a module and not to a nested block.
        EXPECT_EQ(v->StorageClass(), StorageStatic) << v->Name();
        EXPECT_EQ(v->Kind(), SymVariable) << v->Name();
        EXPECT_STREQ(v->KindName(), "variable");
        EXPECT_FALSE(v->IsBased());
    }
    struct Refused {
        int32_t type;
        const DimRecord* dims;
        uint32_t flags;
        const char* message;
    } refused[] = {
        {DtypeStr, nullptr, DeclPersistent, "attempted to create an unsupported string type"},
    };
    for (const Refused& r : refused) {
        try {
            // A persistent variable cannot have this string type. The refusal is an exception and
            // not a message, because it signals a fault in the compiler's own calls and not in the
            // program being compiled.
            main->DeclareVariable("s", r.type, const_cast<DimRecord*>(r.dims), r.flags);
            ADD_FAILURE() << r.message;
        } catch (InternalError* error) {
            EXPECT_STREQ(error->Message(), r.message);
            // The error is thrown as a pointer, so the handler that ends its journey has to delete
            // it.
            delete error;
        }
    }
}

TEST_F(VariableTest, StringLengthLimits) {
    struct Case {
        uint32_t length;
        int32_t errors;
        // A string element takes two bytes more than its length, so 255 gives 257 and 1 gives 3.
        // Lengths from 1 to 255 are accepted. The 0 in the failing rows is a filler, as the size
        // is compared only after a successful check.
        uint32_t elementSize;
    } cases[] = {{255, 0, 257}, {1, 0, 3}, {256, 1, 0}, {0, 1, 0}};
    for (const Case& k : cases) {
        // The variable is built on the stack and is not entered in the module's table, so the same
        // name can be used again in the next iteration.
        Variable s("s", DtypeStr, main);
        s.SetLine(9);
        s.SetStringLengthExpr(ExprTerm::NewUnsignedInteger(main, k.length));
        EXPECT_EQ(s.Check(), k.errors) << k.length;
        if (!k.errors) {
            EXPECT_EQ(s.ElementSize(), k.elementSize) << k.length;
        }
    }
    EXPECT_EQ(Messages(),
              "/src/main.bas:9: Error: string length must be less than 256\n"
              "/src/main.bas:9: Error: string length must be greater than zero\n"
              "2 errors.\n");
}

TEST_F(VariableTest, AssignmentChecks) {
    Variable target("t", DtypeInt, main);
    Variable pointer("v", DtypeVoid, main);
    // The flag turns the Void variable into a void pointer. It changes the message: the plain
    // variable gets "cannot assign to a void type" and this one "cannot assign through a void
    // pointer".
    pointer.SetFlags(VarByRef);
    std::unique_ptr<Expression> text(ExprTerm::NewString(main, "abc", true));
    std::unique_ptr<Expression> byte(ExprTerm::NewByte(main, 7));
    // The types of the operands must be known before the assignment is checked, since the check
    // compares them and names the right-hand type in its message.
    text->InferType(0);
    byte->InferType(0);
    EXPECT_EQ(target.CheckAssignment(DtypeInt, nullptr, text.get(), main, 3, nullptr), 1);
    // The left type is the one passed in, not the declared type of the variable. That is why a
    // Byte is accepted as a Byte here although the target is an Integer.
    EXPECT_EQ(target.CheckAssignment(DtypeByte, nullptr, byte.get(), main, 4, "Byte"), 0);
    EXPECT_EQ(target.CheckAssignment(DtypeVoid, nullptr, byte.get(), main, 5, nullptr), 1);
    EXPECT_EQ(pointer.CheckAssignment(DtypeVoid, nullptr, byte.get(), main, 6, nullptr), 1);
    // With no expression there is nothing to compare, and the check passes without a message.
    EXPECT_EQ(target.CheckAssignment(DtypeInt, nullptr, nullptr, main, 7, nullptr), 0);
    EXPECT_EQ(Messages(),
              "/src/main.bas:3: Error: assignment type conflict; left:Integer, right:String\n"
              "/src/main.bas:5: Error: cannot assign to a void type\n"
              "/src/main.bas:6: Error: cannot assign through a void pointer\n"
              "3 errors.\n");
}

// Version 0 is the value before any assignment; new versions go in front, numbered by
// the counter, except behind pinned versions at the front, which keep the highest numbers.
TEST_F(VariableTest, ValueVersionsChainNewestFirstBehindPinnedOnes) {
    Variable v("v", DtypeInt, main);
    Variable other("o", DtypeInt, main);
    VarVersion* initial = v.CurrentVersion();
    ASSERT_NE(initial, nullptr);
    EXPECT_EQ(initial->Number(), 0u);
    EXPECT_EQ(v.FirstVersion(), initial);
    VarVersion* first = v.NewVersion(false);
    EXPECT_EQ(first->Number(), 1u);
    EXPECT_EQ(first->Next(), initial);
    EXPECT_EQ(first->State(), VersionUnknown);
    VarVersion* pinned = v.NewVersion(true);
    EXPECT_EQ(pinned->Number(), 2u);
    // The counter had given the pinned version 2. The new version takes that number and goes in
    // behind it, while the pinned one moves up to 3. The chain now reads 3, 2, 1, 0, so the
    // numbers still fall from front to back.
    VarVersion* behind = v.NewVersion(false);
    EXPECT_EQ(v.FirstVersion(), pinned);
    EXPECT_EQ(pinned->Number(), 3u);
    EXPECT_EQ(pinned->Next(), behind);
    EXPECT_EQ(behind->Number(), 2u);
    EXPECT_EQ(behind->Next(), first);
    // The newest version is the current one even though it is not at the front. FirstVersion and
    // CurrentVersion can thus differ once a pinned version exists.
    EXPECT_EQ(v.CurrentVersion(), behind);
    v.SetCurrentVersion(initial);
    EXPECT_EQ(v.CurrentVersion(), initial);
    // A version of another variable is ignored and the current one stays, so a mixed-up call
    // cannot link two chains.
    v.SetCurrentVersion(other.CurrentVersion());
    EXPECT_EQ(v.CurrentVersion(), initial);
    // Resetting goes to the front of the chain, which is the pinned version 3, and not back to
    // version 0.
    v.ResetVersion();
    EXPECT_EQ(v.CurrentVersion(), pinned);
}

}  // namespace

namespace {

TEST_F(VariableTest, CAccessOfPackedBitsGoesThroughTheHost) {
    auto* first = static_cast<BitVariable*>(Used("first", DtypeBit));
    Used("nib", DtypeNibble);
    // The Nibble takes positions 0 to 3 and the first Bit position 4. The eight fillers follow at
    // 5 to 12, which puts the last Bit at 13, that is bit 5 of the second byte.
    for (int i = 0; i < 8; i++) Used(("filler" + std::to_string(i)).c_str(), DtypeBit);
    auto* last = static_cast<BitVariable*>(Used("last", DtypeBit));
    Declare("idle", DtypeBit);
    last->SetInitValue(ExprTerm::NewByte(main, 1));
    EXPECT_EQ(last->Check(), 0);
    // A packed Bit cannot carry its initial value in a C definition. The module therefore keeps it
    // in a list for the start-up code, and only the one variable with a value is in it.
    ASSERT_NE(main->InitVariables(), nullptr);
    EXPECT_EQ(main->InitVariables()->Count(), 1);
    // No allocator is passed. The variables here are all packed, and the earlier layout test shows
    // that neither packed variables nor their host are offered to one.
    main->AllocateStorage(nullptr, &c);
    auto* host = static_cast<Variable*>(main->LookupLocal("~globalBitNibHost", 0));
    ASSERT_NE(host, nullptr);
    // The unreferenced Bit takes no room: 4 + 10 bits fit in two bytes.
    EXPECT_EQ(host->TotalSize(), 2u);

    Code out(CodeTypeC);
    first->Emit(&c, &out);
    out.Append("\n");
    std::unique_ptr<Expression> zero(ExprTerm::NewByte(main, 0));
    // The assignment written in a statement has no indentation, while the start-up code below
    // begins its line with a tab. Both address the host's byte 1 and bit 5.
    last->EmitStrAssign(&c, &out, DtypeBit, nullptr, nullptr, zero.get());
    out.Append("\n");
    last->EmitCInitCode(&c, &out);
    // A tilde is not allowed in a C identifier, so the host's name is written without it and with
    // a leading underscore.
    host->EmitCDefinition(0, &c, &out, 1);
    EXPECT_EQ(TextOf(out),
              "vdGetBit((uint8_t *)_mmain_vv_globalBitNibHost, 4)\n"
              "vdSetBit((uint8_t *)_mmain_vv_globalBitNibHost + 1, 5, 0);\n"
              "\tvdSetBit((uint8_t *)_mmain_vv_globalBitNibHost + 1, 5, 1);\n"
              "static uint8_t _mmain_vv_globalBitNibHost[2];\n");
}

}  // namespace

namespace {

// A stand-in for the run-time library's sub-byte calls: bit n of a byte, nibble 0 the
// low and nibble 1 the high half.
const char* const SubByteRuntime =
    "#include <stdint.h>\n#include <stdio.h>\n"
    "static void vdSetBit(uint8_t *p, unsigned n, unsigned v)\n"
    "{ if (v & 1) *p |= 1u << n; else *p &= ~(1u << n); }\n"
    "static unsigned vdGetBit(uint8_t *p, unsigned n) { return (*p >> n) & 1; }\n"
    "static void vdSetNib(uint8_t *p, unsigned n, unsigned v)\n"
    "{ *p = (*p & (n ? 0x0F : 0xF0)) | ((v & 0x0F) << (4 * n)); }\n"
    "static unsigned vdGetNib(uint8_t *p, unsigned n) { return (*p >> (4 * n)) & 0x0F; }\n";

// The bytes that the C calls leave in the host are the ones the TQVM masks describe.
TEST_F(VariableTest, CAccessAgreesWithTheTqvmMasks) {
    // Three Nibbles and six Bits need 12 + 6 = 18 positions, so the host has three bytes. The
    // declarations alternate between the types, so their order differs from the packed order, and
    // Bits with the value 0 and 1 both occur.
    struct Item {
        const char* name;
        int32_t type;
        uint32_t value;
        BitVariable* v = nullptr;
    } items[] = {{"a", DtypeBit, 1},       {"n1", DtypeNibble, 0xA}, {"b", DtypeBit, 0},
                 {"c", DtypeBit, 1},       {"n2", DtypeNibble, 0x5}, {"d", DtypeBit, 1},
                 {"n3", DtypeNibble, 0x3}, {"e", DtypeBit, 1},       {"f", DtypeBit, 1}};
    for (Item& item : items) item.v = static_cast<BitVariable*>(Used(item.name, item.type));
    main->AllocateStorage(nullptr, &c);
    auto* host = static_cast<Variable*>(main->LookupLocal("~globalBitNibHost", 0));
    ASSERT_NE(host, nullptr);

    // The expected bytes start at zero, like the static host in the generated program, so it is
    // enough to OR each value in.
    std::vector<uint8_t> expected(host->TotalSize());
    Code program(CodeTypeC);
    program.Append(SubByteRuntime);
    host->EmitCDefinition(0, &c, &program, 1);
    program.Append("int main(void)\n{\n");
    for (const Item& item : items) {
        std::unique_ptr<Expression> value(ExprTerm::NewByte(main, item.value));
        item.v->EmitStrAssign(&c, &program, item.type, nullptr, nullptr, value.get());
        program.Append("\n");
        // The expected byte is computed from the offset, shift and mask that the TQVM code uses,
        // not from the C text. A value 1 at shift 4 adds 0x10, for example. If the two ways of
        // access disagreed about a position, the bytes would differ.
        expected[item.v->ByteOffset()] |= (item.value << item.v->BitShift()) & item.v->Mask();
    }
    // The values are read back in a second loop, after the last store. A store that disturbed a
    // neighbour in the same byte would be noticed here, which reading straight after each store
    // would miss.
    for (const Item& item : items) {
        program.Printf("if (%u != ", item.value);
        item.v->Emit(&c, &program);
        program.Append(") return 1;\n");
    }
    // The raw bytes go to standard output and are compared as a string built from a range, so zero
    // bytes among them do not cut the comparison short.
    program.Printf("fwrite(_mmain_vv_globalBitNibHost, 1, %u, stdout);\nreturn 0;\n}\n",
                   host->TotalSize());

    vdtest::RunResult run =
        vdtest::BuildAndRun(TextOf(program), {"cc", "-std=c11", "-Wall", "-Werror"});
    // A status of 0 means that the values read back correctly, since a mismatch makes the program
    // return 1. The program text is added to the failure output for diagnosis.
    ASSERT_EQ(run.status, 0) << run.err << TextOf(program);
    EXPECT_EQ(run.out, std::string(expected.begin(), expected.end()));
}

}  // namespace

namespace {

TEST_F(VariableTest, BoundExpressionsAreFolded) {
    // A variable's value is not known during compilation, so its name serves as the bound that
    // cannot be folded.
    Used("limit", DtypeInt);
    struct Case {
        const char* name;
        Expression* low;
        Expression* high;
        bool countForm;
        int32_t errors;
        int32_t lowValue, highValue;
    } cases[] = {
        // Written as an element count: five elements are 0 to 4.
        {"counted", nullptr, ExprTerm::NewInteger(main, 5), true, 0, 0, 4},
        {"folded", ExprTerm::NewInteger(main, 2), ExprTerm::NewInteger(main, 6), false, 0, 2, 6},
        // A failed bound takes its replacement: 0 for a low, low + 1 for a high bound.
        {"varying", nullptr, ExprTerm::NewName(main, "limit", nullptr, false, true), false, 1, 0,
         1},
        {"real", nullptr, ExprTerm::NewConstant(main, DtypeSng, 2.5), false, 1, 0, 1},
    };
    uint32_t line = 20;
    for (Case& k : cases) {
        // The zero bounds are placeholders that give the record its one dimension. A case without
        // a low expression keeps the 0 as its low bound.
        DimRecord dims = Dims({{0, 0}});
        if (k.low) {
            dims.lowBounds[0].isExpression = 1;
            dims.lowBounds[0].expression = k.low;
        }
        dims.highBounds[0].isExpression = 1;
        dims.highBounds[0].expression = k.high;
        // In the count form the value is a number of elements, so the high bound becomes 5 - 1 =
        // 4. Without it the value is the bound itself, as in 2 to 6, which also has five elements.
        dims.highBounds[0].countForm = k.countForm;
        // Lines run from 20 to 23, so the two failing cases report 22 and 23, and the declaration
        // after the loop gets 24.
        Variable* v = Declare(k.name, DtypeByte, &dims, 0, line++);
        EXPECT_EQ(v->Check(), k.errors) << k.name;
        EXPECT_EQ(v->LowBound(0), k.lowValue) << k.name;
        EXPECT_EQ(v->HighBound(0), k.highValue) << k.name;
        EXPECT_EQ(v->ElementCount(), static_cast<uint32_t>(k.highValue - k.lowValue + 1)) << k.name;
    }
    DimRecord missing = Dims({{0, 0}});
    missing.highBounds[0].isExpression = 1;
    // A bound marked as an expression but without one gets a message of its own, separate from the
    // one for an expression that is not constant.
    missing.highBounds[0].expression = nullptr;
    EXPECT_EQ(Declare("missing", DtypeByte, &missing, 0, line)->Check(), 1);
    EXPECT_EQ(Messages(),
              "/src/main.bas:22: Error: array dimension must be a constant integral expression\n"
              "/src/main.bas:23: Error: array dimension must be a constant integral expression\n"
              "/src/main.bas:24: Error: missing array dimension expression\n"
              "3 errors.\n");
}

}  // namespace

namespace {

TEST_F(VariableTest, ReferencesToUnalignedSubByteVariablesAreInternalErrors) {
    Variable* host = Declare("host", DtypeByte);
    BitVariable bit("b", DtypeBit, main);
    bit.SetOwnStorage(false);
    // Position 4 is in the middle of a byte. A reference can name a byte but not a bit in it, so a
    // request with DtypeRef cannot be met.
    bit.PlaceAt(host, 4);
    Code out(CodeTypeVm);
    struct Case {
        std::function<void()> emit;
        const char* message;
    } cases[] = {
        {[&] { bit.EmitVmAddress(&vm, DtypeRef, &out, nullptr, 0); },
         "attempt to generate a reference to a non-byte-aligned sub-byte type variable"},
        {[&] { bit.EmitVmLoad(&vm, DtypeRef, &out, nullptr, 0); },
         "attempt to generate a reference to a sub-byte type variable"},
    };
    for (const Case& k : cases) {
        try {
            k.emit();
            ADD_FAILURE() << k.message;
        } catch (InternalError* error) {
            EXPECT_STREQ(error->Message(), k.message);
            delete error;
        }
    }
    // Both calls fail before writing anything, so no half-finished instruction is left in the
    // buffer.
    EXPECT_EQ(out.Size(), 0u);
}

}  // namespace

namespace {

TEST_F(VariableTest, StringArraysNeedAllocatedStrings) {
    Module* basicx = compiler.NewModule("bx", "/src/bx.bas");
    basicx->SetLanguage(LangBasicX);
    DimRecord ten = Dims({{1, 10}});
    // The dimensions are passed to the constructor directly, and the variable stays outside the
    // module's table. The module matters all the same, because its path and line appear in the
    // message.
    Variable names("names", &ten, DtypeStr, basicx);
    names.SetLine(12);
    EXPECT_EQ(names.Check(), 1);
    EXPECT_EQ(Messages(),
              "/src/bx.bas:12: Error: array of type String is allowed only if Option AllocStr is "
              "in effect\n1 error.\n");
}

TEST_F(VariableTest, ListingLines) {
    // A dimension with equal bounds is listed as one number, so 0 to 0 appears as "0" beside "1 to
    // 3".
    DimRecord grid = Dims({{1, 3}, {0, 0}});
    Variable* table = Used("table", DtypeInt, &grid);
    Variable* count = Declare("count", DtypeLong);
    table->Check();
    // The listing prints the address in decimal, 0x120 = 288. A variable without an address shows
    // "--" in its place, as the second listing does.
    table->SetAddress(0x120, false);
    EXPECT_EQ(Capture([&](FILE* f) { table->WriteListing(f); }),
              "variable Integer:main.table(1 to 3, 0)[288]");
    EXPECT_EQ(Capture([&](FILE* f) { count->WriteListing(f); }),
              "variable Long:main.count[--] (not referenced)");
}

}  // namespace

namespace {

TEST_F(VariableTest, EnumerationTypedVariables) {
    // The enumeration is private, which the public variable below must not expose. The message is
    // about visibility alone: the type name is resolved all the same, and both variables end up as
    // DtypeEnum.
    auto* color = static_cast<Enum*>(main->DeclareEnum("Color", true));
    ASSERT_NE(color, nullptr);
    ASSERT_TRUE(color->AddOwned(new EnumMember("Red", nullptr, main)));
    auto* shown = static_cast<Variable*>(main->DeclareVariable("shown", DtypeUserType, nullptr, 0));
    shown->SetLine(4);
    shown->SetTypeName("Color");
    Variable* hidden = Declare("hidden", DtypeUserType, nullptr, 0, 5);
    // The name is found although its case differs from the declaration, and the type is still
    // reported with the spelling it was declared with.
    hidden->SetTypeName("color");
    EXPECT_EQ(shown->Check(), 1);
    EXPECT_EQ(hidden->Check(), 0);
    for (Variable* v : {shown, hidden}) {
        EXPECT_EQ(v->DataType(), DtypeEnum) << v->Name();
        EXPECT_EQ(v->ElementSize(), DataTypeSize(DtypeEnum)) << v->Name();
        EXPECT_STREQ(v->DataTypeName(), "main.Color") << v->Name();
    }
    std::unique_ptr<Expression> member(ExprTerm::NewName(main, "Red", nullptr, false, true));
    std::unique_ptr<Expression> number(ExprTerm::NewByte(main, 1));
    for (Expression* e : {member.get(), number.get()}) {
        // A name has to know its block before its type can be worked out, so the context is set
        // before InferType.
        e->SetContext(main, nullptr);
        e->InferType(1);
    }
    EXPECT_EQ(hidden->CheckAssignment(DtypeEnum, nullptr, member.get(), main, 6, nullptr), 0);
    // An enumeration accepts its own members but not a plain number. The left-hand name in the
    // message is the text passed as the last argument, "Color", without the module that
    // DataTypeName puts in front.
    EXPECT_EQ(hidden->CheckAssignment(DtypeEnum, nullptr, number.get(), main, 7, "Color"), 1);
    EXPECT_EQ(Messages(),
              "/src/main.bas:4: Error: a Public variable cannot have a type that is a Private "
              "enumeration\n"
              "/src/main.bas:7: Error: assignment type conflict; left:Color, right:Byte\n"
              "2 errors.\n");
}

}  // namespace

namespace {

TEST_F(VariableTest, FrameReferencesAreClearedAndStaticZerosNeedNoCode) {
    auto* inner = new Block(main, "block", "inner");
    main->AddStatement(inner, 10);
    DimRecord three = Dims({{0, 2}});
    auto* refs = static_cast<Variable*>(inner->NewVariable("refs", DtypeInt, &three, VarByRef));
    auto* ref = static_cast<Variable*>(inner->NewVariable("ref", DtypeLong, nullptr, VarByRef));
    for (Variable* v : {refs, ref}) {
        v->Check();
        v->MarkUsed();
    }
    refs->SetAddress(4, false);
    ref->SetAddress(10, false);
    Code vmOut(CodeTypeVm);
    refs->EmitClear(&vm, &vmOut);
    ref->EmitClear(&vm, &vmOut);
    // Three references of 2 bytes make 6 bytes to clear, so the array passes its address, the
    // length 6 and the fill value 0 to a system call. The single reference is cleared by storing
    // one zero word at offset 10: what is cleared is the address, not the Long it refers to.
    const Bytes expected = {PSHR_A, 4,   0,      PSHI_W, 6, 0,      PSHI_B, 0,
                            SCALL,  115, PSHI_W, 0,      0, POPR_W, 10,     0};
    EXPECT_TRUE(VmCodeIs(CodeBytes(vmOut), expected, VmFragment()));

    Code cOut(CodeTypeC);
    refs->EmitClear(&c, &cOut);
    ref->EmitClear(&c, &cOut);
    // The C text takes the length from sizeof, because a pointer need not have two bytes there.
    // Variables of a nested block appear without the module prefix.
    EXPECT_EQ(TextOf(cOut), "vdMemSet(vv_refs, 0, sizeof(vv_refs));\nvv_ref = 0;\n");

    Variable* zero = Used("zero", DtypeByte);
    zero->SetInitValue(ExprTerm::NewByte(main, 0));
    Variable* plain = Used("plain", DtypeLong);
    // One variable has the initial value 0 and the other has none. Both produce no start-up code,
    // and destroying them needs none either.
    for (Variable* v : {zero, plain}) {
        EXPECT_EQ(v->Check(), 0);
        v->SetAddress(0x100, false);
        Code init(CodeTypeVm);
        v->EmitInit(&vm, &init);
        v->EmitDestroy(&vm, &init);
        EXPECT_EQ(init.Size(), 0u) << v->Name();
    }
}

// ---- TQVM access code of plain variables ----

// A Word term that names a variable, so that an index is not constant.
ExprTerm* IndexTerm(Block* block, Variable* variable) {
    return ExprTerm::NewSymbolRef(block, variable, variable->Name(), true);
}

TEST_F(VariableTest, StaticScalarsLoadStoreAndStepAtTheirAddress) {
    Variable* n = Used("n", DtypeInt);
    Variable* l = Used("l", DtypeLong);
    Variable* b = Used("b", DtypeByte);
    for (Variable* v : {n, l, b}) {
        ASSERT_EQ(v->Check(), 0);
        v->SetStorageClass(StorageStatic);
    }
    n->SetAddress(0x0120, false);
    l->SetAddress(0x0130, false);
    b->SetAddress(0x0140, false);
    Code out(CodeTypeVm);
    n->EmitVmAddress(&vm, DtypeInt, &out, nullptr, 0);
    n->EmitVmStoreElement(&vm, DtypeInt, &out, nullptr, 0);
    n->EmitIncrementElement(&vm, &out, nullptr, 0);
    l->EmitVmLoad(&vm, DtypeLong, &out, nullptr, 0);
    // The last argument is a byte offset added to the address: 0x0130 + 2 gives the operand
    // 0x0132, and in the same way the address of b with offset 1 is 0x0141.
    l->EmitVmStore(&vm, DtypeLong, DtypeLong, &out, nullptr, 2);
    l->EmitDecrement(&vm, &out, DtypeLong, nullptr, 0);
    l->EmitVmAddress(&vm, DtypeByte, &out, nullptr, 0);  // a byte read of a Long
    // DtypeRef asks for the address and not the contents, so the operand 0x0140 is pushed as an
    // immediate word.
    b->EmitVmAddress(&vm, DtypeRef, &out, nullptr, 0);
    b->EmitVmAddressOf(&vm, &out, nullptr, 1);
    b->EmitDecrementElement(&vm, &out, nullptr, 0);
    const Bytes expected = {PSHA_W, 0x20,   0x01,   POPA_W, 0x20,   0x01,   INCA_W, 0x20,
                            0x01,   PSHA_D, 0x30,   0x01,   POPA_D, 0x32,   0x01,   DECA_D,
                            0x30,   0x01,   PSHA_B, 0x30,   0x01,   PSHI_W, 0x40,   0x01,
                            PSHI_W, 0x41,   0x01,   DECA_B, 0x40,   0x01};
    EXPECT_TRUE(VmCodeIs(CodeBytes(out), expected, VmFragment()));
    EXPECT_EQ(Messages(), "");
}

TEST_F(VariableTest, FrameScalarsUseTheirFrameOffset) {
    auto* inner = new Block(main, "block", "inner");
    main->AddStatement(inner, 10);
    auto* l = static_cast<Variable*>(inner->NewVariable("l", DtypeLong, nullptr, 0));
    auto* w = static_cast<Variable*>(inner->NewVariable("w", DtypeUInt, nullptr, 0));
    auto* r = static_cast<Variable*>(inner->NewVariable("r", DtypeByte, nullptr, VarByRef));
    for (Variable* v : {l, w, r}) ASSERT_EQ(v->Check(), 0);
    l->SetAddress(4, false);
    w->SetAddress(8, false);
    r->SetAddress(2, false);
    Code out(CodeTypeVm);
    l->EmitVmLoad(&vm, DtypeLong, &out, nullptr, 0);
    // A static variable is stepped directly at its address, but here the frame address is pushed
    // first and the step is done through it.
    l->EmitIncrement(&vm, &out, DtypeLong, nullptr, 0);
    w->EmitVmStore(&vm, DtypeUInt, DtypeUInt, &out, nullptr, 0);
    w->EmitVmAddressOf(&vm, &out, nullptr, 0);
    // The frame slot of a reference holds an address. It is loaded as a word from offset 2, and
    // the byte is then read or written through it. With DtypeRef the loaded word itself is the
    // result, so the second instruction falls away.
    r->EmitVmLoad(&vm, DtypeByte, &out, nullptr, 0);
    r->EmitVmStoreElement(&vm, DtypeByte, &out, nullptr, 0);
    r->EmitVmAddress(&vm, DtypeRef, &out, nullptr, 0);
    const Bytes expected = {PSHR_D,  4,      0,      PSHR_A, 4,       0,      INCI_D, POPR_W,
                            8,       0,      PSHR_A, 8,      0,       PSHR_W, 2,      0,
                            PSHIS_B, PSHR_W, 2,      0,      POPIS_B, PSHR_W, 2,      0};
    EXPECT_TRUE(VmCodeIs(CodeBytes(out), expected, VmFragment()));
}

// Arrays addressed by a byte offset: a constant offset folds into the operand, a
// varying one is added to the base at run time.
TEST_F(VariableTest, ArrayElementsByConstantAndVaryingOffsets) {
    DimRecord ten = Dims({{1, 10}});
    Variable* a = Used("a", DtypeByte, &ten);
    Variable* i = Used("i", DtypeUInt);
    for (Variable* v : {a, i}) {
        ASSERT_EQ(v->Check(), 0);
        v->SetStorageClass(StorageStatic);
    }
    a->SetAddress(0x0200, false);
    i->SetAddress(0x0180, false);
    Code constant(CodeTypeVm);
    std::unique_ptr<Expression> two(ExprTerm::NewUnsignedInteger(main, 2));
    // The offset counts bytes from the start of the array and is not an index. The low bound 1
    // plays no part, and 0x0200 + 2 = 0x0202 is reached in one instruction.
    a->EmitVmLoad(&vm, DtypeByte, &constant, two.get(), 0);
    a->EmitVmStore(&vm, DtypeByte, DtypeByte, &constant, two.get(), 0);
    const Bytes constantBytes = {PSHA_B, 0x02, 0x02, POPA_B, 0x02, 0x02};
    EXPECT_TRUE(VmCodeIs(CodeBytes(constant), constantBytes, VmFragment()));

    Code index(CodeTypeVm);
    std::unique_ptr<Expression> term(IndexTerm(main, i));
    // The code for the index is generated separately and spliced into the expected bytes. The
    // comparison thus covers what surrounds the index and does not depend on how the index is
    // computed.
    term->GenerateCode(&vm, TargetAddrType, &index, 0);
    const Bytes indexCode = CodeBytes(index);
    ASSERT_FALSE(indexCode.empty());

    Code varying(CodeTypeVm);
    a->EmitVmLoad(&vm, DtypeByte, &varying, term.get(), 0);
    a->EmitVmStore(&vm, DtypeByte, DtypeByte, &varying, term.get(), 0);
    a->EmitIncrement(&vm, &varying, DtypeByte, term.get(), 0);
    const Bytes load = {PSHI_W, 0x00, 0x02, ADD_W, PSHIS_B};
    const Bytes store = {PSHI_W, 0x00, 0x02, ADD_W, POPIS_B};
    const Bytes step = {PSHI_W, 0x00, 0x02, ADD_W, INCI_B};
    EXPECT_TRUE(VmCodeIs(CodeBytes(varying),
                         vdtest::Concat({indexCode, load, indexCode, store, indexCode, step}),
                         VmFragment()));

    // The same array in a frame adds the frame base to the element's address.
    auto* inner = new Block(main, "block", "inner");
    main->AddStatement(inner, 10);
    auto* f = static_cast<Variable*>(inner->NewVariable("f", DtypeInt, &ten, 0));
    ASSERT_EQ(f->Check(), 0);
    f->SetAddress(6, false);
    Code frame(CodeTypeVm);
    std::unique_ptr<Expression> four(ExprTerm::NewUnsignedInteger(main, 4));
    f->EmitVmLoad(&vm, DtypeInt, &frame, four.get(), 0);
    // The offset 4 is folded into the frame operand, 6 + 4 = 10, but the extra 1 is added by a
    // separate INC_W.
    f->EmitVmLoad(&vm, DtypeRef, &frame, four.get(), 1);
    f->EmitVmLoad(&vm, DtypeInt, &frame, term.get(), 0);
    f->EmitVmStore(&vm, DtypeInt, DtypeInt, &frame, term.get(), 0);
    const Bytes frameHead = {PSHR_W, 10, 0, PSHR_A, 10, 0, INC_W};
    const Bytes frameLoad = {PSHI_W, 6, 0, ADD_W, ADDBP, PSHIS_W};
    const Bytes frameStore = {PSHI_W, 6, 0, ADD_W, ADDBP, POPIS_W};
    EXPECT_TRUE(VmCodeIs(CodeBytes(frame),
                         vdtest::Concat({frameHead, indexCode, frameLoad, indexCode, frameStore}),
                         VmFragment()));
}

// For a Bit or Nibble access the offset counts bits or nibbles, although the array is declared as
// Byte. Bit 11 is byte 1, mask 1 << 3 = 0x08, and nibble 3 is the high half of byte 1, mask 0xF0.
// A varying index is left to GETBIT, which gets the base address and the index on the stack.
TEST_F(VariableTest, SubByteAccessThroughTheGenericLoad) {
    DimRecord bits = Dims({{0, 15}});
    Variable* flags = Used("flags", DtypeByte, &bits);
    Variable* i = Used("i", DtypeUInt);
    for (Variable* v : {flags, i}) {
        ASSERT_EQ(v->Check(), 0);
        v->SetStorageClass(StorageStatic);
    }
    flags->SetAddress(0x0300, false);
    i->SetAddress(0x0180, false);
    std::unique_ptr<Expression> eleven(ExprTerm::NewUnsignedInteger(main, 11));
    std::unique_ptr<Expression> three(ExprTerm::NewUnsignedInteger(main, 3));
    std::unique_ptr<Expression> term(IndexTerm(main, i));
    Code index(CodeTypeVm);
    term->GenerateCode(&vm, TargetAddrType, &index, 0);
    Code out(CodeTypeVm);
    flags->EmitVmLoad(&vm, DtypeBit, &out, eleven.get(), 0);
    flags->EmitVmStore(&vm, DtypeNibble, DtypeNibble, &out, three.get(), 0);
    flags->EmitVmLoad(&vm, DtypeBit, &out, term.get(), 0);
    const Bytes head = {PSHI_W, 0x01,    0x03, PSHIS_T, 0x08, PSHI_W, 0x01,
                        0x03,   POPIS_T, 0xF0, PSHI_W,  0x00, 0x03};
    EXPECT_TRUE(
        VmCodeIs(CodeBytes(out), vdtest::Concat({head, CodeBytes(index), {GETBIT}}), VmFragment()));
}

// An indexed Bit or Nibble array element is reached in its own bits: a constant index
// through the byte that holds it and a mask, a varying one through the bit and nibble
// instructions from the array's first byte (never as a Byte array).
TEST_F(VariableTest, SubByteArrayElementsUseTheirBits) {
    // The low bound is 0, so the index code appears in the expected bytes as it stands, with
    // nothing subtracted from it.
    DimRecord sixteen = Dims({{0, 15}});
    Variable* bits = Used("gb", DtypeBit, &sixteen, DeclOwnStorage);
    Variable* i = Used("i", DtypeUInt);
    for (Variable* v : {bits, i}) {
        ASSERT_EQ(v->Check(), 0);
        v->SetStorageClass(StorageStatic);
    }
    bits->SetAddress(0x0300, false);
    i->SetAddress(0x0180, false);
    std::unique_ptr<ExprList> eleven(new ExprList(ExprTerm::NewInteger(main, 11)));
    std::unique_ptr<ExprList> varying(new ExprList(IndexTerm(main, i)));
    std::unique_ptr<Expression> term(IndexTerm(main, i));
    Code index(CodeTypeVm);
    term->GenerateCode(&vm, TargetAddrType, &index, 0);
    Code out(CodeTypeVm);
    bits->EmitVmAddress(&vm, DtypeBit, &out, eleven.get(), 0);
    bits->EmitVmStoreElement(&vm, DtypeBit, &out, eleven.get(), 0);
    // The first load leaves a value that the first store takes again. This second store needs
    // another one, which is why the check below starts with one value on the stack.
    bits->EmitVmStoreElement(&vm, DtypeBit, &out, varying.get(), 0);
    const Bytes constant = {PSHI_W, 0x01, 0x03, PSHIS_T, 0x08, PSHI_W, 0x01, 0x03, POPIS_T, 0x08};
    const Bytes address = {PSHI_W, 0x00, 0x03};
    EXPECT_TRUE(VmCodeIs(CodeBytes(out), vdtest::Concat({constant, address, CodeBytes(index), {PUTBIT}}),
                         VmFragment(1)));

    // A Nibble array in a frame: its byte from the frame base, the nibble by the index.
    auto* inner = new Block(main, "block", "inner");
    main->AddStatement(inner, 10);
    DimRecord four = Dims({{0, 3}});
    auto* nibs = static_cast<Variable*>(inner->NewVariable("nb", DtypeNibble, &four, DeclOwnStorage));
    ASSERT_EQ(nibs->Check(), 0);
    nibs->SetAddress(6, false);
    std::unique_ptr<ExprList> three(new ExprList(ExprTerm::NewInteger(main, 3)));
    Code frame(CodeTypeVm);
    // Nibble 3 lies in byte 3 / 2 = 1 and in its high half. The frame address 6 is therefore
    // raised by INC_W and read under 0xF0, while the varying index below starts from 6 itself.
    nibs->EmitVmAddress(&vm, DtypeNibble, &frame, three.get(), 0);
    nibs->EmitVmAddress(&vm, DtypeNibble, &frame, varying.get(), 0);
    const Bytes frameConstant = {PSHR_A, 6, 0, INC_W, PSHIS_T, 0xF0, PSHR_A, 6, 0};
    EXPECT_TRUE(VmCodeIs(CodeBytes(frame), vdtest::Concat({frameConstant, CodeBytes(index), {GETNIB}}),
                         VmFragment()));
}

TEST_F(VariableTest, AccessErrorsAreInternal) {
    Variable* v = Used("v", DtypeInt);
    ASSERT_EQ(v->Check(), 0);
    v->SetStorageClass(StorageStatic);
    Code out(CodeTypeVm);
    auto message = [&](const std::function<void()>& emit) {
        try {
            emit();
        } catch (InternalError* error) {
            // The text is copied before the error is deleted, since the message must not be read
            // through a deleted object.
            std::string text = error->Message();
            delete error;
            return text;
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([&] { v->EmitVmLoad(&vm, DtypeVoid, &out, nullptr, 0); }),
              "unsupported data type");
    EXPECT_EQ(message([&] { v->EmitIncrement(&vm, &out, DtypeSng, nullptr, 0); }),
              "invalid type for increment");
    EXPECT_EQ(message([&] { v->EmitDecrement(&vm, &out, DtypeBool, nullptr, 0); }),
              "invalid type for decrement");
    // Code for a variable that has no address yet is reported, and generation goes on.
    v->EmitVmLoad(&vm, DtypeInt, &out, nullptr, 0);
    EXPECT_NE(Messages().find("attempt to use address of \"v\" before assignment"),
              std::string::npos);
}

// ---- C access text ----

// The element of a two-dimensional array is indexed last dimension first, each index
// less its low bound; references are dereferenced, addresses taken where needed.
TEST_F(VariableTest, CElementReferencesAndAssignments) {
    DimRecord grid = Dims({{1, 3}, {1, 2}});
    Variable* m = Used("m", DtypeInt, &grid);
    Variable* i = Used("i", DtypeInt);
    Variable* j = Used("j", DtypeInt);
    Variable* n = Used("n", DtypeLong);
    auto* inner = new Block(main, "block", "inner");
    main->AddStatement(inner, 10);
    auto* r = static_cast<Variable*>(inner->NewVariable("r", DtypeByte, nullptr, VarByRef));
    for (Variable* v : {m, i, j, n, r}) ASSERT_EQ(v->Check(), 0);
    r->MarkUsed();
    // A new list is built for each call, and the temporary unique_ptr keeps it alive until the
    // call has returned.
    auto indexes = [&] {
        auto* list = new ExprList(IndexTerm(main, i));
        list->Append(IndexTerm(main, j), false);
        return std::unique_ptr<ExprList>(list);
    };
    struct Case {
        std::function<void(Code*)> emit;
        const char* text;
    };
    // An array name already stands for its address in C, so it gets no "&" without indexes, while
    // one of its elements and a plain scalar do. A reference holds an address, so it is the other
    // way round: "*" for the value and the bare name for the address. EmitStrAssignText leaves out
    // the closing semicolon that the other assignments write.
    const Case cases[] = {
        {[&](Code* out) { m->EmitStrDesc(&c, out, indexes().get(), nullptr, false); },
         "mmain_vv_m[mmain_vv_j - 1][mmain_vv_i - 1]"},
        {[&](Code* out) { m->EmitStrDesc(&c, out, indexes().get(), nullptr, true); },
         "&mmain_vv_m[mmain_vv_j - 1][mmain_vv_i - 1]"},
        {[&](Code* out) { m->EmitStrDesc(&c, out, nullptr, nullptr, true); }, "mmain_vv_m"},
        {[&](Code* out) { n->EmitStrDesc(&c, out, nullptr, nullptr, true); }, "&mmain_vv_n"},
        {[&](Code* out) { r->EmitStrDesc(&c, out, nullptr, nullptr, false); }, "*vv_r"},
        {[&](Code* out) { r->EmitStrDesc(&c, out, nullptr, nullptr, true); }, "vv_r"},
        {[&](Code* out) { m->EmitIncrementElement(&c, out, indexes().get(), 0); },
         "mmain_vv_m[mmain_vv_j - 1][mmain_vv_i - 1]++;"},
        {[&](Code* out) { n->EmitDecrementElement(&c, out, nullptr, 0); }, "mmain_vv_n--;"},
        {[&](Code* out) {
             std::unique_ptr<Expression> five(ExprTerm::NewInteger(main, 5));
             m->EmitStrAssign(&c, out, DtypeInt, indexes().get(), nullptr, five.get());
         },
         "mmain_vv_m[mmain_vv_j - 1][mmain_vv_i - 1] = 5;"},
        {[&](Code* out) {
             std::unique_ptr<Expression> seven(ExprTerm::NewByte(main, 7));
             r->EmitStrAssignValue(&c, out, DtypeByte, seven.get());
         },
         "*vv_r = 7;"},
        {[&](Code* out) { n->EmitStrAssignText(&c, out, DtypeLong, nullptr, nullptr, "x + 1"); },
         "mmain_vv_n = x + 1"},
        {[&](Code* out) {
             std::unique_ptr<Expression> one(ExprTerm::NewLong(main, 1));
             n->EmitCStoreAt(&c, out, DtypeInt, 2, one.get());
         },
         "*(&mmain_vv_n + 2) = 1;"},
    };
    for (const Case& test : cases) {
        Code out(CodeTypeC);
        test.emit(&out);
        EXPECT_EQ(TextOf(out), test.text);
    }
    Code out(CodeTypeC);
    std::unique_ptr<Expression> value(IndexTerm(main, n));
    try {
        // Storing an address needs a variable that is a reference. For a plain Long the call
        // throws, where the cases above simply write text.
        n->EmitStrAssign(&c, &out, DtypeRef, nullptr, nullptr, value.get());
        ADD_FAILURE() << "an address assigned to a plain variable";
    } catch (InternalError* error) {
        EXPECT_STREQ(error->Message(), "unexpected assignment");
        delete error;
    }
}

TEST_F(VariableTest, LibraryDeclarationLines) {
    // The declaration lines keep the dimensions in source order and with their low bounds, unlike
    // the C array, whose dimensions are reversed. The alias names the C variable, which carries
    // the module prefix.
    DimRecord grid = Dims({{1, 3}, {0, 4}});
    Variable* m = Used("m", DtypeUInt, &grid);
    Variable* s = Used("s", DtypeSng);
    for (Variable* v : {m, s}) ASSERT_EQ(v->Check(), 0);
    std::string text = Capture([&](FILE* f) {
        m->EmitDeclaration(&c, f);
        s->EmitDeclaration(&c, f);
    });
    EXPECT_EQ(text,
              "Declare m(1 to 3, 0 to 4) As UnsignedInteger Alias \"mmain_vv_m\"\n"
              "Declare s As Single Alias \"mmain_vv_s\"\n");
}

}  // namespace
