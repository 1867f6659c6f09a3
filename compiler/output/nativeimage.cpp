/*
 * Splits an AVR program image into regions of straight code and works out how many bytes of stack
 * a region and what it reaches can need. Analysis comes first: Successor makes a node for a jump
 * or call target and Analyze follows the words until control leaves, while RegState carries the
 * known register bytes that resolve indirect targets. LinkNodeEnds then cuts overlapping regions,
 * and ComputeStackUse walks the regions again, adding pushes, frames, callees and successors.
 * Library nodes and call-site target lists must be in place before the analysis, which consults
 * them as it meets an address. Both walks share the node list and the depth counter that bounds
 * recursion.
 */
#include "compiler/output/nativeimage.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "compiler/core/symtab.h"
#include "compiler/target/device.h"
#include "compiler/target/processor.h"

namespace {

// Code addresses are byte addresses below 512 KB.
constexpr uint32_t AddressMask = 0x7FFFF;
// The I/O address of EIND on every chip that has it.
constexpr uint32_t EindIoAddress = 0x3C;
// Walks nested deeper than this wait for the outer walk (analysis) or count as
// unknown (stack use).
constexpr uint32_t MaxWalkDepth = 1000;

// CPSE, then SBIC and SBIS (0x99xx and 0x9Bxx, as the mask drops bit 9), then SBRC and SBRS.
bool IsSkip(uint16_t w) {
    return (w >= 0x1000 && w <= 0x13FF) || (w & 0xFD00) == 0x9900 || (w & 0xFC00) == 0xFC00;
}
bool IsReturn(uint16_t w) { return (w & 0xFFEF) == 0x9508; }
bool IsJmp(uint16_t w) { return (w & 0xFE0E) == 0x940C; }
bool IsCall(uint16_t w) { return (w & 0xFE0E) == 0x940E; }
// The mask drops bit 4, so EIJMP (0x9419) matches along with IJMP (0x9409); IndirectTarget tests
// that bit again to see whether EIND takes part.
bool IsIjmp(uint16_t w) { return (w & 0xFFEF) == 0x9409; }
bool IsIcall(uint16_t w) { return (w & 0xFFEF) == 0x9509; }
bool IsRjmp(uint16_t w) { return (w & 0xF000) == 0xC000; }
bool IsRcall(uint16_t w) { return (w & 0xF000) == 0xD000; }
bool IsBranch(uint16_t w) { return w >= 0xF000 && w <= 0xF7FF; }
bool IsPush(uint16_t w) { return (w & 0xFE0F) == 0x920F; }
bool IsPop(uint16_t w) { return (w & 0xFE0F) == 0x900F; }

// A jump to a routine that calls back the routine whose word address is in r22:r23.
bool TailCallsBack(const CodeNode* at, const RegState& regs) {
    // True implies that at is not null and r22:r23 is known, so callers use at->start and
    // GetPair(22) without a further test.
    return at && (at->callbackFlags & 1) && regs.PairKnown(22);
}

// The 5-bit destination and source register fields, the upper register of the
// immediate forms and the 8-bit immediate.
uint32_t RegD(uint16_t w) { return (w >> 4) & 0x1F; }
// Bit 9 supplies the top bit of the source number: 0x2F81 is MOV r24,r17, where bit 9 gives 16 and
// the low nibble 1.
uint32_t RegS(uint16_t w) { return ((w >> 5) & 0x10) | (w & 0xF); }
uint32_t RegH(uint16_t w) { return 16 + ((w >> 4) & 0xF); }
// The immediate is split around the register field: 0xE58A gives 0x50 from bits 8 to 11 and 0x0A
// from the low nibble, so LDI r24,0x5A.
uint8_t ImmK(uint16_t w) { return static_cast<uint8_t>(((w >> 4) & 0xF0) | (w & 0xF)); }

// The byte address a JMP or CALL at address goes to.
uint32_t AbsoluteTarget(const NativeImage& image, uint32_t address) {
    uint32_t w = image.WordAt(address);
    uint32_t k = image.WordAt(address + 2);
    // The first word holds the bits above 16 of a word address, and the final shift makes it a
    // byte address. The words 0x940D 0x0000 give word 0x10000, byte 0x20000.
    return (k | ((w & 1) << 16) | ((w & 0x1F0) << 13)) << 1;
}

// The byte address a relative jump, call or branch at address goes to.
uint32_t RelativeTarget(uint16_t w, uint32_t address) {
    int32_t offset = IsBranch(w) ? ((w >> 3) & 0x7F) : (w & 0xFFF);
    int32_t bits = IsBranch(w) ? 7 : 12;
    // Sign extension of the 7- or 12-bit field. RJMP 0xCFFF has offset 0xFFF, which becomes -1, so
    // the target is address + 2 - 2, the jump itself.
    if (offset & (1 << (bits - 1))) offset -= 1 << bits;
    return (address + 2 + 2 * static_cast<uint32_t>(offset)) & AddressMask;
}

// The target of IJMP/ICALL (Z) or EIJMP/EICALL (EIND:Z) when the registers give it.
bool IndirectTarget(uint16_t w, const RegState& regs, const NativeImage& image, uint32_t& target) {
    // Z holds a word address, hence the doubling. Target is meaningful only when the answer is
    // true, as it may already be set when EIND turns out to be unknown.
    if (!regs.PairKnown(30)) return false;
    target = 2u * regs.GetPair(30);
    if (!(w & 0x10)) return true;
    if (!image.HasEind() || !regs.KnownEind()) return false;
    // EIND is bits 16 and up of the word address, so it starts at bit 17 of the byte address.
    target |= static_cast<uint32_t>(regs.GetEind()) << 17;
    return true;
}

// The register effect of the one-operand group COM .. DEC on a known register.
void SimulateOneOperand(uint16_t w, RegState& regs) {
    uint32_t d = RegD(w);
    // The results below are derived from the old value, so an unknown register stays unknown.
    if (!regs.Known(d)) return;
    uint8_t v = regs.Get(d);
    switch (w & 0xF) {
    case 0x0: regs.Set(d, static_cast<uint8_t>(~v)); break;
    case 0x1: regs.Set(d, static_cast<uint8_t>(-v)); break;
    case 0x2: regs.Set(d, static_cast<uint8_t>((v << 4) | (v >> 4))); break;
    case 0x3: regs.Set(d, static_cast<uint8_t>(v + 1)); break;
    case 0x5: regs.Set(d, static_cast<uint8_t>((v >> 1) | (v & 0x80))); break;
    case 0x6: regs.Set(d, static_cast<uint8_t>(v >> 1)); break;
    // ROR shifts the carry in, and the carry is not tracked.
    case 0x7: regs.Unknown(d); break;
    case 0xA: regs.Set(d, static_cast<uint8_t>(v - 1)); break;
    default: break;
    }
}

// The pointer register that a post-increment (+1) or pre-decrement (-1) form of LD/ST
// changes, by the low nibble of the 0x9000/0x9200 groups; 0 for the other forms.
int32_t PointerStep(uint16_t w, uint32_t& pointer) {
    switch (w & 0xF) {
    case 0x1: pointer = 30; return 1;
    case 0x2: pointer = 30; return -1;
    case 0x9: pointer = 28; return 1;
    case 0xA: pointer = 28; return -1;
    case 0xD: pointer = 26; return 1;
    case 0xE: pointer = 26; return -1;
    default: return 0;
    }
}

void StepPointer(uint16_t w, RegState& regs) {
    uint32_t pointer = 0;
    int32_t step = PointerStep(w, pointer);
    if (step > 0) regs.IncPair(pointer);
    if (step < 0) regs.DecPair(pointer);
}

// LD/LDS/LPM/ELPM/POP: the 0x9000 group, loads into d.
uint32_t SimulateLoad(uint16_t w, RegState& regs, const NativeImage& image) {
    uint32_t d = RegD(w);
    uint32_t form = w & 0xF;
    if (form == 0x4 || form == 0x5) {
        // LPM reads program memory, whose contents are at hand, so a table entry loaded through a
        // known Z becomes a known register. The byte is fetched before Z+ moves the pointer.
        bool inImage = regs.PairKnown(30) && regs.GetPair(30) < image.Length();
        uint8_t byte = inImage ? image.image.ByteAt(regs.GetPair(30)) : 0;
        if (form == 0x5) regs.IncPair(30);
        if (inImage)
            regs.Set(d, byte);
        else
            regs.Unknown(d);
        return 0;
    }
    if (form == 0x7) regs.IncPair(30);
    // The pointer moves first, so that the destination ends up unknown even if it is half of the
    // pointer.
    StepPointer(w, regs);
    regs.Unknown(d);
    // Form 0 is LDS, whose second word holds the data address; the 2 makes the walk step over it.
    return form == 0 ? 2 : 0;
}

// ST/STS/PUSH and the exchange forms: the 0x9200 group.
uint32_t SimulateStore(uint16_t w, RegState& regs) {
    uint32_t form = w & 0xF;
    if (form >= 0x4 && form <= 0x7) regs.Unknown(RegD(w));  // XCH, LAS, LAC, LAT
    StepPointer(w, regs);
    return form == 0 ? 2 : 0;
}

// The two-register groups 0x0400 .. 0x2C00.
void SimulateTwoRegister(uint16_t w, RegState& regs) {
    uint32_t d = RegD(w);
    uint32_t s = RegS(w);
    // RegState has no carry flag, so the forms that add or subtract it leave the result unknown.
    // The compares change flags only and touch no register.
    switch (w & 0xFC00) {
    case 0x0800:
    case 0x1C00: regs.Unknown(d); break;  // SBC, ADC
    case 0x0C00: regs.Add(d, s); break;
    case 0x1800: regs.Sub(d, s); break;
    case 0x2000: regs.And(d, s); break;
    case 0x2400: regs.Xor(d, s); break;
    case 0x2800: regs.Or(d, s); break;
    case 0x2C00:
        if (d != s) regs.Copy(d, s);
        break;
    default: break;  // CPC, CPSE, CP
    }
}

void SimulateMultiply(uint16_t w, RegState& regs) {
    uint32_t d = RegD(w);
    uint32_t s = RegS(w);
    // The product goes to r1:r0 whatever the operands are, so r0 and r1 lose their old values even
    // when an operand is unknown. The largest product, 255 * 255 = 65025, fits the pair.
    if (regs.Known(d) && regs.Known(s))
        regs.SetPair(0, static_cast<uint16_t>(regs.Get(d) * regs.Get(s)));
    else
        regs.UnknownPair(0);
}

// IN and OUT: only EIND is followed, on the chips that have it.
void SimulateInOut(uint16_t w, RegState& regs, const NativeImage& image) {
    uint32_t d = RegD(w);
    // The port number is split like the source register: 0xB7CD gives 0x30 from bits 9 and 10 and
    // 0x0D from the low nibble, port 0x3D.
    uint32_t port = ((w >> 5) & 0x30) | (w & 0xF);
    bool eind = image.HasEind() && port == EindIoAddress;
    if (!(w & 0x0800)) {
        if (eind && regs.KnownEind())
            regs.Set(d, regs.GetEind());
        else
            regs.Unknown(d);
    } else if (eind) {
        // Writing an unknown value has to drop the old EIND, or a later EICALL would be resolved
        // to a stale target.
        if (regs.Known(d))
            regs.SetEind(regs.Get(d));
        else
            regs.ClearEind();
    }
}

// The immediate groups 0x4000 .. 0x7000 and LDI.
void SimulateImmediate(uint16_t w, RegState& regs) {
    uint32_t h = RegH(w);
    uint8_t k = ImmK(w);
    switch (w & 0xF000) {
    // SBCI also subtracts the untracked carry.
    case 0x4000: regs.Unknown(h); break;
    case 0x5000: regs.SubImm(h, k); break;
    case 0x6000: regs.OrImm(h, k); break;
    case 0x7000: regs.AndImm(h, k); break;
    case 0xE000: regs.Set(h, k); break;
    default: break;
    }
}

}  // namespace

