// Control-flow and stack checks of TQVM procedures, built on the instruction table
// and the stack rules of the stack-use walk.
#include "compiler/output/tests/vmcheck.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "compiler/output/vmstack.h"
#include "testing/support/bytes.h"

namespace {

// Walks the code with a work list. Reach and Walk note the stack depth at an instruction when a
// path first gets there, and later arrivals are only compared with it. Each instruction is
// therefore walked at most once, which is what makes loops end.
class Checker {
public:
    Checker(const uint8_t* code, size_t size, const VmCheckOptions& options)
        : code_(code),
          size_(size),
          opt_(options),
          depthAt_(size),
          boundary_(size, false),
          returnDepth_(options.returnDepth) {
        // Starting from the caller's depth makes even the first way out subject to the check; when
        // none is given, the first way out sets it.
        result_.exitDepth = options.exitDepth;
    }

    // Boundaries must be marked before any path is followed, because Branch consults them. The
    // result is moved out at the end, so a Checker is good for one run.
    VmCheckResult Run() {
        MarkBoundaries();
        // Empty code has no instruction to reach: as a fragment it leaves at once with its entry
        // depth, as a whole procedure it yields no problems.
        if (size_ > 0)
            Reach(0, 0, opt_.entryDepth);
        else if (opt_.fragment)
            Exit(0, opt_.entryDepth);
        while (!work_.empty()) {
            // The newest offset is taken first, so this order decides which of two conflicting
            // paths is reported and which one counts as expected.
            size_t offset = work_.back();
            work_.pop_back();
            Walk(offset);
        }
        return std::move(result_);
    }

private:
    const uint8_t* code_;
    size_t size_;
    // Held by reference, so the options must outlive the Checker.
    const VmCheckOptions& opt_;
    std::vector<std::optional<int32_t>> depthAt_;  // stack depth on entry, once reached
    std::vector<bool> boundary_;                   // an instruction starts here
    std::vector<size_t> work_;                     // reached offsets not yet walked
    // The depth the caller demands, or else that of the first return met.
    std::optional<int32_t> returnDepth_;
    VmCheckResult result_;

    // The implicit object argument counts as the first one, so the format string is number 3. Text
    // beyond the buffer is cut off.
    [[gnu::format(printf, 3, 4)]] void Problem(size_t offset, const char* format, ...) {
        char text[200];
        int n = snprintf(text, sizeof text, "%04x: ", unsigned(opt_.address + offset));
        va_list args;
        va_start(args, format);
        vsnprintf(text + n, sizeof text - n, format, args);
        va_end(args);
        result_.problems.push_back(text);
    }

    // Instruction starts, decoded straight through from the first byte.
    void MarkBoundaries() {
        VmInstrView v;
        // Stepping by the full length leaves operand bytes unmarked: for 1B 00 00 01 FB FF the
        // starts are 0 and 3, so a branch to offset 1 is refused. An instruction cut off by the
        // end still has its start marked.
        for (size_t at = 0; at < size_ && DecodeVmInstr(code_ + at, size_ - at, v); at += v.length)
            boundary_[at] = true;
    }

    // A path arrives at `to` from `from` with `depth` on the stack.
    void Reach(size_t from, size_t to, int32_t depth) {
        // Only the first arrival queues the offset. On a conflict the first depth stays in force
        // and the path is not walked again with the other one.
        if (!depthAt_[to]) {
            depthAt_[to] = depth;
            work_.push_back(to);
        } else if (*depthAt_[to] != depth) {
            Problem(to, "stack depth %d from %04x, %d on another path", int(depth),
                    unsigned(opt_.address + from), int(*depthAt_[to]));
        }
    }

    // A branch of the instruction at `from` to the code address `target`.
    void Branch(size_t from, uint32_t target, int32_t depth) {
        // A target below the start wraps to a large offset: 0x00F5 with the code at 0x0100 gives
        // 0xFFF5. The comparisons with the start address keep such a value from passing as an
        // offset.
        uint32_t offset = (target - opt_.address) & 0xFFFF;
        // A target in the code must be an instruction start. Otherwise the end of a fragment
        // counts as a way out, and a known procedure ends the path without a depth check. Anything
        // else is a problem.
        if (target >= opt_.address && offset < size_ && boundary_[offset])
            Reach(from, offset, depth);
        else if (opt_.fragment && target >= opt_.address && offset == size_)
            Exit(from, depth);
        else if (opt_.context == nullptr || !opt_.context->ProcedureAt(target))
            Problem(from, "branch to %04x, %s", unsigned(target),
                    target >= opt_.address && offset < size_ ? "inside an instruction"
                                                             : "outside the code");
    }

    // The depth a return sees must be the same at every return.
    void Return(size_t at, int32_t depth) {
        if (!returnDepth_)
            returnDepth_ = depth;
        else if (*returnDepth_ != depth)
            Problem(at, "return at stack depth %d, expected %d", int(depth), int(*returnDepth_));
    }

    // A fragment's path leaves it: the depth must be the same on every way out.
    void Exit(size_t at, int32_t depth) {
        // The depth is kept in the result, so the caller can read what a fragment leaves.
        if (!result_.exitDepth)
            result_.exitDepth = depth;
        else if (*result_.exitDepth != depth)
            Problem(at, "leaves at stack depth %d, expected %d", int(depth),
                    int(*result_.exitDepth));
    }

