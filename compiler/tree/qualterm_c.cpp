// Qualified terms in C text: a member named through its variable, or read and written
// at its offset in a variable of another memory.
#include <memory>

#include "common/util/dtype.h"
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/model/variable.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/ctext.h"
#include "compiler/tree/qualterm.h"

// A variable that C can name takes the links as its member path; one of another memory
// is read at the member's offset.
void ExprQualTerm::WriteCMemberRef(CodeGen* gen, Code* code, bool address) {
    Variable* head = Head();
    if (!head) ThrowInternal("missing sym node", line, GetModule());
    if (head->IsDirectlyNamed()) {
        head->EmitStrDesc(gen, code, arguments, next, address);
        return;
    }
    if (ReferenceAfter(this, false)) {
        WriteCReferenced(gen, code, address ? DtypeRef : LastLink()->DataType(), false, nullptr);
        return;
    }
    int32_t memberType = 0;
    std::unique_ptr<Expression> offset(MemberOffset(memberType));
    if (!offset) ThrowInternal("failed to generate structure offset expression", line, GetModule());
    head->EmitReadText(gen, code, address ? DtypeRef : memberType, offset.get());
}

// The RAM data of a member that a variable of another memory reaches through reference
// members: the first reference is read from that memory, the others from RAM. base gets
// the address the last reference holds, offset what lies between it and the member (in
// bits or nibbles for a Bit or Nibble member).
void ExprQualTerm::WriteCReferencedParts(CodeGen* gen, Code* base, Code* offset, bool write) {
    int32_t memberType = 0;
    ExprQualTerm* reference = ReferenceAfter(this, write);
    std::unique_ptr<Expression> cell(SegmentOffset(this, reference, memberType));
    Head()->EmitReadText(gen, base, TargetAddrType, cell.get());
    for (;;) {
        ExprQualTerm* following = ReferenceAfter(reference, write);
        std::unique_ptr<Expression> rest(SegmentOffset(reference, following, memberType));
        if (!following) {
            rest->GenerateCode(gen, TargetAddrType, offset, 0);
            return;
        }
        Code pointer(CodeTypeC);
        pointer.Printf("*(%s *)(", DataTypeCName(TargetAddrType));
        pointer.AppendCode(base, 0);
        pointer.Append(" + ");
        GenerateCEnclosed(gen, rest.get(), TargetAddrType, &pointer);
        pointer.Append(")");
        base->Reset();
        base->AppendCode(&pointer, 0);
        reference = following;
    }
}

// A read of the member (type Ref: its address), or with a value its assignment.
void ExprQualTerm::WriteCReferenced(CodeGen* gen, Code* code, int32_t type, bool write,
                                    Expression* value) {
    Code base(CodeTypeC);
    Code offset(CodeTypeC);
    WriteCReferencedParts(gen, &base, &offset, write);
    const char* b = base.Terminate(0);
    const char* o = offset.Terminate(0);
    if (type == DtypeBit || type == DtypeNibble) {
        Variable::BitNibCallHead(code, write ? AccessSet : AccessGet, type);
        code->Printf("(%s), %s%s", b, o, write ? ", " : ")");
        if (write) {
            value->GenerateCode(gen, type, code, 0);
            code->Append(");");
        }
        return;
    }
    if (type == DtypeStr) {
        code->Printf(
            write ? "vdStrCopy((vdString_t *)(%s + %s), " : "vdStrDesc((vdString_t *)(%s + %s))", b,
            o);
        if (write) {
            value->GenerateCode(gen, DtypeStr, code, 0);
            code->Append(");");
        }
        return;
    }
    Code cType(CodeTypeC);
    if (type == DtypeAddressStore)
        cType.Append(DataTypeCName(TargetAddrType));
    else
        gen->EmitSymbolType(LastLink()->GetSymbol(), &cType, "", "");
    const char* t = cType.Terminate(0);
    if (type == DtypeRef || Variable::IsAggregateType(type)) {
        code->Printf("((%s *)(%s + %s))", t, b, o);
        return;
    }
    code->Printf(write ? "*(%s *)(%s + %s) = " : "(*(%s *)(%s + %s))", t, b, o);
    if (!write) return;
    value->GenerateCode(gen, type == DtypeAddressStore ? TargetAddrType : type, code, 0);
    code->Append(";");
}

void ExprQualTerm::AssignCode(CodeGen* gen, Code* code, Expression* value) {
    CheckBounds();
    if (!SelectsMember()) {
        LastLink()->ExprTerm::AssignCode(gen, code, value);
        return;
    }
    Variable* head = Head();
    const int32_t type = LastLink()->DataType();
    // A reference member takes the address it is to hold.
    if (LastLink()->TermClass() == TermDataAddress && head->IsDirectlyNamed()) {
        const uint32_t start = code->Size();
        head->EmitCName(gen, code, 0);
        head->WriteCElementRef(gen, code, start, arguments, next,
                               head->MembersThroughPointer(arguments));
        code->Append(" = ");
        gen->EmitSymbolType(LastLink()->GetSymbol(), code, "(", " *)");
        value->GenerateCode(gen, DtypeAny, code, 0);
        code->Append(";");
        return;
    }
    if (head->IsDirectlyNamed()) {
        head->EmitStrAssign(gen, code, type, arguments, next, value);
        return;
    }
    if (ReferenceAfter(this, true)) {
        const bool address = LastLink()->TermClass() == TermDataAddress;
        WriteCReferenced(gen, code, address ? DtypeAddressStore : type, true, value);
        return;
    }
    int32_t memberType = 0;
    std::unique_ptr<Expression> offset(MemberOffset(memberType));
    if (!offset) ThrowInternal("failed to generate structure offset expression", line, GetModule());
    // A String member holds what its own length allows, whatever follows it.
    auto* member = AsVariable(LastLink()->GetSymbol());
    const uint32_t capacity = member ? ReferenceVar::StringRoom(member->ElementSize(), 0) : 0;
    head->EmitAssignAt(gen, code, type, value, offset.get(), capacity);
}

void ExprQualTerm::AssignStringCode(CodeGen* gen, Code* code, Expression* value) {
    if (DataType() != DtypeStr)
        ThrowInternal("unsupported variable type for assignment", line, GetModule());
    AssignCode(gen, code, value);
}
