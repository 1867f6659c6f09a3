// Random valid programs for the differential tester: each item's value is printed twice,
// once on typed constants (so the compiler folds it) and once on values the program
// computes at run time. The generator evaluates every expression itself, so that it can
// step around what the language leaves open (a zero divisor, a Single outside an integer
// type's range, the quotient of the smallest signed value and -1).
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "testing/difftest/subbyte.h"
#include "testing/difftest/values.h"

namespace difftest {

// The feature groups a campaign can be narrowed to, by name.
enum class Group {
    Byte, Integer, UInteger, Long, ULong, Single, Boolean, String,  // the value types
    Arith, Division, Logic, Compare, Negate,                        // operator groups
    Conv, Lib,                                                      // library routines
    Flow, Select, Calls, Arrays,                                    // statement forms
    Edges,    // operands at their type's smallest and largest values
    SubByte,  // Bit and Nibble variables, arrays and aliases (items of their own)
    Untyped,  // expressions of untyped integers among typed operands (items of their own)
    Count
};

struct Groups {
    bool on[static_cast<int>(Group::Count)] = {};
    bool Has(Group g) const { return on[static_cast<int>(g)]; }
    bool HasType(Type t) const;
    static Groups All();
    // "all", or names separated by commas, from none; a name after "-" is left out. False
    // with the unknown name in `bad`.
    static bool Parse(const std::string& text, Groups& groups, std::string& bad);
    std::string Names() const;
};

// An operand: a typed constant and a variable that holds the same value at run time.
struct Operand {
    Type type;
    Value value;
    int index;  // number within its type: kI2 and vI2
};

// A node of an untyped integer expression (`untyped` set) has the value its operation
// gives, a Long; a literal the value written, which an UnsignedLong may hold. An Untyped
// node stands where a typed operand could: its one child is an untyped expression, whose
// value it takes in its own type.
struct Expr {
    enum Kind { Leaf, Literal, Unary, Binary, Call, Untyped } kind = Leaf;
    Type type = Type::Integer;
    bool untyped = false;
    std::string op;  // operator text or routine name
    int operand = -1;  // Leaf: index into Program::operands
    Value literal;
    std::vector<std::unique_ptr<Expr>> args;
    Value value;  // what the expression evaluates to
    std::unique_ptr<Expr> Clone() const;
};

// How an item's computed twin reaches its value.
enum class Form { Print, If, Select, Loop, Function, SubByRef, Array, SubByte };

struct Item {
    int id = 0;
    Form form = Form::Print;
    std::unique_ptr<Expr> expr;
    // Select: the case labels (Is <, To, a list); Loop: count and operator.
    std::vector<int64_t> labels;
    int loopCount = 0;
    bool loopXor = false;
    bool doLoop = false;
    // Function and SubByRef: by reference for each parameter.
    std::vector<bool> byRef;
    bool viaCStr = false;
    // SubByte: the statements, shared by the item's copies.
    std::shared_ptr<const SubByteCase> sub;
    Item Clone() const;
};

struct Program {
    uint64_t seed = 0;
    std::vector<Operand> operands;
    std::vector<Item> items;
    Program Clone() const;
};

// The program for a seed with the groups given: `items` items of the value types, then,
// with the untyped group, a quarter as many items with untyped expressions, and with the
// sub-byte group a quarter as many sub-byte items, each kind drawn apart (so the others
// stay what they were); `items` sub-byte items when no value type is chosen.
Program Generate(uint64_t seed, const Groups& groups, int items);

// The program's source text; `expected` (the lines it must print) become its
// `' expect-console:` comments when not empty.
std::string Render(const Program& program, const std::vector<std::string>& expected = {});

// The lines the program prints by the generator's own arithmetic (Single results as
// "%g" of the value, not as the console formats them).
std::vector<std::string> ModelLines(const Program& program);

// Smaller variants of one item: a subexpression in place of its parent, a constant of the
// same value in place of a subexpression, the plain print form.
std::vector<Item> Shrink(const Item& item, Program& program);

// What an item uses ("Byte", "op Mod", "CByte", "form Select"): a campaign counts the
// disagreements of each, to tell which feature group to narrow to.
std::set<std::string> Features(const Item& item);

}  // namespace difftest
