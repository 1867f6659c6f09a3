/*
 * Answers what a data type code is called, how wide it is, how a value is cut to fit it and which
 * types go together. One list of rows feeds two tables indexed by code: typeAttrTable, made at
 * compile time for the attribute tests, and TypeTable, filled on first use for names, sizes and
 * masks. Answers about Double also depend on TargetDoubleType, and the String descriptor size on
 * the address type, so SetTargetTypes has to run before answers for a particular target are taken.
 * The name compares at the end use neither table.
 */
#include "common/util/dtype.h"

#include <array>
#include <cstddef>

int TargetAddrType = DtypeUInt;
int TargetDoubleType = DtypeSng;
int TargetCodeAddrType = DtypeLong;
int TargetPortMaskType = DtypeByte;
// Matches the default address type: 2 bytes of UnsignedInteger plus 2.
unsigned StrDescSize = 4;

namespace {

// What the naming, size and attribute functions answer for one code.
struct TypeInfo {
    // These defaults are also the answer for codes without a row and for codes out of range.
    const char* name = "UnknownType";
    const char* shortName = "unk";
    const char* cName = "???";
    const char* enumName = "DtypeNull";
    unsigned size = 0;
    bool hasMask = false;
    // Stays all ones when hasMask is false, so applying it anyway changes nothing.
    uint32_t mask = 0xFFFFFFFF;
    uint32_t attrs = 0;
};

// Codes serve as indexes, so DtypeAny has to remain the highest one; a code added above it would
// fall outside both tables.
constexpr int CodeCount = DtypeAny + 1;

struct TypeRow {
    Dtype code;
    const char* name;
    const char* shortName;  // null: the default
    const char* cName;
    const char* enumName;
    unsigned size;
    uint32_t mask;  // 0: none
    uint32_t attrs;
};

// An untyped integer literal carries the bits of the signed and the unsigned kinds alike, so a
// test for Byte, Long or Integer attributes accepts it without a case of its own.
constexpr uint32_t AttrIntegralLiteral = AttrByte | AttrInteger | AttrUInteger | AttrLong |
                                         AttrULong | AttrBit | AttrNibble | Attr16Bit | Attr32Bit |
                                         AttrIntegral | AttrSigned | AttrUnsigned | AttrLiteral |
                                         AttrSubByte | AttrValue;

// Double (8) and Real (32) are finished by the functions, which read TargetDoubleType.
constexpr TypeRow typeRows[] = {
    {DtypeNull, "Null", nullptr, nullptr, nullptr, 0, 0, AttrNull},
    {DtypeBool, "Boolean", "bool", "uint8_t", "DtypeBool", 1, 0xFF, AttrBoolean | AttrValue},
    {DtypeByte, "Byte", "byte", "uint8_t", "DtypeByte", 1, 0xFF,
     AttrByte | Attr8Bit | AttrIntegral | AttrUnsigned | AttrValue},
    {DtypeInt, "Integer", "int", "int16_t", "DtypeInt", 2, 0xFFFF,
     AttrInteger | Attr16Bit | AttrIntegral | AttrSigned | AttrValue},
    {DtypeLong, "Long", "long", "int32_t", "DtypeLong", 4, 0xFFFFFFFF,
     AttrLong | Attr32Bit | AttrIntegral | AttrSigned | AttrValue},
    {DtypeUInt, "UnsignedInteger", "uint", "uint16_t", "DtypeUInt", 2, 0xFFFF,
     AttrUInteger | Attr16Bit | AttrIntegral | AttrUnsigned | AttrValue},
    {DtypeULong, "UnsignedLong", "ulng", "uint32_t", "DtypeULong", 4, 0xFFFFFFFF,
     AttrULong | Attr32Bit | AttrIntegral | AttrUnsigned | AttrValue},
    {DtypeSng, "Single", "sng", "float", "DtypeSng", 4, 0xFFFFFFFF,
     AttrFloat | AttrReal | AttrSigned | AttrValue},
    {DtypeDoub, "Double", "dbl", nullptr, nullptr, 0, 0xFFFFFFFF,
     AttrFloat | AttrReal | AttrSigned | AttrValue},
    {DtypeStr, "String", "str", "vdString_t", "DtypeStr", 2, 0, AttrString | AttrValue},
    {DtypeBit, "Bit", "bit", "uint8_t", "DtypeBit", 1, 0x1,
     AttrBit | Attr8Bit | AttrIntegral | AttrUnsigned | AttrSubByte | AttrValue},
    {DtypeNibble, "Nibble", "nib", "uint8_t", "DtypeNibble", 1, 0xF,
     AttrNibble | Attr8Bit | AttrIntegral | AttrUnsigned | AttrSubByte | AttrValue},
    {DtypeSub, "Sub", "sub", nullptr, "DtypeSub", 0, 0, 0},
    {DtypeAlias, "Alias", nullptr, nullptr, nullptr, 0, 0, 0},
    {DtypeRef, "Ref", nullptr, nullptr, nullptr, 2, 0, 0},
    {DtypeVarRef, "VarRef", nullptr, nullptr, nullptr, 0, 0, 0},
    {DtypeConstRef, "ConstRef", nullptr, nullptr, nullptr, 0, 0, 0},
    {DtypeEnumType, "Enum", "enum", nullptr, "DtypeEnumType", 0, 0, 0},
    {DtypeEnumMbr, "EnumMember", nullptr, "uint16_t", "DtypeEnumMbr", 2, 0xFFFF,
     AttrEnum | AttrUserType | AttrValue},
    {DtypeEnum, "Enum", "enum", "uint16_t", "DtypeEnum", 2, 0xFFFF,
     AttrEnum | AttrUserType | AttrValue},
    {DtypeStructType, "Structure", "struct", nullptr, "DtypeStructType", 0, 0, 0},
    {DtypeStructMbr, "StructMember", nullptr, nullptr, "DtypeStructMbr", 0, 0, 0},
    {DtypeStruct, "Structure", "struct", nullptr, "DtypeStruct", 0, 0, AttrUserType},
    {DtypeArrayRef, "ArrayRef", nullptr, nullptr, nullptr, 0, 0, 0},
    {DtypeProcRef, "ProcRef", nullptr, nullptr, nullptr, 0, 0, 0},
    {DtypeParmRef, "ParmRef", nullptr, nullptr, nullptr, 0, 0, 0},
    {DtypeRetValRef, "RetValRef", nullptr, nullptr, nullptr, 0, 0, 0},
    {DtypeClassType, "Class", "class", nullptr, "DtypeClassType", 0, 0, 0},
    {DtypeClassMbr, "ClassMember", nullptr, nullptr, "DtypeClassMbr", 0, 0, 0},
    {DtypeClass, "Class", "class", nullptr, "DtypeClass", 0, 0, AttrUserType | AttrClass},
    // The untyped literals are named for what a user wrote: messages show these names.
    {DtypeIntegral, "integer constant", nullptr, nullptr, nullptr, 0, 0xFFFFFFFF,
     AttrIntegralLiteral},
    {DtypeReal, "real constant", nullptr, nullptr, nullptr, 0, 0xFFFFFFFF,
     AttrFloat | AttrReal | AttrSigned | AttrLiteral},
    {DtypeUndefined, "Undefined", nullptr, nullptr, nullptr, 0, 0, AttrUndefined},
    {DtypeAmbiguous, "Ambiguous", nullptr, nullptr, nullptr, 0, 0, 0},
    {DtypeStrKind42, nullptr, nullptr, "vdString_t", nullptr, 0, 0, AttrStrKind42},
    {DtypeStrFixed, nullptr, nullptr, "vdString_t", nullptr, 0, 0, AttrStrFixed},
    {DtypeStrBounded, nullptr, nullptr, "vdString_t", nullptr, 0, 0, AttrStrBounded},
    {DtypeByteOr16, "Byte or 16-bit", nullptr, nullptr, nullptr, 0, 0, 0},
    {Dtype16OrLong, "16-bit or Long", nullptr, nullptr, nullptr, 0, 0, 0},
    {DtypeSngOr16, "Single or 16-bit", nullptr, nullptr, nullptr, 0, 0, 0},
    {DtypeSngOrLong, "Single or Long", nullptr, nullptr, nullptr, 0, 0, 0},
    {DtypeStrOrByte, "String or Byte", nullptr, nullptr, nullptr, 0, 0, 0},
    {DtypeAny8, "Any 8-bit", nullptr, nullptr, nullptr, 0, 0, 0},
    {DtypeAny16, "Any 16-bit", nullptr, nullptr, nullptr, 0, 0, 0},
    {DtypeAny32, "Any 32-bit", nullptr, nullptr, nullptr, 0, 0, 0},
    {DtypeAnyIntegral, "Any Integral", nullptr, nullptr, nullptr, 0, 0, 0},
    {DtypeAnyIntegralOrBool, "Any Integral or Boolean", nullptr, nullptr, nullptr, 0, 0, 0},
    {DtypeAnyNumeric, "Any Numeric", nullptr, nullptr, nullptr, 0, 0, 0},
    {DtypeAnySigned, "Any Signed", nullptr, nullptr, nullptr, 0, 0, 0},
    {DtypeAnyScalar, "Any Scalar", nullptr, nullptr, nullptr, 0, 0, 0},
    {DtypeUserType, "UserType", "user", nullptr, "DtypeUserType", 0, 0, 0},
    {DtypePtr, "ptr", nullptr, nullptr, nullptr, 0, 0, 0},
    {DtypeVoid, "void", nullptr, "void", nullptr, 0, 0, 0},
    {DtypeNA, "n/a", nullptr, nullptr, nullptr, 0, 0, 0},
    {DtypeChar, "char", nullptr, "char", nullptr, 1, 0, Attr8Bit | AttrIntegral | AttrValue},
    {DtypeSChar, "signed char", nullptr, "int8_t", nullptr, 1, 0,
     Attr8Bit | AttrIntegral | AttrSigned | AttrValue},
    {DtypeEmpty, "", nullptr, nullptr, nullptr, 0, 0, 0},
    {DtypeAny, "Any", nullptr, nullptr, nullptr, 0, 0, 0},
};

// The rows spread over every code, defaults where a row leaves a cell empty.
const std::array<TypeInfo, CodeCount>& TypeTable() {
    static const std::array<TypeInfo, CodeCount> table = [] {
        std::array<TypeInfo, CodeCount> t{};
        for (const TypeRow& row : typeRows) {
            // The code picks the slot, so the order of the rows does not matter; two rows with one
            // code would overwrite each other.
            TypeInfo& info = t[static_cast<size_t>(row.code)];
            if (row.name) info.name = row.name;
            if (row.shortName) info.shortName = row.shortName;
            if (row.cName) info.cName = row.cName;
            if (row.enumName) info.enumName = row.enumName;
            // Size and attributes have no fallback: a 0 in the row is the answer itself.
            info.size = row.size;
            info.hasMask = row.mask != 0;
            if (info.hasMask) info.mask = row.mask;
            info.attrs = row.attrs;
        }
        return t;
    }();
    return table;
}

}  // namespace

