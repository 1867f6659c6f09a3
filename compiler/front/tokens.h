// Token codes of the Vandrel and BasicX grammar and the semantic value the tokenizer
// fills for each token. Character tokens use their character code.
#pragma once

#include <cstdint>

class Expression;
class ExprList;
class ObjList;

enum Token : int32_t {
    TokEnd = 0,  // end of input, after the end-of-file mark
    TokVersion = 257,
    TokOption = 258,
    TokPragmaOn = 267,
    TokPragmaOff = 268,
    TokPragmaDefault = 269,
    TokPinWord = 297,
    TokPortPin = 298,
    TokDeviceName = 301,
    TokDefine = 362,
    TokUndef = 363,
    TokIfDef = 364,
    TokIfNDef = 365,
    TokIfDirective = 366,
    TokElseDirective = 367,
    TokElseIfDirective = 368,
    TokEndIfDirective = 369,
    TokInclude = 370,
    TokIncludePath = 371,
    TokImport = 372,
    TokErrorDirective = 373,
    TokNoticeDirective = 374,
    TokAsm = 375,
    TokEndAsm = 376,
    TokC = 377,
    TokEndC = 378,
    TokPragma = 379,
    TokEndWord = 384,
    TokSection = 399,
    TokAttributes = 406,
    TokAttribute = 576,
    TokSingle = 416,
    TokDouble = 417,
    TokString = 418,
    TokRegister = 483,
    TokBoundedString = 421,
    TokStringStar = 422,
    TokPersistentString = 446,
    TokIdent = 449,
    TokMemberName = 450,
    TokInteger = 451,
    TokReal = 452,
    TokStringLit = 453,
    TokBadString = 455,
    TokSub = 381,
    TokFunction = 382,
    TokIsr = 383,
    TokClass = 385,
    TokBit = 408,
    TokNibble = 409,
    TokBoolean = 410,
    TokByte = 411,
    TokIntegerWord = 412,
    TokUnsignedInteger = 413,
    TokLong = 414,
    TokUnsignedLong = 415,
    TokDo = 456,
    TokIf = 458,
    TokThen = 459,
    TokElse = 460,
    TokFor = 462,
    TokTo = 463,
    TokEndIf = 486,
    TokEnum = 501,
    TokMod = 503,
    TokNot = 504,
    TokEq = 505,
    TokNe = 506,
    TokGe = 507,
    TokLe = 508,
    TokAnd = 509,
    TokOr = 510,
    TokXor = 511,
    TokLt = 512,
    TokGt = 513,
    TokAmp = 514,
    TokPlus = 515,
    TokMinus = 516,
    TokBackslash = 517,
    TokSlash = 518,
    TokStar = 519,
    TokCaret = 520,
    TokUnaryMinus = 521,
    TokDefined = 522,
    TokByVal = 573,
    TokByRef = 574,
    // The pass word before a parameter list and after each complete parameter.
    TokNoPassWord = 575,
    TokModule = 578,
    TokLabel = 582,
    TokInitColon = 583,
    TokEol = 584,
    TokEofMark = 585,
    TokSizeof = 586,
    TokSizeSuffix = 588,
    TokIndexLParen = 589,
    TokBraceOpen = 590,
    TokBraceClose = 591,
    TokPragmaWarning = 592,
    TokPragmaPush = 593,
    TokPragmaPop = 594,
    TokCommentStart = 0xFFFC,
    TokNone = 0xFFFF,  // a scanner that does not apply
};

// Offsets of the remapped operator codes the grammar sees.
constexpr int32_t VandrelOperatorShift = 20;
constexpr int32_t BasicXOperatorShift = 39;

// Flags of Tokenize.
enum TokenizeFlags : uint32_t {
    TokRemapOperators = 1,
    TokFindComment = 2,
    TokConditional = 4,
    TokKeepEol = 8,
};

// Marks of an INTEGER token's value.
enum TokenValueFlags : uint32_t {
    // The number is written negative: its 32 bits are a signed value (a BasicX hex value
    // from 8000 to FFFF, sign-extended).
    TokValueSigned = 1,
};

// The semantic value of a token: an owned text, a 32-bit integer or a real, and for
// ATTRIBUTES a second text. The grammar's rules also carry an owned list, an owned
// expression, an owned expression list, attribute bits and the extent of embedded data
// in it.
// The owned parts come first and the narrow fields last, so that a value is 64 bytes:
// the parser's stacks hold one per symbol.
struct TokenValue {
    char* text = nullptr;
    char* text2 = nullptr;
    ObjList* list = nullptr;
    Expression* expr = nullptr;
    ExprList* exprs = nullptr;
    double real = 0;
    int32_t integer = 0;
    uint32_t flags = 0;
    // Embedded Program Memory data: the file offset of the text after "({" and its length.
    uint32_t sourceOffset = 0;
    int32_t sourceLength = 0;
};
