// Class resolution and checks: the base class, the included classes and the members taken
// over from them, the overrides of methods, the attributes, the table pointer, the layout
// of the members, and the passes over the methods.
#include "compiler/model/class.h"

#include <cstring>
#include <string>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "compiler/model/classmember.h"
#include "compiler/model/method.h"
#include "compiler/model/progvar.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/codegen.h"

namespace {

// The class a name names from a scope; the symbol found (class or not) goes to found.
Class* LookupClass(Block* scope, const char* name, Symbol*& found) {
    // A null scope finds nothing. The symbol is handed back even when it is no class, so callers
    // can tell an undefined name from a name of the wrong kind in their messages.
    found = scope ? scope->FindSymbol(name, nullptr, 0, 4) : nullptr;
    return found && found->Kind() == SymClass ? static_cast<Class*>(found) : nullptr;
}

bool IsRoutine(const Symbol* s) { return s->Kind() == SymMethod || s->Kind() == SymProcedure; }

// The result is null when the symbol belongs to no class, so callers test it before they use its
// name.
Class* ClassOfSymbol(const Symbol* s) { return dynamic_cast<Class*>(s->GetClass()); }

}  // namespace

// ---- Resolution ----

int32_t Class::Resolve() {
    // The class is marked as resolved before the work starts. A second request, also one that
    // comes back through a cycle of bases or inclusions, returns 0 and reports nothing twice.
    if (busy || resolved) return 0;
    resolved = true;
    busy = true;
    // The base must come first, because the checks of the included classes compare against it.
    // Overrides need both the base and the mixin list, so they are resolved after these.
    int32_t errors = ResolveBase();
    errors += ResolveMixins();
    busy = false;
    errors += ResolveOverrides();
    errors += ImportMixinMembers();
    return errors;
}

// The base named after Extends; a class derived from a C++ class is C++ too.
int32_t Class::ResolveBase() {
    if (!baseName) return 0;
    Symbol* found = nullptr;
    Class* named = LookupClass(block, baseName, found);
    // A name that finds nothing and a name that finds something other than a class get different
    // messages. In both cases base stays null and the class goes on as one without a base.
    if (!found) return Error(MsgError, "undefined base class \"%s\"", baseName);
    if (!named) return Error(MsgError, "\"%s\" is not a known class", baseName);
    // The named class is resolved first so that its own base and inclusions are known when
    // Contains searches them for this class.
    int32_t errors = named->Resolve();
    // The low twelve bits are masked out and stay this class's own; the bits above them are added
    // from the base.
    flags |= named->Flags() & ~0xFFFu;
    // The link is not made when it would close a cycle. Many loops follow base until it is null,
    // and they would never end on a cycle.
    if (named->Contains(this)) {
        Error(MsgError, "base class \"%s\" would result in a recursive class definition", baseName);
        return errors + 1;
    }
    named->derivedClasses.Add(this, true);
    base = named;
    return errors;
}

int32_t Class::ResolveMixins() {
    int32_t errors = 0;
    // A null list of names means that nothing is included, and the test in the loop condition
    // covers it.
    for (int32_t i = 0; includedNames && i < includedNames->Count(); i++)
        errors += ResolveMixinName(includedNames->GetAt(i));
    return errors;
}

