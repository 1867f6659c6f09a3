// Declarations: variables (Dim, Public, Private, Static, Persistent, Program Memory and
// string types), Alias, Const and constants of an Enum type, and the initial values of
// variables. Each operation chooses the factory by the module's language and by where
// the parser stands, and reports every rule it enforces; what it is handed is its own.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "compiler/core/compiler.h"
#include "common/util/dtype.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "common/util/strings.h"
#include "compiler/front/keywords.h"
#include "compiler/front/parser.h"
#include "compiler/model/class.h"
#include "compiler/model/classmember.h"
#include "compiler/model/constant.h"
#include "compiler/model/progvar.h"
#include "compiler/model/structure.h"
#include "compiler/model/usertype.h"
#include "compiler/routines/procedure.h"
#include "compiler/tree/assign.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"

namespace {

// Listing events of new symbols.
enum DeclarationEvent : int32_t {
    EventVariable = 3,
    // CreateVariable picks between this event and the previous one by the storage class of the
    // finished variable, not by whether a procedure is open, so a local with other storage is
    // listed as an ordinary variable.
    EventFrameVariable = 4,
    EventAlias = 5,
    EventConstant = 6,
    EventStructMember = 23,
    // Also traced for the untyped class variable that DeclareAlias enters when an Alias is refused
    // in a class body.
    EventClassMember = 30,
    EventStaticMember = 31,
};

// Masks the access part of an attribute word. CheckAttributes compares the masked value with each
// single bit to detect that more than one was written.
constexpr uint32_t AccessBits = SymPublic | SymProtected | SymPrivate;
// Refused through the forbidden mask of CheckAttributes. Every declaration routine here passes it
// together with DeclFinal, so neither bit reaches a factory.
constexpr uint32_t AbstractBit = 0x20;

struct TokenType {
    int32_t token;
    int32_t type;
};

// Searched from the top by TypeOfToken. A token without a row gives 0, which callers read as "not
// a type", so a new type keyword needs a row here before Dim, Alias or Const can declare it.
const TokenType TokenTypes[] = {
    {TokBit, DtypeBit},
    {TokNibble, DtypeNibble},
    {TokBoolean, DtypeBool},
    {TokByte, DtypeByte},
    {TokIntegerWord, DtypeInt},
    {TokUnsignedInteger, DtypeUInt},
    {TokLong, DtypeLong},
    {TokUnsignedLong, DtypeULong},
    {TokSingle, DtypeSng},
    {TokDouble, DtypeDoub},
    {TokString, DtypeStr},
    {TokBoundedString, DtypeStrBounded},
    {TokStringStar, DtypeStrFixed},
    {TokEnum, DtypeEnum},
    {TokIdent, DtypeUserType},
};

// The Alias types that are declared; others are refused.
bool AliasTypeAllowed(int32_t type) {
    // The range test depends on the numeric order of the Dtype values from DtypeBool to DtypeDoub.
    // DtypeUndefined must pass, because DeclareAlias switches to it after refusing a bounded or
    // fixed-length string and still wants the name declared.
    return (type >= DtypeBool && type <= DtypeDoub) || type == DtypeBit || type == DtypeNibble ||
           type == DtypeUndefined || type == DtypeUserType;
}

}  // namespace

// Fills one cell of a dimension table and takes ownership of value, which DimTable::Clear later
// deletes. The expression is stored unevaluated, and isExpression tells which of expression and
// number is valid. The cell must not already own an expression, since the old pointer is
// overwritten and not deleted.
void SetBoundValue(BoundCell& bound, int32_t defaultValue, Expression* value) {
    bound.countForm = 0;
    if (value) {
        bound.isExpression = 1;
        bound.expression = value;
        return;
    }
    bound.isExpression = 0;
    bound.number = defaultValue;
}

// Returns 0 for a token outside the table. DeclareAlias treats that as an internal error, while
// TypeWordText falls back to the token itself.
int32_t TypeOfToken(int32_t token) {
    for (const TokenType& row : TokenTypes)
        if (row.token == token) return row.type;
    return 0;
}

// Yields 0 when neither keyword was written, leaving the choice of a default to the caller.
int32_t PassingModeOfToken(int32_t token) {
    return token == TokByVal ? PassByVal : token == TokByRef ? PassByRef : 0;
}

const char* TypeWordText(int32_t token, uint32_t flags) {
    // The result points into this one static buffer, so it holds only until the next call. Two
    // calls within one message would both show the text of the later one; copy the first if both
    // are needed.
    static std::string text;
    const int32_t type = TypeOfToken(token);
    text = (flags & DeclPersistent) ? "Persistent" : "";
    // A token with no table row is taken to be a data type value already, so callers may pass
    // either kind.
    text += DataTypeName(type ? type : token);
    // Data items get one suffix built from two independent bits: a writable table ends in
    // "TableDataRW", a read-only vector in "VectorData". The plain Program Memory wording applies
    // only without ProgAttrData.
    if (flags & ProgAttrData) {
        text += (flags & ProgAttrTable) ? "TableData" : "VectorData";
        if (flags & ProgAttrWritable) text += "RW";
    } else if (flags & DeclProgMem) {
        text += " Program Memory data";
    }
    return text.c_str();
}

// DataAddress and CodeAddress name the integer type of the target's address widths.
void MapAddressTypeToken(int32_t& token, char*& text) {
    // Only an identifier with its text can be one of the two names. Anything else returns with
    // token and text untouched.
    if (token != TokIdent || !text) return;
    int32_t width = 0;
    if (CompareNoCase(text, "DataAddress") == 0)
        width = TargetAddrType;
    else if (CompareNoCase(text, "CodeAddress") == 0)
        width = TargetCodeAddrType;
    // An identifier that matched neither name leaves width at 0 and so maps to nothing, staying an
    // ordinary user type name. With a target address type of DtypeUInt, "dataaddress" in any
    // letter case becomes TokUnsignedInteger.
    const int32_t mapped = width == DtypeLong    ? TokLong
                           : width == DtypeUInt  ? TokUnsignedInteger
                           : width == DtypeULong ? TokUnsignedLong
                                                 : 0;
    if (!mapped) return;
    token = mapped;
    // A mapped token is a keyword and carries no text, so the malloc'd name is released here and
    // the caller's pointer is nulled to prevent a second free.
    std::free(text);
    text = nullptr;
}

