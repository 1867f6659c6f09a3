/*
 * Reads a parenthesized list by stepping over the opening parenthesis and evaluating one constant
 * expression after another until an end token other than a comma arrives. ParseInitializerList
 * runs the same loop over a string, with a parser and reader that live only for the call, and
 * drops a partial list when the loop reports failure.
 */
#include "compiler/front/constlist.h"

#include <cstring>

#include "compiler/core/errlist.h"
#include "compiler/core/symbol.h"
#include "compiler/front/parser.h"
#include "compiler/front/preprocessor.h"
#include "compiler/front/sourcereader.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"

ExprList* ParseConstExprList(Symbol* owner, Parser* parser, SourceReader* reader, bool& ok,
                             bool parameterWording) {
    ok = false;
    if (!owner || !parser || !reader || !parser->GetModule()) return nullptr;
    // The first character read brings in a line to skip blanks in.
    if (reader->CurrentChar() < 0) return nullptr;
    reader->SkipBlanks(0);
    if (reader->CurrentChar() != '(') return nullptr;
    reader->Advance(1);
    ok = true;
    ExprList* list = nullptr;
    int32_t endToken;
    do {
        // An element that ends the text ends the list unclosed.
        endToken = TokEol;
        ExprTerm* element = EvalConstExpr(parser, reader, ConstExprListElement, &endToken);
        // A null element adds nothing, but continue still reaches the loop test, so a comma after
        // it leads on to the next element.
        if (!element) continue;
        if (list)
            list->Append(element, false);
        else
            list = new ExprList(element);
    } while (endToken == ',');
    // The elements gathered so far are returned even when ok is false, so the caller must delete
    // them.
    if (endToken != ')') {
        parser->Error(MsgError, "syntax error, unexpected character in %s list for \"%s\"",
                      parameterWording ? "parameter" : "index", owner->Name());
        ok = false;
    }
    return list;
}

ExprList* ParseInitializerList(Compiler* compiler, Module* module, Symbol* owner,
                               const char* text) {
    if (!compiler || !module || !owner || !text || !*text) return nullptr;
    Parser parser(compiler, module, true);
    SourceReader reader;
    reader.OpenString(text, static_cast<int32_t>(std::strlen(text)), ReaderPlain);
    parser.AttachSource(&reader, ReaderPlain);
    bool ok = false;
    ExprList* list = ParseConstExprList(owner, &parser, &reader, ok, false);
    if (!ok) {
        delete list;
        list = nullptr;
    }
    parser.DetachSource();
    reader.Close();
    return list;
}
