// Data type codes: names, C types, sizes, masks, attribute words, the result of
// combining two operand types, and the case-insensitive compares of names.
#pragma once

#include <array>
#include <cstdint>

// Data type codes of symbols and expressions. Besides value types there are kinds of
// named things, the classes of untyped literals and the generic parameter types of the
// built-in routines.
enum Dtype : int {
    DtypeNull = 0,
    DtypeBool = 1,
    DtypeByte = 2,
    DtypeInt = 3,
    DtypeLong = 4,
    DtypeUInt = 5,
    DtypeULong = 6,
    DtypeSng = 7,
    DtypeDoub = 8,
    DtypeStr = 9,
    DtypeBit = 10,
    DtypeNibble = 11,
    DtypeSub = 12,
    DtypeAlias = 13,
    DtypeRef = 14,
    DtypeVarRef = 15,
    DtypeConstRef = 16,
    DtypeEnumType = 17,
    DtypeEnumMbr = 18,
    DtypeEnum = 19,
    DtypeStructType = 20,
    DtypeStructMbr = 21,
    DtypeStruct = 22,
    DtypeArrayRef = 23,
    DtypeProcRef = 24,
    DtypeParmRef = 25,
    DtypeRetValRef = 26,
    DtypeClassType = 27,
    DtypeClassMbr = 28,
    DtypeClass = 29,
    DtypeIntegral = 31,  // untyped integer literal
    DtypeReal = 32,      // untyped real literal
    DtypeUndefined = 33,
    DtypeAmbiguous = 34,
    DtypeAmbiguousRef = 35,  // type of an ambiguous reference
    DtypeAddressStore = 37,  // store requests only: the value stored is an address
    DtypeTargetDouble = 41,  // built-in tables only: the target's type for Double
    DtypeStrKind42 = 42,     // string storage kinds
    DtypeStrFixed = 43,
    DtypeStrBounded = 44,
    DtypeByteOr16 = 48,  // generic parameter types of the built-in routines
    Dtype16OrLong = 49,
    DtypeSngOr16 = 50,
    DtypeSngOrLong = 51,
    DtypeStrOrByte = 52,
    DtypeAny8 = 53,
    DtypeAny16 = 54,
    DtypeAny32 = 55,
    DtypeAnyIntegral = 56,
    DtypeAnyIntegralOrBool = 57,
    DtypeAnyNumeric = 58,
    DtypeAnySigned = 59,
    DtypeAnyScalar = 60,
    DtypeUserType = 61,
    DtypePtr = 62,
    DtypeTargetCodeAddr = 63,  // built-in tables only: the target's code address type
    DtypeTargetAddr = 64,      // built-in tables only: the target's address type
    DtypeVoid = 65,
    DtypeNA = 66,
    DtypeChar = 67,
    DtypeSChar = 68,
    DtypeTargetPortMask = 69,  // built-in tables only: the target's port mask type
    DtypeEmpty = 70,
    DtypeAny = 71,
};

// Attribute bits of a data type code.
enum TypeAttr : uint32_t {
    AttrBoolean = 0x1,
    AttrByte = 0x2,
    AttrInteger = 0x4,
    AttrUInteger = 0x8,
    AttrLong = 0x10,
    AttrULong = 0x20,
    AttrFloat = 0x40,
    AttrString = 0x80,
    AttrEnum = 0x100,
    AttrBit = 0x200,
    AttrNibble = 0x400,
    AttrStrKind42 = 0x800,
    AttrStrBounded = 0x1000,
    AttrStrFixed = 0x2000,
    Attr8Bit = 0x10000,
    Attr16Bit = 0x20000,
    Attr32Bit = 0x40000,
    AttrIntegral = 0x80000,
    AttrReal = 0x100000,
    AttrSigned = 0x200000,
    AttrUnsigned = 0x400000,
    AttrLiteral = 0x800000,
    AttrSubByte = 0x1000000,
    AttrUserType = 0x2000000,
    AttrClass = 0x4000000,
    AttrUndefined = 0x8000000,
    AttrValue = 0x40000000,
    AttrNull = 0x80000000,
};

// Target type settings, written when the target device is selected, read everywhere.
extern int TargetAddrType;    // DtypeUInt on AVR-based targets, DtypeULong on the ESP8266
extern int TargetDoubleType;  // the type Double stands for: DtypeSng or DtypeDoub
extern unsigned StrDescSize;  // bytes of a String descriptor
// Sets the three settings together: StrDescSize follows from the address type.
void SetTargetTypes(int addrType, int doubleType);
// The types of a code address and of a port's pin mask: Long and Byte on AVR-based
// targets, UnsignedLong and UnsignedInteger on the ESP8266.
extern int TargetCodeAddrType;
extern int TargetPortMaskType;
void SetTargetCodeTypes(int codeAddrType, int portMaskType);

const char* DataTypeName(int code);
const char* DataTypeShortName(int code);
const char* DataTypeCName(int code);
const char* DataTypeEnumName(int code);
unsigned DataTypeSize(int code);
unsigned DataTypeStorageSize(int code);
// True with the type's value mask; false with 0xFFFFFFFF when the type has none.
bool DataTypeMask(int code, uint32_t& mask);
// Fits a 32-bit value to the type.
uint32_t DataTypeTruncate(int code, uint32_t value);
// Each code's attribute word: asked for at nearly every node the compiler checks.
extern const std::array<uint32_t, DtypeAny + 1> typeAttrTable;
inline bool TypeHasAttr(int code, uint32_t mask) {
    return code >= 0 && code <= DtypeAny && (typeAttrTable[static_cast<unsigned>(code)] & mask) != 0;
}
// The type of combining two operand types; 0 when they do not combine. With lenient
// set a 0 operand counts as undefined.
int TypeResult(int type1, int type2, bool lenient);
// Whether a value of the actual type is acceptable where expected is required.
bool TypeMatches(int expected, int actual);
// All ones in the type's storage width; 0 for types without one.
uint32_t TypeMaxValue(int code);
// Whether a whole number keeps its value in the type, read either as signed or as unsigned
// bits (&HFFFF fits an Integer, -1 a Byte); true for types without a range.
bool TypeHoldsInteger(int code, int64_t number);
// The source text of an operator code.
const char* OperatorName(int op);

// Upper case of a letter of the C locale, whatever the current locale says; usable where
// tables are built while the compiler itself is compiled.
constexpr unsigned char FoldUpper(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}
// A hash of a name with its letters folded: names equal but for case hash alike. The seed
// and the step of one letter serve a reader that looks at the letters for more than this.
constexpr uint32_t FoldedHashSeed = 2166136261u;
constexpr uint32_t FoldedHashStep(uint32_t hash, char c) {
    return (hash ^ FoldUpper(static_cast<unsigned char>(c))) * 16777619u;
}
constexpr uint32_t FoldedHash(const char* text) {
    uint32_t hash = FoldedHashSeed;
    for (; text && *text; ++text) hash = FoldedHashStep(hash, *text);
    return hash;
}

// Compares exactly n bytes (terminators included), lower-case letters folded to upper
// case; the difference of the first differing bytes, else 0.
int CompareUpperN(const char* a, const char* b, int n);
// Null counts as empty; a proper prefix compares lower.
int CompareUpper(const char* a, const char* b);
