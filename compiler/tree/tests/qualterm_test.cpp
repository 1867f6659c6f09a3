// Qualified terms: the binding of dotted names of modules, namespaces, enumerations and
// structure members, their messages, and their code, run in the test interpreter.
#include "compiler/tree/qualterm.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compiler/model/structure.h"
#include "compiler/model/tests/declared_fixture.h"
#include "compiler/model/usertype.h"
#include "compiler/model/variable.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/tree/exprlist.h"
#include "testing/tqvm/tests/tqvmtest.h"

namespace {

// Every test starts from the same declarations: the structures Point and Shape, the instances s
// and arr, the byte i, the enumeration Color, a second module and a namespace. A test turns dotted
// text into links with Chain, resolves them with Bind, and then looks at the symbol, the messages
// or the generated code.
class QualTermTest : public DeclaredFixture {
protected:
    QualTermTest() {
        Target("TQ24", CodeTypeVm);
        main->SetOptimizeBits(OptAllocStr, 0);
        // Shape names Point as a member type and Make checks a type as soon as it is built, so
        // Point comes first.
        Make("Point", {{"x", DtypeInt, nullptr, 0}, {"y", DtypeInt, nullptr, 0}});
        Make("Shape", {{"id", DtypeByte, nullptr, 0},
                       {"corner", DtypeStruct, "Point", 0},
                       {"pts", DtypeStruct, "Point", 3},
                       {"name", DtypeStrBounded, nullptr, 0},
                       {"level", DtypeLong, nullptr, 0},
                       {"text", DtypeStr, nullptr, 0},
                       {"f1", DtypeBit, nullptr, 0},
                       {"f2", DtypeBit, nullptr, 0}});
        // Fixed addresses make the operands in generated code predictable: corner.y lies 3 bytes
        // into a Shape, so s.corner.y is at 0x0203.
        s = Instance("s", "Shape", 0x0200);
        arr = Instance("arr", "Shape", 0x0300, 2);
        i = Instance("i", nullptr, 0x0100);
        auto* color = static_cast<Enum*>(main->DeclareEnum("Color", false));
        // No member is given a value, so the order counts: Binding expects Green, the second one,
        // to be 1.
        color->AddOwned(new EnumMember("Red", nullptr, main));
        color->AddOwned(new EnumMember("Green", nullptr, main));
        EXPECT_EQ(color->Check(), 0);
        Module* other = compiler.NewModule("other", "/src/other.bas");
        auto* v = static_cast<Variable*>(other->DeclareVariable("v", DtypeInt, nullptr, 0));
        v->SetAddress(0x0120, false);
        Namespace* io = main->DeclareNamespace("Io", SymPublic);
        // What is declared between entering and leaving belongs to Io, which is why the tests
        // reach the variable as Io.rate.
        main->EnterNamespace(io);
        auto* rate = static_cast<Variable*>(main->DeclareVariable("rate", DtypeInt, nullptr, 0));
        rate->SetAddress(0x0130, false);
        main->LeaveNamespace();
    }

    // typeName is null for members that are not structures, and a count of 0 means the member is
    // not an array.
    struct MemberSpec {
        const char* name;
        int32_t type;
        const char* typeName;
        int32_t count;
    };

    void Make(const char* name, std::initializer_list<MemberSpec> members) {
        auto* type = static_cast<Struct*>(main->DeclareStruct(name, false));
        for (const MemberSpec& m : members) {
            DimRecord dims;
            // Arrays run from 1 to count, so pts with a count of 3 has the elements pts(1) to
            // pts(3).
            if (m.count) {
                dims.count = 1;
                dims.lowBounds[0].number = 1;
                dims.highBounds[0].number = m.count;
            }
            StructMember* member = type->AddMember(m.name, &dims, m.type, SymPublic, main, 3);
            if (m.typeName) member->SetTypeName(m.typeName);
            if (m.type == DtypeStrBounded) member->SetStringLengthExpr(ExprTerm::NewByte(main, 8));
            // Bits share their bytes.
            if (m.type == DtypeBit) member->SetOwnStorage(false);
        }
        // The members must be complete by now, with type names, string lengths and bit storage
        // set, since the check covers the whole type.
        EXPECT_EQ(type->Check(), 0);
    }

    // A null type gives a plain byte variable, as for i, and a count of 0 gives a single variable
    // instead of an array.
    Variable* Instance(const char* name, const char* type, uint32_t address, int32_t count = 0) {
        DimRecord dims;
        if (count) {
            dims.count = 1;
            dims.lowBounds[0].number = 1;
            dims.highBounds[0].number = count;
        }
        auto* v = static_cast<Variable*>(
            main->DeclareVariable(name, type ? DtypeStruct : DtypeByte, &dims, 0));
        if (type) v->SetTypeName(type);
        EXPECT_EQ(v->Check(), 0) << name;
        v->MarkUsed();
        v->SetAddress(address, false);
        return v;
    }

