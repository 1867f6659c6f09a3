/*
 * Checks the data type tables and rules: names, sizes, masks, truncation, attributes, and how two
 * types combine or match, together with operator names and the case-folding comparison. The larger
 * tests walk a table of cases and print the codes of a failing row, so a new case is one more row.
 * The target types are state shared by the whole process: the test that switches them uses the
 * TargetTypes fixture, which puts the defaults back so that tests relying on them pass in any
 * order.
 */
#include "common/util/dtype.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Restores the AVR defaults after a test that switches the target types.
class TargetTypes : public ::testing::Test {
protected:
    // Runs even when an assertion ends the test early, so a failure here cannot change what later
    // tests see.
    void TearDown() override { SetTargetTypes(DtypeUInt, DtypeSng); }
};

// Besides ordinary types, the rows cover group codes, constants and codes outside the table (-1,
// 30, 1000), which must answer the fallback names and size 0 rather than fail. The "float"
// expected for DtypeReal holds only with the default target types.
TEST(Dtype, NamesSizesAndMasks) {
    const struct {
        int code;
        const char* name;
        const char* shortName;
        const char* cName;
        const char* enumName;
        unsigned size;
        bool hasMask;
        uint32_t mask;
    } cases[] = {
        {DtypeNull, "Null", "unk", "???", "DtypeNull", 0, false, 0xFFFFFFFF},
        {DtypeBool, "Boolean", "bool", "uint8_t", "DtypeBool", 1, true, 0xFF},
        {DtypeInt, "Integer", "int", "int16_t", "DtypeInt", 2, true, 0xFFFF},
        {DtypeULong, "UnsignedLong", "ulng", "uint32_t", "DtypeULong", 4, true, 0xFFFFFFFF},
        {DtypeStr, "String", "str", "vdString_t", "DtypeStr", 2, false, 0xFFFFFFFF},
        {DtypeNibble, "Nibble", "nib", "uint8_t", "DtypeNibble", 1, true, 0xF},
        {DtypeRef, "Ref", "unk", "???", "DtypeNull", 2, false, 0xFFFFFFFF},
        {DtypeEnumMbr, "EnumMember", "unk", "uint16_t", "DtypeEnumMbr", 2, true, 0xFFFF},
        {DtypeClass, "Class", "class", "???", "DtypeClass", 0, false, 0xFFFFFFFF},
        {DtypeIntegral, "integer constant", "unk", "???", "DtypeNull", 0, true, 0xFFFFFFFF},
        {DtypeReal, "real constant", "unk", "float", "DtypeNull", 0, true, 0xFFFFFFFF},
        {DtypeStrFixed, "UnknownType", "unk", "vdString_t", "DtypeNull", 0, false, 0xFFFFFFFF},
        {DtypeAny16, "Any 16-bit", "unk", "???", "DtypeNull", 0, false, 0xFFFFFFFF},
        {DtypeSChar, "signed char", "unk", "int8_t", "DtypeNull", 1, false, 0xFFFFFFFF},
        {DtypeEmpty, "", "unk", "???", "DtypeNull", 0, false, 0xFFFFFFFF},
        {30, "UnknownType", "unk", "???", "DtypeNull", 0, false, 0xFFFFFFFF},
        {-1, "UnknownType", "unk", "???", "DtypeNull", 0, false, 0xFFFFFFFF},
        {1000, "UnknownType", "unk", "???", "DtypeNull", 0, false, 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(DataTypeName(c.code), c.name) << c.code;
        EXPECT_STREQ(DataTypeShortName(c.code), c.shortName) << c.code;
        EXPECT_STREQ(DataTypeCName(c.code), c.cName) << c.code;
        EXPECT_STREQ(DataTypeEnumName(c.code), c.enumName) << c.code;
        EXPECT_EQ(DataTypeSize(c.code), c.size) << c.code;
        // Starts at 0, a value that no row expects, so the comparison below also proves that the
        // mask is written as all ones when DataTypeMask answers false.
        uint32_t mask = 0;
        EXPECT_EQ(DataTypeMask(c.code, mask), c.hasMask) << c.code;
        EXPECT_EQ(mask, c.mask) << c.code;
    }
    // A string counts 2 bytes as a value in the table above but takes 4 in storage; for a long
    // both sizes are 4.
    EXPECT_EQ(DataTypeStorageSize(DtypeStr), 4u);
    EXPECT_EQ(DataTypeStorageSize(DtypeLong), 4u);
}

// The first half relies on the default target, where a double is treated as a 4-byte float, even
// in its enum name.
TEST_F(TargetTypes, DoubleAndStringFollowTheTarget) {
    EXPECT_EQ(DataTypeSize(DtypeDoub), 4u);
    EXPECT_STREQ(DataTypeCName(DtypeDoub), "float");
    EXPECT_STREQ(DataTypeCName(DtypeReal), "float");
    EXPECT_STREQ(DataTypeEnumName(DtypeDoub), "DtypeSng");

    // After the switch a double takes 8 bytes, and string storage grows from 4 to 6 bytes while
    // the size of a string value stays 2.
    SetTargetTypes(DtypeULong, DtypeDoub);
    EXPECT_EQ(DataTypeSize(DtypeDoub), 8u);
    EXPECT_STREQ(DataTypeCName(DtypeDoub), "double");
    EXPECT_STREQ(DataTypeCName(DtypeReal), "double");
    EXPECT_STREQ(DataTypeEnumName(DtypeDoub), "DtypeDoub");
    EXPECT_EQ(StrDescSize, 6u);
    EXPECT_EQ(DataTypeStorageSize(DtypeStr), 6u);
    EXPECT_EQ(DataTypeSize(DtypeStr), 2u);
}

// Signed results are sign-extended to 32 bits: 0x18000 as an Integer keeps 0x8000, whose top bit
// is set, and becomes 0xFFFF8000, while 0x12345 becomes plain 0x2345. A Boolean turns any nonzero
// value into 1, so 7 gives 1, whereas a bit keeps just its lowest bit, so 2 gives 0. Char, enum
// and string codes pass the value through unchanged.
TEST(Dtype, TruncateFitsValuesToTheType) {
    const struct {
        int code;
        uint32_t value, result;
    } cases[] = {
        {DtypeInt, 0x18000, 0xFFFF8000},
        {DtypeInt, 0x12345, 0x2345},
        {DtypeByte, 0x1FF, 0xFF},
        {DtypeBool, 7, 1},
        {DtypeBool, 0, 0},
        {DtypeNibble, 0x13, 3},
        {DtypeBit, 2, 0},
        {DtypeUInt, 0xFFFF1234, 0x1234},
        {DtypeLong, 0x80000001, 0x80000001},
        {DtypeIntegral, 0xDEADBEEF, 0xDEADBEEF},
        {DtypeChar, 0x1FF, 0x1FF},
        {DtypeEnum, 0x12345, 0x12345},
        {DtypeStr, 77, 77},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DataTypeTruncate(c.code, c.value), c.result) << c.code << " " << c.value;

    // The maximum is not the mask: a nibble has mask 0xF but answers 0xFF here. A floating type
    // answers 0.
    EXPECT_EQ(TypeMaxValue(DtypeNibble), 0xFFu);
    EXPECT_EQ(TypeMaxValue(DtypeEnumMbr), 0xFFFFu);
    EXPECT_EQ(TypeMaxValue(DtypeIntegral), 0xFFFFFFFFu);
    EXPECT_EQ(TypeMaxValue(DtypeSng), 0u);
}

// An integer constant carries both the signed and the unsigned attribute, while DtypeChar is
// integral without being signed.
TEST(Dtype, AttributeWords) {
    EXPECT_TRUE(TypeHasAttr(DtypeBit, AttrSubByte));
    EXPECT_TRUE(TypeHasAttr(DtypeIntegral, AttrLiteral));
    EXPECT_TRUE(TypeHasAttr(DtypeIntegral, AttrSigned));
    EXPECT_TRUE(TypeHasAttr(DtypeIntegral, AttrUnsigned));
    EXPECT_TRUE(TypeHasAttr(DtypeReal, AttrReal));
    EXPECT_FALSE(TypeHasAttr(DtypeReal, AttrValue));
    EXPECT_TRUE(TypeHasAttr(DtypeNull, AttrNull));
    EXPECT_TRUE(TypeHasAttr(DtypeClass, AttrClass));
    EXPECT_FALSE(TypeHasAttr(DtypeStruct, AttrClass));
    EXPECT_TRUE(TypeHasAttr(DtypeStrBounded, AttrStrBounded));
    EXPECT_TRUE(TypeHasAttr(DtypeChar, AttrIntegral));
    EXPECT_FALSE(TypeHasAttr(DtypeChar, AttrSigned));
    // An empty attribute set matches no type, and a code outside the table has no attributes even
    // when every bit is asked for.
    EXPECT_FALSE(TypeHasAttr(DtypeByte, 0));
    EXPECT_FALSE(TypeHasAttr(99, ~0u));
}

// A result of 0 means that the operands do not combine. Constants take the type of the other side,
// but an integer constant combines with neither a real constant, a string nor a Boolean. The
// mirrored rows check that operand order makes no difference. An operand of 0 spoils the result
// unless lenient is set; then the other type wins, and two zeros give DtypeUndefined.
TEST(Dtype, TypeResultCombinesOperands) {
    const struct {
        int t1, t2;
        bool lenient;
        int result;
    } cases[] = {
        {DtypeIntegral, DtypeByte, false, DtypeByte},
        {DtypeByte, DtypeIntegral, false, DtypeByte},
        {DtypeIntegral, DtypeReal, false, 0},
        {DtypeReal, DtypeIntegral, false, 0},
        {DtypeReal, DtypeSng, false, DtypeSng},
        {DtypeDoub, DtypeReal, false, DtypeDoub},
        {DtypeByte, DtypeInt, false, 0},
        {DtypeEnumMbr, DtypeEnum, false, DtypeEnum},
        {DtypeEnum, DtypeEnumMbr, false, DtypeEnum},
        {DtypeEnumMbr, DtypeEnumMbr, false, DtypeEnumMbr},
        {0, DtypeByte, false, 0},
        {0, DtypeByte, true, DtypeByte},
        {DtypeStr, 0, true, DtypeStr},
        {0, 0, true, DtypeUndefined},
        {DtypeUndefined, DtypeStr, false, DtypeStr},
        {DtypeStr, DtypeUndefined, false, DtypeStr},
        {DtypeIntegral, DtypeStr, false, 0},
        {DtypeIntegral, DtypeBool, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TypeResult(c.t1, c.t2, c.lenient), c.result)
            << c.t1 << " " << c.t2 << (c.lenient ? " lenient" : "");
}

// The expected code may name a group: DtypeAny16 takes a UInt or an integer constant but not a
// byte. Concrete types are strict about width, so an Integer refuses a byte, yet byte and char
// match both ways, as do single and double. A single takes a real constant but refuses an integer
// one.
TEST(Dtype, TypeMatchesExpectedTypes) {
    const struct {
        int expected, actual;
        bool matches;
    } cases[] = {
        {DtypeInt, DtypeByte, false},
        {DtypeInt, DtypeIntegral, true},
        {DtypeByte, DtypeIntegral, true},
        {DtypeByte, DtypeChar, true},
        {DtypeChar, DtypeByte, true},
        {DtypeAny16, DtypeIntegral, true},
        {DtypeAny16, DtypeUInt, true},
        {DtypeAny16, DtypeByte, false},
        {DtypeStr, DtypeAny, true},
        {DtypeStr, DtypeByte, false},
        {DtypeVoid, DtypeStr, true},
        {DtypeBool, DtypeUndefined, true},
        {DtypeNull, DtypeStr, true},
        {DtypeSng, DtypeDoub, true},
        {DtypeSng, DtypeReal, true},
        {DtypeDoub, DtypeSng, true},
        {DtypeSng, DtypeIntegral, false},
        {DtypeIntegral, DtypeNibble, true},
        {DtypeReal, DtypeSng, true},
        {DtypeReal, DtypeLong, false},
        {DtypeByteOr16, DtypeNibble, true},
        {DtypeByteOr16, DtypeLong, false},
        {Dtype16OrLong, DtypeIntegral, true},
        {DtypeSngOrLong, DtypeULong, false},
        {DtypeStrOrByte, DtypeStr, true},
        {DtypeAny32, DtypeSng, true},
        {DtypeAnyIntegral, DtypeEnum, true},
        {DtypeAnyIntegral, DtypeBool, false},
        {DtypeAnyIntegralOrBool, DtypeBool, true},
        {DtypeAnyNumeric, DtypeStr, false},
        {DtypeAnySigned, DtypeInt, true},
        {DtypeAnySigned, DtypeUInt, false},
        {DtypeAnyScalar, DtypeStruct, true},
        {DtypeStruct, DtypeClass, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TypeMatches(c.expected, c.actual), c.matches) << c.expected << " " << c.actual;
}

// Operator 19 is known but has an empty name, unlike 20 and 25, which fall back to "UnknownOp"
// just as codes outside the table do.
TEST(Dtype, OperatorNames) {
    const struct {
        int op;
        const char* name;
    } cases[] = {{1, "="},  {2, "<>"},        {7, "Not"},        {15, "\\"},        {17, "Mod"},
                 {18, "^"}, {19, ""},         {20, "UnknownOp"}, {25, "UnknownOp"}, {26, "To"},
                 {29, "?"}, {0, "UnknownOp"}, {30, "UnknownOp"}, {-3, "UnknownOp"}};
    for (const auto& c : cases) EXPECT_STREQ(OperatorName(c.op), c.name) << c.op;
}

TEST(Dtype, CompareUpperFoldsLettersOnly) {
    EXPECT_EQ(CompareUpper("module", "MODULE"), 0);
    // A prefix sorts first, since its terminator is compared with 'U'.
    EXPECT_LT(CompareUpper("mod", "MODULE"), 0);
    EXPECT_GT(CompareUpper("MODULE", "mod"), 0);
    EXPECT_EQ(CompareUpper(nullptr, ""), 0);
    EXPECT_LT(CompareUpper(nullptr, "a"), 0);
    // These two differ by 0x20, exactly as the two cases of a letter do, so folding by that bit
    // alone would make them equal.
    EXPECT_NE(CompareUpper("[", "{"), 0);     // not letters: not folded
    EXPECT_GT(CompareUpper("\xE9", "A"), 0);  // bytes above 127 compare unsigned
    // CompareUpperN goes on past the terminators.
    const char a[] = "ab\0x", b[] = "AB\0y";
    // Three characters take in the equal zero bytes; the fourth compares 'x' with 'y' behind them.
    EXPECT_EQ(CompareUpperN(a, b, 3), 0);
    EXPECT_LT(CompareUpperN(a, b, 4), 0);
}

}  // namespace