int32_t Class::ResolveMixinName(const char* name) {
    Symbol* found = nullptr;
    Class* included = LookupClass(block, name, found);
    if (!found) return Error(MsgError, "attempt to include undefined class \"%s\"", name);
    if (!included) return Error(MsgError, "\"%s\" is not a known class", name);
    // The tests that refuse a name outright come before the class is resolved and before a member
    // is made, so a refused inclusion leaves no trace in the tables.
    if (MixinMemberFor(included))
        return Error(MsgError, "the class \"%s\" is included more than once", name);
    if (included == base)
        return Error(MsgError, "invalid attempt to include the base class \"%s\"", name);
    if (base && base->Contains(included))
        return Error(MsgError,
                     "invalid attempt to include a parent or component of the base class \"%s\"",
                     base->Name());
    // This guards against a class that would hold itself as a part, directly or through others,
    // and so could not be given a size.
    if (included->Contains(this))
        return Error(MsgError,
                     "including class \"%s\" would result in a recursive class definition", name);
    int32_t errors = included->Resolve();
    bool conflict = false;
    for (int32_t i = 0; i < mixinMembers.Count(); i++) {
        Class* earlier = static_cast<MixinMember*>(mixinMembers.At(i))->MemberClass();
        // Containment is tested in both directions. If B contains A, including A after B is
        // refused, and so is including B after A. The loop goes on after a conflict so that each
        // one gets its message.
        if (!earlier || (!earlier->Contains(included) && !included->Contains(earlier))) continue;
        Error(MsgError, "including class \"%s\" conflicts with earlier inclusion of \"%s\"", name,
              earlier->Name());
        errors++;
        conflict = true;
    }
    if (conflict) return errors;
    // The part is an ordinary public member with a made-up name: including a class Timer adds the
    // member "_mixin_Timer" on the line of the class itself.
    std::string memberName = std::string("_mixin_") + included->Name();
    ClassMember* member = AddMember(memberName.c_str(), nullptr, DtypeUserType, included->Name(),
                                    SymPublic, block, line, true);
    if (!member) return errors;
    member->SetUserType(included);
    member->SetDataType(DtypeClass);
    // The member is now in the member table and in this list. Other methods cast the entries of
    // the list to MixinMember, so nothing else may be added to it.
    mixinMembers.Add(member);
    return errors;
}

// Every ordinary method that has the signature of a method of the base chain overrides
// it; failing that, of an included class.
int32_t Class::ResolveOverrides() {
    int32_t errors = 0;
    for (Symbol* s = memberTable->Head(); s; s = s->NextInTable()) {
        if (s->Kind() != SymMethod) continue;
        for (auto* m = static_cast<Method*>(s); m; m = static_cast<Method*>(m->NextOverload())) {
            // The signature has to be resolved before it is used for the search below. This is
            // done for special methods too, although they take no part in overriding.
            errors += m->ResolveSignature();
            if (m->SpecialKind() != SpecialNone) continue;
            const char* signature = m->GetSignature();
            // The base chain goes first. When it has the signature, the included classes are not
            // searched, and the method keeps no mixin class, which CheckImportedMethods relies on
            // later.
            if (Method* found = base ? base->FindBySignature(signature, false) : nullptr) {
                MarkOverride(this, m, found);
                continue;
            }
            for (int32_t i = 0; i < mixinMembers.Count(); i++) {
                auto* member = static_cast<MixinMember*>(mixinMembers.At(i));
                Class* included = member->MemberClass();
                Method* found = included ? included->FindBySignature(signature, false) : nullptr;
                if (!found) continue;
                // The method remembers which included class it overrides, and the member is told
                // that it has overrides. The first included class with the signature wins, as the
                // break ends the search.
                m->SetMixinClass(included);
                member->SetHasOverrides();
                MarkOverride(included, m, found);
                break;
            }
        }
    }
    return errors;
}

void Class::MarkOverride(Class* from, Method* method, Method* overriddenMethod) {
    // Both methods become virtual, since the overridden one may not have been so until a derived
    // or including class redefined it.
    method->SetFlagBits(ClassVirtual, ClassVirtual);
    method->SetOverridden(overriddenMethod);
    overriddenMethod->SetFlagBits(ClassVirtual, ClassVirtual);
    Class* last = overriddenMethod->OwnerClass();
    // Each class from the given one up to the owner of the overridden method gets virtual methods.
    // If C derives from B and B from A, and C overrides a method of A, all three are marked. For a
    // mixin the walk starts at the included class, not at the including one.
    for (Class* c = from; c; c = c->base) {
        c->hasVirtual = true;
        if (c == last) break;
    }
    // A C++ compiler keeps its own table pointer, so none is requested for such a class.
    if (from->IsCpp()) return;
    Class* root = from;
    while (root->base) root = root->base;
    // The request goes to the root, not to the class at hand, so that the pointer has the same
    // place in objects of the entire hierarchy.
    root->needsVtablePointer = true;
}

