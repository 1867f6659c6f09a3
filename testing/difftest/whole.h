// Whole programs for the differential tester: nested loops of every form, Select Case,
// jumps out of loops, Subs and Functions with their parameters and Static locals, arrays,
// Strings, structures, objects and sub-byte variables, in the Vandrel dialect or in the
// PBasic one. A program is a tree that the generator (whole_gen.cpp) builds, the renderer
// (whole_render.cpp) writes as source text and the reference interpreter
// (whole_interp.cpp) runs for the lines it must print; the reducer (whole_reduce.cpp)
// makes smaller variants of it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "testing/difftest/values.h"

namespace difftest::whole {

enum class Dialect { Vandrel, PBasic };

// The feature groups a campaign can switch off, by name.
enum class Group {
    For,        // For loops: steps, negative steps, bounds from variables
    Do,         // Do While/Until, Loop While/Until, While/Wend
    Exit,       // Exit For and Exit Do
    Goto,       // GoTo forward out of nested loops
    Select,     // Select Case with values, ranges, lists, Is and Case Else
    Calls,      // Subs and Functions (PBasic: GOSUB subroutines)
    ByRef,      // ByRef parameters: scalars and array elements
    Recursion,  // small recursion
    Static,     // Static locals
    Effects,    // calls that change module variables, Functions in loop conditions
    Arrays,     // arrays with computed indexes
    Strings,    // Strings built in loops
    Structs,    // structures, also with String members
    Objects,    // objects and arrays of objects with method calls
    Copies,     // whole structures and objects assigned
    SubByte,    // Bit and Nibble variables, arrays and aliases
    Single,     // Single values
    Long,       // Long and UnsignedLong values
    Data,       // PBasic READ from DATA
    Count
};

struct Groups {
    bool on[static_cast<int>(Group::Count)] = {};
    bool Has(Group g) const { return on[static_cast<int>(g)]; }
    static Groups All();
    // "all", or names separated by commas, "-name" leaving one out. False with the unknown
    // name in `bad`.
    static bool Parse(const std::string& text, Groups& groups, std::string& bad);
    std::string Names() const;
};
const char* GroupName(Group g);

// A declared variable: at module level, a local, a Static local, a parameter, a member
// of a structure or class, or a loop's counter.
struct Var {
    enum Kind { Module, Local, Static, Param, Member };
    std::string name;
    Kind kind = Module;
    Type type = Type::Integer;
    int record = -1;  // the structure or class of its value, in place of `type`
    int lower = 0, count = 0;  // an array's lower bound and elements; count 0 for a scalar
    bool byRef = false;  // a parameter passed by reference
    bool isPublic = false;  // a module variable declared Public
    int owner = -1;      // the procedure of a local or parameter, the record of a member
    // An alias lies over the storage of `host` (an integral variable or array, itself
    // perhaps an alias), starting at bit `hostBit` of it.
    int host = -1, hostBit = 0;
    bool IsArray() const { return count > 0; }
};

// A structure or a class.
struct Record {
    std::string name;
    bool isClass = false;
    std::vector<int> members;  // variables of kind Member
    std::vector<int> methods;  // procedures
};

// An expression. A place (Var, Index, Member) also stands for a variable to assign.
struct Ex {
    enum Kind {
        Lit,     // a constant, written as a literal that takes its type from its context
        Var,     // a variable; var -1 is the result of the Function around it
        Index,   // args[0]'s element args[1]
        Member,  // member `var` of args[0]
        Unary,   // op args[0]: "-", "Not"
        Binary,  // args[0] op args[1]
        Lib,     // a routine of the library: op(args)
        Call,    // Function `proc`; a method's object is args[0]
        Read,    // PBasic: the byte (UnsignedInteger: the word) at args[0] of DATA block `var`
    };
    Kind kind = Lit;
    Type type = Type::Integer;
    int record = -1;
    std::string op;
    Value lit;
    int var = -1;
    int proc = -1;
    std::vector<std::unique_ptr<Ex>> args;
    int id = 0;
    std::unique_ptr<Ex> Clone() const;
    bool IsPlace() const { return kind == Var || kind == Index || kind == Member; }
};

struct St;
using Block = std::vector<std::unique_ptr<St>>;

// A label of a Case: a value, a range or an "Is" comparison.
struct CaseLabel {
    enum Kind { Value, Range, Is } kind = Value;
    std::string op;
    std::unique_ptr<Ex> a, b;
};

// The forms of a Do loop; every one also counts its rounds in its counter and stops at
// the limit, so that it ends whatever its condition does.
enum class DoForm { DoWhile, DoUntil, LoopWhile, LoopUntil, WhileWend };

struct St {
    enum Kind {
        Assign,  // ex[0] = ex[1]
        Print,   // the String items ex, on one line
        If,      // conditions ex with blocks; one more block when hasElse
        Select,  // selector ex[0]; a block per case, one more when hasElse
        For,     // control var = ex[0] To ex[1] [Step ex[2]]
        Do,      // counter var, rounds at most `limit`, condition ex[0]
        Exit,    // Exit For (exitFor) or Exit Do
        Goto,    // GoTo label
        Label,   // the label
        Call,    // ex[0], a call of a Sub (kind Ex::Call)
    };
    Kind kind = Assign;
    std::vector<std::unique_ptr<Ex>> ex;
    std::vector<Block> blocks;
    std::vector<std::vector<CaseLabel>> cases;
    bool hasElse = false;
    int var = -1;
    int limit = 0;
    DoForm form = DoForm::DoWhile;
    bool exitFor = false;
    int label = -1;
    int id = 0;
    std::unique_ptr<St> Clone() const;
};

struct Proc {
    std::string name;
    bool function = false;
    Type ret = Type::Integer;
    std::vector<int> params;  // variables of kind Param
    std::vector<int> locals;  // Local and Static variables
    Block body;
    int record = -1;  // the class of a method
};

// A DATA statement of a PBasic program: its label's address and its bytes.
struct DataBlock {
    std::string label;
    int address = 0;
    std::vector<int> bytes;
    bool words = false;  // written as Word items
};

struct Program {
    uint64_t seed = 0;
    Dialect dialect = Dialect::Vandrel;
    std::vector<Var> vars;
    std::vector<Record> records;
    std::vector<Proc> procs;  // callees before callers; the last is Main
    std::vector<DataBlock> data;
    int labels = 0;
    std::set<std::string> features;  // the groups whose forms the program holds
    Program Clone() const;
};

// Why a program is no test: it leaves a value to the device (an index outside its array,
// an overflow or another value the language does not define), a loop runs too long, it
// prints too much or takes too many steps, its calls go too deep, or it is malformed.
enum class Fault { None, Index, Value, Loop, Output, Steps, Depth, Malformed };

// What the reference interpreter makes of a program: the lines it prints, or the fault
// with the id of the expression or statement at fault.
struct Outcome {
    Fault fault = Fault::None;
    std::string why;
    int node = 0;
    std::vector<std::string> lines;
    bool Valid() const { return fault == Fault::None; }
};

// The limits of a valid program.
constexpr int MaxLoopRounds = 12;
constexpr int MaxSteps = 40000;
constexpr int MaxLines = 60;
constexpr int MaxStringLength = 24;
constexpr int MaxCallDepth = 6;
constexpr size_t MaxLineLength = 1023;  // the longest source line the compiler reads

Outcome Interpret(const Program& program);

// Whether the expression, or an expression of the block, passes the test (names a
// variable, calls a procedure ...).
bool ExUses(const Ex& e, const std::function<bool(const Ex&)>& test);
bool BlockUses(const Block& b, const std::function<bool(const Ex&)>& test);

// The program for a seed: generated, then mended until the reference interpreter finds
// every value defined.
Program Generate(uint64_t seed, const Groups& groups, Dialect dialect);

// The source text: the compiler options as its first line when it needs any, the notes as
// comments, and `expected` as its `' expect-console:` comments.
std::string Render(const Program& program, const std::vector<std::string>& notes = {},
                   const std::vector<std::string>& expected = {});
// The compiler options the program needs beyond the target's ("--objects").
std::vector<std::string> Options(const Program& program);

// Every node whose operands are all constants becomes the constant the interpreter gives
// it, so that no part of an expression is an untyped constant whose type the compiler
// would choose (mending and reducing leave such nodes).
void Collapse(Program& program);

// Smaller variants of the program, the boldest first: statements and blocks left out,
// compound statements replaced by a block of theirs, expressions by a part of theirs.
// Not every variant is valid: the reducer asks the interpreter.
std::vector<Program> Smaller(const Program& program);

}  // namespace difftest::whole