// Built while compiling, so that no call waits for a table made on first use.
constinit const std::array<uint32_t, DtypeAny + 1> typeAttrTable = [] {
    // Codes without a row keep 0 and so fail every attribute test. A row whose code lies beyond
    // DtypeAny stops the build, because the index is evaluated at compile time.
    std::array<uint32_t, DtypeAny + 1> attrs{};
    for (const TypeRow& row : typeRows) attrs[static_cast<size_t>(row.code)] = row.attrs;
    return attrs;
}();

namespace {

// Makes any int usable as a code: negative or too large ones get the default entry instead of
// reading outside the table.
const TypeInfo& Info(int code) {
    static const TypeInfo unknown;
    return code >= 0 && code < CodeCount ? TypeTable()[static_cast<size_t>(code)] : unknown;
}

bool DoubleIsDouble() { return TargetDoubleType == DtypeDoub; }

// The attribute mask a generic parameter type accepts; 0 for other codes.
uint32_t GenericMask(int expected) {
    // One shared bit is enough for a match, so these masks list alternatives, not requirements.
    // DtypeStrOrByte, for instance, accepts an integer literal through its AttrByte bit.
    switch (expected) {
    case DtypeByteOr16: return Attr16Bit | AttrNibble | AttrBit | AttrByte;
    case Dtype16OrLong: return AttrLiteral | Attr16Bit | AttrLong;
    case DtypeSngOr16: return AttrLiteral | AttrReal | Attr16Bit | AttrByte;
    case DtypeSngOrLong: return AttrLiteral | AttrReal | AttrLong;
    case DtypeStrOrByte: return AttrString | AttrByte;
    case DtypeAny8: return AttrNibble | AttrBit | AttrByte;
    case DtypeAny16: return Attr16Bit;
    case DtypeAny32: return AttrReal | Attr32Bit;
    case DtypeAnyIntegral: return AttrIntegral | AttrEnum;
    case DtypeAnyIntegralOrBool: return AttrIntegral | AttrEnum | AttrBoolean;
    case DtypeAnyNumeric: return AttrReal | AttrIntegral | AttrEnum;
    case DtypeAnySigned: return AttrSigned;
    default: return 0;
    }
}

bool IsEnumValue(int code) { return code == DtypeEnumMbr || code == DtypeEnum; }

}  // namespace

