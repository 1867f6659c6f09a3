// The references of a structure variable to its members: the table built when the
// variable's type is resolved, the TQVM access at the member's offset in the host, the
// C access text, the string proxies, and the access check of private members.
#include "compiler/model/structref.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/tests/model_fixture.h"
#include "compiler/model/structure.h"
#include "compiler/routines/procblock.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"

namespace {

// Main owns the structure types and the variables under test; Other exists to be refused access.
// Declaring a variable just records its type name. Its members can be looked up after Check has
// resolved that name and built the table, so each test declares, checks and then fetches
// references.
class StructRefTest : public CompilerTest {
protected:
    Module* main = compiler.NewModule("Main", "/src/Main.bas");
    Module* other = compiler.NewModule("Other", "/src/Other.bas");
    TQVM_CodeGen vm;
    Native_CodeGen c;
    Struct* point = nullptr;
    Struct* rec = nullptr;

    void SetUp() override {
        main->SetOptimizeBits(OptAllocStr, 0);
        point = static_cast<Struct*>(main->DeclareStruct("Point", false));
        point->AddMember("x", nullptr, DtypeInt, SymPublic, main, 2);
        point->AddMember("y", nullptr, DtypeInt, SymPublic, main, 3);
        rec = static_cast<Struct*>(main->DeclareStruct("Rec", false));
        DimRecord four;
        // One dimension from 1 to 4, hence four elements. The lower bound is not 0, so an index
        // has to be reduced by it before it is scaled.
        four.count = 1;
        four.lowBounds[0].number = 1;
        four.highBounds[0].number = 4;
        rec->AddMember("a", nullptr, DtypeByte, SymPublic, main, 5);
        rec->AddMember("b", nullptr, DtypeInt, SymPublic, main, 6);
        rec->AddMember("s", nullptr, DtypeStr, SymPublic, main, 7);
        rec->AddMember("arr", &four, DtypeInt, SymPublic, main, 8);
        rec->AddMember("p", nullptr, DtypeByte, 0, main, 9);
        StructMember* next =
            rec->AddMember("next", nullptr, DtypeStruct, SymPublic | VarByRef, main, 10);
        next->SetTypeName("Point");
    }

    Variable* Declare(const char* name, const char* type) {
        auto* v = static_cast<Variable*>(main->DeclareVariable(name, DtypeStruct, nullptr, 0));
        v->SetTypeName(type);
        v->SetLine(20);
        return v;
    }

