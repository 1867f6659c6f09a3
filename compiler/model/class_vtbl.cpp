// Virtual tables: the slots of the virtual methods, their final numbering once the used
// methods are known, the tables as C data or as program-memory data of TQVM code, and
// the table pointer every object of a hierarchy with virtual methods carries first.
#include "compiler/model/class.h"

#include <string>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "compiler/model/classmember.h"
#include "compiler/model/method.h"
#include "compiler/model/progvar.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/target/codegen.h"

namespace {

// The bytes of one table entry: a code address.
constexpr uint32_t EntrySize = 2;

// The test is inverted: a clear OptUnreferencedCode bit on the symbol means its code stays
// although nothing refers to it.
bool KeepsUnreferenced(const Symbol* s) { return !(s->BlockOptionBits() & OptUnreferencedCode); }

// Whether a method of a class takes part in the final table.
bool InUse(const Method* m) { return m->IsReferenced() || m->IsKept() || KeepsUnreferenced(m); }

// An abstract method's entry stays empty unless its body is kept: only an object of a
// derived class, whose table holds the override, is ever called through it.
bool EntryIsEmpty(const Method* m) { return m->IsAbstract() && !m->IsKept(); }

}  // namespace

// ---- Slots ----

int32_t Class::AssignVirtualSlots() {
    // The flag is set before the recursion, so a class reached again through another derived or
    // including class returns 0 and its errors are counted once.
    if (slotsAssigned) return 0;
    slotsAssigned = true;
    int32_t errors = 0;
    // The base goes first because its slot count and table are the starting point here, and an
    // override below reads the declared slot of a method further up.
    if (base) {
        errors += base->AssignVirtualSlots();
        // The table starts as a copy of the base's, so an index in it equals a declared slot. With
        // base slots 0 and 1, a class that overrides slot 1 and adds one virtual method ends with
        // the base's entry 0, its own entry 1 and the new method at 2.
        if (hasVirtual && virtualTable.Count() == 0) virtualTable.AppendFrom(base->virtualTable, 0);
        slotCount = base->slotCount;
    }
    // Included classes need their slots by now, since an override of one of their methods copies
    // the slot number from there.
    for (int32_t i = 0; i < mixinMembers.Count(); i++)
        if (Class* included = static_cast<MixinMember*>(mixinMembers.At(i))->MemberClass())
            errors += included->AssignVirtualSlots();
    for (Symbol* s = memberTable->Head(); s; s = s->NextInTable()) {
        if (s->Kind() != SymMethod) continue;
        // The member table links one method per name; its overloads hang off that method and take
        // slots of their own.
        for (auto* m = static_cast<Method*>(s); m; m = static_cast<Method*>(m->NextOverload())) {
            // An abstract method makes its class abstract whether or not an override
            // has been seen yet.
            if (m->IsAbstract()) ownAbstracts = true;
            if (!m->IsVirtual()) continue;
            Method* overriddenMethod = m->Overridden();
            Class* introducer = this;
            if (!overriddenMethod) {
                // Counting the slot and adding the entry belong together. If one happened without
                // the other, later overrides would replace the wrong entry.
                m->SetSlot(slotCount++);
                virtualTable.Add(m);
            } else if (Class* included = m->MixinClass()) {
                // An override of an included class's method has a slot number from that class's
                // numbering. It is therefore recorded with the mixin member and leaves this
                // class's own table alone, where the same number may belong to another method.
                MixinMember* member = MixinMemberFor(included);
                if (!member) ThrowInternal("missing mixin member", line, GetModule());
                m->SetSlot(overriddenMethod->DeclaredSlot());
                member->SetOverride(m);
                introducer = included;
            } else {
                m->SetSlot(overriddenMethod->DeclaredSlot());
                // The override takes the place of the inherited entry, so the table does not grow.
                virtualTable.SetAt(m->DeclaredSlot(), m, true);
            }
            // The search for the slot's range starts in the class whose numbering the slot belongs
            // to: the included class for a mixin override, otherwise this one.
            introducer->AddSlotOverride(m);
        }
    }
    // A class with abstract methods of its own becomes abstract and is excused from the check;
    // what it leaves open is collected when a concrete class derived from it is checked.
    if (ownAbstracts) {
        flags |= ClassAbstract;
        return errors;
    }
    if (!(flags & ClassAbstract) && !IsImported()) errors += CheckMissingAbstracts();
    return errors;
}