void SetTargetTypes(int addrType, int doubleType) {
    TargetAddrType = addrType;
    TargetDoubleType = doubleType;
    // With UnsignedInteger addresses this gives 2 + 2 = 4, with UnsignedLong 4 + 2 = 6. Assigning
    // TargetAddrType directly would leave the old size behind.
    StrDescSize = DataTypeSize(addrType) + 2;
}

void SetTargetCodeTypes(int codeAddrType, int portMaskType) {
    TargetCodeAddrType = codeAddrType;
    TargetPortMaskType = portMaskType;
}

const char* DataTypeName(int code) { return Info(code).name; }

const char* DataTypeShortName(int code) { return Info(code).shortName; }

const char* DataTypeCName(int code) {
    // An untyped real literal takes the C type of Double, whichever that is on the target.
    if (code == DtypeDoub || code == DtypeReal) return DoubleIsDouble() ? "double" : "float";
    return Info(code).cName;
}

const char* DataTypeEnumName(int code) {
    if (code == DtypeDoub) return DoubleIsDouble() ? "DtypeDoub" : "DtypeSng";
    return Info(code).enumName;
}

unsigned DataTypeSize(int code) {
    if (code == DtypeDoub) return DoubleIsDouble() ? 8 : 4;
    return Info(code).size;
}