    // The chain of a dotted text as the front end builds it: "a.b(2, i).c".
    std::unique_ptr<ExprQualTerm> Chain(const std::string& text) {
        std::unique_ptr<ExprQualTerm> head;
        size_t at = 0;
        // Each pass cuts off one link. The scan starts one past the link's first character, so a
        // leading dot stays with its part: "s.corner.y" becomes "s", ".corner" and ".y". The text
        // must not be empty, because head is used after the loop.
        while (at < text.size()) {
            size_t end = at + 1;
            int depth = 0;
            // A dot splits only at depth 0, so the arguments in parentheses stay with their link.
            while (end < text.size() && (depth || text[end] != '.')) {
                depth += text[end] == '(' ? 1 : text[end] == ')' ? -1 : 0;
                end++;
            }
            std::string part = text.substr(at, end - at);
            ExprList* args = nullptr;
            const size_t open = part.find('(');
            if (open != std::string::npos) {
                // The length leaves out both parentheses: for ".pts(2)" open is 4 and the size is
                // 7, which leaves the one character "2".
                std::string inside = part.substr(open + 1, part.size() - open - 2);
                for (size_t from = 0; from <= inside.size();) {
                    size_t comma = inside.find(',', from);
                    // Without a further comma the length is far too large, and substr cuts it at
                    // the end of the text, so the last argument is taken whole.
                    std::string arg = inside.substr(from, comma - from);
                    Expression* e =
                        std::isdigit(static_cast<unsigned char>(arg[0]))
                            ? ExprTerm::NewConstant(main, DtypeIntegral, std::stoi(arg))
                            : ExprTerm::NewName(main, arg.c_str(), nullptr, false, true);
                    args = args ? (args->Append(e, false), args) : new ExprList(e);
                    if (comma == std::string::npos) break;
                    from = comma + 1;
                }
                // The name loses its arguments here, but open keeps its value and still tells the
                // link below that parentheses were written.
                part = part.substr(0, open);
            }
            auto* link =
                new ExprQualTerm(part.c_str(), args, open != std::string::npos, true, main);
            // The line number is what puts "7: " in front of the messages the tests expect.
            link->SetLine(7);
            if (head)
                head->AppendQualifier(link);
            else
                head.reset(link);
            at = end;
        }
        // The context is set on the head once all links are attached.
        head->SetContext(main, nullptr);
        return head;
    }

    // Bound and checked: the errors.
    int32_t Bind(ExprQualTerm* chain, int32_t mode = 0) {
        // Zero means that neither step found an error. The tests pass mode 2 for terms that are
        // stored to or incremented, and 0 for terms that are read.
        return chain->InferType(mode) + chain->Check(mode, 0);
    }

    // Runs the code in the test interpreter; the console output, or the fault.
    static std::string Run(const std::function<void(Code*)>& emit) {
        Code code(CodeTypeVm);
        emit(&code);
        std::string text;
        // The generated bytes are passed on as assembler source, one DB line each, and the RET
        // added after them ends the program.
        for (uint32_t n = 0; n < code.length; n++)
            text += "  DB " + std::to_string(code.data[n]) + "\n";
        const tqvm::RunResult result = tqvmtest::RunCode(tqvmtest::Boot(text + "  RET\n"));
        // A fault is put in brackets, so it shows up in the failed comparison instead of passing
        // for console output.
        return result.status == tqvm::RunStatus::Ended ? result.console : "[" + result.fault + "]";
    }