// Applies the register effect of one instruction and answers the bytes it has beyond its first
// word: 2 for LDS and STS, otherwise 0. Jumps, calls and returns have no effect here, as the walks
// handle them themselves. An instruction that changes a register in a way not followed must mark
// it unknown, or later indirect targets come out wrong.
uint32_t SimulateInstruction(uint16_t w, RegState& regs, const NativeImage& image) {
    uint32_t group = w & 0xF000;
    if (group == 0x4000 || group == 0x5000 || group == 0x6000 || group == 0x7000 ||
        group == 0xE000) {
        SimulateImmediate(w, regs);
    } else if ((w & 0xFF00) == 0x0100) {
        regs.CopyPair(2 * ((w >> 4) & 0xF), 2 * (w & 0xF));
    } else if ((w & 0xFE00) == 0x0200) {
        // The signed and fractional multiplies: their product is not computed, but r1:r0 is
        // overwritten.
        regs.UnknownPair(0);
    } else if (w >= 0x0400 && w < 0x3000) {
        SimulateTwoRegister(w, regs);
    } else if ((w & 0xFC00) == 0x9C00) {
        SimulateMultiply(w, regs);
    } else if ((w & 0xF200) == 0x8000 || (w & 0xF200) == 0xA000) {
        // Bit 9 is clear in loads with displacement and set in the stores, which change no
        // register.
        regs.Unknown(RegD(w));
    } else if ((w & 0xFE00) == 0x9000) {
        return SimulateLoad(w, regs, image);
    } else if ((w & 0xFE00) == 0x9200) {
        return SimulateStore(w, regs);
    } else if ((w & 0xFFEF) == 0x95C8) {
        regs.Unknown(0);
    } else if ((w & 0xFE08) == 0x9400) {
        SimulateOneOperand(w, regs);
    } else if ((w & 0xFE00) == 0x9600) {
        // SBIW r28,1 is 0x9721: the pair field is 2, so 24 + 4 = 28, the constant is 1, and bit 8
        // selects subtraction.
        uint32_t pair = 24 + 2 * ((w >> 4) & 3);
        uint32_t k = ((w >> 2) & 0x30) | (w & 0xF);
        if (w & 0x0100)
            regs.SubPairImm(pair, k);
        else
            regs.AddPairImm(pair, k);
    } else if ((w & 0xF000) == 0xB000) {
        SimulateInOut(w, regs, image);
    } else if ((w & 0xFE08) == 0xF800) {
        regs.Unknown(RegD(w));  // BLD changes one bit of d
    }
    return 0;
}