// ---- The dimension table ----

void DimTable::Clear() {
    // Deletes the expressions the table still owns. Cells already moved out by HandTo were reset
    // to empty ones and are passed over, so a bound is never deleted both here and by its
    // variable.
    for (int32_t i = 0; i < count; i++) {
        if (low[i].isExpression) delete low[i].expression;
        if (high[i].isExpression) delete high[i].expression;
        low[i] = BoundCell();
        high[i] = BoundCell();
    }
    count = 0;
    // Without this, CreateVariable would still pass a dimension record with a count of 0 to the
    // factory instead of null, and the item would not be declared as a plain scalar.
    given = false;
}

// Builds the number-only record that factories receive. A bound held as an expression appears as
// 0: a low bound of 1 with an expression as high bound gives 1 and 0. The record owns nothing;
// HandTo supplies the expressions once the variable exists.
DimRecord DimTable::Plain() const {
    DimRecord record;
    record.count = count;
    for (int32_t i = 0; i < count; i++) {
        record.lowBounds[i].number = low[i].isExpression ? 0 : low[i].number;
        record.highBounds[i].number = high[i].isExpression ? 0 : high[i].number;
    }
    return record;
}

// Moves the bounds into the variable's own cells, replacing the zeros that Plain put in for
// expressions. A null variable leaves the table as it was, so the caller must then clear it
// itself.
void DimTable::HandTo(Variable* variable) {
    if (!variable) return;
    // The variable may have fewer dimensions than the table, as when it was created without any.
    // Bounds beyond its count stay in the table and are deleted by the Clear below.
    for (int32_t i = 0; i < count && i < static_cast<int32_t>(variable->DimensionCount()); i++) {
        variable->LowCell(i) = low[i];
        variable->HighCell(i) = high[i];
        // Emptying the source cell completes the transfer of ownership; otherwise Clear would
        // delete an expression the variable now holds.
        low[i] = BoundCell();
        high[i] = BoundCell();
    }
    Clear();
}

// ---- Attribute rules ----

bool ParserBase::CheckAttributes(uint32_t& word, uint32_t& defaultAccess, uint32_t defaultValue,
                                 uint32_t forbidden, const char* text) {
    if (!text) text = " this type";
    defaultAccess = 0;
    // The result is found by comparing message counts, so each check below can simply report and
    // go on. The callers here ignore the result and continue with the corrected word.
    const int32_t before = compiler ? compiler->MessageCount(false) : 0;
    static const struct {
        uint32_t bit;
        const char* word;
    } refused[] = {{AbstractBit, "Abstract"}, {DeclFinal, "Final"}, {SymProtected, "Protected"}};
    // A bit is reported only if it is both forbidden and present. The text argument brings its own
    // leading space, as in " for variables", because the format has none before it.
    for (const auto& row : refused)
        if ((forbidden & row.bit) && (word & row.bit))
            Error(MsgError, "the '%s' attribute is not allowed%s", row.word, text);
    // Clears every forbidden bit, including those with no row in the table above, which then
    // disappear without a message.
    word &= ~forbidden;
    // Outside a class body, and inside a procedure even when a class body is open, Protected has
    // no meaning and Static needs its own rules.
    if (!classBodyOpen || procedure) {
        if ((word & SymPublic) && (word & SymPrivate)) {
            Error(MsgError, "'Public' and 'Private' cannot both be specified");
            // Private wins the conflict, so the symbol ends up with exactly one access and the
            // default is not applied.
            word &= ~SymPublic;
        }
        if (word & SymProtected) {
            Error(MsgError, "the 'Protected' attribute is allowed only for class members");
            word &= ~SymProtected;
        }
        if (word & DeclStatic) {
            if (!procedure)
                Error(MsgError,
                      "the 'Static' attribute is allowed only for class members and "
                      "procedure variables");
            else if (GetLanguage() != LangVandrel)
                Error(MsgError, "'Static' storage type is only available in Vandrel language mode");
            // Static leaves the word here even where it is accepted. Callers therefore save the
            // word before this call, and CreateVariable takes the bit for procedure variables from
            // that saved copy.
            word &= ~DeclStatic;
        }
        if (!procedure && currentNamespace && (currentNamespace->Flags() & SymPrivate) &&
            (word & SymPublic)) {
            Error(MsgWarning, "the 'Public' attribute is ineffective within a private namespace");
            // Only a warning, so the declaration continues: Public is swapped for Private, and
            // since an access bit remains, defaultAccess stays 0.
            word = (word & ~SymPublic) | SymPrivate;
        }
        // The default is returned separately and not merged into word, so a caller can still tell
        // a written access from an assumed one. CreateVariable merges it for module variables and
        // class members.
        if (!(word & (SymPublic | SymPrivate))) defaultAccess = defaultValue;
    } else {
        const uint32_t access = word & AccessBits;
        // A masked value that equals none of the single bits has two or more set. Public with
        // Private keeps Private; Public with Protected loses both and takes the default below.
        if (access && access != SymPublic && access != SymPrivate && access != SymProtected) {
            Error(MsgError, "only one of 'Public', 'Private' and 'Protected' can be specified");
            word &= ~(SymPublic | SymProtected);
        }
        if (!(word & AccessBits)) defaultAccess = defaultValue;
    }
    return !compiler || compiler->MessageCount(false) == before;
}

// Applies to module-level variables and constants of BasicX only. It reports and returns, so the
// late item is still declared and later uses of it resolve.
void ParserBase::CheckDeclarationOrder(const char* kind) {
    if (GetLanguage() == LangBasicX && procedureCount > 0)
        Error(MsgError, "%s may not be declared after the first procedure", kind);
}