// The members of the included classes (and their ancestors) that are neither private
// nor special are taken over; methods of one signature from two included classes clash.
int32_t Class::ImportMixinMembers() {
    if (mixinMembers.Count() == 0) return 0;
    if (!mixinImports) mixinImports = new AltSymTab(block, SymTabLocal);
    int32_t errors = 0;
    for (int32_t i = 0; i < mixinMembers.Count(); i++) {
        auto* member = static_cast<MixinMember*>(mixinMembers.At(i));
        // The walk goes from the included class up to its root, so a name is entered first by the
        // most derived class that has it.
        for (Class* c = member->MemberClass(); c; c = c->base)
            errors += ImportClassMembers(c, member);
    }
    return errors;
}

int32_t Class::ImportClassMembers(Class* from, MixinMember*) {
    int32_t errors = 0;
    for (Symbol* s = from->MemberSymTab()->Head(); s; s = s->NextInTable()) {
        if (s->IsPrivate() || SpecialKindOf(s->Name()) != SpecialNone) continue;
        // A data member that is listed in this table but owned by another class is skipped here;
        // it is taken over where its owner is visited.
        if (s->Kind() == SymClassMember && static_cast<ClassMember*>(s)->OwnerClass() != from)
            continue;
        Symbol* present = mixinImports->Lookup(s->Name(), 0);
        if (!present) {
            mixinImports->Add(s);
            continue;
        }
        // The same symbol can be met twice, for instance through an ancestor shared by two
        // included classes, and that is no conflict.
        if (present == s) continue;
        if (IsRoutine(s) && IsRoutine(present)) {
            // Methods with one name can live side by side when their signatures differ, so the
            // overloads are compared one by one instead of by name.
            for (auto* m = static_cast<Method*>(s); m; m = static_cast<Method*>(m->NextOverload()))
                errors += ImportMethod(m, present);
            continue;
        }
        if (s->Kind() == present->Kind()) continue;
        Class* presentClass = ClassOfSymbol(present);
        Error(MsgError,
              "member \"%s\" of mixin class \"%s\" conflicts with a member of mixin class \"%s\"",
              s->Name(), presentClass ? presentClass->Name() : "", from->Name());
        errors++;
    }
    return errors;
}

int32_t Class::ImportMethod(Method* method, Symbol* present) {
    Class* mixinClass = method->OwnerClass();
    for (auto* p = static_cast<Method*>(present); p; p = static_cast<Method*>(p->NextOverload())) {
        if (!StringsEqual(p->GetSignature(), method->GetSignature(), true)) continue;
        if (p == method) return 0;
        Class* presentClass = p->OwnerClass();
        // When the two owners are related by derivation, the methods are one method and its
        // redefinition. The entry already present stays and nothing is reported.
        if (presentClass && IsDerivedFrom(mixinClass, presentClass)) return 0;
        Error(
            MsgError,
            "method with signature \"%s\" of mixin class \"%s\" conflicts with mixin class \"%s\"",
            method->GetSignature(), mixinClass->Name(), presentClass ? presentClass->Name() : "");
        return 1;
    }
    // No entry has this signature, so the method is added as a further overload of the name.
    mixinImports->AddOverloadEntry(method);
    return 0;
}

int32_t Class::CheckMixinConflicts() {
    int32_t errors = 0;
    // The included classes are checked before the comparison, and their errors count towards this
    // class.
    for (int32_t i = 0; i < mixinMembers.Count(); i++)
        if (Class* included = static_cast<MixinMember*>(mixinMembers.At(i))->MemberClass())
            errors += included->Check();
    if (!mixinImports) return errors;
    for (int32_t i = 0; i < mixinImports->Count(); i++) {
        Symbol* imported = mixinImports->Get(i);
        Class* mixinClass = ClassOfSymbol(imported);
        Symbol* found = FindMember(imported->Name(), false);
        if (!found || found == imported) continue;
        // Routines of one name are no conflict by themselves, so the decision is left to the
        // comparison by signature.
        if (IsRoutine(imported) && IsRoutine(found)) {
            errors += CheckImportedMethods(imported, mixinClass);
            continue;
        }
        Class* foundClass = ClassOfSymbol(found);
        // A clash with a member of this class is an error whatever its access. One with a member
        // of a base class counts only if that member is not private.
        if (foundClass == this) {
            Error(MsgError,
                  "member \"%s\" of mixin class \"%s\" conflicts with member of including class "
                  "\"%s\"",
                  imported->Name(), mixinClass ? mixinClass->Name() : "", Name());
            errors++;
        } else if (foundClass && !found->IsPrivate()) {
            Error(MsgError,
                  "member \"%s\" of mixin class \"%s\" conflicts with member of base class \"%s\"",
                  imported->Name(), mixinClass ? mixinClass->Name() : "", foundClass->Name());
            errors++;
        }
    }
    return errors;
}