uint32_t InstructionLength(const NativeImage& image, uint32_t address) {
    uint16_t w = image.WordAt(address);
    // JMP and CALL, or LDS and STS. This has to agree with the extra bytes SimulateInstruction
    // reports, because both are used to step through the same code.
    return ((w & 0xFE0C) == 0x940C || (w & 0xFC0F) == 0x9000) ? 4 : 2;
}

int32_t FindIndirectBranch(const NativeImage& image, uint32_t from, uint32_t to) {
    // Stepping by whole instructions keeps the second word of a CALL or LDS from being taken for
    // an opcode, so from must be the start of an instruction. The answer is a byte address, or -1
    // when the range has none.
    for (uint32_t a = from; a < to && a < image.Length(); a += InstructionLength(image, a)) {
        uint16_t w = image.WordAt(a);
        if (IsIjmp(w) || IsIcall(w)) return static_cast<int32_t>(a);
    }
    return -1;
}

// ---- RegState

void RegState::Clear() {
    // EIND is kept in the same arrays behind the registers, so it is forgotten as well.
    std::fill(std::begin(value), std::end(value), 0);
    std::fill(std::begin(known), std::end(known), false);
}

void RegState::Set(uint32_t r, uint8_t v) {
    // The bound keeps a register number from reaching the EIND slot, which only SetEind writes.
    if (r >= EindIndex) return;
    value[r] = v;
    known[r] = true;
}

void RegState::SetEind(uint8_t v) {
    value[EindIndex] = v;
    known[EindIndex] = true;
}