// Shared end of the catch blocks around the symbol factories. They pass the thrown code and the
// symbol found under the same name from the current block, so the message can refer to both.
void ParserBase::ReportSymbolException(const char* name, const char* text, int32_t code,
                                       Symbol* existing) {
    if (compiler) compiler->CheckIdentifier(module, CurrentLine(), name, text, code, existing);
}

// ---- Variables ----

Symbol* ParserBase::DeclareDim(char* name, DimTable* dims, int32_t token, char* typeName,
                               Expression* length, uint32_t word, bool& initAllowed) {
    // Set before the early return so the caller never reads a stale value when nothing is
    // declared.
    initAllowed = false;
    // An item marked ProcDeclared with no written access becomes private here, before
    // CheckAttributes could apply a default.
    if ((word & ProcDeclared) && !(word & AccessBits)) word |= SymPrivate;
    // No type means no declaration. This routine owns all it was handed, so each piece must be
    // released here, and the dimensions are cleared for the caller's table.
    if (token == 0) {
        std::free(name);
        std::free(typeName);
        delete length;
        if (dims) dims->Clear();
        return nullptr;
    }
    // Persistent and Program Memory items take no initial value through this flag, nor do
    // structure members, whatever their type.
    initAllowed = !(word & (DeclPersistent | DeclProgMem));
    if (InStructureBody()) initAllowed = false;
    Symbol* declared = nullptr;
    // A plain String in Persistent or Program Memory is declared as a bounded string instead.
    // DeclNoLength stops DeclareStringVariable from reporting the missing length and makes it size
    // the item from the module's string size. ProgAttrData items are excluded and go through
    // DeclareTypedVariable.
    if (token == TokString && (word & (DeclPersistent | DeclProgMem)) && !(word & ProgAttrData)) {
        delete length;
        declared =
            DeclareStringVariable(name, dims, TokBoundedString, nullptr, word | DeclNoLength);
    } else if (token == TokBoundedString || token == TokStringStar) {
        declared = DeclareStringVariable(name, dims, token, length, word);
    } else if (token == TokIdent) {
        delete length;
        declared = DeclareUserTypeVariable(name, dims, typeName, word, nullptr);
        // DeclareUserTypeVariable has taken the type name. Nulling the pointer keeps the common
        // free below from releasing it again.
        typeName = nullptr;
    } else {
        delete length;
        declared = DeclareTypedVariable(name, dims, token, word, nullptr);
    }
    std::free(typeName);
    return declared;
}

// The dimensions a variable declaration works on, an empty table when it has none; null
// when nothing can be declared (no module or no name), its dimensions then dropped.
DimTable* ParserBase::DeclarationDims(DimTable* dims, DimTable& empty, const char* name) {
    // The substitute table belongs to the caller's frame, so the returned pointer stays valid for
    // the whole declaration and no later code has to test for missing dimensions.
    if (!dims) dims = &empty;
    if (module && name) return dims;
    dims->Clear();
    return nullptr;
}

// Translates the token and passes ownership of name and base straight on to DeclareVariable.
Symbol* ParserBase::DeclareTypedVariable(char* name, DimTable* dims, int32_t token, uint32_t word,
                                         Expression* base) {
    return DeclareVariable(name, dims, TypeOfToken(token), word, base);
}

