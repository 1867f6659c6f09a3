// Parenthesized lists of constant expressions, "(e1, e2, ...)", read outside the grammar:
// the arguments of built-in functions inside constant expressions, and the parenthesized
// items of Program Memory initialization data.
#pragma once

class Compiler;
class ExprList;
class Module;
class Parser;
class SourceReader;
class Symbol;

// The list at the reader's cursor, of constant terms (null when it holds none). ok is
// false when no '(' starts the list or the list is not closed; messages name owner and
// speak of a "parameter" list, or of an "index" list without parameterWording.
ExprList* ParseConstExprList(Symbol* owner, Parser* parser, SourceReader* reader, bool& ok,
                             bool parameterWording);
// The list that text holds, read by a short-lived parser of module; null when the text
// holds no complete list.
ExprList* ParseInitializerList(Compiler* compiler, Module* module, Symbol* owner, const char* text);