// Get does not tell whether the value is valid: Unknown leaves the old byte in place, so ask Known
// first.
uint8_t RegState::Get(uint32_t r) const { return r < EindIndex ? value[r] : 0; }
bool RegState::Known(uint32_t r) const { return r < EindIndex && known[r]; }
void RegState::Unknown(uint32_t r) {
    if (r < EindIndex) known[r] = false;
}

void RegState::Copy(uint32_t d, uint32_t s) {
    if (d >= EindIndex) return;
    if (Known(s))
        Set(d, Get(s));
    else
        Unknown(d);
}

// The result is known only if both operands are; otherwise d is marked unknown rather than left
// with its old value. The cast wraps to 8 bits: 0xF0 + 0x20 gives 0x10.
template <class Op>
void RegState::Combine(uint32_t d, uint32_t s, Op op) {
    if (Known(d) && Known(s))
        Set(d, static_cast<uint8_t>(op(Get(d), Get(s))));
    else
        Unknown(d);
}

void RegState::Add(uint32_t d, uint32_t s) {
    Combine(d, s, [](int a, int b) { return a + b; });
}
void RegState::Sub(uint32_t d, uint32_t s) {
    Combine(d, s, [](int a, int b) { return a - b; });
}
void RegState::And(uint32_t d, uint32_t s) {
    Combine(d, s, [](int a, int b) { return a & b; });
}
void RegState::Xor(uint32_t d, uint32_t s) {
    Combine(d, s, [](int a, int b) { return a ^ b; });
}
void RegState::Or(uint32_t d, uint32_t s) {
    Combine(d, s, [](int a, int b) { return a | b; });
}

void RegState::SubImm(uint32_t d, uint8_t k) {
    // Nothing to do for an unknown d, which is still unknown after the operation.
    if (Known(d)) Set(d, static_cast<uint8_t>(Get(d) - k));
}
void RegState::OrImm(uint32_t d, uint8_t k) {
    if (Known(d)) Set(d, static_cast<uint8_t>(Get(d) | k));
}
void RegState::AndImm(uint32_t d, uint8_t k) {
    if (Known(d)) Set(d, static_cast<uint8_t>(Get(d) & k));
}

uint16_t RegState::GetPair(uint32_t r) const {
    // Either register of a pair may be named: 30 and 31 both give r31:r30, low byte in the even
    // register.
    return static_cast<uint16_t>(Get(r & ~1u) | Get(r | 1u) << 8);
}

void RegState::SetPair(uint32_t r, uint16_t v) {
    Set(r & ~1u, static_cast<uint8_t>(v));
    Set(r | 1u, static_cast<uint8_t>(v >> 8));
}

bool RegState::PairKnown(uint32_t r) const { return Known(r & ~1u) && Known(r | 1u); }

void RegState::UnknownPair(uint32_t r) {
    Unknown(r & ~1u);
    Unknown(r | 1u);
}

void RegState::CopyPair(uint32_t d, uint32_t s) {
    Copy(d & ~1u, s & ~1u);
    Copy(d | 1u, s | 1u);
}

void RegState::AddPairImm(uint32_t r, uint32_t k) {
    // One unknown half makes both unknown, since a carry out of the low byte may change the high
    // one. Known pairs wrap at 65536.
    if (PairKnown(r))
        SetPair(r, static_cast<uint16_t>(GetPair(r) + k));
    else
        UnknownPair(r);
}

// ---- CodeNode and its kinds

TQLibEntry::TQLibEntry(uint32_t start, uint32_t use) : CodeNode(start) {
    // Marked as done from the start, so that neither walk enters the routine and the given figure
    // is used as it is.
    known = true;
    analysed = true;
    stackUse = use;
}

DoesNotReturn::DoesNotReturn(uint32_t start, uint32_t use) : TQLibEntry(start, use) {
    // Analyze ends a region at a call to such a node, so the words behind the call are not taken
    // for code.
    noReturn = true;
}

int32_t PrologueSave::StackDelta(const RegState& regs) const {
    // The entry point chosen by index decides how many registers are saved, and r27:r26 gives the
    // frame size to add. Index 12 with 10 in the pair gives 6 + 10 = 16; with the pair unknown
    // only the 6 count.
    int32_t saved = 18 - static_cast<int32_t>(index);
    return regs.PairKnown(26) ? regs.GetPair(26) + saved : saved;
}

int32_t PrologueRestore::StackDelta(const RegState& regs) const {
    // Negative because the stack shrinks: 6 in r30 gives -8. An unknown r30 leaves the depth as it
    // is.
    return regs.Known(30) ? -static_cast<int32_t>(regs.Get(30)) - 2 : 0;
}

bool CodeNode::IsUncertain(bool ignoreCalls) const {
    // An unresolved jump or call in the region itself counts in either case; ignoreCalls only
    // drops what was taken over from callees and successors.
    return unknownTarget || (!ignoreCalls && (uncertainCall || uncertainNext));
}

