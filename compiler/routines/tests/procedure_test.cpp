// Procedures built as the front end builds them: declared in a module, given parameters,
// locals and statements, then taken through the compiler's passes and call checks.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "compiler/core/symtab.h"
#include "compiler/model/constant.h"
#include "compiler/model/usertype.h"
#include "compiler/routines/parameter.h"
#include "compiler/routines/procblock.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/devtables.h"
#include "compiler/tree/binary.h"
#include "compiler/tree/tests/expr_fixture.h"

namespace {

// A statement whose flow pass runs a procedure's flow pass: a call of that procedure.
class CallStub : public Statement {
public:
    // The callee is only borrowed. A test may pass the procedure that owns the block, which makes
    // the stub a direct recursive call.
    CallStub(Block* block, Procedure* callee) : Statement(block), callee(callee) {}
    // Runs the callee's pass with the same state, narrowed to the 16 bits FlowPass takes, and
    // keeps its answer in result. A test can then see what a nested pass returned, not just what
    // the outer one did.
    bool SetFlow(int32_t state) override {
        result = callee->FlowPass(static_cast<int16_t>(state));
        return true;
    }
    Procedure* callee;
    // Zero until a flow pass runs. A test may write a marker here and check that it survives,
    // which shows the statement was not visited again.
    uint8_t result = 0;
};

// Fixture for procedures of the module main. Each test starts on the VM target with no messages
// pending, and switches with UseTarget where it needs C text. Procedures made by Proc are declared
// in main and not deleted by the tests; those built with new and never declared are deleted by the
// test that made them.
class ProcTest : public ExprTest {
protected:
    // Gives the emitter a fresh VM buffer and returns just the bytes it wrote, so a comparison
    // sees nothing from earlier emissions. It takes any callable that accepts a Code pointer.
    template <typename F>
    static Bytes VmOf(F emit) {
        Code code(CodeTypeVm);
        emit(&code);
        return CodeBytes(code);
    }

    ProcTest() { UseTarget(CodeTypeVm); }

    // TQVM code on a TQ24, or C text on a native TQ24n.
    void UseTarget(int32_t codeType) {
        // The VM uses device number 1 directly, while the native device is looked up by name.
        // Messages are cleared only after both settings are made, so later comparisons of message
        // text start from nothing.
        compiler.SetTargetDevice(codeType == CodeTypeVm ? 1 : LookupDeviceName("TQ24n"), nullptr,
                                 nullptr);
        compiler.SetCodeType(codeType);
        // The test compiler has no device description files: that notice is no concern.
        ClearMessages();
    }

    // A public procedure of the module, declared at a line.
    Procedure* Proc(const char* name, int32_t type = DtypeSub, uint32_t line = 3,
                    uint32_t flags = 0) {
        // Built as a subroutine in every case. SetReturnDataType below then turns it into a
        // function, and that is the step that gives it a return value.
        auto* p = new Procedure(name, DtypeSub, main, flags);
        p->SetLine(line);
        if (type != DtypeSub) p->SetReturnDataType(type);
        // Getting the same pointer back shows the module accepted the procedure. The second
        // argument asks for a private declaration, so false leaves it public. The check does not
        // stop the helper, which returns p in either case.
        EXPECT_EQ(main->DeclareProcedure(p, false), p);
        return p;
    }

    // Adds a parameter and gives it the procedure's line, so messages about either name the same
    // place. Returns null when the name is already taken, so a test that reuses a name must expect
    // that.
    static Parameter* Param(Procedure* p, const char* name, int32_t type,
                            int32_t passing = PassByVal, Expression* defaultValue = nullptr,
                            bool isArray = false) {
        // AddParameter takes the array flag before the default value, the reverse of this helper's
        // own order.
        Parameter* parameter = p->AddParameter(name, type, passing, isArray, defaultValue);
        if (parameter) parameter->SetLine(p->Line());
        return parameter;
    }

    ExprTerm* Int(int32_t value) { return At(ExprTerm::NewInteger(main, value)); }
    ExprTerm* Str(const char* text) { return At(ExprTerm::NewString(main, text, true)); }
    ExprTerm* Name(const char* text) {
        return At(ExprTerm::NewName(main, text, nullptr, false, true));
    }

    // Builds an argument list that the caller must delete. The second argument of Append is true
    // for the first item alone, since the count is read before the item is added.
    static ExprList* Args(std::initializer_list<Expression*> items) {
        auto* list = new ExprList(nullptr);
        for (Expression* e : items) list->Append(e, list->Count() == 0);
        return list;
    }

    // The messages of one call check at line 7; the result type goes to type.
    std::string CheckCall(Procedure* p, std::initializer_list<Expression*> items,
                          int32_t* type = nullptr, Statement* statement = nullptr) {
        // A call without arguments is passed as a null list, not an empty one, so CheckCall has to
        // count null as zero arguments.
        ExprList* args = items.size() ? Args(items) : nullptr;
        // Starts at -1 so that a check which never sets the type shows up in a test that compares
        // it.
        int32_t result = -1;
        // The returned status is dropped here. Tests that use this helper judge the call by its
        // message text and its result type.
        p->CheckCall(main, 7, args, &result, statement);
        if (type) *type = result;
        delete args;
        return MessageLines();
    }

    void ClearMessages() { compiler.Diagnostics().Release(); }

    // The second argument of SetOptimizeBits works in reverse: 0 turns the option on and a nonzero
    // value turns it off. This call therefore enables overloading for main, and it must come
    // before a second procedure of the same name is declared.
    void AllowOverloads() { main->SetOptimizeBits(OptOverload, 0); }

