// The helpers of the grammar's semantic actions: the attribute word of each element,
// the pieces of a variable declaration (type clause, dimensions, initializer, suffix and
// attribute texts) and the parts of a procedure head, gathered while the rules reduce
// and handed to the declaration operations at the end of each construct.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "compiler/core/compiler.h"
#include "compiler/core/containers.h"
#include "common/util/dtype.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "common/util/strings.h"
#include "compiler/front/parser.h"
#include "compiler/front/sourcereader.h"
#include "compiler/model/progvar.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/device.h"
#include "compiler/tree/binary.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"

namespace {

// Listing event of a procedure body's start.
constexpr int32_t EventBodyBegins = 12;

// The ISR attribute: accepted for AVR targets.
constexpr uint32_t IsrAttribute = ProcInterruptAttr;

// One row of an attribute table: the word as written in the source and the bit it sets in the
// attribute word.
struct WordBit {
    const char* word;
    uint32_t bit;
};

const WordBit VariableWords[] = {
    {"used", DeclUsedMark}, {"constant", DeclConstant}, {"raw", ProgAttrRaw}};
const WordBit ProcedureWords[] = {
    {"inline", ProcInline}, {"noinline", ProcNoInline}, {"used", ProcUsed}, {"pure", ProcPure}};
// The tables are separate so that a word is accepted only where it applies: "used" is in this one
// and in ProcedureWords, but "inline" on an ISR finds no row here and is refused.
const WordBit IsrWords[] = {
    {"naked", ProcNaked}, {"used", ProcUsed}, {"empty", ProcEmpty}, {"override", ProcOverride}};
// The class attribute of C++ classes.
const WordBit ClassWords[] = {{"cpp", DeclClassCpp}};

// Case is ignored, and both a null word and an unlisted one give 0. No row may therefore carry a
// zero bit, or its word would look unknown to the callers.
template <size_t N>
uint32_t BitOfWord(const WordBit (&table)[N], const char* word) {
    for (const WordBit& row : table)
        if (word && CompareNoCase(word, row.word) == 0) return row.bit;
    return 0;
}

// The cell owns its expression only when isExpression is set. Resetting the cell afterwards makes
// a second call harmless, so error paths may clear cells that were already emptied.
void DeleteCell(BoundCell& cell) {
    if (cell.isExpression) delete cell.expression;
    cell = BoundCell();
}

}  // namespace

// ---- Element attributes and positions ----

void Parser::ElementLevel::Clear() {
    // Frees what nobody took. A field emptied through Take() is null by now, so text and
    // expressions handed on earlier are not freed a second time.
    attributes = headWord = 0;
    std::free(alias);
    alias = nullptr;
    delete base;
    base = nullptr;
    constructorGiven = false;
    std::free(constructorMember);
    constructorMember = nullptr;
    delete constructorArgs;
    constructorArgs = nullptr;
}

// Nesting of LevelCount or deeper shares the last entry: the index stays inside the array, but
// such elements overwrite each other's attributes.
Parser::ElementLevel& Parser::Level() {
    const int32_t depth = ContextDepth();
    return levels[depth < LevelCount ? depth : LevelCount - 1];
}

// When BeginProcedure opened no procedure, Level() is still that of the surrounding element. The
// rest of the failed head is gathered in failedHead instead, so its alias, base and attributes do
// not land on that element.
Parser::ElementLevel& Parser::HeadLevel() { return headFailed ? failedHead : Level(); }

void Parser::SetElementAttributes(uint32_t word) { Level().attributes = word; }

// Must pick the same entry as Level(), which being non-const cannot be called from here.
uint32_t Parser::ElementAttributes() const {
    const int32_t depth = ContextDepth();
    return levels[depth < LevelCount ? depth : LevelCount - 1].attributes;
}

// Placed() and PlacedWhole() stamp this position on the nodes they are given, so it has to be
// marked before the nodes of a construct are built.
void Parser::MarkPosition() { sourcePosition = reader ? reader->GetCursor() : 0; }

// What a declaration left behind when its statement failed.
void Parser::ClearDeclarationState() {
    // A statement can fail after a bound was read but before AddDimension moved it into dims, so
    // the pending bounds are freed separately.
    dims.Clear();
    DeleteCell(pendingLow);
    DeleteCell(pendingHigh);
    varAttrTexts->Clear();
}