void CodeNode::Analyze(NativeImage& image) {
    // A busy node is being walked further up the call chain, so a loop or recursion stops here.
    if (busy || analysed) return;
    // Address 0 is not followed, so code that jumps or calls there counts as not returning.
    if (start == 0) {  // the reset entry
        end = 1;
        noReturn = true;
        analysed = true;
        return;
    }
    busy = true;
    RegState regs;
    uint32_t a = start;
    bool ended = false;
    while (!ended && a < image.Length()) {
        uint16_t w = image.WordAt(a);
        uint32_t after = a + InstructionLength(image, a);
        uint32_t target = 0;
        if (IsSkip(w)) {
            next = image.Successor(after);
            // The length of the skipped instruction matters: a skip at 0x100 over a JMP goes on at
            // 0x102 or 0x106.
            branch = image.Successor(after + InstructionLength(image, after));
            ended = true;
        } else if (IsReturn(w)) {
            ended = true;
        } else if (IsCall(w) || IsRcall(w)) {
            target = IsCall(w) ? AbsoluteTarget(image, a) : RelativeTarget(w, a);
            CodeNode* callee = image.Successor(target);
            ended = callee->noReturn;
            // Must come before the registers are cleared, because r22:r23 holds the callback's
            // word address. Making it a successor gives it a node that DirectCallCost can find
            // later.
            if (!ended && (callee->callbackFlags & 1) && regs.PairKnown(22))
                image.Successor(2u * regs.GetPair(22));
            regs.Clear();  // the callee may change any register
        } else if (IsJmp(w)) {
            target = AbsoluteTarget(image, a);
            // Looked up before Successor, which would make a plain node where there is none.
            CodeNode* at = image.nodes.Find(target & AddressMask);
            int32_t kind = at ? at->Kind() : 0;
            if (TailCallsBack(at, regs)) {
                // A tail call of an iterator: it and its callback run as though called here.
                image.Successor(2u * regs.GetPair(22));
                ended = true;
            } else {
                // Kinds 2 and 3 get no branch, as ComputeStackUse accounts for them through
                // StackDelta. After kind 2 the walk goes on behind the jump; any other kind ends
                // the region.
                if (kind != 2 && kind != 3) branch = image.Successor(target);
                ended = kind != 2;
            }
        } else if (IsIjmp(w)) {
            if (IndirectTarget(w, regs, image, target))
                next = image.Successor(target);
            else
                unknownTarget = true;
            ended = true;
        } else if (IsIcall(w)) {
            if (IndirectTarget(w, regs, image, target))
                ended = image.Successor(target)->noReturn;
            else if (!AnalyzeIndirectCall(image, a, after, ended))
                break;
            regs.Clear();
        } else if (IsRjmp(w)) {
            target = RelativeTarget(w, a);
            if (TailCallsBack(image.nodes.Find(target & AddressMask), regs))
                image.Successor(2u * regs.GetPair(22));
            else
                branch = image.Successor(target);
            ended = true;
        } else if (IsBranch(w)) {
            next = image.Successor(after);
            branch = image.Successor(RelativeTarget(w, a));
            ended = true;
        } else {
            // Goes by the simulator's answer: 2 + 2 for LDS and STS, 2 for the rest that get here.
            after = a + 2 + SimulateInstruction(w, regs, image);
        }
        a = after;
    }
    // The end is exclusive: the address behind the last instruction walked.
    end = a;
    analysed = true;
    busy = false;
}

bool CodeNode::AnalyzeIndirectCall(NativeImage& image, uint32_t site, uint32_t after, bool& ended) {
    // With a target list, every target is analysed, and one that does not return is enough to end
    // the region. Without a list or a node at the site, the target is noted as unknown and the
    // walk goes on behind the call.
    if (TargetList* list = image.FindTargetList(site)) {
        for (int i = 0; i < list->Count(); i++)
            if (image.Successor(list->TargetAt(i))->noReturn) ended = true;
        return true;
    }
    CodeNode* at = image.nodes.Find(site);
    if (!at) {
        unknownTarget = true;
        return true;
    }
    if (at == this) {
        ended = true;
        return true;
    }
    // A node marks the call site itself: it takes the call, this region ends before it.
    next = at;
    at->end = after;
    // Set before the code behind the call is followed, so that a loop back to the site does not
    // analyse the node again.
    at->analysed = true;
    if (!at->root) at->unknownTarget = true;
    at->next = image.Successor(after);
    return false;
}

namespace {

// The figure of a node reached from a walk, computed when the walks are not too deep.
// A node still being walked (recursion, loops) adds nothing; one left uncomputed counts
// as unknown.
uint32_t FigureOf(NativeImage& image, CodeNode* node, bool& uncertain) {
    // The depth is raised around the call only, so it returns to its old value when the nested
    // walk is done.
    if (!node->known && !node->busy && image.depth < MaxWalkDepth) {
        ++image.depth;
        node->ComputeStackUse(image);
        --image.depth;
    }
    // This overwrites the flag instead of adding to it; callers merge it into their own.
    uncertain = node->IsUncertain(false) || (!node->known && !node->busy);
    return node->known ? node->stackUse : 0;
}

// After IN r28,0x3D and IN r29,0x3E at the frame set-up: the frame size of SBIW r28,K
// or of SUBI r28,lo with SBCI r29,hi is added to d; answers the address behind.
uint32_t FrameSetUp(const NativeImage& image, uint32_t a, RegState& regs, int32_t& d) {
    // The two INs copied the stack pointer, whose value is not known here.
    regs.UnknownPair(28);
    uint16_t w = image.WordAt(a);
    if ((w & 0xFF30) == 0x9720) {
        d += static_cast<int32_t>(((w >> 2) & 0x30) | (w & 0xF));
        return a + 2;
    }
    uint16_t high = image.WordAt(a + 2);
    // SUBI r28,0x2C with SBCI r29,0x01 is a frame of 44 + 256 = 300 bytes. If neither form
    // matches, the address comes back unchanged and the caller handles that instruction normally.
    if ((w & 0xF0F0) == 0x50C0 && (high & 0xF0F0) == 0x40D0) {
        d += ImmK(w) + 256 * ImmK(high);
        return a + 4;
    }
    return a;
}

}  // namespace