// Declares an item of a built-in type in stages: the storage and type rules settle type and
// arraysAllowed, then come the attribute, base and dimension checks, and CreateVariable makes the
// symbol. Most broken rules do not stop the declaration; they turn the item into one of undefined
// type so that its name still exists.
Symbol* ParserBase::DeclareVariable(char* name, DimTable* dims, int32_t type, uint32_t word,
                                    Expression* base) {
    OwnedStr ownedName(name);
    std::unique_ptr<Expression> ownedBase(base);
    DimTable empty;
    dims = DeclarationDims(dims, empty, name);
    if (!dims) return nullptr;
    // Saved before CheckAttributes, which strips Static from word outside class bodies;
    // CreateVariable needs to know whether it was written.
    const uint32_t given = word;
    uint32_t access = 0;
    CheckAttributes(word, access, SymPrivate, AbstractBit | DeclFinal, " for variables");
    const int32_t language = GetLanguage();
    // A refused item is declared as a variable of no type, so that its uses say nothing
    // more.
    auto undefine = [&]() {
        // Clearing the dimensions matters as well: with a count of 0 the array checks further down
        // cannot report the same item again.
        type = DtypeUndefined;
        word &= ~(DeclProgMem | ProgAttrData | ProgAttrWritable | ProgAttrRaw);
        dims->Clear();
    };
    // Each branch below grants arrays explicitly, and one check after them refuses dimensions for
    // whatever was not granted.
    bool arraysAllowed = false;
    if (word & DeclProgMem) {
        const bool withData = word & ProgAttrData;
        // Depends on the order of the Dtype values from DtypeByte to DtypeStr, with Double
        // excluded by name. The chain ends at the first broken rule, so one item gets one message
        // from it.
        if (type < DtypeByte || type > DtypeStr || type == DtypeDoub) {
            Error(MsgError, "\"%s\", Program Memory data items of type %s are not supported", name,
                  DataTypeName(type));
            undefine();
        } else if ((type == DtypeUInt || type == DtypeULong) && language == LangBasicX) {
            Error(MsgError,
                  "\"%s\", this Program Memory type is only supported in Vandrel "
                  "language mode",
                  name);
            undefine();
        } else if (language != LangVandrel && (withData || type == DtypeStr)) {
            Error(MsgError,
                  "\"%s\", this Program Memory type is only supported in Vandrel "
                  "language mode",
                  name);
            undefine();
        } else if (language == LangBasicX && !(word & DeclNew)) {
            Error(MsgError,
                  "\"%s\", Program Memory declarations must use the 'New' keyword for "
                  "BasicX",
                  name);
            undefine();
        } else if (procedure && language == LangBasicX) {
            Error(MsgError,
                  "\"%s\", Program Memory data items must be declared at the module "
                  "level",
                  name);
            undefine();
        }
        // Skipped for an item refused above, whose data attributes are already cleared.
        if (type != DtypeUndefined) {
            if ((word & ProgAttrRaw) && !withData) {
                Error(MsgError,
                      "\"%s\", the \"raw\" attribute can only be used for Vector and "
                      "Table items",
                      name);
                word &= ~ProgAttrRaw;
            } else if ((word & ProgAttrRaw) && type == DtypeStr) {
                Error(MsgError, "\"%s\", the \"raw\" attribute cannot be used for String items",
                      name);
                word &= ~ProgAttrRaw;
            }
            // Tests ProgAttrRaw after the corrections above. A String vector written with "raw"
            // and dimensions first loses "raw", then fails here too and becomes undefined. Items
            // without ProgAttrData may be arrays without it.
            if (dims->count > 0 && withData && !(word & ProgAttrRaw)) {
                Error(MsgError,
                      "\"%s\", array dimensions are allowed only for Program Memory "
                      "vector and table data items with the \"raw\" attribute",
                      name);
                undefine();
            } else {
                arraysAllowed = true;
            }
        }
    } else if (type == DtypeUInt || type == DtypeULong) {
        arraysAllowed = true;
        if (language == LangBasicX && !(word & DeclNew)) {
            Error(MsgError,
                  "\"%s\", Unsigned%s data type must be declared using 'New' keyword for "
                  "BasicX",
                  name, type == DtypeUInt ? "Integer" : "Long");
            undefine();
        }
    } else if (type == DtypeStr) {
        // Only Vandrel with OptAllocStr grants String arrays. Vandrel without the option gets a
        // message naming it; in other languages arraysAllowed stays false and the general array
        // check reports the dimensions.
        if (language == LangVandrel && (GetOptions() & OptAllocStr)) {
            arraysAllowed = true;
        } else if (language == LangVandrel && dims->count > 0) {
            Error(MsgError,
                  "\"%s\", array of type String is allowed only if Option AllocStr is in "
                  "effect",
                  name);
            undefine();
        }
    } else if (type == DtypeBit || type == DtypeNibble) {
        const char* typeText = type == DtypeBit ? "Bit" : "Nibble";
        if (word & DeclPersistent) {
            Error(MsgError, "\"%s\", Persistent %s data type is not supported", name, typeText);
            undefine();
        } else if (language == LangBasicX) {
            Error(MsgError, "\"%s\", %s data type is not supported for BasicX", name, typeText);
            undefine();
        } else {
            arraysAllowed = true;
        }
    } else {
        // Everything else may be an array, including an item that arrives already undefined. Only
        // BasicX adds conditions, and only for Persistent items: the 'New' keyword first, then the
        // module level.
        arraysAllowed = true;
        if ((word & DeclPersistent) && language == LangBasicX) {
            if (!(word & DeclNew)) {
                Error(MsgError,
                      "\"%s\", Persistent variable declarations must use the 'New' "
                      "keyword for BasicX",
                      name);
                undefine();
            } else if (procedure) {
                Error(MsgError,
                      "\"%s\", Persistent%s items must be declared at the module level "
                      "for BasicX",
                      name, type == DtypeUndefined ? "" : DataTypeName(type));
                undefine();
            }
        }
    }
    if (word & DeclConstant) {
        if (InStructureBody())
            Error(MsgError, "\"%s\", the 'Constant' attribute cannot be used for structure members",
                  name);
        else if (classBodyOpen && !procedure)
            Error(MsgError, "\"%s\", the 'Constant' attribute cannot be used for class members",
                  name);
        else if (language != LangVandrel)
            Error(MsgError,
                  "\"%s\", the 'Constant' attribute is only supported in Vandrel "
                  "language mode",
                  name);
    }
    if ((word & DeclVolatile) && language != LangVandrel)
        Error(MsgError,
              "\"%s\", the 'Volatile' attribute is only supported in Vandrel language "
              "mode",
              name);
    if (base) {
        // The place is judged before the language, so a structure member gets the message about
        // members in any language.
        const char* refusal = InStructureBody()               ? "structure members cannot be Based"
                              : (classBodyOpen && !procedure) ? "class members cannot be Based"
                              : language != LangVandrel
                                  ? "based variables are only supported in Vandrel language mode"
                                  : nullptr;
        if (refusal) {
            Error(MsgError, "\"%s\", %s", name, refusal);
            // Both pointers have to go, since the dimension and reference checks below read base.
            // The item continues as an ordinary variable, so empty parentheses on it are then
            // reported as a missing dimension.
            ownedBase.reset();
            base = nullptr;
        }
    }
    if (dims->count > 0 && !arraysAllowed) {
        Error(MsgError, "\"%s\", arrays of type %s are not allowed", name, DataTypeName(type));
        undefine();
    }
    if (dims->EmptyParens()) {
        // Empty parentheses are legal in two cases: a ParamArray, which becomes an implicit
        // one-dimensional array, and a based array. Anything else is reported and declared as a
        // scalar.
        if (word & DeclParamArray) {
            word |= VarImplicit1D;
        } else if (!base) {
            Error(MsgError, "\"%s\", missing array dimension", name);
            dims->Clear();
        }
    }
    // Requests a reference from the factory. MakeBased later checks that the result really is a
    // ReferenceVar.
    if (base && type != DtypeUndefined) word |= DeclReference;
    // The factory hands the bounds to the variable and clears the table: a based array
    // without bounds is known before.
    const bool unbounded = dims->EmptyParens();
    // The factory owns the name from here on, also when it throws at the error limit.
    auto* variable = static_cast<Variable*>(
        CreateVariable(ownedName.release(), dims, type, word, access, given));
    if (!variable) return nullptr;
    // MakeBased takes the expression whether it succeeds or not. If the factory returned nothing,
    // ownedBase still holds it and deletes it on return.
    if (base && type != DtypeUndefined) MakeBased(variable, ownedBase.release(), unbounded);
    // The element size is the module's string size plus 2, so a string size of 20 gives 22.
    // Persistent and Program Memory strings are left out.
    if (type == DtypeStr && !(word & (DeclPersistent | DeclProgMem)))
        variable->SetElementSize(static_cast<uint32_t>(module->StringSize() + 2));
    return variable;
}