// ---- Variable declarations ----

void Parser::BeginVariable() {
    dims.Clear();
    varAttrTexts->Clear();
}

void Parser::StartDimensions() { dims.Clear(); }

void Parser::AddDimension() {
    // The bounds of a dimension too many are dropped here, since dims has no room to own them; the
    // dimensions gathered so far stay and the declaration goes on with them.
    if (dims.count >= MaxDimensions) {
        Error(MsgError, "exceeded maximum allowable array dimension");
        DeleteCell(pendingLow);
        DeleteCell(pendingHigh);
        return;
    }
    // The cells are moved, not shared: the pending ones are reset below so that an expression has
    // one owner and is freed once.
    dims.low[dims.count] = pendingLow;
    dims.high[dims.count] = pendingHigh;
    dims.count++;
    pendingLow = BoundCell();
    pendingHigh = BoundCell();
}

int32_t Parser::GetArrayBase() const { return module ? module->GetArrayBase() : 0; }

void Parser::SetTypeClause(TokenValue& clause, int32_t token, uint32_t flags) {
    clause = TokenValue();
    clause.integer = token;
    clause.flags = flags;
}

void Parser::SetNamedTypeClause(TokenValue& clause, char* name, uint32_t flags) {
    SetTypeClause(clause, TokIdent, flags);
    clause.text = name;
}

// A persistent type phrase carries its token, structure name and string length.
void Parser::TakeTypeClause(TokenValue& clause, TokenValue& from, uint32_t flags) {
    // The clause and its source must be two different values, because SetTypeClause empties the
    // clause before the name and the length expression are taken from the source.
    SetTypeClause(clause, from.integer, flags);
    clause.text = Take(from.text);
    clause.expr = Take(from.expr);
}

void Parser::SetDataTable(TokenValue& clause, int32_t dataType, uint32_t attributes) {
    // Indexed by data type, which must lie between 0 and 9: type 4 gives TokLong, while type 5
    // gives 0, which TypeClauseToken later passes on as no type.
    static const int32_t tokens[] = {0, 0,         TokByte, TokIntegerWord, TokLong, 0,
                                     0, TokSingle, 0,       TokString};
    SetTypeClause(clause, tokens[dataType], DeclProgMem | attributes);
}

void Parser::SetDataClause(TokenValue& clause, TokenValue& word, TokenValue& source,
                           uint32_t flags) {
    SetTypeClause(clause, word.integer, word.flags | flags);
    // The file name goes to text2 because text is where a clause keeps its type name;
    // DeclareVarDecl takes text2 as the file of the variable's initial data.
    clause.text2 = Take(source.text);
    clause.sourceOffset = source.sourceOffset;
    clause.sourceLength = source.sourceLength;
}

void Parser::ExpectedFollowingType(const char* what, int32_t token, uint32_t flags) {
    GrammarError("expected %s following %s", what, TypeWordText(token, flags));
}

// Data written in braces is described as a stretch of the file being read, in the same fields as
// data from a separate file, so SetDataClause and DeclareVarDecl need no case of their own for it.
void Parser::SetEmbeddedSource(TokenValue& source) const {
    source.text = StrDupN(reader ? reader->PathName() : "");
    source.sourceOffset = reader ? static_cast<uint32_t>(reader->BraceStart()) : 0;
    source.sourceLength = reader ? reader->BraceLength() : 0;
}

void Parser::AddVarAttrText(char* text) {
    // The list takes over the text only when it adds it; a repeated one is refused and has to be
    // freed here.
    if (!varAttrTexts->AddUnique(text, false)) std::free(text);
}

void Parser::AddProcAttrText(char* text) {
    if (!procAttrTexts->AddUnique(text, false)) std::free(text);
}

// An unknown word is reported and yields 0, so combining the result into an attribute word changes
// nothing and parsing can go on.
uint32_t Parser::VariableAttributeBit(const char* word) {
    const uint32_t bit = BitOfWord(VariableWords, word);
    if (!bit) Error(MsgError, "unrecognized attribute \"%s\"", word ? word : "");
    return bit;
}

uint32_t Parser::ClassAttributeBit(const char* word) {
    const uint32_t bit = BitOfWord(ClassWords, word);
    if (!bit) Error(MsgError, "unrecognized attribute \"%s\"", word ? word : "");
    return bit;
}