    Variable* s = nullptr;
    Variable* arr = nullptr;
    Variable* i = nullptr;
};

// What each chain binds to: the links that remain, the symbol and the type of its value.
TEST_F(QualTermTest, Binding) {
    // Module, namespace and enumeration qualifiers disappear in binding, while structure members
    // keep their links: main.arr(2).level goes from three links to two, but s.corner.y stays at
    // three. DataAddress merges into the link before it, so s.level.DataAddress has two links and
    // its symbol is still level.
    struct Case {
        const char* text;
        int32_t links;
        int32_t lastClass;
        const char* symbol;
        int32_t type;
    } cases[] = {
        {"other.v", 1, TermVarRef, "v", DtypeInt},
        {"Io.rate", 1, TermVarRef, "rate", DtypeInt},
        {"Color.Green", 1, TermEnumMember, "Green", DtypeEnumMbr},
        {"main.s", 1, TermVarRef, "s", DtypeStruct},
        {"s.id", 2, TermVarRef, "id", DtypeByte},
        {"s.corner.y", 3, TermVarRef, "y", DtypeInt},
        {"s.pts(2).x", 3, TermVarRef, "x", DtypeInt},
        {"arr(i).corner.x", 3, TermVarRef, "x", DtypeInt},
        {"main.arr(2).level", 2, TermVarRef, "level", DtypeLong},
        {"s.level.DataAddress", 2, TermDataAddress, "level", TargetAddrType},
        {"s.DataAddress", 1, TermDataAddress, "s", TargetAddrType},
    };
    for (const Case& k : cases) {
        auto chain = Chain(k.text);
        EXPECT_EQ(Bind(chain.get()), 0) << k.text;
        EXPECT_EQ(chain->LinkCount(), k.links) << k.text;
        EXPECT_EQ(chain->FinalTermClass(), k.lastClass) << k.text;
        ASSERT_TRUE(chain->GetSymbol()) << k.text;
        EXPECT_STREQ(chain->GetSymbol()->Name(), k.symbol) << k.text;
        EXPECT_EQ(chain->DataType(), k.type) << k.text;
    }
    // An enumeration member folds to its value.
    auto green = Chain("Color.Green");
    Bind(green.get());
    ExprTerm* value = green->GetConstValue(DtypeAny);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->Word(), 1u);
    // The lookup walks member paths itself.
    auto path = Chain("s.corner.y");
    Bind(path.get());
    // The dotted lookup must return the very symbol the bound chain ended at, not just one of the
    // same name.
    EXPECT_EQ(main->FindSymbol("s.corner.y", nullptr, LookupDotted, 4), path->GetSymbol());
    EXPECT_EQ(Messages(), "");
}

// The members named in a With block are links appended to a copy of its bound term.
TEST_F(QualTermTest, WithBlockMembers) {
    for (const char* target : {"s", "arr(2)", "s.corner", "main.s"}) {
        auto with = Chain(target);
        ASSERT_EQ(Bind(with.get()), 0) << target;
        // The tail is appended to the copy, so the bound term of the block keeps its own links.
        std::unique_ptr<ExprQualTerm> member(static_cast<ExprQualTerm*>(with->Clone(false)));
        // s.corner is already a Point and needs only .y; the other targets are Shapes and go
        // through .corner. The leading dot is kept, as in any later link.
        auto tail = std::string(target) == "s.corner" ? Chain(".y") : Chain(".corner.y");
        member->AppendQualifier(tail.release());
        // The tail got its context as a chain of its own, so it is set again for the joined chain
        // before binding.
        member->SetContext(main, nullptr);
        ASSERT_EQ(Bind(member.get()), 0) << target;
        EXPECT_STREQ(member->GetSymbol()->Name(), "y") << target;
        EXPECT_EQ(member->DataType(), DtypeInt) << target;
        // The text still shows the qualifier that binding dropped: the target main.s gives
        // "main.s.corner.y". The caller frees the buffer.
        char* text = member->ToString(nullptr, 0);
        EXPECT_EQ(std::string(text),
                  std::string(target) + (std::string(target) == "s.corner" ? ".y" : ".corner.y"));
        std::free(text);
    }
    EXPECT_EQ(Messages(), "");
}

TEST_F(QualTermTest, Messages) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"s.zz", "7: reference to undefined identifier or structure member \"s.zz\"\n"},
        {"qq.id", "7: reference to undefined identifier \"qq\"\n"},
        {"s.id(1)", "7: illegal indexing of non-array \"s.id\"\n"},
        {"s.pts(1, 2).x", "7: array \"pts\" requires 1 index expression\n"},
        {"other(1).v", "7: invalid indexing of qualifier \"other\"\n"},
        {"s.f2.DataAddress",
         "7: the DataAddress property cannot be used for variables of type \"Bit\" unless they "
         "are byte-aligned\n"},
        {"s.id.CodeAddress",
         "7: the CodeAddress property can only be used with a subroutine or function\n"},
        {"Color.DataAddress", "7: the DataAddress property can only be used with a data item\n"},
    };
    // The message list grows from case to case, so each comparison takes only the text added since
    // the last one. This also proves that a bad chain is reported exactly once.
    size_t seen = 0;
    for (const Case& k : cases) {
        auto chain = Chain(k.text);
        EXPECT_NE(Bind(chain.get()), 0) << k.text;
        const std::string all = MessageList();
        EXPECT_EQ(all.substr(seen), k.message) << k.text;
        seen = all.size();
        // A chain that failed to bind ends with the undefined type.
        EXPECT_EQ(chain->DataType(), DtypeUndefined) << k.text;
    }
}