// Takes ownership of base. If the factory did not produce a ReferenceVar, the variable stays
// declared but loses its type, and the expression is deleted; otherwise the reference keeps it.
void ParserBase::MakeBased(Variable* variable, Expression* base, bool unbounded) {
    auto* reference = dynamic_cast<ReferenceVar*>(variable);
    if (!reference) {
        Error(MsgError, "\"%s\": %s types cannot be Based", variable->Name(),
              DataTypeName(variable->DataType()));
        variable->SetDataType(DtypeUndefined);
        delete base;
        return;
    }
    // The expression is tied to the block and procedure open at the declaration before the
    // reference receives it.
    base->SetContext(CurrentBlock(), procedure);
    reference->SetBase(base, unbounded);
}

// A member of the class whose body is open: a Static one is a class-level variable;
// Persistent and Program Memory data must be Static.
Variable* ParserBase::DeclareClassMember(const char* name, const DimRecord* record, int32_t type,
                                         uint32_t word, uint32_t line) {
    // A null result makes CreateVariable clear the dimensions and report no symbol to its own
    // caller.
    if (!currentClass) return nullptr;
    if (word & DeclStatic) {
        Variable* variable =
            currentClass->AddVariable(name, record, type, nullptr, word, module, line);
        if (variable) TraceEvent(EventStaticMember, variable, 0);
        return variable;
    }
    if (word & (DeclPersistent | DeclProgMem)) {
        Error(MsgError, "\"%s\", '%s' class variables must be static", name,
              (word & DeclPersistent) ? "Persistent" : "ProgMem");
        return nullptr;
    }
    Variable* member =
        currentClass->AddMember(name, record, type, nullptr, word, module, line, false);
    if (member) TraceEvent(EventClassMember, member, 0);
    return member;
}

// The factory by place: structure body, procedure, class body or module. Takes name.
Symbol* ParserBase::CreateVariable(char* name, DimTable* dims, int32_t type, uint32_t word,
                                   uint32_t defaultAccess, uint32_t givenWord) {
    // Takes the name at once, so it is released on every path, including an exception out of
    // Error.
    OwnedStr ownedName(name);
    const DimRecord plain = dims->Plain();
    // Null means no parentheses were written, while a record with a count of 0 means empty ones.
    // The record lives in this frame, so it is valid only during the factory call.
    const DimRecord* record = dims->given ? &plain : nullptr;
    Variable* variable = nullptr;
    const uint32_t line = CurrentLine();
    // A member declared ByRef holds the address of its data; a Bit, Nibble or String
    // member has no address of its own to hold.
    const bool member = InStructureBody() || (classBodyOpen && !procedure && !(word & DeclStatic));
    // For members the reference request is exchanged for VarByRef. A refused type loses the
    // request as well and is entered as an ordinary member of its own type.
    if (member && (word & DeclReference)) {
        word &= ~DeclReference;
        if (type == DtypeBit || type == DtypeNibble ||
            TypeHasAttr(type, AttrString | AttrStrFixed | AttrStrBounded))
            Error(MsgError, "\"%s\", a member of type %s cannot be ByRef", name,
                  DataTypeName(type));
        else
            word |= VarByRef;
    }
    // The structure body is tested first and so takes precedence over an open procedure or class
    // body.
    if (InStructureBody()) {
        static const struct {
            uint32_t bit;
            const char* text;
        } refused[] = {
            {DeclPersistent, "\"%s\", Persistent data types cannot be used for structure members"},
            {DeclProgMem, "\"%s\", Program Memory data types cannot be used for structure members"},
        };
        for (const auto& row : refused)
            if (word & row.bit) {
                Error(MsgError, row.text, name);
                type = DtypeUndefined;
            }
        // Reads the word as written, because CheckAttributes may already have removed Static from
        // the other copy.
        if (givenWord & DeclStatic) {
            Error(MsgError, "'Static' attribute cannot be used with structure members");
            type = DtypeUndefined;
        }
        // The member is still entered, with an undefined type and without the storage bits, so
        // later uses of its name are found.
        word &= ~(DeclPersistent | DeclProgMem);
        if (currentStruct)
            variable = currentStruct->AddMember(name, record, type, word, module, line);
        if (variable) TraceEvent(EventStructMember, variable, 0);
    } else if (classBodyOpen && !procedure) {
        variable = DeclareClassMember(name, record, type, word | defaultAccess, line);
    } else {
        try {
            if (procedure) {
                // A local is private whatever was written, and Static comes back from the word as
                // written because CheckAttributes removed it from word.
                const uint32_t flags =
                    (word & ~SymPublic & ~DeclStatic) | SymPrivate | (givenWord & DeclStatic);
                variable = static_cast<Variable*>(
                    procedure->DeclareLocal(name, type, const_cast<DimRecord*>(record), flags));
                // A local Program Memory item is data of the program like a module's.
                if (variable && variable->Kind() == SymProgMem) module->FileVariable(variable);
            } else {
                CheckDeclarationOrder("Variable");
                variable = static_cast<Variable*>(module->DeclareVariable(
                    name, type, const_cast<DimRecord*>(record), word | defaultAccess));
            }
        } catch (SymException code) {
            ReportSymbolException(name, nullptr, code,
                                  CurrentBlock()->FindSymbol(name, nullptr, 0, 4));
            variable = nullptr;
        }
        if (variable)
            TraceEvent(
                variable->StorageClass() == StorageFrame ? EventFrameVariable : EventVariable,
                variable, 0);
    }
    // On failure no variable has taken the bounds, so the table is emptied here. The caller's
    // table is thus empty after this call either way.
    if (!variable) {
        dims->Clear();
        return nullptr;
    }
    // Must follow creation, since the factory saw only the numeric copy with 0 for each
    // expression; now the variable receives the real bounds.
    dims->HandTo(variable);
    if (word & DeclConstant) variable->SetConst(true);
    variable->SetLine(line);
    return variable;
}

