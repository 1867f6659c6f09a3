// The code buffer's records for the stack-use analysis: the procedures its calls reach
// (data references) and the target lists of its indirect call sites.
#include "compiler/core/code.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "compiler/core/compiler.h"
#include "compiler/core/containers.h"
#include "compiler/routines/calltargets.h"
#include "compiler/routines/procedure.h"

namespace {

// Keeps what a stack-use analysis needs to know about the calls in a code buffer, looked up by
// code offset. A direct call is found through the data reference at its offset, by walking the
// chain or, between IndexCalls and DropCallIndex, by binary search in a sorted index. Indirect
// calls have target lists in callSites, whose offsets must follow the code when it is shifted or
// appended elsewhere. Slots in that list can be null once a site has moved to another buffer.
CallTargets* SiteAt(const ObjPtrList* sites, int32_t i) {
    return static_cast<CallTargets*>(sites->GetAt(i));
}

}  // namespace

class CallRefIndex {
public:
    // Of the references at one offset, the first in the chain's order is kept.
    explicit CallRefIndex(const CodeRef* chain) {
        for (; chain; chain = chain->next) byOffset.emplace_back(chain->offset, chain);
        // Stability keeps chain order among equal offsets, so the index answers as the chain walk
        // does: offsets 8 (a), 4 (b), 8 (c) become 4 (b), 8 (a), 8 (c), and c is dropped.
        std::stable_sort(byOffset.begin(), byOffset.end(), ByOffset);
        byOffset.erase(std::unique(byOffset.begin(), byOffset.end(),
                                   [](const Entry& a, const Entry& b) { return a.first == b.first; }),
                       byOffset.end());
    }
    const CodeRef* At(uint32_t offset) const {
        auto it = std::lower_bound(byOffset.begin(), byOffset.end(), Entry(offset, nullptr),
                                   ByOffset);
        // The search may stop at the next larger offset, so equality is tested too.
        return it != byOffset.end() && it->first == offset ? it->second : nullptr;
    }

private:
    using Entry = std::pair<uint32_t, const CodeRef*>;
    static bool ByOffset(const Entry& a, const Entry& b) { return a.first < b.first; }
    std::vector<Entry> byOffset;
};

// A buffer still being written is searched along its chain.
const CodeRef* Code::CallRefAt(uint32_t offset) const {
    if (callRefIndex) return callRefIndex->At(offset);
    for (const CodeRef* ref = dataReferences; ref; ref = ref->next)
        if (ref->offset == offset) return ref;
    return nullptr;
}

void Code::IndexCalls() {
    DropCallIndex();
    // The index points at the chain's own nodes, so references added later are not found and freed
    // ones would dangle.
    callRefIndex = new CallRefIndex(dataReferences);
}

void Code::DropCallIndex() {
    delete callRefIndex;
    callRefIndex = nullptr;
}

int32_t Code::CallStackUse(Compiler* compiler, uint32_t address, uint32_t offset,
                           int32_t& stackUse) const {
    stackUse = 0;
    if (!compiler) return 0;
    if (const CodeRef* ref = CallRefAt(offset)) {
        Symbol* symbol = ref->symbol;
        // A reference at the offset settles the answer: if it names no procedure or method, the
        // result is 0 and the address is not tried.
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
    // Stays true when no site has this offset, which tells that case from a known use of 0.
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
        // Testing the lower bound first keeps the unsigned subtraction from wrapping; start 10 and
        // n 4 take offsets 10 to 13.
        if (!site || site->GetCodeOffset() < start || site->GetCodeOffset() - start >= n) continue;
        // Emptying the slot hands over ownership, so the source's DeleteCallSites does not delete
        // the site as well.
        source->callSites->SetAt(i, nullptr);
        site->ShiftCodeOffset(delta);
        if (!callSites) callSites = new ObjPtrList();
        callSites->Add(site);
    }
}

void Code::ShiftCallSites(int32_t delta, uint32_t position) {
    for (int32_t i = 0; delta && callSites && i < callSites->Count(); i++) {
        CallTargets* site = SiteAt(callSites, i);
        // A site exactly at the position moves too: with position 6 and delta 3, 6 becomes 9 while
        // 5 stays.
        if (site && site->GetCodeOffset() >= position) site->ShiftCodeOffset(delta);
    }
}

void Code::DeleteCallSites() {
    for (int32_t i = 0; callSites && i < callSites->Count(); i++) delete SiteAt(callSites, i);
    delete callSites;
    callSites = nullptr;
}