int32_t Class::CheckImportedMethods(Symbol* imported, Class* mixinClass) {
    int32_t errors = 0;
    for (auto* m = static_cast<Method*>(imported); m; m = static_cast<Method*>(m->NextOverload())) {
        const char* signature = m->GetSignature();
        Method* found = FindBySignature(signature, false);
        if (!found) continue;
        // A method that comes from the base chain cannot serve as an override of the included one,
        // so equal signatures are an error here. Only a method declared in this class can override
        // it.
        if (found->OwnerClass() != this) {
            Error(MsgError,
                  "method with signature \"%s\" of mixin class \"%s\" conflicts with method of "
                  "base class \"%s\"",
                  signature, mixinClass ? mixinClass->Name() : "", found->OwnerClass()->Name());
            errors++;
            continue;
        }
        // An overridden method without a mixin class means that the base chain was matched. One
        // method cannot override both, and a static one overrides nothing. A plain method that
        // redefines the included one passes without error.
        const bool baseOverride = found->Overridden() && !found->MixinClass();
        if (m->IsStatic() || found->IsStatic() || baseOverride) {
            Error(MsgError,
                  "method with signature \"%s\" of mixin class \"%s\" conflicts with method of "
                  "including class \"%s\"",
                  signature, mixinClass ? mixinClass->Name() : "", Name());
            errors++;
        }
    }
    return errors;
}

// ---- Check ----

// The special methods every class receives are no members of the user's.
bool Class::DeclaresMembers() const {
    for (Symbol* s = memberTable->Head(); s; s = s->NextInTable())
        if (s->Kind() != SymMethod || !static_cast<Method*>(s)->IsGenerated()) return true;
    return false;
}

int32_t Class::Check() {
    // Arriving here while the class is being checked means that its base, an inclusion or a member
    // leads back to it. This is noted in recursionSeen, and 0 is returned to break the cycle.
    if (busy) {
        recursionSeen = true;
        return 0;
    }
    if (checkDone) return 0;
    Symbol::Check();
    int32_t errors = CheckIdentifier() + Resolve();
    if (!DeclaresMembers()) {
        // An imported class may be empty, and it is then left without layout. Any other class
        // without members is an error.
        if (IsImported()) return errors;
        Error(MsgError, "Class \"%s\" contains no members", Name());
        return errors + 1;
    }
    // The flag is set only around the body, after Resolve has finished, because Resolve uses the
    // same flag and returns at once when it is set.
    busy = true;
    layingOut = true;
    errors += CheckBody();
    layingOut = false;
    busy = false;
    return errors;
}