// The abstract methods of an abstract base or included class must be implemented here.
int32_t Class::CheckMissingAbstracts() {
    StringList signatures(true);
    // The walk starts from the base and not from this class, so the list holds what was open
    // before this class's own methods are considered.
    if (base && (base->Flags() & ClassAbstract)) base->CollectAbstracts(base, signatures);
    for (int32_t i = 0; i < mixinMembers.Count(); i++) {
        Class* included = static_cast<MixinMember*>(mixinMembers.At(i))->MemberClass();
        if (included && (included->Flags() & ClassAbstract))
            included->CollectAbstracts(included, signatures);
    }
    std::string missing;
    int32_t count = 0;
    for (int32_t i = 0; i < signatures.Count(); i++) {
        // A signature that can be found from this class is implemented and drops out of the
        // report.
        if (FindBySignature(signatures.GetAt(i), true)) continue;
        // The separator goes in front of the second and later signatures, so the list has no
        // trailing line break, and its indent matches the one in the message text.
        if (count++) missing += "\n    ";
        missing += signatures.GetAt(i);
    }
    if (!count) return 0;
    Error(MsgError,
          count == 1 ? "class \"%s\" must provide a method with the following signature:\n    %s\n"
                     : "class \"%s\" must provide methods with the following signatures:\n    %s\n",
          Name(), missing.c_str());
    // However many signatures are missing, they share one message and count as one error.
    return 1;
}

// The signatures still abstract along a class's chain, base first.
void Class::CollectAbstracts(const Class* from, StringList& signatures) const {
    // Base first matters: the base adds an abstract signature, and an implementation further down
    // then finds it in the list and removes it. In the opposite order the implementation would
    // find nothing to remove and the signature would be reported as open.
    if (from->base) CollectAbstracts(from->base, signatures);
    for (int32_t i = 0; i < from->mixinMembers.Count(); i++)
        if (Class* included = static_cast<MixinMember*>(from->mixinMembers.At(i))->MemberClass())
            CollectAbstracts(included, signatures);
    for (Symbol* s = from->memberTable->Head(); s; s = s->NextInTable()) {
        if (s->Kind() != SymMethod) continue;
        for (auto* m = static_cast<Method*>(s); m; m = static_cast<Method*>(m->NextOverload())) {
            // The list is matched by signature, so an overload with other parameters does not
            // satisfy an abstract method. An abstract redeclaration below an implementation puts
            // the signature back.
            const int index = signatures.Find(m->GetSignature());
            if (m->IsAbstract() && index < 0)
                signatures.Add(m->GetSignature());
            else if (!m->IsAbstract() && index >= 0)
                signatures.RemoveAt(index);
        }
    }
}

// The class whose slot range holds the method's slot lists the method as a target.
void Class::AddSlotOverride(Method* method) {
    const int32_t slot = method->DeclaredSlot();
    // A class covers the slots from firstSlot up to but not including slotCount. With firstSlot 3
    // and slotCount 5 it holds slots 3 and 4, and a method with slot 1 is passed on to a class
    // further up the chain.
    for (Class* c = this; c; c = c->base) {
        if (slot < c->firstSlot || slot >= c->slotCount) continue;
        // The lists are indexed relative to firstSlot and made on demand; slots skipped on the way
        // get empty lists so that the index stays valid.
        const int32_t index = slot - c->firstSlot;
        while (c->slotOverrides.Count() <= index) c->slotOverrides.Add(new SymList(false));
        static_cast<SymList*>(c->slotOverrides.GetAt(index))->Add(method, true);
        return;
    }
}

