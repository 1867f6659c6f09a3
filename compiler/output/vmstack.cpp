// The VM stack-use walk.
#include "compiler/output/vmstack.h"

#include <algorithm>
#include <array>

// Depth change of a system call; some take their byte count from the last pushed
// immediate value.
static int32_t SysCallEffect(const VmInstrView& v, uint32_t lastImmediate) {
    if (v.call == nullptr) return 0;
    int32_t effect = v.call->stackEffect, last = int32_t(lastImmediate);
    switch (v.call->number) {
    case SC_PROG_READ:
    case SC_PERS_READ: return effect + last;
    case SC_PROG_WRITE:
    case SC_PERS_WRITE:
    case SC_TASK_START_EX: return effect - last;
    case SC_SYSDATA:
        // The heap and head-room items are 4 bytes, the others 2.
        return v.OperandByte(1) >= 8 && v.OperandByte(1) <= 11 ? 2 : -2;
    default: return effect;
    }
}

// Depth change of a size-selected operation: the Boolean and two values of the size
// (a String value for 0) become one value.
static int32_t SelectorEffect(uint32_t selector) {
    if (selector == 0) return -3;
    return selector == 1 || selector == 2 || selector == 4 ? -int32_t(selector) - 1 : 0;
}

// A call: the callee runs above a call frame; its net change applies after it.
static void ApplyCall(VmStackState& s, int32_t net, uint32_t use) {
    int32_t frame = s.depth + VmCallFrame;
    s.maxDepth = std::max(s.maxDepth, frame + int32_t(use));
    s.depth = frame + net;
}

void VmStackStep(const VmInstrView& v, size_t offset, const VmCodeContext* context,
                 VmStackState& s) {
    uint32_t use = 0;
    int32_t effect = v.op != nullptr ? v.op->stackEffect : 0;
    switch (v.bytes[0]) {
    case CALL:
        if (context != nullptr) {
            int32_t net = context->CallStackUse(v.operand & 0xFFFF, offset, use);
            ApplyCall(s, net, use);
        }
        break;
    case RET: s.depth -= VmCallFrame; break;
    case RET_B:
    case RET_W: s.depth -= int32_t(v.operand) + VmCallFrame; break;
    case PSHI_S:
    case PSHA_S:
        s.depth += effect;
        ++s.strings;
        break;
    case ADDSP_B: s.depth += int8_t(v.operand); break;
    case ADDSP_W: s.depth += int16_t(v.operand); break;
    case PSHI_B:
    case PSHI_W:
        s.lastImmediate = v.operand;
        s.depth += effect;
        break;
    case SEL: s.depth += SelectorEffect(v.operand); break;
    case CALLS:
    case CALLT: {
        bool undetermined = true;
        int32_t net =
            context != nullptr ? context->IndirectCallStackUse(offset, use, undetermined) : 0;
        ApplyCall(s, net + effect, use);
        s.uncertain |= undetermined;
        break;
    }
    case SCALL: s.depth += SysCallEffect(v, s.lastImmediate); break;
    default: s.depth += effect; break;
    }
    s.maxDepth = std::max(s.maxDepth, s.depth);
}

namespace {

// What the walk needs of an opcode without decoding it: its length and stack effect,
// and whether those say all (no call, return, counted string, selector or system call).
// The immediate pushes, whose value a later system call may read, and the short stack
// adjustment are common enough to be read here too.
enum class StepKind : uint8_t { Plain, Immediate, Adjust };
struct PlainStep {
    uint8_t length = 0;  // 0: the opcode needs the full step
    int8_t effect = 0;
    StepKind kind = StepKind::Plain;
};

// Built once from the opcode table: every instruction of every procedure passes here.
const std::array<PlainStep, 256>& PlainSteps() {
    static const std::array<PlainStep, 256> steps = [] {
        std::array<PlainStep, 256> rows{};
        for (uint32_t opcode = 0; opcode < rows.size(); ++opcode) {
            const VmOp* op = FindVmOp(opcode);
            if (op == nullptr || op->operandFlags & (VMF_STRING | VMF_SYSCALL)) continue;
            StepKind kind = StepKind::Plain;
            switch (opcode) {
            case CALL: case RET: case RET_B: case RET_W: case PSHI_S: case PSHA_S:
            case ADDSP_W: case SEL: case CALLS: case CALLT: case SCALL: continue;
            case PSHI_B: case PSHI_W: kind = StepKind::Immediate; break;
            case ADDSP_B: kind = StepKind::Adjust; break;
            default: break;
            }
            if (op->stackEffect < INT8_MIN || op->stackEffect > INT8_MAX) continue;
            rows[opcode] = PlainStep{static_cast<uint8_t>(1 + op->operandBytes),
                                     static_cast<int8_t>(op->stackEffect), kind};
        }
        return rows;
    }();
    return steps;
}

}  // namespace

int32_t VmStackUse(const uint8_t* code, size_t size, const VmCodeContext* context, size_t offset,
                   size_t count, int32_t& maxDepth, bool& uncertain) {
    maxDepth = 0;
    uncertain = false;
    if (code == nullptr || offset >= size || count == 0) return 0;
    size_t end = count < size - offset ? offset + count : size;
    const std::array<PlainStep, 256>& plain = PlainSteps();
    VmStackState s;
    VmInstrView v;
    while (offset < end) {
        const PlainStep step = plain[code[offset]];
        if (step.length != 0 && step.length <= end - offset) {
            if (step.kind == StepKind::Immediate)
                s.lastImmediate = step.length == 2 ? code[offset + 1]
                                                   : code[offset + 1] | code[offset + 2] << 8;
            s.depth += step.kind == StepKind::Adjust ? int8_t(code[offset + 1]) : step.effect;
            s.maxDepth = std::max(s.maxDepth, s.depth);
            offset += step.length;
            continue;
        }
        if (!DecodeVmInstr(code + offset, end - offset, v) || !v.Complete()) break;
        if (v.bytes[0] == ADDSP_W) {
            maxDepth = s.maxDepth;
            uncertain = s.uncertain;
            return int16_t(v.operand);
        }
        VmStackStep(v, offset, context, s);
        offset += v.length;
    }
    maxDepth = s.maxDepth + 2 * int32_t(s.strings);
    uncertain = s.uncertain;
    return s.depth;
}