uint32_t Parser::ProcedureAttributeBit(const char* word) {
    const uint32_t bit = BitOfWord(ProcedureWords, word);
    if (!bit) Error(MsgError, "unrecognized attribute \"%s\"", word ? word : "");
    return bit;
}

uint32_t Parser::IsrWordBit(const char* word) {
    const uint32_t bit = BitOfWord(IsrWords, word);
    if (!bit) Error(MsgError, "unrecognized attribute \"%s\"", word ? word : "");
    return bit;
}

uint32_t Parser::IsrAttributeBit() {
    // Without a compiler the target is unknown and the attribute is refused too, which is why the
    // message below checks the compiler again before asking for its device.
    if (compiler && compiler->TargetIsAVR()) return IsrAttribute;
    Error(MsgError, "the ISR attribute is not valid for the \"%s\"",
          compiler && compiler->GetDevice() ? compiler->GetDevice()->name : "<unknown>");
    return 0;
}

// A type clause that failed carries no type: nothing is declared of it.
int32_t Parser::TypeClauseToken(const TokenValue& type) {
    // TokIdent is let through before the lookup: it stands for a type given by name, which the
    // clause carries in its text, and not for a built-in type.
    return type.integer == TokIdent || TypeOfToken(type.integer) ? type.integer : 0;
}

// The declaration of one variable: alias, based, or plain with its initial values and
// attribute texts.
void Parser::DeclareVarDecl(char* name, uint32_t storage, TokenValue& type, TokenValue& init,
                            TokenValue& suffix) {
    int32_t token = TypeClauseToken(type);
    char* typeName = Take(type.text);
    MapAddressTypeToken(token, typeName);
    // One word joins what was written before the name, in the type and in the suffix; whichever
    // declaring call is chosen below receives all of it.
    const uint32_t word = ElementAttributes() | storage | type.flags | suffix.flags;
    DimTable* given = dims.given ? &dims : nullptr;
    Symbol* declared = nullptr;
    const char* refusal = nullptr;
    if (suffix.integer == SuffixAlias) {
        // An alias has no use for the length expression of a string type, so it is freed here;
        // only the plain form below passes it on.
        delete Take(type.expr);
        declared = token == TokIdent
                       ? DeclareUserTypeAlias(name, given, typeName, Take(suffix.expr), word)
                       : DeclareAlias(name, given, token, Take(suffix.expr), word);
        // The name was handed over only in the user type branch; with a built-in type it still
        // belongs to this method.
        if (token != TokIdent) std::free(typeName);
        refusal = "an Alias";
    } else if (suffix.integer == SuffixBased) {
        delete Take(type.expr);
        declared = token == TokIdent
                       ? DeclareUserTypeVariable(name, given, typeName, word, Take(suffix.expr))
                       : DeclareTypedVariable(name, given, token, word, Take(suffix.expr));
        if (token != TokIdent) std::free(typeName);
        refusal = "a Based variable";
    } else {
        bool initAllowed = false;
        declared = DeclareDim(name, given, token, typeName, Take(type.expr), word, initAllowed);
        // The refusal is only noted here, as having no initializer is fine. It becomes an error
        // further down, once it is known that a value was written. initAllowed starts false, so a
        // declaration that leaves it untouched refuses values as well.
        if (!initAllowed) refusal = InStructureBody() ? "a structure member" : "this data type";
    }
    // Cleared only now because the declaring calls read the dimensions through the pointer in
    // given.
    dims.Clear();
    auto* variable = AsVariable(declared);
    // Owned until it is released to the variable, so the file name is freed if the declaration
    // failed.
    OwnedStr file(Take(type.text2));
    if (variable && file)
        SetProgMemInitFile(variable, file.release(), static_cast<int32_t>(type.sourceOffset),
                           type.sourceLength);
    if (variable) variable->ParseAttributes(varAttrTexts);
    for (int32_t i = 0; i < varAttrTexts->Count(); i++)
        Error(MsgError, "unrecognized or invalid use of variable attribute \"%s\"",
              varAttrTexts->GetAt(i));
    varAttrTexts->Clear();
    // Without an initializer no list is made; what the clause holds is freed with it.
    std::unique_ptr<ExprPtrList> values;
    // init.integer tells the form: 0 is no initializer, 2 is a list already built, and other
    // values mean a single expression, which is wrapped so that "= 5" arrives as a list of one.
    if (init.integer == 2)
        values.reset(static_cast<ExprPtrList*>(Take(init.list)));
    else if (init.integer != 0)
        values.reset(static_cast<ExprPtrList*>(AppendToList(nullptr, Take(init.expr))));
    if (values && refusal) {
        Error(MsgError, "an initial value is not allowed with %s", refusal);
        // Leaving here frees the refused list together with its expressions, and the variable gets
        // neither SetInitializer nor AddVarInit.
        return;
    }
    if (!variable) return;
    // A variable without values is still passed to AddVarInit, with null, so both cases are
    // recorded.
    if (values)
        SetInitializer(variable, values.release());
    else
        AddVarInit(variable, nullptr);
}