int32_t Class::CheckBody() {
    int32_t errors = 0;
    if (base) {
        // The base must be fully checked before its size, slots and needs are read, since they are
        // results of its own check.
        errors += base->Check();
        needs |= base->Needs() & (NeedsUserConstructor | NeedsUserDestructor | NeedsUserAssign);
        // Slots and layout continue where the base ends. With a base of 4 slots and 6 bytes, this
        // class starts with firstSlot and slotCount at 4 and with size and baseSize at 6.
        firstSlot = slotCount = base->slotCount;
        size = baseSize = base->DataSize();
        if (base->Flags() & ClassFinal) {
            Error(MsgError, "Class \"%s\" cannot be extended because it has the 'Final' attribute",
                  base->Name());
            errors++;
        }
        AddDependency(base);
    }
    for (int32_t i = 0; i < mixinMembers.Count(); i++)
        AddDependency(static_cast<MixinMember*>(mixinMembers.At(i))->MemberClass());
    if (IsCpp()) {
        Compiler* compiler = GetCompiler();
        // Only a class without a base is tested against the code type. A derived class is tested
        // against its base instead, so the wrong code type is reported at the root.
        if (!base && compiler && compiler->GetCodeType() != CodeTypeCpp) {
            Error(MsgError,
                  "Class \"%s\" cannot have the 'CPP' attribute unless C++ code type is specified",
                  Name());
            errors++;
        } else if (base && !base->IsCpp()) {
            Error(MsgError,
                  "Class \"%s\" cannot have the 'C++' attribute unless its base class does as well",
                  Name());
            errors++;
        }
    }
    if ((flags & ClassAbstract) && (flags & ClassFinal)) {
        Error(MsgError, "Class \"%s\" cannot have both the 'Abstract' and 'Final' attributes",
              Name());
        errors++;
        // The final attribute is dropped after the error, so classes derived from this one do not
        // get a second message about it.
        flags &= ~ClassFinal;
    }
    // This must come before the loop over the members, so that the new pointer is laid out with
    // them and receives the first place.
    if (needsVtablePointer) MakeVtablePointer();
    if (hasVirtual) {
        if (!vtableVariable) vtableVariable = NewTableVariable(nullptr);
        // The loop does not stop at the first hit, so the pointer found last, in the ancestor
        // nearest the root, is the one that remains.
        for (Class* c = base; c; c = c->base)
            if (c->vtablePointerMember) vtablePointerMember = c->vtablePointerMember;
    }
    for (int32_t i = 0; i < mixinMembers.Count(); i++)
        static_cast<MixinMember*>(mixinMembers.At(i))->CreateTable();
    if (IsCpp() && mixinMembers.Count()) {
        Error(MsgError, "a C++ class cannot have mixins");
        errors++;
    } else {
        errors += CheckMixinConflicts();
    }
    // The bit position is shared by the successive members, so that LayoutMember can continue a
    // byte that an earlier bit member has begun.
    uint32_t bitPosition = 0;
    for (Symbol* s = memberTable->Head(); s; s = s->NextInTable())
        errors += CheckMemberEntry(s, bitPosition);
    // Bits left over after the last member are rounded up to full bytes: 3 bits add (3 + 7) / 8 =
    // 1 byte, 8 bits also add 1, and 0 bits add none.
    size += (bitPosition + 7) / 8;
    Method* own =
        defaultConstructor && !defaultConstructor->IsGenerated() ? defaultConstructor : nullptr;
    // A constructor with only optional arguments can be called with none, just like the default
    // constructor, so a call could not choose between them. A generated default constructor does
    // not count.
    if (own && optionalArgsConstructor) {
        Error(MsgError,
              "the constructor defined at line %u is indistinguishable from the default "
              "constructor defined at line %u",
              optionalArgsConstructor->Line(), own->Line());
        errors++;
    }
    errors += AssignVirtualSlots();
    if (IsExternal() && !externalScope) externalScope = StrCat3(Name(), "::", "");
    return errors;
}

// The root of a hierarchy with virtual methods holds the table pointer first.
void Class::MakeVtablePointer() {
    // The pointer is added only once, even if the request is repeated.
    if (ownsVtablePointer) return;
    auto* pointer = new ClassMember("_vtblPtr", nullptr, DtypeUInt, block);
    pointer->SetOwnerClass(this);
    pointer->SetLine(line);
    pointer->SetFlags(SymPublic);
    pointer->SetIdentifierCheck(false);
    // Position 0 puts the pointer ahead of the user's members. The table owns it once it has been
    // added; if adding fails it is still ours and must be deleted here.
    if (!memberTable->AddAtListPosition(pointer, 0)) {
        delete pointer;
        return;
    }
    ownsVtablePointer = true;
    vtablePointerMember = pointer;
}

