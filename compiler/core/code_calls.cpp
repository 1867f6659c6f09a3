// The code buffer's records for the stack-use analysis: the procedures its calls reach
// (data references) and the target lists of its indirect call sites.
#include "compiler/core/code.h"

#include "compiler/core/compiler.h"
#include "compiler/core/containers.h"
#include "compiler/routines/calltargets.h"
#include "compiler/routines/procedure.h"

namespace {

CallTargets* SiteAt(const ObjPtrList* sites, int32_t i) {
    return static_cast<CallTargets*>(sites->GetAt(i));
}

}  // namespace

int32_t Code::CallStackUse(Compiler* compiler, uint32_t address, uint32_t offset,
                           int32_t& stackUse) const {
    stackUse = 0;
    if (!compiler) return 0;
    for (CodeRef* ref = dataReferences; ref; ref = ref->next) {
        if (ref->offset != offset) continue;
        Symbol* symbol = ref->symbol;
        if (!symbol || (symbol->Kind() != SymProcedure && symbol->Kind() != SymMethod)) return 0;
        return static_cast<Procedure*>(symbol)->CallStackUse(&stackUse,
                                                             static_cast<uint32_t>(ref->datum));
    }
    return compiler->ProcedureStackUseAt(address, stackUse);
}

int32_t Code::AddCallTargets(uint32_t offset, ObjPtrList* targets) {
    if (!callSites) callSites = new ObjPtrList();
    return callSites->Add(new CallTargets(targets, offset, false, nullptr));
}

int32_t Code::IndirectCallStackUse(Compiler* compiler, uint32_t offset, int32_t& stackUse,
                                   bool& undetermined) const {
    stackUse = 0;
    undetermined = true;
    for (int32_t i = 0; callSites && i < callSites->Count(); i++) {
        CallTargets* site = SiteAt(callSites, i);
        if (!site || site->GetCodeOffset() != offset) continue;
        undetermined = false;
        return compiler ? compiler->CallTargetsStackUse(site->Targets(), stackUse, undetermined)
                        : 0;
    }
    return 0;
}

// Sites inside an appended range come along, moved with their code; the source keeps
// an empty slot.
void Code::TakeCallSites(Code* source, uint32_t start, uint32_t n, int32_t delta) {
    for (int32_t i = 0; source->callSites && i < source->callSites->Count(); i++) {
        CallTargets* site = SiteAt(source->callSites, i);
        if (!site || site->GetCodeOffset() < start || site->GetCodeOffset() - start >= n) continue;
        source->callSites->SetAt(i, nullptr);
        site->ShiftCodeOffset(delta);
        if (!callSites) callSites = new ObjPtrList();
        callSites->Add(site);
    }
}

void Code::ShiftCallSites(int32_t delta, uint32_t position) {
    for (int32_t i = 0; delta && callSites && i < callSites->Count(); i++) {
        CallTargets* site = SiteAt(callSites, i);
        if (site && site->GetCodeOffset() >= position) site->ShiftCodeOffset(delta);
    }
}

void Code::DeleteCallSites() {
    for (int32_t i = 0; callSites && i < callSites->Count(); i++) delete SiteAt(callSites, i);
    delete callSites;
    callSites = nullptr;
}