// Declare name As type: an external item, private unless an access is written.
void Parser::DeclareExternal(char* name, uint32_t memory, TokenValue& type, TokenValue& extra) {
    const uint32_t word = ElementAttributes() | ProcDeclared | memory | type.flags | extra.flags;
    int32_t token = TypeClauseToken(type);
    char* typeName = Take(type.text);
    MapAddressTypeToken(token, typeName);
    // DeclareDim requires this answer, but an external item has no initializer to check it
    // against.
    bool initAllowed = false;
    Symbol* declared = DeclareDim(name, dims.given ? &dims : nullptr, token, typeName,
                                  Take(type.expr), word, initAllowed);
    dims.Clear();
    auto* variable = AsVariable(declared);
    // The text stays owned here and is freed on return, whether or not a variable was declared.
    OwnedStr alias(Take(extra.text));
    if (variable && alias) variable->SetCNameOverride(alias.get(), true);
    if (variable) variable->ParseAttributes(varAttrTexts);
    for (int32_t i = 0; i < varAttrTexts->Count(); i++)
        Error(MsgError, "unrecognized or invalid use of variable attribute \"%s\"",
              varAttrTexts->GetAt(i));
    varAttrTexts->Clear();
}

// ---- Procedure heads ----

void Parser::BeginProcedureHead(char* name, int32_t keyword, uint32_t bits) {
    procedureKeyword = keyword;
    lastPassWord = TokNoPassWord;
    errorReported = false;
    if (keyword == TokSub) paramListMode = true;
    procAttrTexts->Clear();
    Procedure* before = procedure;
    // The element's attributes are read before head.Clear() below, which may wipe the very level
    // that holds them.
    BeginProcedure(name, ElementAttributes() | bits);
    // An unchanged current procedure is the sign that none was opened. This must be settled before
    // HeadLevel() is called, since that chooses its level by headFailed.
    headFailed = procedure == before;
    headerOpen = !headFailed;
    ElementLevel& head = HeadLevel();
    head.Clear();
    head.headWord = bits;
}

void Parser::BeginProcedureBody() {
    paramListMode = false;
    headerOpen = false;
    if (procedure) TraceEvent(EventBodyBegins, procedure, 0);
}

void Parser::EndProcedureDef() {
    // Fetched before headFailed is reset; afterwards HeadLevel() would answer the surrounding
    // element's level even for a failed head.
    ElementLevel& head = HeadLevel();
    headFailed = false;
    headerOpen = false;
    paramListMode = false;
    // The constructor list belongs to the procedure being defined, so it is added before
    // EndProcedure closes it.
    if (head.constructorGiven)
        AddConstructorList(Take(head.constructorMember), Take(head.constructorArgs));
    const uint32_t word = head.headWord;
    // Take() leaves null in the level, so head.Clear() does not free the alias and base that
    // EndProcedure is about to receive.
    char* alias = Take(head.alias);
    Expression* base = Take(head.base);
    head.Clear();
    EndProcedure(word, alias, base, procAttrTexts);
    procAttrTexts->Clear();
}

void Parser::AddParameterOf(int32_t passToken, char* name, bool isArray, TokenValue& type,
                            Expression* defaultValue) {
    // A passing word holds for one parameter only; without the reset the next one would inherit
    // it.
    lastPassWord = TokNoPassWord;
    const uint32_t flags = isArray ? uint32_t{DeclParamArray} : 0u;
    if (type.integer == TokIdent)
        AddUserTypeParameter(name, Take(type.text), passToken, flags, defaultValue);
    else
        AddParameter(name, type.integer, passToken, flags, defaultValue);
}