uint32_t CodeNode::CallCost(NativeImage& image, uint32_t target, bool& uncertain, bool& noReturns) {
    uint32_t r = image.ReturnSize();
    CodeNode* callee = image.nodes.Find(target & AddressMask);
    noReturns = callee && callee->noReturn;
    // A target without a node still costs its return address, but the figure is marked uncertain.
    if (!callee) {
        uncertain = true;
        return r;
    }
    return r + FigureOf(image, callee, uncertain);
}

uint32_t CodeNode::DirectCallCost(NativeImage& image, uint32_t target, const RegState& regs,
                                  bool& stop) {
    bool uncertain = false;
    uint32_t cost = CallCost(image, target, uncertain, stop);
    CodeNode* callee = image.nodes.Find(target & AddressMask);
    // An uncertain callee that takes a callback can be settled by the callback's own figure: the
    // second CallCost overwrites uncertain. With 2-byte returns, a callee of 10 and a callback of
    // 6 cost 12 + 8 = 20. If the callback is uncertain too, its cost is left out and the flag
    // stays.
    if (uncertain && callee && (callee->callbackFlags & 1) && regs.PairKnown(22)) {
        bool ignored = false;
        uint32_t callback = CallCost(image, 2u * regs.GetPair(22), uncertain, ignored);
        if (!uncertain) cost += callback;
    }
    uncertainCall = uncertainCall || uncertain;
    return cost;
}

uint32_t CodeNode::IndirectCallCost(NativeImage& image, uint16_t w, uint32_t site,
                                    const RegState& regs, bool& stop) {
    uint32_t r = image.ReturnSize();
    uint32_t target = 0;
    if (!IndirectTarget(w, regs, image, target)) return IndirectCost(image, site, r, stop);
    uint32_t boot = image.device ? image.device->BootStartAddress() : 0;
    // For a target above the boot start the device supplies the figure, and no node is needed.
    if (boot && boot < target) return image.device->BootCallStackUse(target) + r;
    bool uncertain = false;
    uint32_t cost = CallCost(image, target, uncertain, stop);
    uncertainCall = uncertainCall || uncertain;
    return cost;
}

uint32_t CodeNode::IndirectCost(NativeImage& image, uint32_t site, uint32_t returnSize,
                                bool& stop) {
    TargetList* list = image.FindTargetList(site);
    uint32_t cost = 0;
    bool uncertain = !list;
    for (int i = 0; list && i < list->Count(); i++) {
        bool targetUncertain = false;
        bool noReturns = false;
        // One call reaches one target, so the largest cost counts and not the sum: targets of 6
        // and 10 with 2-byte returns cost 12.
        cost = std::max(cost, CallCost(image, list->TargetAt(i), targetUncertain, noReturns));
        uncertain = uncertain || targetUncertain;
        stop = stop || noReturns;
    }
    if (!uncertain) indirectMax = std::max(indirectMax, cost);
    // CallCost is never below the return size, so a cost of 0 means that there were no targets.
    // The return address is still counted.
    if (uncertain || cost == 0) {
        uncertainCall = true;
        return std::max(cost, returnSize);
    }
    return cost;
}

void CodeNode::ChildCost(NativeImage& image, CodeNode* child, int32_t d, int32_t& m) {
    if (!child) return;
    bool uncertain = false;
    // The child starts at the depth d this region ends with, so its own peak is added on top.
    m = std::max(m, d + static_cast<int32_t>(FigureOf(image, child, uncertain)));
    uncertainNext = uncertainNext || uncertain;
}

// Here d is the depth relative to the region's entry and m the highest depth so far. A call's cost
// c is gone when the call returns, so it raises m but not d. The result is kept in stackUse and
// later calls answer it at once, so the region ends must be final before the first call.
uint32_t CodeNode::ComputeStackUse(NativeImage& image) {
    if (known) return stackUse;
    if (busy) return 0;
    busy = true;
    RegState regs;
    const int32_t r = static_cast<int32_t>(image.ReturnSize());
    int32_t d = 0;
    int32_t m = 0;
    bool stop = false;
    for (uint32_t a = start; !stop && a < end && a < image.Length();) {
        uint16_t w = image.WordAt(a);
        uint32_t after = a + InstructionLength(image, a);
        int32_t c = 0;
        if (IsPop(w)) {
            d--;
            regs.Unknown(RegD(w));
        } else if (IsPush(w)) {
            d++;
        } else if (IsJmp(w)) {
            CodeNode* at = image.nodes.Find(AbsoluteTarget(image, a) & AddressMask);
            if (TailCallsBack(at, regs)) {
                c = static_cast<int32_t>(DirectCallCost(image, at->start, regs, stop));
                stop = true;
            } else if (at && (at->Kind() == 2 || at->Kind() == 3)) {
                // The shared save and restore code is not walked, so its net effect on the depth
                // is added here.
                d += at->StackDelta(regs);
            }
        } else if (IsRjmp(w) &&
                   TailCallsBack(image.nodes.Find(RelativeTarget(w, a) & AddressMask), regs)) {
            c = static_cast<int32_t>(DirectCallCost(image, RelativeTarget(w, a), regs, stop));
            stop = true;
        } else if (IsCall(w) || IsRcall(w)) {
            uint32_t target = IsCall(w) ? AbsoluteTarget(image, a) : RelativeTarget(w, a);
            c = static_cast<int32_t>(DirectCallCost(image, target, regs, stop));
            regs.Clear();
        } else if (IsReturn(w)) {
            d -= r;
            stop = true;
        } else if (IsIcall(w)) {
            c = static_cast<int32_t>(IndirectCallCost(image, w, a, regs, stop));
            // The callee may change any register, so nothing known before the call holds behind
            // it.
            regs.Clear();
        } else if (w == 0xB7CD && image.WordAt(a + 2) == 0xB7DE) {
            // Starts behind the two INs that read the stack pointer, at the instruction that
            // lowers it by the frame size.
            after = FrameSetUp(image, a + 4, regs, d);
        } else {
            after = a + 2 + SimulateInstruction(w, regs, image);
        }
        m = std::max({m, d, d + c});
        a = after;
    }
    // Both ways out start from the same depth; the larger peak wins.
    ChildCost(image, next, d, m);
    ChildCost(image, branch, d, m);
    stackUse = static_cast<uint32_t>(std::max(m, 0));
    known = true;
    busy = false;
    return stackUse;
}