// Declares bounded and fixed-length strings and takes over name and length. The length is not
// evaluated here: it is attached to the variable after creation, or the module's string size is
// used if there is none.
Symbol* ParserBase::DeclareStringVariable(char* name, DimTable* dims, int32_t token,
                                          Expression* length, uint32_t word) {
    OwnedStr ownedName(name);
    std::unique_ptr<Expression> ownedLength(length);
    DimTable empty;
    dims = DeclarationDims(dims, empty, name);
    if (!dims) return nullptr;
    const uint32_t given = word;
    uint32_t access = 0;
    CheckAttributes(word, access, SymPrivate, AbstractBit | DeclFinal, " for variables");
    const int32_t language = GetLanguage();
    int32_t type = token == TokBoundedString ? DtypeStrBounded : DtypeStrFixed;
    // Only bounded strings outside BasicX may be arrays. The inner tests just select the wording.
    if (dims->count > 0 && (type != DtypeStrBounded || language == LangBasicX)) {
        if (language == LangBasicX)
            Error(MsgError, "arrays of %s strings are not supported in BasicX mode",
                  (word & DeclPersistent) ? "Persistent" : "bounded");
        else
            Error(MsgError, "arrays of %s strings are not supported",
                  type == DtypeStrFixed ? "fixed-length" : "this type of");
        dims->Clear();
        type = DtypeUndefined;
    } else if (dims->EmptyParens()) {
        Error(MsgError, "\"%s\", missing array dimension", name);
        dims->Clear();
    }
    // DeclNoLength marks a string that DeclareDim changed to the bounded type, where a missing
    // length is expected. The chain reports only the first rule broken.
    if (!length && !(word & DeclNoLength)) {
        Error(MsgError, "missing string length");
        type = DtypeUndefined;
    } else if ((word & DeclPersistent) && InStructureBody()) {
        Error(MsgError, "Persistent data types cannot be used for structure members");
        type = DtypeUndefined;
    } else if ((word & DeclPersistent) && procedure) {
        Error(MsgError, "Persistent items must be declared at the module level");
        type = DtypeUndefined;
    } else if (type == DtypeStrBounded && language == LangBasicX && !(word & DeclNew) &&
               !InStructureBody()) {
        Error(MsgError,
              "the bounded string data type must be declared using the 'New' keyword "
              "BasicX mode");
        type = DtypeUndefined;
    } else if ((word & DeclVolatile) && InStructureBody()) {
        Error(MsgError, "the 'Volatile' attribute cannot be used for structure members");
        type = DtypeUndefined;
    } else if ((word & DeclVolatile) && language != LangVandrel) {
        Error(MsgError, "the 'volatile' attribute is only supported in Vandrel language mode");
        type = DtypeUndefined;
    }
    // A refused item must not keep its storage bits: for a structure member, CreateVariable would
    // report Persistent a second time.
    if (type == DtypeUndefined) word &= ~(DeclPersistent | DeclProgMem);
    // The factory owns the name from here on, also when it throws at the error limit.
    auto* variable = static_cast<Variable*>(
        CreateVariable(ownedName.release(), dims, type, word, access, given));
    if (!variable) return nullptr;
    if (ownedLength)
        variable->SetStringLengthExpr(ownedLength.release());
    else
        variable->SetElementSize(static_cast<uint32_t>(module->StringSize() + 2));
    return variable;
}

// Declares a variable of a named type, taking over its three pointers. The type is not looked up
// here; the variable is created as DtypeUserType and given the name afterwards.
Symbol* ParserBase::DeclareUserTypeVariable(char* name, DimTable* dims, char* typeName,
                                            uint32_t word, Expression* base) {
    OwnedStr ownedName(name);
    OwnedStr ownedType(typeName);
    std::unique_ptr<Expression> ownedBase(base);
    DimTable empty;
    dims = DeclarationDims(dims, empty, name);
    if (!dims) return nullptr;
    const uint32_t given = word;
    uint32_t access = 0;
    CheckAttributes(word, access, SymPrivate, AbstractBit | DeclFinal, " for variables");
    int32_t type = DtypeUserType;
    if (InStructureBody()) {
        if (word & DeclVolatile)
            Error(MsgError, "the 'Volatile' attribute cannot be used for structure members");
        if (base) Error(MsgError, "structure members cannot be Based");
        // From here on ownedBase, not base, shows whether the item is based, because base may
        // point to a deleted expression.
        ownedBase.reset();
    } else if (GetLanguage() != LangVandrel) {
        if (word & DeclVolatile) {
            Error(MsgError, "the 'Volatile' attribute is only supported in Vandrel language mode");
            type = DtypeUndefined;
        }
        if (base) {
            Error(MsgError, "based variables are only supported in Vandrel language mode");
            type = DtypeUndefined;
            ownedBase.reset();
        }
    }
    if (dims->EmptyParens()) {
        if (word & DeclParamArray) {
            word |= VarImplicit1D;
        } else if (!ownedBase) {
            // A user type variable whose base was refused also lands here, since ownedBase is
            // empty by then.
            Error(MsgError, "\"%s\", missing array dimension", name);
            dims->Clear();
        }
    }
    if (ownedBase) word |= DeclReference;
    // The factory hands the bounds to the variable and clears the table: a based array
    // without bounds is known before.
    const bool unbounded = dims->EmptyParens();
    // The factory owns the name from here on, also when it throws at the error limit.
    auto* variable = static_cast<Variable*>(
        CreateVariable(ownedName.release(), dims, type, word, access, given));
    if (!variable) return nullptr;
    if (ownedBase) MakeBased(variable, ownedBase.release(), unbounded);
    // An item refused above has become undefined and gets no type name.
    if (type == DtypeUserType) variable->SetTypeName(ownedType.get());
    if (word & DeclPersistent) variable->SetDataType(DtypeUserType);
    return variable;
}