// Members of structures, of structures inside them and of arrays of structures, read
// and written, at constant and varying indexes.
TEST_F(QualTermTest, MembersRunInTheInterpreter) {
    auto corner = Chain("s.corner.y");
    ASSERT_EQ(Bind(corner.get()), 0);
    // The member is read straight from its final address 0x0203, low byte first, with no offset
    // added at run time.
    EXPECT_TRUE(VmCodeIs(Vm([&](Code* out) { corner->GenerateCode(&vm, DtypeInt, out, 0); }),
                         Bytes({PSHA_W, 0x03, 0x02}), VmFragment(0, 2)));
    uint32_t offset = 0;
    EXPECT_EQ(corner->HeadVariable(offset), s);
    // The offset is the byte id plus the two bytes of corner.x: 1 + 2 = 3.
    EXPECT_EQ(offset, 3u);
    // Owns the chains until the test ends. The pointers that bound returns stay valid when the
    // vector grows, since only the owners move.
    std::vector<std::unique_ptr<ExprQualTerm>> keep;
    auto bound = [&](const char* text, int32_t mode) {
        keep.push_back(Chain(text));
        EXPECT_EQ(Bind(keep.back().get(), mode), 0) << text;
        return keep.back().get();
    };
    // The value is pushed first, as the write code takes it from the stack.
    auto store = [&](Code* out, const char* text, uint32_t n) {
        out->EmitOpWord(PSHI_W, n);
        bound(text, 2)->GenerateWriteCode(&vm, DtypeInt, out);
    };
    auto print = [&](Code* out, const char* text) {
        bound(text, 0)->GenerateCode(&vm, DtypeInt, out, 0);
        out->EmitOpByte(SCALL, SC_CVTS_I);
        out->EmitOpByte(SCALL, SC_OUTSTR);
        out->EmitOpByte(SCALL, SC_OUTEOL);
    };
    EXPECT_EQ(Run([&](Code* out) {
                  store(out, "s.corner.y", 7);
                  store(out, "s.pts(3).x", 8);
                  // i becomes 2 before any code indexes with it, so arr(i).pts(i).y is
                  // arr(2).pts(2).y.
                  out->EmitOpByte(PSHI_B, 2);
                  out->EmitOpWord(POPA_B, 0x0100);
                  store(out, "arr(i).pts(i).y", 9);
                  // This element differs from the one before only in the outer index, so a wrong
                  // step between Shapes would show in the output.
                  store(out, "arr(1).pts(2).y", 20);
                  // Raises the 9 stored above to the 10 in the expected output. What was written
                  // through i is read back with constant indexes, and the other way round.
                  bound("arr(i).pts(i).y", 2)->IncrementCode(&vm, out);
                  print(out, "s.corner.y");
                  print(out, "s.pts(3).x");
                  print(out, "arr(2).pts(2).y");
                  print(out, "arr(1).pts(i).y");
                  // Bits that share a byte: the second one set, both read.
                  out->EmitOpByte(PSHI_B, 1);
                  // f1 is never stored, so its expected 0 shows that setting f2 leaves the
                  // neighbouring bit alone.
                  bound("s.f2", 2)->GenerateWriteCode(&vm, DtypeBit, out);
                  for (const char* bit : {"s.f1", "s.f2"}) {
                      bound(bit, 0)->GenerateCode(&vm, DtypeByte, out, 0);
                      out->EmitOpByte(SCALL, SC_CVTS_B);
                      out->EmitOpByte(SCALL, SC_OUTSTR);
                      out->EmitOpByte(SCALL, SC_OUTEOL);
                  }
              }),
              "7\r\n8\r\n10\r\n20\r\n0\r\n1\r\n");
    EXPECT_EQ(Messages(), "");
}

TEST_F(QualTermTest, CText) {
    // The declarations were made for the other target; only the code generation switches to C
    // here.
    Target("ATmega328P", CodeTypeC);
    // The wanted type selects the form: a reference gives the address of the member, and a string
    // gives a descriptor, with a cast for the bounded name but not for text. Indexes have the
    // lower bound 1 subtracted, even constant ones, so pts(2) becomes [2 - 1].
    struct Case {
        const char* text;
        int32_t wanted;
        const char* c;
    } cases[] = {
        {"s.corner.y", DtypeInt, "vv_s.vm_corner.vm_y"},
        {"arr(i).pts(2).x", DtypeInt, "vv_arr[vv_i - 1].vm_pts[2 - 1].vm_x"},
        {"s.name", DtypeStr, "vdStrDesc((vdString_t *)&vv_s.vm_name)"},
        {"s.level", DtypeRef, "&vv_s.vm_level"},
        {"s.text", DtypeStr, "vdStrDesc(&vv_s.vm_text)"},
    };
    for (const Case& k : cases) {
        auto chain = Chain(k.text);
        ASSERT_EQ(Bind(chain.get()), 0) << k.text;
        EXPECT_EQ(C([&](Code* out) { chain->GenerateCode(&c, k.wanted, out, 0); }), k.c) << k.text;
    }
    EXPECT_EQ(Messages(), "");
}

}  // namespace