unsigned DataTypeStorageSize(int code) {
    // The row for String holds 2, which DataTypeSize reports; storage needs the whole descriptor.
    return code == DtypeStr ? StrDescSize : DataTypeSize(code);
}

bool DataTypeMask(int code, uint32_t& mask) {
    mask = Info(code).mask;
    return Info(code).hasMask;
}

uint32_t DataTypeTruncate(int code, uint32_t value) {
    // Tested on the whole value before any masking: 0x100 becomes 1, where the mask 0xFF would
    // have made it 0.
    if (code == DtypeBool) return value != 0;
    uint32_t mask;
    // Types that are not integral, such as Single, and integral ones without a mask, such as
    // DtypeChar, pass through unchanged.
    if (!TypeHasAttr(code, AttrIntegral) || !DataTypeMask(code, mask)) return value;
    // Integer is sign-extended to 32 bits: 0x18000 becomes 0xFFFF8000, while UnsignedInteger cuts
    // the same value to 0x8000.
    if (code == DtypeInt) return (value & 0x8000) ? (value | ~mask) : (value & 0x7FFF);
    return value & mask;
}

int TypeResult(int type1, int type2, bool lenient) {
    // A 0 operand normally makes the result 0. In lenient mode it turns into DtypeUndefined, which
    // yields to the other operand; two 0 operands then give DtypeUndefined, not 0.
    if (type1 == 0 || type2 == 0) {
        if (!lenient) return 0;
        if (type1 == 0) type1 = DtypeUndefined;
        if (type2 == 0) type2 = DtypeUndefined;
    }
    if (type1 == type2) return type1;
    // Equal codes have left already, so this joins a member with an enum value; two members keep
    // DtypeEnumMbr.
    if (IsEnumValue(type1) && IsEnumValue(type2)) return DtypeEnum;
    // An untyped literal takes the type of the other operand if that is of its own kind: integer
    // literal with Long gives Long, with Single gives 0. The tests on type2 below mirror this, so
    // the order of the operands does not change the outcome.
    if (type1 == DtypeIntegral && TypeHasAttr(type2, AttrIntegral)) return type2;
    if (type1 == DtypeReal && TypeHasAttr(type2, AttrReal)) return type2;
    if (type1 == DtypeUndefined) return type2;
    if (type2 == DtypeIntegral) return TypeHasAttr(type1, AttrIntegral) ? type1 : 0;
    if (type2 == DtypeReal) return TypeHasAttr(type1, AttrReal) ? type1 : 0;
    if (type2 == DtypeUndefined) return type1;
    // Two different concrete types end here: Integer with Long does not combine, and any widening
    // is up to the caller.
    return 0;
}