// ---- Initial values ----

void ParserBase::SetInitializer(Variable* variable, ExprPtrList* values) {
    // Owns the list and whatever is left in it. Values go one of three ways: kept by a variable of
    // static storage, placed in one StmtVarInit for objects in a procedure, or turned into one
    // assignment per element.
    std::unique_ptr<ExprPtrList> owned(values);
    if (!variable || !values || values->Count() == 0) return;
    const bool isArray = variable->DimensionCount() > 0;
    const bool staticClass = variable->StorageClass() == StorageStatic;
    int32_t left = values->Count();
    if (isArray) {
        if (staticClass) {
            variable->SetInitList(values->TakeItems());
            return;
        }
    } else {
        // Extra values for a scalar are reported and dropped with the list; only the first is
        // used.
        if (values->Count() > 1) Error(MsgError, "a single initialization value is allowed");
        left = 1;
        if (staticClass) {
            variable->SetInitValue(static_cast<Expression*>(values->GetAt(0)));
            // Nulling the slot takes the value out of the list, which would otherwise still hold
            // an expression the variable now has.
            values->SetAt(0, nullptr);
            return;
        }
    }
    // The values move to a fresh list because AddVarInit takes ownership of what it is given. For
    // a scalar only the first value moves.
    if ((GetOptions() & OptObjects) && procedure) {
        auto* kept = new ExprPtrList();
        for (int32_t i = 0; i < left; i++) {
            kept->Add(values->GetAt(i));
            values->SetAt(i, nullptr);
        }
        AddVarInit(variable, kept);
        return;
    }
    // Valid only because the object is in fact a Parser; the element assignments are built there.
    auto* parser = static_cast<Parser*>(this);
    const int32_t position = sourcePosition;
    // Values are assigned to consecutive indexes from the constant low bound of the first
    // dimension: with a low bound of 1, three values go to elements 1, 2 and 3.
    const int32_t first = isArray ? ConstBoundValue(&variable->LowCell(0), 0) : 0;
    for (int32_t i = 0; i < left; i++) {
        auto* value = static_cast<Expression*>(values->GetAt(i));
        values->SetAt(i, nullptr);
        // Each assignment is built with the source position at the column of its own value. A
        // missing value keeps the position of the declaration, which is restored after the loop.
        sourcePosition = value ? value->Column() : position;
        parser->AddElementAssignment(variable->Name(), first + i, value, isArray);
    }
    sourcePosition = position;
}

// Adds one initialisation statement to the open procedure. values may be null, which builds the
// statement from the variable alone. On an early return the values are deleted with the list.
void ParserBase::AddVarInit(Variable* variable, ExprPtrList* values) {
    std::unique_ptr<ExprPtrList> owned(values);
    if (!(GetOptions() & OptObjects) || !procedure || !variable ||
        variable->StorageClass() == StorageStatic)
        return;
    Block* block = CurrentBlock();
    StmtVarInit* statement = nullptr;
    if (values) {
        // The term names the whole variable, without an index; the statement itself carries the
        // list of values.
        auto* term = static_cast<ExprTerm*>(MakeIndexedTerm(variable->Name(), false, 0));
        statement = new StmtVarInit(block, term, values->TakeItems());
    } else {
        statement = new StmtVarInit(block, variable);
    }
    variable->SetInitStatement(statement);
    procedure->AddStatement(statement, CurrentLine());
    TraceEvent(EventStatement, statement, 0);
}

// ---- Aliases ----

Symbol* ParserBase::DeclareAlias(char* name, DimTable* dims, int32_t token, Expression* target,
                                 uint32_t word) {
    // Takes name and target. An Alias that cannot be made still leaves something under its name in
    // most cases, an untyped member or a placeholder, so that later uses of it are not unknown
    // names.
    OwnedStr ownedName(name);
    std::unique_ptr<Expression> ownedTarget(target);
    DimTable empty;
    dims = DeclarationDims(dims, empty, name);
    if (!dims) return nullptr;
    uint32_t access = 0;
    CheckAttributes(word, access, SymPrivate, AbstractBit | DeclFinal, " for an Alias");
    if (word & DeclVolatile)
        Error(MsgError, "the 'Volatile' attribute cannot be used with an Alias");
    if (InStructureBody()) {
        Error(MsgError, "structure members cannot be defined using Alias");
        dims->Clear();
        // An undefined member takes the name in the structure. EnterMember takes ownership only on
        // success, so a rejected member is deleted here. Null is returned even when it was
        // entered, because no alias exists.
        auto* member = new StructMember(name, nullptr, DtypeUndefined, module);
        member->SetLine(CurrentLine());
        if (currentStruct && currentStruct->EnterMember(member, !(word & SymPublic)))
            TraceEvent(EventStructMember, member, 0);
        else
            delete member;
        return nullptr;
    }
    if (classBodyOpen && !procedure) {
        Error(MsgError, "an Alias cannot be a member of a class");
        dims->Clear();
        if (!currentClass) return nullptr;
        Variable* member = currentClass->AddVariable(name, nullptr, DtypeUndefined, nullptr, word,
                                                     module, CurrentLine());
        if (member) TraceEvent(EventClassMember, member, 0);
        return nullptr;
    }
    int32_t type = token == TokIdent ? DtypeUserType : TypeOfToken(token);
    if (type == DtypeStrFixed) {
        Error(MsgError, "an Alias cannot be defined as a fixed-length string");
        type = DtypeUndefined;
    } else if (type == DtypeStrBounded) {
        Error(MsgError, "an Alias cannot be defined as a bounded string");
        type = DtypeUndefined;
    } else if (type == 0) {
        // Raised as an internal error and not as a message, since a token without a type can come
        // only from the calling parser code and not from a mistake in the source.
        ThrowInternal(("Unrecognized type for Alias - " + std::to_string(token)).c_str());
    }
    Variable* alias = nullptr;
    // A refused string type has become DtypeUndefined and passes, so the alias is still declared.
    // Other refused types reach the message below and then the placeholder.
    if (AliasTypeAllowed(type)) {
        const DimRecord plain = dims->Plain();
        void* record = dims->given ? const_cast<DimRecord*>(&plain) : nullptr;
        try {
            if (procedure) {
                alias = static_cast<Variable*>(
                    procedure->DeclareAlias(name, record, type, ownedTarget.release()));
            } else {
                const bool makePrivate = !(word & SymPublic);
                // Placed inside the try so that a SymException it raises is reported like one from
                // the declaration itself. It needs the final visibility, which is private unless
                // Public was written.
                module->CheckDuplicate(name, SymAlias, makePrivate);
                alias = static_cast<Variable*>(
                    module->DeclareAlias(name, record, type, ownedTarget.release(), makePrivate));
            }
        } catch (SymException code) {
            ReportSymbolException(name, nullptr, code,
                                  CurrentBlock()->FindSymbol(name, nullptr, 0, 4));
        }
    } else {
        Error(MsgError, "an Alias cannot be defined for type %s", DataTypeName(type));
    }
    if (!alias) {
        dims->Clear();
        // Reached after a refused type as well as after a SymException, so the module has an entry
        // for the name in both cases.
        module->DeclarePlaceholder(name);
        return nullptr;
    }
    dims->HandTo(alias);
    alias->SetLine(CurrentLine());
    TraceEvent(EventAlias, alias, 0);
    return alias;
}