// This lookup mirrors AddSlotOverride. The result is null when no class of the chain covers the
// slot or when no list was made for it, so a caller has to handle null as well as an empty list.
SymList* Class::SlotOverrides(int32_t slot) const {
    for (const Class* c = this; c; c = c->base) {
        if (slot < c->firstSlot || slot >= c->slotCount) continue;
        const int32_t index = slot - c->firstSlot;
        return index < c->slotOverrides.Count()
                   ? static_cast<SymList*>(c->slotOverrides.GetAt(index))
                   : nullptr;
    }
    return nullptr;
}

// ---- Final numbering ----

void Class::PrepareClassTables(ObjPtrList& classes) {
    // Marking runs over the whole list before numbering starts, because a derived class can still
    // bring a base method into use. Numbering a base earlier would leave that method without a
    // final slot.
    for (int32_t i = 0; i < classes.Count(); i++) {
        auto* c = static_cast<Class*>(classes.GetAt(i));
        if (c->IsReferenced()) c->MarkVirtualUses();
    }
    for (int32_t i = 0; i < classes.Count(); i++) {
        auto* c = static_cast<Class*>(classes.GetAt(i));
        // Unreferenced classes are not started from here, but a referenced class numbers its base
        // and included classes through the recursion.
        if (c->IsReferenced()) c->NumberUsedVirtuals();
    }
    // A call through a slot reaches only methods of classes in use.
    for (int32_t i = 0; i < classes.Count(); i++) {
        auto* c = static_cast<Class*>(classes.GetAt(i));
        for (int32_t k = 0; k < c->slotOverrides.Count(); k++) {
            auto* list = static_cast<SymList*>(c->slotOverrides.GetAt(k));
            // Running from the end keeps the remaining indexes valid when an entry is removed.
            for (int32_t n = list->Count() - 1; n >= 0; n--) {
                Class* owner = static_cast<Method*>(list->At(n))->OwnerClass();
                if (owner && !owner->IsReferenced()) list->RemoveAt(n);
            }
        }
    }
}

// A method a call through the table can reach is in use when the method it overrides is;
// a method in use keeps the one it overrides in the table.
void Class::MarkVirtualUses() {
    // The mark is set first, so a class shared by several derived classes is handled once.
    // NumberUsedVirtuals relies on this when it calls here again.
    if (marksDone) return;
    marksDone = true;
    // With the base done first, a use found there has already been marked when the override in
    // this class looks at it.
    if (base) base->MarkVirtualUses();
    for (int32_t i = 0; i < mixinMembers.Count(); i++)
        if (Class* included = static_cast<MixinMember*>(mixinMembers.At(i))->MemberClass())
            included->MarkVirtualUses();
    // Constructor, destructor and assignment method are finished explicitly, as the loop below
    // passes over methods with a special kind. The constructor with optional arguments stands in
    // when there is no default one.
    if (Method* construct = defaultConstructor ? defaultConstructor : optionalArgsConstructor)
        construct->Finish();
    if (destructor) destructor->Finish();
    if (assignMethod) assignMethod->Finish();
    for (Symbol* s = memberTable->Head(); s; s = s->NextInTable()) {
        if (s->Kind() != SymMethod) continue;
        for (auto* m = static_cast<Method*>(s); m; m = static_cast<Method*>(m->NextOverload())) {
            if (m->SpecialKind() != SpecialNone) continue;
            if (Method* overriddenMethod = m->Overridden()) {
                overriddenMethod->Finish();
                m->Finish();
                // Use spreads both ways between the pair. A call through the base's method may
                // land in the override, and a used override needs the overridden method's final
                // slot for its own entry.
                if (overriddenMethod->IsReferenced() && !m->IsReferenced()) m->MarkUsed();
                if (m->IsReferenced() && !overriddenMethod->IsReferenced())
                    overriddenMethod->MarkUsed();
            }
            // A method called only from expressions is finished here, as a called
            // Sub is by its call statement.
            if (!m->IsFinished() && (m->IsReferenced() || m->IsKept() || KeepsUnreferenced(m)))
                m->Finish();
        }
    }
}