bool TypeMatches(int expected, int actual) {
    if (expected == actual || expected == DtypeVoid || actual == DtypeAny) return true;
    // A null or undefined type on either side matches whatever it meets.
    if (TypeHasAttr(expected, AttrNull | AttrUndefined) ||
        TypeHasAttr(actual, AttrNull | AttrUndefined))
        return true;
    // Identical codes were accepted above, so each case lists only the further types it takes. The
    // relation is not symmetric: Integer accepts an integer literal, and the literal code accepts
    // every integral type.
    switch (expected) {
    case DtypeByte:
    case DtypeChar:
    case DtypeSChar:
        return actual == DtypeByte || actual == DtypeChar || actual == DtypeSChar ||
               actual == DtypeIntegral;
    case DtypeInt:
    case DtypeLong:
    case DtypeUInt:
    case DtypeULong:
    case DtypeBit:
    case DtypeNibble: return actual == DtypeIntegral;
    // Single and Double accept each other, whichever of them Double stands for on the target.
    case DtypeSng: return actual == DtypeReal || actual == DtypeDoub;
    case DtypeDoub: return actual == DtypeReal || actual == DtypeSng;
    case DtypeIntegral: return TypeHasAttr(actual, AttrIntegral);
    case DtypeReal: return TypeHasAttr(actual, AttrReal);
    case DtypeAnyScalar:
    case DtypeAny: return true;
    // For a code that is not generic the mask is 0, which no type satisfies; String therefore
    // takes nothing here beyond what passed above.
    default: return TypeHasAttr(actual, GenericMask(expected));
    }
}

uint32_t TypeMaxValue(int code) {
    switch (code) {
    case DtypeByte:
    case DtypeBit:
    // Bit and Nibble give the full byte they are stored in, unlike DataTypeMask, which answers 1
    // and 15 for them.
    case DtypeNibble: return 0xFF;
    case DtypeInt:
    case DtypeUInt:
    case DtypeEnumMbr:
    case DtypeEnum: return 0xFFFF;
    case DtypeLong:
    case DtypeULong:
    case DtypeIntegral: return 0xFFFFFFFF;
    default: return 0;
    }
}

bool TypeHoldsInteger(int code, int64_t number) {
    int bits = 0;
    switch (code) {
    case DtypeBit: bits = 1; break;
    case DtypeNibble: bits = 4; break;
    case DtypeByte: bits = 8; break;
    case DtypeInt:
    case DtypeUInt: bits = 16; break;
    case DtypeLong:
    case DtypeULong: bits = 32; break;
    default: return true;
    }
    // The lower bound is that of the signed reading, the upper that of the unsigned one: a Byte
    // takes -128 to 255, an Integer -32768 to 65535. The shifts are done in 64 bits because 1 <<
    // 32 would not fit an int.
    return number >= -(int64_t{1} << (bits - 1)) && number <= (int64_t{1} << bits) - 1;
}

const char* OperatorName(int op) {
    // The position in this list is the operator code, so the null entries have to stay to keep
    // "To" at 26 and "?" at 29.
    static const char* const names[] = {
        nullptr, "=",     "<>",    ">=",    "<=",    "<",     ">",  "Not", "And", "Or",
        "Xor",   "&",     "+",     "-",     "*",     "\\",    "/",  "Mod", "^",   "",
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "To", "++",  "--",  "?"};
    constexpr int known = sizeof names / sizeof names[0];
    return op >= 0 && op < known && names[op] ? names[op] : "UnknownOp";
}

// A terminator does not stop the loop, so both buffers need n readable bytes unless they differ
// earlier. With n of 0 or less nothing is read and the answer is 0.
int CompareUpperN(const char* a, const char* b, int n) {
    for (int i = 0; i < n; ++i) {
        // Compared as unsigned bytes, so that values above 127 sort after the letters even where
        // char is signed.
        unsigned char x = FoldUpper(static_cast<unsigned char>(a[i]));
        unsigned char y = FoldUpper(static_cast<unsigned char>(b[i]));
        if (x != y) return x - y;
    }
    return 0;
}

// One pass that stops at the first difference or at the common end: names are compared
// on every keyword and symbol lookup.
int CompareUpper(const char* a, const char* b) {
    a = a ? a : "";
    b = b ? b : "";
    for (;; ++a, ++b) {
        unsigned char x = FoldUpper(static_cast<unsigned char>(*a));
        unsigned char y = FoldUpper(static_cast<unsigned char>(*b));
        // When the bytes are equal, a zero in one is a zero in both, so a single test finds the
        // common end. For "ab" and "ABC" the third step gives 0 - 67 = -67, which puts the prefix
        // first.
        if (x != y || x == 0) return x - y;
    }
}