    // Follows one path from `offset` until it leaves by a jump or return.
    void Walk(size_t offset) {
        VmStackState s;
        s.depth = *depthAt_[offset];
        VmInstrView v;
        for (;;) {
            // The offset is below the size on each pass, so there is at least one byte to decode.
            DecodeVmInstr(code_ + offset, size_ - offset, v);
            if (!v.Complete()) {
                Problem(offset, "instruction cut off by the end of the code");
                return;
            }
            if (!Step(offset, v, s)) return;
            offset += v.length;
            // The problem is placed at the last instruction, found by stepping back over its
            // length, rather than at the address past the end.
            if (offset >= size_) {
                if (opt_.fragment)
                    Exit(offset - v.length, s.depth);
                else
                    Problem(offset - v.length, "path runs off the end of the code");
                return;
            }
            // Joining a path that is already known needs only the depth comparison; its remaining
            // instructions are walked or queued already.
            if (depthAt_[offset]) {
                Reach(offset - v.length, offset, s.depth);
                return;
            }
            // Recorded without queuing, since this loop goes on to walk the instruction itself.
            depthAt_[offset] = s.depth;
        }
    }

    // Applies one instruction; false when the path does not fall through.
    bool Step(size_t offset, const VmInstrView& v, VmStackState& s) {
        uint32_t address = opt_.address + uint32_t(offset);
        // Relative operands count from the end of the instruction, modulo 0x10000. At 0x0102, with
        // length 3 and operand 0xFFF0, the target is 0x0105 + 0xFFF0 = 0x100F5, masked to 0x00F5.
        uint32_t relative = (address + v.operand + uint32_t(v.length)) & 0xFFFF;
        switch (v.bytes[0]) {
        case RET:
        case RET_B:
        // The depth is taken before the return itself has any effect on the stack.
        case RET_W: Return(offset, s.depth); return false;
        case HALT:
        case JMPS: return false;
        // JMP holds an absolute address and BRA a distance. Both leave before the stack step, so
        // the target is reached with the depth unchanged.
        case JMP: Branch(offset, v.operand, s.depth); return false;
        case BRA: Branch(offset, relative, s.depth); return false;
        case CALL:
            // The walk needs the callee's figures to go on.
            if (opt_.context == nullptr || !opt_.context->ProcedureAt(v.operand)) {
                // The path is dropped here, because any depth after the call would be a guess and
                // could bring up false problems.
                Problem(offset, "call of %04x, not a known procedure", unsigned(v.operand));
                return false;
            }
            break;
        default: break;
        }
        VmStackStep(v, offset, opt_.context, s);
        result_.maxDepth = std::max(result_.maxDepth, s.maxDepth);
        // Stopping at the first underflow keeps one fault from being reported again at the
        // instructions after it.
        if (s.depth < 0) {
            Problem(offset, "stack depth %d below the start", int(s.depth));
            return false;
        }
        // The conditional branch comes after the stack step, so the target and the next
        // instruction both see the depth left once the condition is taken off.
        if (v.bytes[0] == BRA_T || v.bytes[0] == BRA_F) Branch(offset, relative, s.depth);
        return true;
    }
};

}  // namespace

VmCheckResult CheckVmCode(const uint8_t* code, size_t size, const VmCheckOptions& options) {
    // A null pointer counts as empty code whatever size came with it.
    if (code == nullptr) size = 0;
    return Checker(code, size, options).Run();
}

// Without an exit depth the ways out need only agree with each other. The address stays 0 and no
// context is set, so any call in the fragment is reported.
VmCheckOptions VmFragment(int32_t entryDepth, std::optional<int32_t> exitDepth) {
    VmCheckOptions options;
    options.fragment = true;
    options.entryDepth = entryDepth;
    options.exitDepth = exitDepth;
    return options;
}

testing::AssertionResult VmCodeIs(const std::vector<uint8_t>& code,
                                  const std::vector<uint8_t>& expected,
                                  const VmCheckOptions& options) {
    // Differing bytes are reported on their own; the checker runs only on code that matches.
    if (code != expected)
        return testing::AssertionFailure() << "generated " << vdtest::HexText(code)
                                           << "\nexpected  " << vdtest::HexText(expected);
    VmCheckResult checked = CheckVmCode(code.data(), code.size(), options);
    if (checked.Ok()) return testing::AssertionSuccess();
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << "the checker refuses " << vdtest::HexText(code) << ":";
    for (const std::string& problem : checked.problems) failure << "\n  " << problem;
    return failure;
}

// The first entry with the address wins. The pointer refers into procs and is good only until that
// vector changes.
const VmTestContext::Proc* VmTestContext::Find(uint32_t address) const {
    for (const Proc& p : procs)
        if (p.address == address) return &p;
    return nullptr;
}

std::optional<VmCodeContext::ProcName> VmTestContext::ProcedureAt(uint32_t address) const {
    const Proc* p = Find(address);
    if (p == nullptr) return std::nullopt;
    return ProcName{p->owner, p->name};
}

int32_t VmTestContext::CallStackUse(uint32_t address, size_t, uint32_t& use) const {
    const Proc* p = Find(address);
    // An unknown address reports no use and no change. The Checker does not get that far, as it
    // asks ProcedureAt first.
    use = p != nullptr ? p->use : 0;
    return p != nullptr ? p->net : 0;
}

int32_t VmTestContext::IndirectCallStackUse(size_t offset, uint32_t& use,
                                            bool& undetermined) const {
    // A call site that is not listed counts as undetermined, with no use and no change; sites are
    // matched by their exact offset.
    use = 0;
    undetermined = true;
    for (const IndirectCall& c : indirectCalls) {
        if (c.offset == offset) {
            use = c.use;
            undetermined = c.undetermined;
            return c.net;
        }
    }
    return 0;
}