void Class::NumberUsedVirtuals() {
    if (numbered) return;
    numbered = true;
    // This does nothing if the marks are done; otherwise it makes sure that use is settled before
    // a number is given out.
    MarkVirtualUses();
    if (base) {
        base->NumberUsedVirtuals();
        // Numbering continues after the base's used slots, so an inherited entry has the same
        // position in the tables of base and derived class.
        usedSlotCount = base->usedSlotCount;
    }
    for (int32_t i = 0; i < mixinMembers.Count(); i++)
        if (Class* included = static_cast<MixinMember*>(mixinMembers.At(i))->MemberClass())
            included->NumberUsedVirtuals();
    for (Symbol* s = memberTable->Head(); s; s = s->NextInTable()) {
        if (s->Kind() != SymMethod) continue;
        for (auto* m = static_cast<Method*>(s); m; m = static_cast<Method*>(m->NextOverload())) {
            // Unused virtual methods get no final slot, which closes the gaps. If declared slots
            // 0, 1 and 2 are new here and 1 is unused, the final slots are 0 and 1, counted from
            // the base's used slots.
            if (m->SpecialKind() != SpecialNone || !m->IsVirtual() || !InUse(m)) continue;
            // An override shares the final slot of the method it overrides. That number exists
            // already because base and included classes were numbered above.
            if (Method* overriddenMethod = m->Overridden())
                m->SetFinalSlot(overriddenMethod->FinalSlot());
            else
                m->SetFinalSlot(static_cast<uint32_t>(usedSlotCount++));
        }
    }
}

// ---- Tables ----

void Class::WriteVirtualTables(ObjPtrList& classes, CodeGen* gen, UniquePtrList* output) {
    for (int32_t i = 0; i < classes.Count(); i++) {
        auto* c = static_cast<Class*>(classes.GetAt(i));
        if (!c->IsCpp()) c->WriteTables(gen, output);
    }
}

void Class::WriteTables(CodeGen* gen, UniquePtrList* output) {
    // Without an output list nothing is marked as written, so a later call that has one can still
    // write the tables.
    if (tablesWritten || !output) return;
    // A class that is not referenced itself still needs its table while derived classes in use
    // count on it. The early return leaves tablesWritten clear in case that changes.
    if (!IsReferenced() && derivedUseCount <= 0) return;
    tablesWritten = true;
    if (vtableVariable) WriteVirtualTable(gen, output, virtualTable, nullptr);
    for (int32_t i = 0; i < mixinMembers.Count(); i++)
        static_cast<MixinMember*>(mixinMembers.At(i))->WriteTable(gen, output);
}

// The name of the data: "$" + block + "." + class (+ "." + member) + ".vtbl".
ProgVar* Class::NewTableVariable(MixinMember* member) {
    // A class Shape in block Main gives "$Main.Shape.vtbl", and its member Io gives
    // "$Main.Shape.Io.vtbl". A block without a name leaves just the "$" before the first dot.
    std::string name =
        std::string("$") + (block && block->Name() ? block->Name() : "") + "." + Name();
    if (member) name = name + "." + member->Name();
    name += ".vtbl";
    auto* table = new ProgVar(name.c_str(), DtypeUInt, 0, block);
    table->SetLine(line);
    table->Resolve();
    if (Compiler* compiler = GetCompiler())
        compiler->Trace(member ? 35 : 34, member ? static_cast<Symbol*>(member) : this, line);
    return table;
}

// The table's definition and the assignments to table pointers both take the C name from here, so
// the two stay in step. A class with the C name Shape and a member Io gives "Shape_Io__vtbl".
void Class::WriteTableName(CodeGen* gen, Code* out, MixinMember* member) {
    EmitCName(gen, out, 0);
    if (member) {
        out->Append("_");
        out->Append(member->Name());
    }
    out->Append("__vtbl");
}