namespace {

// The name of a node's start in the name table, or "" when it has none.
const char* NameOf(SymTab* nameTable, const CodeNode* node) {
    Symbol* symbol = nameTable ? nameTable->FindByValue(node->start) : nullptr;
    return symbol ? symbol->Name() : "";
}

// A successor column: its name, or its address when unnamed; empty without one.
std::string SuccessorText(SymTab* nameTable, const CodeNode* node) {
    if (!node) return "";
    const char* name = NameOf(nameTable, node);
    if (*name) return name;
    char text[20];
    std::snprintf(text, sizeof text, "   0x%04x", node->start);
    return text;
}

}  // namespace

void CodeNode::Print(FILE* file, SymTab* nameTable, uint32_t) const {
    char first[20], last[20], use[20];
    std::snprintf(first, sizeof first, "0x%04x", start);
    // The end is exclusive, so a region from 0x0100 up to 0x0110 is shown as 0x0100 to 0x010f.
    std::snprintf(last, sizeof last, "0x%04x", end > start ? end - 1 : start);
    if (known)
        std::snprintf(use, sizeof use, "%4u", stackUse);
    else
        std::snprintf(use, sizeof use, "****");
    std::string flags;
    // The marks are ? for an unknown target in the region itself, @ for an uncertain callee and >
    // for an uncertain successor.
    if (unknownTarget) flags += '?';
    if (uncertainCall) flags += '@';
    if (uncertainNext) flags += '>';
    std::string nextText = SuccessorText(nameTable, next);
    if (!next && !branch) nextText = noReturn ? "<no return>" : "<return>";
    std::fprintf(file, "%-25.25s  %7.7s  %7.7s   %s%-3.3s %-20.20s  %-20.20s\n",
                 NameOf(nameTable, this), first, last, use, flags.c_str(), nextText.c_str(),
                 SuccessorText(nameTable, branch).c_str());
}

// ---- NodeList and TargetList

NodeList::~NodeList() {
    // The list owns its nodes, so an inserted node must not be deleted elsewhere.
    for (int i = 0; i < Count(); i++) delete At(i);
}

// Relies on the nodes being sorted by start, which therefore must not change after insertion. When
// the address is missing, the answer is the index where it belongs, which Insert uses to keep the
// order.
int NodeList::Search(uint32_t start, bool& found) const {
    int lo = 0;
    int hi = Count();
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        uint32_t at = At(mid)->start;
        if (at == start) {
            found = true;
            return mid;
        }
        if (at < start)
            lo = mid + 1;
        else
            hi = mid;
    }
    found = false;
    return lo;
}

CodeNode* NodeList::Find(uint32_t start) const {
    bool found = false;
    int index = Search(start, found);
    return found ? At(index) : nullptr;
}

bool NodeList::Insert(CodeNode* node) {
    bool found = false;
    int index = Search(node->start, found);
    // One node per address: a refused node is not taken over and still belongs to the caller.
    if (found) return false;
    // The range is tested only on insertion, so it has to be set before nodes inside it are made.
    // They count as using no stack.
    if (node->start >= switcherBegin && node->start < switcherEnd) {
        node->stackUse = 0;
        node->known = true;
    }
    // Large images have tens of thousands of nodes: grow by doubling, not by steps.
    if (Count() == capacity) Reserve(std::max(Count(), increment));
    InsertAt(index, node);
    node->listed = true;
    return true;
}

void TargetList::AddTarget(uint32_t target) {
    // A target named twice is kept once.
    if (!Contains(static_cast<int32_t>(target))) Add(static_cast<int32_t>(target));
}

// ---- NativeImage

NativeImage::NativeImage() : image(CodeTypeUnset) {}

NativeImage::~NativeImage() {
    delete nameTable;
    // The container holds untyped pointers, so the lists are cast and deleted one by one.
    for (int i = 0; i < targetLists.Count(); i++)
        delete static_cast<TargetList*>(targetLists.GetAt(i));
}

uint32_t NativeImage::ReturnSize() const {
    // Three bytes only when the processor says so; without a device or processor, two.
    return device && device->processor && device->processor->pcBytes == 3 ? 3 : 2;
}