int32_t Class::CheckMemberEntry(Symbol* s, uint32_t& bitPosition) {
    switch (s->Kind()) {
    case SymVariable:
    case SymProgMem:
    case SymPersistent:
        if (!IsCpp()) {
            if (GetCompiler() && GetCompiler()->GetCodeGen()) {
                // In C, static members become global names, so the class name goes into the
                // prefix: for a class Timer the names begin with the general prefix followed by
                // "Timer_". This keeps equal names in two classes apart.
                std::string prefix = std::string(CPrefix()) + Name() + "_";
                s->SetCPrefix(prefix.c_str(), false);
            }
            // The statics of a private class are made private too, replacing the access they were
            // declared with.
            if (IsPrivate()) s->SetFlagBits(SymPrivate, SymAccessMask);
        }
        return s->Check();
    case SymEnum:
    case SymConstant:
    case SymProcedure: return s->Check();
    case SymStruct: {
        std::string prefix = std::string("vcs_") + Name() + "_";
        s->SetCPrefix(prefix.c_str(), false);
        return s->Check();
    }
    case SymClassMember: {
        auto* member = static_cast<ClassMember*>(s);
        if (member->DimensionCount()) hasArrayMember = true;
        const int32_t errors = LayoutMember(member, bitPosition);
        AddDependency(member);
        // What a member needs for construction, destruction or assignment becomes a need of the
        // class, since an object of the class contains that member.
        needs |= member->NeedsFlags();
        return errors;
    }
    case SymMethod: {
        auto* method = static_cast<Method*>(s);
        // Only special methods written by the user add to the needs. Generated ones are present in
        // every class and would otherwise make each class seem to need them.
        if (method->IsGenerated()) return 0;
        if (method == defaultConstructor) needs |= NeedsUserConstructor;
        if (method == destructor) needs |= NeedsUserDestructor;
        if (method == assignMethod) needs |= NeedsUserAssign;
        return 0;
    }
    default: Error(MsgInternal, "unexpected entry in Class %s table", Name()); return 1;
    }
}

int32_t Class::LayoutMember(AggregateMbr* member, uint32_t& bitPosition) {
    // The table also holds symbols that take no room in an object, and they must not move the size
    // or the bit position.
    if (member->Kind() != SymClassMember) return 0;
    return Struct::LayoutMember(member, bitPosition);
}

// ---- Passes over the methods ----

int32_t Class::ResolveMethods() {
    int32_t errors = 0;
    for (Symbol* s = memberTable->Head(); s; s = s->NextInTable())
        if (s->Kind() == SymMethod) errors += s->Resolve();
    return errors;
}

int32_t Class::CheckMethods() {
    // The mark is set before the base and the included classes are visited, so a class shared by
    // several others has its methods checked and its errors counted once.
    if (methodsChecked) return 0;
    methodsChecked = true;
    int32_t errors = base ? base->CheckMethods() : 0;
    for (int32_t i = 0; i < mixinMembers.Count(); i++)
        if (Class* included = static_cast<MixinMember*>(mixinMembers.At(i))->MemberClass())
            errors += included->CheckMethods();
    for (Symbol* s = memberTable->Head(); s; s = s->NextInTable())
        if (s->Kind() == SymMethod)
            for (auto* m = static_cast<Method*>(s); m; m = static_cast<Method*>(m->NextOverload()))
                errors += m->Check();
    // The constructors are examined in a loop of their own, after the methods have been checked,
    // and the message is placed at the constructor and not at the class.
    for (auto* m = firstConstructor; m; m = static_cast<Method*>(m->NextOverload())) {
        if (!m->IsRecursiveConstructor()) continue;
        m->Error(MsgError, "constructor definition is recursive");
        errors++;
    }
    return errors;
}

int32_t Class::CheckMethodSpecials() {
    int32_t errors = 0;
    // The qualified name calls the version of Procedure directly, past any override in Method. It
    // is made once for each table entry and not for each overload.
    for (Symbol* s = memberTable->Head(); s; s = s->NextInTable())
        if (s->Kind() == SymMethod) errors += static_cast<Procedure*>(s)->Procedure::CheckSpecial();
    return errors;
}

void Class::FlowPass(int16_t pass) {
    for (Symbol* s = memberTable->Head(); s; s = s->NextInTable())
        if (s->Kind() == SymMethod)
            for (auto* m = static_cast<Method*>(s); m; m = static_cast<Method*>(m->NextOverload()))
                if (m->IsReferenced() || m->IsKept() || m->IsVirtual() ||
                    !(m->BlockOptionBits() & OptUnreferencedCode))
                    m->RunFlow(pass);
}