void Class::WriteVirtualTable(CodeGen* gen, UniquePtrList* output, ObjPtrList& table,
                              MixinMember* member) {
    if (!output || table.Count() == 0 || IsCpp()) return;
    // With a member, the owner supplies the table's name while the slot counts checked below are
    // still those of this class, so the table passed in has to follow this class's numbering.
    Class* owner = member ? member->OwnerClass() : this;
    ProgVar* variable = member ? member->TableVariable() : vtableVariable;
    if (!variable) return;
    // The table must hold at least the declared slots and no fewer entries than there are used
    // ones. A mismatch means the earlier passes disagree, and indexing by slot would give wrong
    // entries.
    if (table.Count() < slotCount)
        ThrowInternal("unexpected virtual method count", line, GetModule());
    if (usedSlotCount > table.Count())
        ThrowInternal("unexpected virtual table size", line, GetModule());
    Code* data = variable->CodeBuffer();
    // The buffer is rebuilt from empty, so content from an earlier run cannot mix with the new
    // entries.
    data->Reset();
    uint32_t entries = 0;
    if (WritesC(gen)) {
        Code name(CodeTypeC);
        owner->WriteTableName(gen, &name, member);
        // The name is read as a C string below and therefore needs its terminating zero.
        name.Terminate(0);
        const char* tableName = reinterpret_cast<const char*>(name.data);
        for (int32_t i = 0; i < table.Count(); i++) {
            auto* m = static_cast<Method*>(table.GetAt(i));
            // Methods outside the final table are skipped and the rest close up, so in C text an
            // entry's position comes from the order of the table and not from FinalSlot().
            if (!m || !m->InFinalTable()) continue;
            // The array's head waits for the first entry that is really used, since a table
            // without one is written as a define and not as an empty array.
            if (entries++ == 0) {
                data->Printf("static const vdVirtPtr_t %s[]", tableName);
                if (gen->mode == CodeTypeCpp) data->Printf(" VD_SET_NAME(%s)", tableName);
                if (TargetUsesProgMem()) data->Append(" VD_PROGMEM");
                data->Append(" =\n{\n");
            } else {
                data->Append(",\n");
            }
            data->Append("\t(vdVirtPtr_t)");
            if (EntryIsEmpty(m))
                data->Append("NULL");
            else
                m->EmitCName(gen, data, 0);
        }
        // With no entries the table's name is defined as NULL, so C text that mentions it still
        // compiles.
        if (entries)
            data->Append("\n};\n");
        else
            data->Printf("#define %s\t\tNULL\n", tableName);
    } else {
        // The zero fill gives entries that are not set below the value 0. Three used slots make 6
        // bytes, and the method with final slot 2 goes to byte 4.
        data->FillBytes(0, static_cast<uint32_t>(usedSlotCount) * EntrySize);
        for (int32_t i = 0; i < table.Count(); i++) {
            auto* m = static_cast<Method*>(table.GetAt(i));
            if (!m || !m->InFinalTable()) continue;
            const uint32_t at = m->FinalSlot() * EntrySize;
            // The entry is counted before the bounds test, so one that does not fit still shows up
            // in the element count check at the end.
            entries++;
            if (at + EntrySize > data->Size()) continue;
            if (EntryIsEmpty(m)) continue;
            // A method that has its address is stored directly; for another a symbol reference is
            // left at this position.
            if (m->AddressKnown())
                data->PutWord(at, m->Address());
            else
                data->AddSymbolRef(m, at, true);
        }
        // When slots are in use but no method filled one, the data shrinks to a single zero entry;
        // the element count below becomes 1 to match.
        if (entries == 0 && usedSlotCount) data->length = EntrySize;
        if (data->Size()) output->Add(variable);
    }
    if (entries > static_cast<uint32_t>(usedSlotCount))
        ThrowInternal("unexpected virtual table element count", line, GetModule());
    // C text without entries has no array and so no elements. The dimension is given as an upper
    // bound: three entries make 0 to 2.
    const uint32_t elements = entries ? entries : (WritesC(gen) || !usedSlotCount ? 0 : 1);
    if (elements) {
        variable->MarkUsed();
        variable->SetSingleDimension(0, static_cast<int32_t>(elements) - 1, true);
    }
}