CodeNode* NativeImage::NodeAt(uint32_t address) {
    if (CodeNode* node = nodes.Find(address)) return node;
    auto* node = new CodeNode(address);
    nodes.Insert(node);
    return node;
}

CodeNode* NativeImage::Successor(uint32_t address) {
    CodeNode* node = NodeAt(address & AddressMask);
    if (node->analysed) return node;
    // Too deep to recurse: the node waits in pending and is returned unanalysed, so its noReturn
    // is not yet settled.
    if (depth >= MaxWalkDepth) {
        pending.Add(node);
        return node;
    }
    ++depth;
    node->Analyze(*this);
    --depth;
    return node;
}

CodeNode* NativeImage::AnalyzeAt(uint32_t address, bool asRoot) {
    CodeNode* node = NodeAt(address);
    // A root is only marked, not walked.
    if (asRoot) {
        node->root = true;
        return node;
    }
    node->Analyze(*this);
    while (auto* waiting = static_cast<CodeNode*>(pending.Pop())) waiting->Analyze(*this);
    return node;
}

void NativeImage::AnalyzeVectors(uint32_t n) {
    // Starts at 1 because vector 0 is the reset entry.
    for (uint32_t i = 1; i <= n; i++) AnalyzeAt(VectorTarget(i), false);
}

uint32_t NativeImage::VectorTarget(uint32_t i) const {
    uint32_t size = device && device->processor ? device->processor->VectorSize() : 0;
    // The second word of the JMP holds the word address: for vector 1 it lies at byte 6, and
    // 0x0080 there means byte 0x100.
    if (size == 4) return static_cast<uint32_t>(WordAt(i * 4 + 2)) << 1;
    // An RJMP counts from the word behind it: 0xC010 in vector 1 gives 2 + 2 + 32 = 0x24.
    if (size == 2) return i * 2 + 2 + 2 * (WordAt(i * 2) & 0xFFFu);
    return 0;
}

void NativeImage::LinkNodeEnds() {
    for (int i = 0; i + 1 < nodes.Count(); i++) {
        CodeNode* node = nodes.At(i);
        CodeNode* following = nodes.At(i + 1);
        // When a jump leads into the middle of a region, two nodes cover the same code. With
        // regions 0x100 to 0x120 and 0x110 to 0x120, the first is cut to end at 0x110 and
        // continues in the second, which has the old successors. Run this after the analysis and
        // before any stack figure is computed. Looking at the nearest neighbour is enough because
        // the nodes are sorted.
        if (following->start >= node->end) continue;
        node->end = following->start;
        node->next = following;
        node->branch = nullptr;
    }
}

uint32_t NativeImage::StackUseAt(uint32_t address, bool* uncertainOut) {
    if (uncertainOut) *uncertainOut = false;
    // Odd addresses, addresses behind the image and those without a node answer 0 and count as
    // certain; no node is made.
    CodeNode* node = (address & 1) || address >= Length() ? nullptr : nodes.Find(address);
    if (!node) return 0;
    uint32_t use = node->ComputeStackUse(*this);
    if (uncertainOut) *uncertainOut = node->IsUncertain(false);
    return use;
}

uint32_t NativeImage::MaxVectorStackUse(uint32_t n) {
    uint32_t most = 0;
    // The largest single figure, not the sum; whether it is uncertain is not passed on.
    for (uint32_t i = 1; i <= n; i++) most = std::max(most, StackUseAt(VectorTarget(i), nullptr));
    return most;
}

void NativeImage::SetStackUse(uint32_t address, uint32_t value) {
    CodeNode* node = NodeAt(address);
    node->stackUse = value;
    // From now on ComputeStackUse answers this value without walking the code. A later analysis of
    // the node can still set unknownTarget again.
    node->known = true;
    node->unknownTarget = node->uncertainCall = node->uncertainNext = false;
}

bool NativeImage::AddNode(CodeNode* node) { return nodes.Insert(node); }

void NativeImage::DefineName(const char* name, uint32_t address) {
    if (!nameTable) {
        nameTable = new SymTab(nullptr, SymTabLocal);
        nameTable->SetCaseSensitive(true);
    }
    // The first definition of a name wins. A symbol the table does not accept is deleted here.
    if (nameTable->Lookup(name)) return;
    auto* symbol = new Symbol(name, true);
    symbol->SetValue(address);
    if (!nameTable->Add(symbol)) delete symbol;
}

void NativeImage::AddIndirectTarget(uint32_t callSite, uint32_t target) {
    // The call site is the byte address of the ICALL itself, as Analyze and ComputeStackUse look
    // it up. Targets are byte addresses too.
    TargetList* list = FindTargetList(callSite);
    if (!list) {
        list = new TargetList(callSite);
        targetLists.Add(list);
    }
    list->AddTarget(target);
}

TargetList* NativeImage::FindTargetList(uint32_t callSite) const {
    for (int i = 0; i < targetLists.Count(); i++) {
        auto* list = static_cast<TargetList*>(targetLists.GetAt(i));
        if (list->callSite == callSite) return list;
    }
    return nullptr;
}

void NativeImage::PrintNodes(FILE* file, uint32_t flags) const {
    // Comes out in ascending address order, as the list is sorted.
    for (int i = 0; i < nodes.Count(); i++) nodes.At(i)->Print(file, nameTable, flags);
}