    // Takes over a text allocated with malloc, copies it and frees it. Null gives an empty string.
    // Do not pass text the callee still owns, such as the result of GetSignature.
    static std::string Owned(char* text) {
        std::string result = text ? text : "";
        std::free(text);
        return result;
    }
};

// ---- Construction and parts ----

TEST_F(ProcTest, FunctionsGetAReturnValueSubroutinesNone) {
    Procedure* s = Proc("Go");
    EXPECT_EQ(s->GetReturnValue(), nullptr);
    EXPECT_STREQ(s->KindName(), "subroutine");
    EXPECT_STREQ(s->Body()->KindName(), "subroutine");

    Procedure* f = Proc("Half", DtypeLong);
    ReturnValue* result = f->GetReturnValue();
    ASSERT_NE(result, nullptr);
    EXPECT_STREQ(f->KindName(), "function");
    EXPECT_STREQ(f->Body()->KindName(), "function");
    EXPECT_STREQ(result->Name(), "Half");
    EXPECT_TRUE(result->IsPrivate());
    // The return value is a local of the body under the function's own name, which is how an
    // assignment to that name inside the function finds it.
    EXPECT_EQ(f->Body()->LookupLocal("Half", 0), result);
    EXPECT_EQ(f->Body()->GetProcedure(), f);
    EXPECT_EQ(f->Body()->Parent(), main);

    // The flags a declaration may set are masked; Used keeps the procedure.
    f->SetFlags(ProcTask | ProcUsed | ProcInline);
    // SetFlags drops ProcTask, so of the three bits passed in only Used and Inline remain.
    EXPECT_EQ(f->Flags() & (ProcTask | ProcUsed | ProcInline), ProcUsed | ProcInline);
    EXPECT_TRUE(f->IsKept());

    // A private declaration, or the driver's task mark, keeps the declared attributes.
    auto* ext = new Procedure("Ext", DtypeSub, main, ProcDeclared);
    EXPECT_EQ(main->DeclareProcedure(ext, true), ext);
    ext->SetFlagsMasked(ProcTask);
    // An exact comparison: the declared flag, the private mark and the task mark are all there and
    // nothing else is. Unlike SetFlags above, SetFlagsMasked lets ProcTask through.
    EXPECT_EQ(ext->Flags(), ProcDeclared | SymPrivate | ProcTask);
}

TEST_F(ProcTest, ParametersAreNumberedAndADuplicateNameIsRefused) {
    Procedure* p = Proc("Mix");
    Parameter* a = Param(p, "a", DtypeInt);
    Parameter* b = Param(p, "b", DtypeByte, PassByRef);
    // Names compare without case, so "A" collides with "a". The refused parameter uses up no
    // position: c, added next, becomes number 3.
    EXPECT_EQ(Param(p, "A", DtypeLong), nullptr);
    Parameter* c = Param(p, "c", DtypeInt, PassByVal, Int(3));
    EXPECT_EQ(a->Position(), 1);
    EXPECT_EQ(c->Position(), 3);
    // GetParam counts from 0 while Position counts from 1, so index 1 is the second parameter and
    // index 3 is past the end, which gives null.
    EXPECT_EQ(p->GetParam(1), b);
    EXPECT_EQ(p->GetParam(3), nullptr);
    int32_t required = 0;
    EXPECT_EQ(p->ParamCount(&required), 3);
    // Parameter c has a default value, so two of the three must be supplied.
    EXPECT_EQ(required, 2);
    EXPECT_EQ(p->Body()->LookupLocal("b", 0), b);
}

TEST_F(ProcTest, LocalsGoToTheBodyOrTheCurrentBlock) {
    // A 1 turns block scoping off. The local x below then lands in the procedure's body even
    // though an inner block is open.
    main->SetOptimizeBits(OptBlockScopedLocals, 1);
    Procedure* p = Proc("Work");
    Block* inner = p->EnterBlock();
    EXPECT_EQ(inner->Parent(), p->Body());
    EXPECT_EQ(p->Body()->FirstStatement(), inner);
    Symbol* x = p->DeclareLocal("x", DtypeInt, nullptr, 0);
    EXPECT_EQ(p->Body()->LookupLocal("x", 0), x);
    EXPECT_EQ(static_cast<Variable*>(x)->StorageClass(), StorageFrame);
    // A second local whose name differs only in case throws, where a duplicate parameter just
    // returns null.
    EXPECT_THROW(p->DeclareLocal("X", DtypeByte, nullptr, 0), SymException);

    // A 0 turns block scoping on, so the next local goes to the innermost open block instead of
    // the body.
    main->SetOptimizeBits(OptBlockScopedLocals, 0);
    Symbol* y = p->DeclareLocal("y", DtypeByte, nullptr, DeclStatic);
    EXPECT_EQ(inner->LookupLocal("y", 0), y);
    EXPECT_EQ(static_cast<Variable*>(y)->StorageClass(), StorageStatic);
    EXPECT_TRUE(p->LeaveBlock());
    // The first call closed the inner block. Now only the body is open, and LeaveBlock reports
    // false because the body cannot be left.
    EXPECT_FALSE(p->LeaveBlock());

    p->SetTask(true);
    EXPECT_TRUE(p->IsTask());
    // Marking the procedure as a task adds a local named $stackSize to its body.
    EXPECT_NE(p->Body()->LookupLocal("$stackSize", 0), nullptr);
}

// ---- Calls ----

TEST_F(ProcTest, ArgumentCountMessages) {
    Procedure* none = Proc("None");
    Procedure* two = Proc("Two", DtypeInt);
    Param(two, "a", DtypeInt);
    Param(two, "b", DtypeInt);
    Procedure* optional = Proc("Opt");
    Param(optional, "a", DtypeInt);
    Param(optional, "b", DtypeInt, PassByVal, Int(1));

    EXPECT_EQ(CheckCall(none, {Int(1)}),
              "/src/main.bas:7: Error: subroutine \"None\" takes no parameters\n");
    EXPECT_EQ(CheckCall(two, {Int(1)}),
              "/src/main.bas:7: Error: function \"Two\" requires 2 parameters, 1 provided\n");
    EXPECT_EQ(CheckCall(optional, {}),
              "/src/main.bas:7: Error: subroutine \"Opt\" requires at least 1 parameter, 0 "
              "provided\n");
    int32_t type = 0;
    // One argument is enough, since the second parameter has a default. A subroutine's call yields
    // DtypeSub as its type.
    EXPECT_EQ(CheckCall(optional, {Int(1)}, &type), "");
    EXPECT_EQ(type, DtypeSub);
    EXPECT_EQ(CheckCall(two, {Int(1), Int(2)}, &type), "");
    EXPECT_EQ(type, DtypeInt);
    EXPECT_EQ(CheckCall(two, {Int(1), Int(2), Int(3)}, &type),
              "/src/main.bas:7: Error: function \"Two\" requires 2 parameters, 3 provided\n");
    // A failed check sets the type to DtypeNull, so the Integer left by the call before does not
    // linger.
    EXPECT_EQ(type, DtypeNull);
}

TEST_F(ProcTest, ByRefArgumentsMustBeAddressable) {
    // A named constant is refused with the same message as the literal 4 further down: neither has
    // storage that a reference could point to.
    main->DeclareConstant("K", DtypeInt, Int(4), false);
    main->DeclareVariable("v", DtypeInt, nullptr, 0);
    Procedure* p = Proc("Set");
    Param(p, "x", DtypeInt, PassByRef);

    EXPECT_EQ(CheckCall(p, {Name("K")}),
              "/src/main.bas:7: Error: subroutine \"Set\" parameter 1, constants cannot be passed "
              "by reference\n");
    EXPECT_EQ(CheckCall(p, {Int(4)}),
              "/src/main.bas:7: Error: subroutine \"Set\" parameter 1, constants cannot be passed "
              "by reference\n");
    // The sum contains a variable but is itself a computed value, so it gets the message for
    // expressions rather than the one for constants.
    EXPECT_EQ(CheckCall(p, {new ExprBinary(OpAdd, Name("v"), Int(1), main, 0)}),
              "/src/main.bas:7: Error: subroutine \"Set\" parameter 1, expressions cannot be "
              "passed by reference\n");
    EXPECT_EQ(CheckCall(p, {Name("v")}), "");
}

// A value argument is simplified toward its parameter's type when the call is (a constant
// one folds); an argument passed by reference stays the variable it names.
TEST_F(ProcTest, ValueArgumentsAreSimplifiedTowardTheirParameterTypes) {
    main->DeclareVariable("v", DtypeInt, nullptr, 0);
    Procedure* p = Proc("Take");
    Param(p, "n", DtypeLong);
    Param(p, "r", DtypeInt, PassByRef);
    ExprTerm* ref = Name("v");
    std::unique_ptr<ExprList> args(Args({new ExprBinary(OpAdd, Int(2), Int(3), main, 0), ref}));
    int32_t type = -1;
    ASSERT_EQ(p->CheckCall(main, 7, args.get(), &type, nullptr), 0);
    // CheckCall leaves the arguments unfolded. The constant appears only after TypeArguments has
    // run, where 2 + 3 becomes the single term 5.
    EXPECT_EQ(args->GetExpr(0)->CachedConstant(), nullptr);
    p->TypeArguments(args.get());
    ExprTerm* folded = args->GetExpr(0)->CachedConstant();
    ASSERT_NE(folded, nullptr);
    EXPECT_EQ(folded->Word(), 5u);
    // The same node is still in place. Replacing it by a value would leave the by-reference
    // parameter without a variable to point to.
    EXPECT_EQ(args->GetExpr(1), ref);
}

// Each String argument may leave the call a string value to hold until it returns.
TEST_F(ProcTest, StringArgumentsCountTheTemporariesOfACall) {
    Procedure* p = Proc("Show");
    std::unique_ptr<ExprList> args(Args({Str("a"), Int(1), Str("b")}));
    // The count comes from the arguments alone: this procedure has no parameters, yet the two
    // strings give 2 and the integer adds nothing. A null list counts as no arguments.
    EXPECT_EQ(p->StrTempsOfCall(args.get()), 2);
    EXPECT_EQ(p->StrTempsOfCall(nullptr), 0);
}

TEST_F(ProcTest, ArgumentTypeConflicts) {
    main->DeclareVariable("b", DtypeByte, nullptr, 0);
    main->DeclareVariable("s", DtypeSng, nullptr, 0);
    Procedure* p = Proc("Take");
    Param(p, "n", DtypeInt);
    Param(p, "r", DtypeSng, PassByRef);

    EXPECT_EQ(CheckCall(p, {Str("x"), Name("s")}),
              "/src/main.bas:7: Error: subroutine \"Take\", type conflict parameter 1, "
              "formal:Integer, actual:String\n");
    // A by-reference argument must have the parameter's own type here: the callee would treat the
    // storage of a Byte as a Single.
    EXPECT_EQ(CheckCall(p, {Int(1), Name("b")}),
              "/src/main.bas:7: Error: subroutine \"Take\", type conflict parameter 2, "
              "formal:Single, actual:Byte\n");
    EXPECT_EQ(CheckCall(p, {Int(1), Name("s")}), "");
}

TEST_F(ProcTest, TaskStartsWarnOfArgumentsPassedByReference) {
    main->DeclareVariable("v", DtypeInt, nullptr, 0);
    Procedure* task = Proc("Runner");
    Param(task, "x", DtypeInt, PassByRef);
    // Stands in for the statement that starts a task. Its kind marks the call as a task start, and
    // its warning flags switch on the by-reference warning that the expected message comes from.
    struct TaskStart : Statement {
        using Statement::Statement;
        int32_t Kind() const override { return StmtKindTaskStart; }
        uint32_t WarningFlags() const override { return WarnCallTaskByRef; }
    } start(main);
    EXPECT_EQ(CheckCall(task, {Name("v")}, nullptr, &start),
              "/src/main.bas:7: Warning(1): parameter 1 of \"Runner\" is defined as ByRef, using "
              "parameters passed by value is advised\n");
}

// ---- Signatures and overloads ----

TEST_F(ProcTest, DescriptionAndSignature) {
    Procedure* p = Proc("Fill");
    Param(p, "n", DtypeInt, PassByVal, Int(5));
    Param(p, "data", DtypeByte, PassByRef, nullptr, true);
    Parameter* colour = Param(p, "c", DtypeUserType);
    colour->SetTypeName("Colour");
    // The full description shows names and defaults, marks an array with parentheses after its
    // name, and prints the type name given for a user type.
    EXPECT_EQ(Owned(p->Describe(true, true)),
              "Fill(ByVal n as Integer = 5, ByRef data() as Byte, ByVal c as Colour)");
    // The signature leaves out parameter names and default values, so procedures that differ only
    // in those have equal signatures. An array keeps its parentheses, written directly before
    // "as".
    EXPECT_STREQ(p->GetSignature(), "Fill(ByVal as Integer, ByRef ()as Byte, ByVal as Colour)");
    EXPECT_STREQ(Proc("Nothing")->GetSignature(), "Nothing()");
}

TEST_F(ProcTest, DuplicateSignatureIsReportedOnceAndNeverChosen) {
    AllowOverloads();
    Procedure* first = Proc("F", DtypeSub, 3);
    Param(first, "a", DtypeInt);
    Procedure* second = Proc("F", DtypeSub, 9);
    Param(second, "other", DtypeInt);
    Procedure* third = Proc("F", DtypeSub, 12);
    Param(third, "s", DtypeStr);

    EXPECT_EQ(first->Resolve(), 1);
    EXPECT_EQ(MessageLines(),
              "/src/main.bas:9: Error: a procedure with the same signature exists at line 3 of "
              "module \"main\"\n");
    EXPECT_TRUE(second->SkipInOrdinalLookup());
    EXPECT_TRUE(third->IsResolved());
    // The chain leads from the first overload straight to the third. The duplicate also appears in
    // neither list of the split below, so a call can never be ambiguous because of it.
    EXPECT_EQ(first->NextOverload(), third);

    SymList matching(false), other(false);
    ExprList* args = Args({Int(1)});
    first->SplitOverloads(&matching, &other, args);
    ASSERT_EQ(matching.Count(), 1);
    EXPECT_EQ(matching.At(0), first);
    ASSERT_EQ(other.Count(), 1);
    EXPECT_EQ(other.At(0), third);
    delete args;
}

TEST_F(ProcTest, TypeNamesCompareWithoutCaseUnlessBothComeFromAHeader) {
    // These procedures are never declared in main, so their equal names cannot clash there and the
    // test deletes them itself.
    auto make = [&](const char* typeName, uint32_t flags) {
        auto* p = new Procedure("G", DtypeSub, main, flags);
        Param(p, "c", DtypeUserType)->SetTypeName(typeName);
        return p;
    };
    Procedure* a = make("Colour", 0);
    Procedure* b = make("COLOUR", 0);
    EXPECT_TRUE(a->SameSignature(b));
    Procedure* c = make("Colour", ProcExternalFile);
    Procedure* d = make("COLOUR", ProcExternalFile);
    EXPECT_FALSE(c->SameSignature(d));
    // With only one side marked as coming from an external file, case is still ignored. Both must
    // carry the flag before "Colour" and "COLOUR" differ.
    EXPECT_TRUE(a->SameSignature(d));
    for (Procedure* p : {a, b, c, d}) delete p;
}

TEST_F(ProcTest, OverloadsAreSplitByCountPassingAndType) {
    AllowOverloads();
    main->DeclareVariable("v", DtypeLong, nullptr, 0);
    Procedure* byInt = Proc("H");
    Param(byInt, "n", DtypeInt);
    Procedure* byStr = Proc("H");
    Param(byStr, "s", DtypeStr);
    Procedure* byRef = Proc("H");
    Param(byRef, "r", DtypeLong, PassByRef);
    Param(byRef, "extra", DtypeInt, PassByVal, Int(0));

    // Returns the ordinals of the matching overloads, a slash, and the number of the others. "1/2"
    // means the first declared overload fits and two do not. Ordinals count from 1 in declaration
    // order.
    auto split = [&](std::initializer_list<Expression*> items) {
        ExprList* args = Args(items);
        // The split compares argument types with parameter types, so they are inferred first; v
        // then counts as the Long it was declared as.
        args->InferTypes(0);
        SymList matching(false), other(false);
        byInt->SplitOverloads(&matching, &other, args);
        delete args;
        std::string names;
        for (int32_t i = 0; i < matching.Count(); i++)
            names += std::to_string(matching.At(i)->OverloadOrdinal());
        return names + "/" + std::to_string(other.Count());
    };
    EXPECT_EQ(split({Int(1)}), "1/2");
    EXPECT_EQ(split({Str("t")}), "2/2");
    // A Long variable fits the by-reference Long overload and not the Integer one. The match holds
    // with one argument because the extra parameter has a default, and with two because that
    // overload alone accepts two.
    EXPECT_EQ(split({Name("v")}), "3/2");
    EXPECT_EQ(split({Name("v"), Int(2)}), "3/2");
}

TEST_F(ProcTest, BlocksSplitOverloadsOnlyWhereTheyAreAllowed) {
    Procedure* h = Proc("K");
    Param(h, "n", DtypeInt);
    ExprList* args = Args({Int(1)});
    SymList matching(false), other(false);
    main->SplitOverloads(&matching, &other, h, args);
    // With overloading off, the block leaves both lists empty, even though the procedure would
    // match. The same call fills the list once the option is on.
    EXPECT_EQ(matching.Count() + other.Count(), 0);
    AllowOverloads();
    main->SplitOverloads(&matching, &other, h, args);
    EXPECT_EQ(matching.Count(), 1);
    delete args;
}

// ---- Declaration checks ----

TEST_F(ProcTest, ParameterDeclarationRules) {
    // One row for each declaration rule: the language mode, the shape of a single parameter, and
    // the only message it may produce.
    struct Case {
        int32_t language;
        int32_t type;
        int32_t passing;
        bool isArray;
        bool withDefault;
        const char* message;
    } cases[] = {
        {LangVandrel, DtypeInt, PassByRef, false, true,
         "parameter 1, 'ByRef' parameters cannot have a default value"},
        {LangVandrel, DtypeInt, PassByVal, true, true,
         "parameter 1, array parameters cannot have a default value"},
        {LangVandrel, DtypeStr, PassByVal, false, true,
         "parameter 1, string parameters cannot have a default value"},
        {LangBasicX, DtypeInt, PassByVal, false, true,
         "parameter 1, default values for parameters is not supported in BasicX mode"},
        {LangBasicX, DtypeInt, PassByVal, true, false,
         "parameter 1, array parameters must be passed 'ByRef' in BasicX mode"},
        {LangVandrel, DtypeStr, PassByRef, true, false,
         "parameter 1, array of String type is allowed only for allocated strings"},
    };
    for (const Case& c : cases) {
        main->SetLanguage(c.language);
        // A 1 turns allocated strings off, which the last row needs for its error. The language is
        // set anew for each row, since main keeps the value from the row before.
        main->SetOptimizeBits(OptAllocStr, 1);
        auto* p = new Procedure("P", DtypeSub, main, 0);
        p->SetLine(4);
        // A default that is no constant would be reported too if its check ran.
        Expression* value = c.withDefault ? Name("nowhere") : nullptr;
        Param(p, "a", c.type, c.passing, value, c.isArray);
        // Exactly one error is expected, so a rule that fires must also hold back any follow-on
        // check of the same parameter.
        EXPECT_EQ(p->Check(), 1) << c.message;
        EXPECT_EQ(MessageLines(), std::string("/src/main.bas:4: Error: ") + c.message + "\n");
        ClearMessages();
        delete p;
    }
}

TEST_F(ProcTest, DefaultValuesAndTheirOrder) {
    Procedure* p = Proc("D", DtypeSub, 5);
    Param(p, "a", DtypeInt, PassByVal, Int(1));
    Param(p, "b", DtypeInt);
    Param(p, "c", DtypeByte, PassByVal, Str("no"));
    // Two separate errors: the String default does not suit the Byte parameter c, and b has no
    // default although a, before it, has one. The type error is reported first.
    EXPECT_EQ(p->Check(), 2);
    EXPECT_EQ(MessageLines(),
              "/src/main.bas:5: Error: parameter 3: parameter type/default value type mismatch\n"
              "/src/main.bas:5: Error: following a parameter with a default value, parameter 2 "
              "must also have a default value\n");
}

TEST_F(ProcTest, FrameLayoutOfParametersAndResult) {
    Procedure* f = Proc("Sum", DtypeLong);
    Parameter* a = Param(f, "a", DtypeInt);
    Parameter* s = Param(f, "s", DtypeStr);
    Parameter* r = Param(f, "r", DtypeLong, PassByRef);
    EXPECT_EQ(f->Resolve(), 0);
    // Integer 2, String by reference 2, reference 2: the frame starts 4 below them.
    EXPECT_EQ(f->ParamBytes(), 6);
    // Addresses rise in declaration order and end 4 bytes below the frame: -(4 + 6) = -10 for a,
    // then -8 for s and -6 for r. The Long result takes the 4 bytes under the parameters, -10 - 4
    // = -14.
    EXPECT_EQ(static_cast<int32_t>(a->Address()), -10);
    EXPECT_EQ(static_cast<int32_t>(s->Address()), -8);
    EXPECT_EQ(static_cast<int32_t>(r->Address()), -6);
    EXPECT_EQ(static_cast<int32_t>(f->GetReturnValue()->Address()), -14);
    // A String passed by value still travels as an address on the VM, which is why it takes 2
    // bytes in the sum above.
    EXPECT_TRUE(s->ByAddress());
    EXPECT_FALSE(s->QueryCapability(1));
    // Only a is marked as used, so r alone is listed with "(not referenced)".
    a->MarkUsed();
    EXPECT_EQ(Capture([&](FILE* f) { a->WriteListing(f); }),
              "ByVal parameter Integer:procedure.a[-10]");
    EXPECT_EQ(Capture([&](FILE* f) { r->WriteListing(f); }),
              "ByRef parameter Long:procedure.r[-6] (not referenced)");

    // An Inline procedure's frame has no call overhead: its data lies 4 bytes higher.
    Procedure* in = Proc("Quick", DtypeSub, 3, ProcInline);
    Parameter* q = Param(in, "q", DtypeInt);
    in->Resolve();
    // A single Integer would normally lie at -(4 + 2) = -6. Without the 4 bytes of call overhead
    // it lies at -2.
    EXPECT_EQ(static_cast<int32_t>(q->Address()), -6 + 4);
}

TEST_F(ProcTest, ByValStringsStayValuesInCOutput) {
    UseTarget(CodeTypeC);
    Procedure* p = Proc("Show");
    Parameter* s = Param(p, "s", DtypeStr);
    Parameter* r = Param(p, "r", DtypeInt, PassByRef);
    r->SetStateFlag(false);
    EXPECT_EQ(p->Resolve(), 0);
    EXPECT_FALSE(s->ByAddress());
    EXPECT_EQ(p->ParamBytes(), static_cast<int32_t>(DataTypeSize(TargetAddrType) + 2 + 2));

    // A ByVal structure is passed by address and read-only, yet declared without "const".
    Parameter* shape = Param(p, "shape", DtypeStruct);
    // This parameter is added after the procedure was resolved, so it has to be resolved on its
    // own before its passing is asked for.
    shape->Resolve();
    EXPECT_TRUE(shape->ByAddress());
    Code plain(CodeTypeC);
    shape->EmitCType(&cgen, &plain);
    EXPECT_EQ(TextOf(plain).find("const"), std::string::npos);

    Code text(CodeTypeC);
    r->EmitCType(&cgen, &text);
    s->EmitDestroy(&cgen, &text);
    // Both emitters append to one buffer: the type and its tab come from r, the release of the
    // string from s. Neither ends the other's line.
    EXPECT_EQ(TextOf(text), "const int16_t\tVD_FREE_PARM_STR(vdStrTypeSave1, vp_s);\n");
}

TEST_F(ProcTest, DeclaredAndBasedRoutines) {
    Procedure* ext = Proc("Ext", DtypeSub, 6, ProcDeclared);
    ext->DeclareLocal("x", DtypeInt, nullptr, 0);
    ext->DeclareLocal("y", DtypeInt, nullptr, 0);
    // Two locals give one message, not two. The second error comes from the target, since the
    // fixture starts in VM mode.
    EXPECT_EQ(ext->Check(), 2);
    EXPECT_EQ(MessageLines(),
              "/src/main.bas:6: Error: \"Ext\": Declared routines may not contain any local "
              "symbols\n"
              "/src/main.bas:6: Error: external Sub declarations are only available for native "
              "mode targets\n");

    ClearMessages();
    Procedure* based = Proc("Jump", DtypeInt, 8);
    // The base expression names the function itself. Setting it raises ProcBased; Check finds the
    // cycle, drops the expression and the flag, and leaves the type undefined so that nothing can
    // follow the loop later.
    based->SetBaseExpression(Name("Jump"));
    EXPECT_TRUE(based->Flags() & ProcBased);
    EXPECT_EQ(based->Check(), 1);
    EXPECT_EQ(MessageLines(),
              "/src/main.bas:8: Error: based function \"Jump\" is recursively defined\n");
    EXPECT_EQ(based->DataType(), DtypeUndefined);
    EXPECT_FALSE(based->Flags() & ProcBased);
    EXPECT_EQ(based->BaseExpression(), nullptr);
}

TEST_F(ProcTest, SpecialProcedureSignatures) {
    // Builds a throwaway procedure with one special flag and returns the messages of its check. A
    // passing of 0 adds no parameter; any other value adds one structure of type os_event_t,
    // passed that way.
    auto special = [&](uint32_t flag, int32_t type, int32_t passing) {
        auto* p = new Procedure("Main", DtypeSub, main, 0);
        p->SetLine(2);
        if (type != DtypeSub) p->SetReturnDataType(type);
        p->SetFlagBits(flag, flag);
        if (passing) {
            Parameter* event = Param(p, "e", DtypeStruct, passing);
            event->SetTypeName("os_event_t");
        }
        p->CheckSpecial();
        delete p;
        std::string text = MessageLines();
        ClearMessages();
        return text;
    };
    EXPECT_EQ(special(ProcEntryPoint, DtypeInt, 0),
              "/src/main.bas:2: Error: The entry point \"Main\" must be a Sub\n");
    EXPECT_EQ(special(ProcUserInit, DtypeSub, PassByRef),
              "/src/main.bas:2: Error: The user init Sub \"Main\" must have zero parameters\n");
    EXPECT_EQ(special(ProcUserTask, DtypeSub, PassByVal),
              "/src/main.bas:2: Error: The user task Sub \"Main\" must have one parameter of type "
              "ByRef os_event_t\n");
    EXPECT_EQ(special(ProcUserTask, DtypeSub, PassByRef), "");
    EXPECT_EQ(special(ProcEntryPoint, DtypeSub, 0), "");
}

// ---- Finish, unused warnings and flow ----

TEST_F(ProcTest, UnusedParametersAndProcedures) {
    // As with the optimize bits, 0 as the second argument turns these warnings on.
    main->SetWarningBits(WarnUnusedProc | WarnUnusedParam, 0);
    Procedure* quiet = Proc("Quiet", DtypeSub, 3);
    Param(quiet, "a", DtypeInt)->SetLine(3);
    // This body has no statements, so its unused parameter goes unreported. The procedure itself
    // can still be reported as unused later.
    quiet->Finish();
    EXPECT_EQ(MessageLines(), "");

    Procedure* busy = Proc("Busy", DtypeSub, 5);
    Param(busy, "a", DtypeInt)->SetLine(5);
    Parameter* used = Param(busy, "b", DtypeInt);
    used->MarkUsed();
    auto* first = new Statement(busy->Body());
    busy->AddStatement(first, 6);
    EXPECT_EQ(busy->Check(), 0);
    // The first statement of a body is where the body's jumps may land.
    EXPECT_TRUE(first->IsRegistered());
    EXPECT_EQ(busy->Statements().Count(), 1);
    busy->Finish();
    EXPECT_EQ(MessageLines(), "/src/main.bas:5: Warning(6): parameter \"a\" is not used\n");

    ClearMessages();
    busy->MarkUsed();
    // Busy has just been marked as used, so the module-wide check names Quiet alone.
    compiler.GlobalTable()->WarnUnused();
    EXPECT_EQ(MessageLines(), "/src/main.bas:3: Warning(14): subroutine \"Quiet\" is not used\n");
}

TEST_F(ProcTest, FlowPassFindsRecursionOnce) {
    Procedure* p = Proc("Loop", DtypeSub, 4, ProcInline);
    auto* self = new CallStub(p->Body(), p);
    p->AddStatement(self, 5);
    // Each pass enters the procedure again through its own call statement. The nested FlowPass
    // must return at once with 1, or the passes would never end.
    for (int16_t pass = 0; pass <= 3; pass++) {
        EXPECT_EQ(p->FlowPass(pass), 1) << pass;
        EXPECT_EQ(self->result, 1) << pass;
    }
    EXPECT_TRUE(p->InlineRecursion());
    EXPECT_TRUE(p->FlowDone());
    // The 9 is a marker no pass would leave. It survives the next call, which shows that a
    // finished procedure answers from its stored result without visiting its statements.
    self->result = 9;
    EXPECT_EQ(p->FlowPass(3), 1);
    EXPECT_EQ(self->result, 9);
    p->MarkUsed();
    EXPECT_EQ(p->CheckSpecial(), 1);
    EXPECT_EQ(MessageLines(), "/src/main.bas:4: Error: Inline Sub \"Loop\" cannot be recursive\n");
}

TEST_F(ProcTest, CallsAndCallLists) {
    Procedure* top = Proc("Top");
    Procedure* mid = Proc("Mid");
    Procedure* leaf = Proc("Leaf");
    top->AddCall(mid);
    // A repeated call and the self-call of mid must not be listed twice or loop: the collected
    // callees are mid and then leaf.
    top->AddCall(mid);
    mid->AddCall(leaf);
    mid->AddCall(mid);
    ObjPtrList all;
    top->CollectCallees(&all);
    ASSERT_EQ(all.Count(), 2);
    EXPECT_EQ(all.GetAt(0), mid);
    EXPECT_EQ(all.GetAt(1), leaf);

    // A use of the caller is a use of everything it calls, recursion included.
    top->MarkUsed();
    // The count is 1 although top calls mid twice and mid calls itself. Marking top unused takes
    // the same path back and returns leaf to 0.
    EXPECT_EQ(mid->UseCount(), 1u);
    EXPECT_EQ(leaf->UseCount(), 1u);
    top->MarkUnused();
    EXPECT_EQ(leaf->UseCount(), 0u);

    // A call linked from several places is listed once, from either side.
    leaf->LinkCall(mid);
    leaf->LinkCall(top);
    leaf->LinkCall(mid);
    EXPECT_EQ(leaf->Callers(), (std::vector<Procedure*>{mid, top}));
    EXPECT_EQ(mid->Callees(), std::vector<Procedure*>{leaf});

    // The repeated name is collected once and the null is skipped. In the next call the length 7
    // cuts "vdTimerX" to "vdTimer".
    top->AddLinkSyms("vdSerial", nullptr, "vdSerial");
    top->AddLinkSymN("vdTimerX", 7);
    StringList names;
    top->CollectLinkSyms(&names);
    EXPECT_EQ(Owned(names.Join(',')), "vdSerial,vdTimer");
}

// ---- Body block ----

TEST_F(ProcTest, BodyLookupSkipsTheReturnValueWhenAProcedureIsWanted) {
    Procedure* f = Proc("Twice", DtypeInt);
    EXPECT_EQ(f->Body()->LookupInScope("Twice", nullptr, 2), f->GetReturnValue());
    // The function and its return value share a name. Lookup flag 4 passes over the return value
    // and reaches the procedure, while flag 2 and the plain FindSymbol stop at the return value.
    EXPECT_EQ(f->Body()->LookupInScope("Twice", nullptr, 4), f);
    EXPECT_EQ(f->FindSymbol("Twice"), f->GetReturnValue());
}

TEST_F(ProcTest, BodyFindsObjectMembersAndWarnsOfHiddenOnes) {
    Procedure* m = Proc("Area", DtypeSub, 2);
    auto* members = new SymTab(nullptr, SymTabClass);
    auto* width = new Constant("width", DtypeInt, uint32_t{3}, main);
    members->Add(width);
    m->Body()->SetMemberTable(members);
    EXPECT_EQ(m->Body()->LookupInScope("_this.width", nullptr, 0), width);
    EXPECT_EQ(m->Body()->LookupInScope("width", nullptr, 0), width);

    Symbol* local = m->DeclareLocal("Width", DtypeInt, nullptr, 0);
    local->SetLine(4);
    // The local wins over the member although the case differs. CheckHiding then reports the clash
    // at the local's line, 4, not at the procedure's.
    EXPECT_EQ(m->Body()->LookupInScope("width", nullptr, 0), local);
    m->Body()->CheckHiding();
    EXPECT_EQ(MessageLines(),
              "/src/main.bas:4: Warning(5): local symbol \"Width\" hides class constant\n");

    // A static method has no object: "_this." is part of the name there.
    m->SetFlagBits(0x8, 0x8);
    EXPECT_EQ(m->Body()->LookupInScope("_this.width", nullptr, 0), nullptr);
}

// ---- Return values ----

TEST_F(ProcTest, UserTypeResults) {
    main->DeclareEnum("Colour", true);
    main->DeclareVariable("v", DtypeInt, nullptr, 0);
    // Each function is public and never declared. Its type is read before it is deleted, and the
    // returned text joins the type number to the messages.
    auto resolve = [&](const char* typeName) {
        auto* f = new Procedure("Pick", DtypeSub, main, 0);
        f->SetLine(8);
        f->SetReturnUserType(typeName);
        f->Resolve();
        const int32_t type = f->DataType();
        delete f;
        return std::to_string(type) + " " + MessageLines();
    };
    // The enumeration is found despite the lower-case spelling, so the result keeps type 19 even
    // though the declaration is refused. A name that is unknown and a name that is a variable both
    // end as 33.
    EXPECT_EQ(resolve("colour"),
              "19 /src/main.bas:8: Error: a Public function cannot have a type "
              "that is a Private enumeration\n");
    EXPECT_EQ(resolve("Nothing"),
              "33 /src/main.bas:8: Error: unknown type \"Nothing\" used as a "
              "return type for a function\n");
    EXPECT_EQ(resolve("v"),
              "33 /src/main.bas:8: Error: the type \"v\" is invalid as a return "
              "type for a function\n");
}

TEST_F(ProcTest, ReturnValuesStartAsTheirTypeAsks) {
    UseTarget(CodeTypeC);
    Procedure* f = Proc("Count", DtypeInt);
    f->SetFlagBits(ProcAbstract, ProcAbstract);
    EXPECT_EQ(f->Check(), 0);
    ReturnValue* result = f->GetReturnValue();
    ASSERT_NE(result->CLocal(), nullptr);
    Code text(CodeTypeC);
    result->EmitClear(&cgen, &text);
    // The C name of a return value is the function's name with a vr_ prefix.
    EXPECT_EQ(TextOf(text), "\tvr_Count = 0;\n");
    EXPECT_EQ(MessageLines(), "");

    // A Bit result is a byte of its own in C: read masked, stepped and stored whole.
    Procedure* flag = Proc("Ready", DtypeBit);
    ReturnValue* bit = flag->GetReturnValue();
    cgen.SetMode(CodeTypeC);
    Code bitText(CodeTypeC);
    bit->EmitStrDesc(&cgen, &bitText, nullptr, nullptr, false);
    bit->EmitIncrementElement(&cgen, &bitText, nullptr, 0);
    std::unique_ptr<Expression> one(Int(1));
    bit->EmitStrAssign(&cgen, &bitText, DtypeBit, nullptr, nullptr, one.get());
    EXPECT_EQ(TextOf(bitText), "(vr_Ready & 0x01)vr_Ready++;vr_Ready = 1;");

    // A reference result takes an address, which must be integral.
    main->DeclareVariable("v", DtypeInt, nullptr, 0);
    Procedure* ref = Proc("Where", DtypeInt, 3, ProcRefResult);
    ref->Resolve();
    std::unique_ptr<ExprTerm> address(Name("v.DataAddress"));
    address->InferType(0);
    ReturnValue* target = ref->GetReturnValue();
    // An unsigned address suits the reference result although the function returns Integer: the
    // check asks for an integral value, not for the declared type. Changing the term to Single
    // makes the same check fail.
    EXPECT_EQ(target->CheckAssignment(DtypeUInt, nullptr, address.get(), main, 9, nullptr), 0);
    address->SetType(DtypeSng);
    EXPECT_EQ(target->CheckAssignment(DtypeInt, nullptr, address.get(), main, 9, nullptr), 1);
    EXPECT_EQ(MessageLines(),
              "/src/main.bas:9: Error: return value assignment type conflict; "
              "left:integral (reference), right:Single\n");

    UseTarget(CodeTypeVm);
    Procedure* g = Proc("Shape", DtypeStruct);
    ReturnValue* shape = g->GetReturnValue();
    shape->SetElementSize(6);
    // As a 16-bit word -10 is 0xFFF6, stored low byte first as F6 FF in the expected code. The
    // size 6 set above follows it as 6, 0.
    shape->SetAddress(static_cast<uint32_t>(-10), false);
    // A structure result is cleared where the body starts, never with the module's data.
    EXPECT_TRUE(VmCodeIs(VmOf([&](Code* code) { shape->EmitClear(&vmgen, code); }),
                         Bytes{PSHR_A, 0xF6, 0xFF, PSHI_W, 6, 0, PSHI_B, 0, SCALL, 115},
                         VmFragment()));
    EXPECT_TRUE(
        VmCodeIs(VmOf([&](Code* code) { shape->EmitInit(&vmgen, code); }), Bytes{}, VmFragment()));
}

}  // namespace