void Class::ListVirtualTable(FILE* file) { ListTable(file, virtualTable, vtableVariable); }

void Class::ListTable(FILE* file, ObjPtrList& table, ProgVar* variable) {
    Code* data = variable ? variable->CodeBuffer() : nullptr;
    if (!file || !data || data->Size() < EntrySize || table.Count() == 0) return;
    std::fprintf(file, "\nVirtual Table: %s\n", variable->Name());
    uint32_t entries = 0;
    for (int32_t i = 0; i < table.Count(); i++) {
        auto* m = static_cast<Method*>(table.GetAt(i));
        if (!m || !m->InFinalTable()) continue;
        // The position is counted over the listed methods, with the same filter as when the table
        // was written.
        const uint32_t at = entries * EntrySize;
        if (at + EntrySize > data->Size()) break;
        entries++;
        data->DumpHexInline(file, at, EntrySize);
        Class* owner = m->OwnerClass();
        std::fprintf(file, " - %s::%s\n", owner ? owner->Name() : "", m->GetSignature());
    }
    // A table without listed methods still shows its first word, which the size test at the top
    // has made sure of.
    if (entries) return;
    data->DumpHexInline(file, 0, EntrySize);
    std::fputc('\n', file);
}

// The address of the table, pushed; 0 for a class whose table is empty.
void Class::PushTableAddress(Code* code) {
    // Code that needs the address requires a table variable, even when the class has no used slots
    // and 0 is pushed.
    if (!vtableVariable) ThrowInternal("missing virtual table", line, GetModule());
    if (usedSlotCount == 0) {
        code->EmitOpWord(PSHI_W, 0);
        return;
    }
    vtableVariable->EmitRef(code, PSHI_W, 2);
}

// The pointer is the first word of the object.
void Class::InitTablePointer(CodeGen* gen, Code* code, Symbol* object, uint32_t indent) {
    // Classes without a table pointer produce no code here, which leaves their table helper empty
    // and lets callers omit the call.
    if (!(hasVirtual || needsVtablePointer) || !vtablePointerMember || !object) return;
    if (WritesC(gen)) {
        code->Indent(indent);
        object->EmitCName(gen, code, 0);
        code->Append("->");
        // The path may lead into a base part, but the table assigned is this class's own, so an
        // object of a derived class ends up with the derived table.
        WritePointerPath(gen, code);
        code->Append(" = ");
        if (usedSlotCount)
            WriteTableName(gen, code, nullptr);
        else
            code->Append("(vdVirtPtr_t)0");
        code->Append(";\n");
        return;
    }
    auto* variable = AsVariable(object);
    if (!variable) return;
    // The address is pushed first because the store takes its value from the stack.
    PushTableAddress(code);
    variable->EmitVmStoreElement(gen, TargetAddrType, code, nullptr, 0);
}

void Class::WritePointerPath(CodeGen* gen, Code* out) {
    const Class* c = this;
    // One "bc." is written for each level between this class and the one that owns the pointer: an
    // owner two levels up gives "bc.bc." and then the member's name.
    for (; c && !c->ownsVtablePointer; c = c->base) out->Append("bc.");
    if (vtablePointerMember) vtablePointerMember->EmitCName(gen, out, 0);
}

uint32_t Class::VtblPtrOffset() const {
    for (const Class* c = this; c; c = c->base)
        if (c->ownsVtablePointer) return c->base ? c->base->DataSize() : 0;
    return 0;
}