// Adds the type name to what DeclareAlias returns. The name string is owned here and released on
// return, and the kind is checked before the cast to Variable.
Symbol* ParserBase::DeclareUserTypeAlias(char* name, DimTable* dims, char* typeName,
                                         Expression* target, uint32_t word) {
    OwnedStr ownedType(typeName);
    Symbol* alias = DeclareAlias(name, dims, TokIdent, target, word);
    if (alias && alias->Kind() == SymAlias) static_cast<Variable*>(alias)->SetTypeName(typeName);
    return alias;
}

// ---- Constants ----

Symbol* ParserBase::DeclareConstant(char* name, int32_t token, Expression* value, uint32_t word) {
    OwnedStr ownedName(name);
    std::unique_ptr<Expression> ownedValue(value);
    if (!module || !name) return nullptr;
    if (word & DeclStatic) {
        Error(MsgError, "the 'Static' attribute cannot be specified for a constant");
        // Removed before CheckAttributes, which would otherwise report Static a second time
        // outside class bodies.
        word &= ~DeclStatic;
    }
    uint32_t access = 0;
    CheckAttributes(word, access, SymPrivate, AbstractBit | DeclFinal, " for constants");
    int32_t type = token == TokEnum ? DtypeEnum : TypeOfToken(token);
    // A type BasicX refuses becomes undefined, but the constant is still declared with its value
    // so that later uses find it.
    if (GetLanguage() == LangBasicX) {
        if (type == DtypeUInt || type == DtypeULong) {
            Error(MsgError, "unsigned constants are not allowed");
            type = DtypeUndefined;
        } else if (type == DtypeStr) {
            Error(MsgError, "string constants are not allowed");
            type = DtypeUndefined;
        } else if (type == DtypeEnum) {
            Error(MsgError, "Enum constants are not allowed");
            type = DtypeUndefined;
        }
    }
    Symbol* constant = nullptr;
    try {
        if (classBodyOpen && !procedure) {
            if (!currentClass) return nullptr;
            // AddConstant signals a refused name by returning null, not by an exception, so that
            // case has its own report.
            constant = currentClass->AddConstant(name, type, ownedValue.release(), word | access);
            if (!constant) ReportClassMemberTaken(name);
        } else if (procedure) {
            // A procedure's constant is passed no access attributes; the module's below is private
            // unless Public was written.
            constant = procedure->DeclareConstant(name, type, ownedValue.release());
        } else {
            CheckDeclarationOrder("Constant");
            constant =
                module->DeclareConstant(name, type, ownedValue.release(), !(word & SymPublic));
        }
    } catch (SymException code) {
        ReportSymbolException(name, nullptr, code, CurrentBlock()->FindSymbol(name, nullptr, 0, 4));
    }
    if (!constant) return nullptr;
    constant->SetLine(CurrentLine());
    TraceEvent(EventConstant, constant, 0);
    return constant;
}

Symbol* ParserBase::DeclareEnumConstant(char* name, char* enumName, Expression* value,
                                        uint32_t word) {
    OwnedStr ownedType(enumName);
    Symbol* constant = DeclareConstant(name, TokEnum, value, word);
    // The data type is tested because BasicX turns a refused Enum constant into an undefined one,
    // which must not receive a type name.
    if (constant && constant->DataType() == DtypeEnum)
        static_cast<Constant*>(constant)->SetTypeName(enumName);
    return constant;
}

// A data file gives (file, 0, 0); embedded data the source's path with the offset of its
// text and its length.
void ParserBase::SetProgMemInitFile(Symbol* symbol, char* file, int32_t offset, int32_t length) {
    // The path is released here in every case. A null symbol or one that is not a ProgVar is
    // ignored, so a refused declaration, which has lost its Program Memory attribute, can be
    // passed without a test.
    OwnedStr owned(file);
    if (symbol && symbol->Kind() == SymProgMem)
        static_cast<ProgVar*>(symbol)->SetInitFile(file, static_cast<uint32_t>(offset), length);
}