    // Call this after a successful Check: until the type is resolved there is no table to search.
    // The cast is unchecked, so the name must be that of a member.
    StructRef* Ref(Variable* v, const char* name) {
        return static_cast<StructRef*>(v->MemberTable()->Lookup(name, 0));
    }
};

TEST_F(StructRefTest, TableOfMembers) {
    Variable* v = Declare("v", "Rec");
    EXPECT_EQ(v->Check(), 0);
    ASSERT_NE(v->MemberTable(), nullptr);
    std::string names;
    for (Symbol* s = v->MemberTable()->Head(); s; s = s->NextInTable())
        names += s->Name() + std::string(" ");
    EXPECT_EQ(names, "a b s arr p next ");
    StructRef* b = Ref(v, "b");
    EXPECT_EQ(b->Kind(), SymStructRef);
    EXPECT_STREQ(b->KindName(), "member");
    EXPECT_EQ(b->HostVariable(), v);
    EXPECT_EQ(b->Member(), rec->FindMember("b", 0));
    EXPECT_EQ(b->DataType(), DtypeInt);
    EXPECT_EQ(b->MemberByteOffset(), 1u);
    EXPECT_EQ(b->Line(), 20u);
    EXPECT_TRUE(Ref(v, "p")->IsPrivate());
    EXPECT_TRUE(Ref(v, "arr")->IsArray());
    EXPECT_EQ(Ref(v, "arr")->ElementCount(), 4u);
    StructRef* next = Ref(v, "next");
    EXPECT_TRUE(next->Flags() & VarByRef);
    EXPECT_EQ(next->GetUserType(false), point);
    // A string member is represented by a string variable named after its host.
    ASSERT_NE(Ref(v, "s")->StringProxy(), nullptr);
    EXPECT_STREQ(Ref(v, "s")->StringProxy()->Name(), "v.vm_s");
    EXPECT_EQ(Ref(v, "a")->StringProxy(), nullptr);
    EXPECT_EQ(Messages(), "");

    // A used member keeps its string proxy, and its host's structure, in use.
    StructRef* s = Ref(v, "s");
    // The mark is passed on to the proxy and to Rec, whose use count is then 1. MarkUnused has to
    // undo both, or the string and the type would stay in use with nothing using them.
    s->MarkUsed();
    EXPECT_TRUE(s->IsReferenced());
    EXPECT_TRUE(s->StringProxy()->IsReferenced());
    EXPECT_EQ(rec->UseCount(), 1u);
    s->MarkUnused();
    EXPECT_FALSE(s->StringProxy()->IsReferenced());
    EXPECT_EQ(rec->UseCount(), 0u);
}

// A member is the host's data at the member's offset.
TEST_F(StructRefTest, VmAccessAtTheMemberOffset) {
    Variable* v = Declare("v", "Rec");
    ASSERT_EQ(v->Check(), 0);
    v->SetAddress(0x120, false);
    StructRef* b = Ref(v, "b");
    // The reference was made by Check, before the host had an address, and still gives 0x120 + 1 =
    // 0x121: a member's address follows that of its host.
    EXPECT_EQ(b->Address(), 0x121u);
    Code member(CodeTypeVm), host(CodeTypeVm);
    // The last argument is a further byte offset. The member's own offset 1 plus 0 and the host's
    // 0 plus 1 name the same place, so both loads must give the same code.
    b->EmitVmLoad(&vm, DtypeInt, &member, nullptr, 0);
    v->EmitVmLoad(&vm, DtypeInt, &host, nullptr, 1);
    EXPECT_TRUE(VmCodeIs(CodeBytes(member), CodeBytes(host), VmFragment()));
    ASSERT_EQ(member.Size(), 3u);
    EXPECT_EQ(vdtest::Le16(CodeBytes(member), 1), 0x121);
    // An element of an array member is read as the same element of an array at the
    // member's address.
    DimRecord four;
    four.count = 1;
    four.lowBounds[0].number = 1;
    four.highBounds[0].number = 4;
    // The plain array has the element type and bounds of "arr" and is moved to its address, so a
    // difference in the code would point to the member's handling of the index.
    auto* w = static_cast<Variable*>(main->DeclareVariable("w", DtypeInt, &four, SymPrivate));
    ASSERT_EQ(w->Check(), 0);
    StructRef* arr = Ref(v, "arr");
    w->SetAddress(arr->Address(), false);
    std::unique_ptr<ExprList> two(new ExprList(ExprTerm::NewByte(main, 2)));
    Code element(CodeTypeVm), plain(CodeTypeVm);
    arr->EmitVmAddress(&vm, DtypeInt, &element, two.get(), 0);
    w->EmitVmAddress(&vm, DtypeInt, &plain, two.get(), 0);
    EXPECT_TRUE(VmCodeIs(CodeBytes(element), CodeBytes(plain), VmFragment()));
    // Two empty results would compare equal, so the code must also be shown to exist.
    EXPECT_GT(element.Size(), 0u);
    Code store(CodeTypeVm), hostStore(CodeTypeVm);
    b->EmitVmStore(&vm, DtypeInt, DtypeInt, &store, nullptr, 2);
    v->EmitVmStore(&vm, DtypeInt, DtypeInt, &hostStore, nullptr, 3);
    EXPECT_TRUE(VmCodeIs(CodeBytes(store), CodeBytes(hostStore), VmFragment(2)));
}

TEST_F(StructRefTest, CAccessText) {
    Variable* v = Declare("v", "Rec");
    ASSERT_EQ(v->Check(), 0);
    Code out(CodeTypeC);
    // An index of a dimension that starts at 1 is written less 1.
    std::unique_ptr<ExprList> two(new ExprList(ExprTerm::NewByte(main, 2)));
    // The four accesses go to one buffer, one per line, and are compared together at the end. The
    // last argument asks for the address, which puts "&" in front. The host's name is absent from
    // the text, because the access writes the part from the member on.
    Ref(v, "arr")->EmitCAccess(&c, &out, DtypeInt, two.get(), nullptr, false);
    out.Append("\n");
    Ref(v, "arr")->EmitCAccess(&c, &out, DtypeInt, two.get(), nullptr, true);
    out.Append("\n");
    Ref(v, "b")->EmitCAccess(&c, &out, DtypeInt, nullptr, nullptr, true);
    out.Append("\n");
    // A member reached through a reference is written after "->".
    std::unique_ptr<ExprTerm> x(ExprTerm::NewSymbolRef(main, point->FindMember("x", 0), "x", true));
    Ref(v, "next")->EmitCAccess(&c, &out, DtypeInt, nullptr, x.get(), false);
    out.Append("\n");
    EXPECT_EQ(TextOf(out), "vm_arr[2 - 1]\n&vm_arr[2 - 1]\n&vm_b\nvm_next->vm_x\n");
}

TEST_F(StructRefTest, PrivateMembersAndElementNames) {
    Variable* v = Declare("v", "Rec");
    ASSERT_EQ(v->Check(), 0);
    StructRef* p = Ref(v, "p");
    EXPECT_EQ(p->CheckAccess(main, 30), 0);
    auto* tally = new Procedure("Tally", DtypeSub, main, 0);
    ASSERT_EQ(main->DeclareProcedure(tally, false), tally);
    // Code in the body of a procedure of Main counts as code of Main, so it may use the private
    // member.
    EXPECT_EQ(p->CheckAccess(tally->Body(), 34), 0);
    // A refused access returns 1 and reports at the given line in the file of the accessing
    // module. The second call is counted again: the refusal is not remembered for the member.
    EXPECT_EQ(p->CheckAccess(other, 31), 1);
    EXPECT_EQ(p->CheckAccess(other, 32), 1);
    EXPECT_EQ(Ref(v, "a")->CheckAccess(other, 33), 0);
    EXPECT_EQ(Messages(),
              "/src/Other.bas:31: Error: private structure member \"p\" is not accessible in "
              "module \"Other\"\n"
              "/src/Other.bas:32: Error: private structure member \"p\" is not accessible in "
              "module \"Other\"\n2 errors.\nTotal errors: 2\n");

    // The names of one element of an array of structures, as the element walk sets them.
    StructRef* s = Ref(v, "s");
    // Indexes are kept in the order of the calls and belong to the host: they stand between "v"
    // and the member name, as in v[3][0].vm_s.
    s->AppendIndex(3);
    s->AppendIndex(0);
    EXPECT_STREQ(s->IndexText(false), "[3][0]");
    OwnedStr prefixed(s->PrefixedName("vv_"));
    EXPECT_STREQ(prefixed.get(), "vv_v[3][0].vm_s");
    // The proxy has a name of its own, which is rebuilt here from the current indexes.
    // ClearElement below needs no such call: after it the proxy is back at v.vm_s.
    s->UpdateProxyName();
    EXPECT_STREQ(s->StringProxy()->NameForString(), "v[3][0].vm_s");
    s->ClearElement();
    EXPECT_EQ(s->IndexText(false), nullptr);
    EXPECT_STREQ(s->IndexText(true), "");
    EXPECT_STREQ(s->StringProxy()->NameForString(), "v.vm_s");
}

TEST_F(StructRefTest, NestedStructures) {
    auto* outer = static_cast<Struct*>(main->DeclareStruct("Outer", false));
    outer->AddMember("tag", nullptr, DtypeByte, SymPublic, main, 40);
    outer->AddMember("at", nullptr, DtypeStruct, SymPublic, main, 41)->SetTypeName("Point");
    Variable* o = Declare("o", "Outer");
    ASSERT_EQ(o->Check(), 0);
    o->SetAddress(0x200, false);
    StructRef* at = Ref(o, "at");
    ASSERT_NE(at->MemberTable(), nullptr);
    auto* y = static_cast<StructRef*>(at->MemberTable()->Lookup("y", 0));
    ASSERT_NE(y, nullptr);
    // The host of a nested member is the member that contains it, not the variable "o". Offsets
    // add up along this chain: 0x200 for "o", 1 for "at" after the one-byte "tag", 2 for "y" after
    // the two-byte "x", which gives 0x203.
    EXPECT_EQ(y->HostVariable(), at);
    EXPECT_EQ(y->Address(), 0x200u + 1 + 2);
    Code member(CodeTypeVm), host(CodeTypeVm);
    y->EmitVmLoad(&vm, DtypeInt, &member, nullptr, 0);
    o->EmitVmLoad(&vm, DtypeInt, &host, nullptr, 3);
    EXPECT_TRUE(VmCodeIs(CodeBytes(member), CodeBytes(host), VmFragment()));
}

// The mark of an imported variable reaches every member, nested ones too.
TEST_F(StructRefTest, MemberMarkReachesEveryMember) {
    auto* outer = static_cast<Struct*>(main->DeclareStruct("Outer", false));
    outer->AddMember("tag", nullptr, DtypeByte, SymPublic, main, 40);
    outer->AddMember("at", nullptr, DtypeStruct, SymPublic, main, 41)->SetTypeName("Point");
    Variable* o = Declare("o", "Outer");
    ASSERT_EQ(o->Check(), 0);
    StructRef* at = Ref(o, "at");
    auto* y = static_cast<StructRef*>(at->MemberTable()->Lookup("y", 0));
    o->SetMemberMark(1);
    for (Variable* v : {o, static_cast<Variable*>(Ref(o, "tag")), static_cast<Variable*>(at),
                        static_cast<Variable*>(y)})
        EXPECT_EQ(v->MemberMark(), 1) << v->Name();
    // Setting 0 has to travel the same way, or a nested member would keep the old mark.
    o->SetMemberMark(0);
    EXPECT_EQ(y->MemberMark(), 0);
}

TEST_F(StructRefTest, VariableChecks) {
    // A variable of a structure that contains itself is checked once, without looping.
    auto* node = static_cast<Struct*>(main->DeclareStruct("Node", false));
    node->AddMember("value", nullptr, DtypeInt, SymPublic, main, 50);
    node->AddMember("next", nullptr, DtypeStruct, SymPublic, main, 51)->SetTypeName("Node");
    Variable* n = Declare("n", "Node");
    EXPECT_EQ(n->Check(), 1);
    EXPECT_EQ(Ref(n, "next")->DataType(), DtypeUndefined);
    // Outside Vandrel a structure type is refused.
    Module* bx = compiler.NewModule("Bx", "/src/Bx.bas");
    bx->SetLanguage(LangBasicX);
    auto* old =
        static_cast<Variable*>(bx->DeclareVariable("old", DtypeStruct, nullptr, SymPrivate));
    // The name is set before Spot is declared, which works because it is looked up in Check. With
    // Spot declared by then, the refusal comes from the language mode and not from an unknown
    // type.
    old->SetTypeName("Spot");
    old->SetLine(60);
    auto* pt = static_cast<Struct*>(bx->DeclareStruct("Spot", true));
    pt->AddMember("x", nullptr, DtypeByte, SymPublic, bx, 59);
    EXPECT_EQ(old->Check(), 1);
    EXPECT_EQ(old->DataType(), DtypeUndefined);
    EXPECT_EQ(old->MemberTable(), nullptr);
    EXPECT_EQ(Messages(),
              "/src/Main.bas:51: Error: structure member \"next\" creates a recursive "
              "definition\n1 error.\n"
              "/src/Bx.bas:60: Error: 'Structure' type is only available in Vandrel language "
              "mode\n1 error.\nTotal errors: 2\n");
}

}  // namespace