// Attributes that follow the name come too late for BeginProcedure, so they collect in headWord
// and reach the procedure through EndProcedure.
void Parser::AddProcedureAttributes(uint32_t bits) { HeadLevel().headWord |= bits; }

void Parser::SetProcedureBase(Expression* base) {
    ElementLevel& head = HeadLevel();
    // A later base replaces the earlier one silently, whereas a second alias is an error and the
    // first one stays.
    delete head.base;
    head.base = base;
}

void Parser::SetProcedureAlias(char* alias) {
    ElementLevel& head = HeadLevel();
    if (head.alias) {
        Error(MsgError, "only one Alias is allowed");
        std::free(alias);
        return;
    }
    head.alias = alias;
}

// Declare Function name Alias "text" (: the Alias after the name stays in effect.
void Parser::SetHeadAlias(char* alias) {
    errorReported = false;
    ElementLevel& head = HeadLevel();
    // Replaces an alias already stored, where SetProcedureAlias would report it and keep the old
    // one.
    std::free(head.alias);
    head.alias = alias;
}

void Parser::SetConstructorList(char* member, ExprList* args) {
    ElementLevel& head = HeadLevel();
    std::free(head.constructorMember);
    delete head.constructorArgs;
    // The flag is kept apart from the two pointers because a list may come without a member name
    // or arguments; EndProcedureDef goes by the flag alone.
    head.constructorGiven = true;
    head.constructorMember = member;
    head.constructorArgs = args;
}

// Both texts are used up: the second is freed, and the first may be continued only through the
// returned pointer.
char* Parser::JoinTexts(char* first, char* second) {
    char* joined = StrAppendN(first, second ? second : "");
    std::free(second);
    return joined;
}

const char* Parser::WithWordName(int32_t token) {
    return token == TokRegister ? "Register" : token == TokModule ? "Module" : "Option";
}

Expression* Parser::Take(Expression*& field) {
    Expression* taken = std::exchange(field, nullptr);
    // Completes what PlacedWhole() put off: Binary and Unary place just the top node of a chain,
    // and the nodes below get their places here, once, when the finished expression is taken.
    if (taken) taken->SettlePlaces();
    return taken;
}

// The operands are taken as they are: a chain of operators written over many lines moves
// only its top node's place at each operator, and is settled where it is taken whole.
Expression* Parser::Binary(int32_t token, TokenValue& left, TokenValue& right) {
    // If an operand is missing, BinaryNode frees the other and gives null, which PlacedWhole
    // passes through.
    return PlacedWhole(BinaryNode(OperatorCode(token), std::exchange(left.expr, nullptr),
                                  std::exchange(right.expr, nullptr)));
}

// The operand is taken as it is, as Binary's are: a new operator node holds the place for
// it, so that a chain through unary operators is not placed anew at each of them.
Expression* Parser::Unary(int32_t op, TokenValue& operand) {
    Expression* taken = std::exchange(operand.expr, nullptr);
    Expression* node = NewUnary(op, taken);
    // Only a new operator node is placed. Negating the constant 5 or dropping parentheses returns
    // the operand itself, and negating 2.5 gives a new constant that already has its line and
    // column; the comparison with taken also spares an operator node that merely lost its
    // parentheses.
    return node && node != taken && node->Kind() == ExprKindUnary ? PlacedWhole(node) : node;
}

// An operator without its second operand: the first is dropped with the statement.
void Parser::OperandError(TokenValue& first, const char* text) {
    delete Take(first.expr);
    GrammarError("%s", text);
}

// A list of procedure attributes cut short: by its line's end, or by a word after an
// attribute.
void Parser::AttributeListError() {
    // "(inline" at the end of a line lacks its parenthesis, while in "(inline pure" a comma may be
    // what is missing, so the message differs.
    GrammarError(ErrorAtLineEnd() ? "expected right parenthesis following attribute list"
                                  : "expected comma or right parenthesis following attribute");
}

void Parser::GrammarErrorUnlessAtEnd(const char* text) {
    // At the end of the input this message is left out, but the error counts as reported.
    if (lastToken == TokEnd) {
        errorReported = true;
        return;
    }
    GrammarError("%s", text);
}
