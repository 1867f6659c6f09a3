// Stack use of TQVM code: how far a stretch of bytecode moves the VM stack and how
// deep it gets, calls included.
#pragma once

#include <cstddef>
#include <cstdint>

#include "compiler/output/vminstr.h"

// Frame bytes that a call puts below the callee's stack: the return address and
// the caller's frame base.
constexpr int32_t VmCallFrame = 4;

// What a walk over code knows between instructions.
struct VmStackState {
    int32_t depth = 0;           // bytes on the stack relative to the start
    int32_t maxDepth = 0;        // the most reached, called routines included
    uint32_t lastImmediate = 0;  // last value pushed by PSHI_B or PSHI_W
    uint32_t strings = 0;        // counted-string instructions seen
    bool uncertain = false;      // an indirect call's cost was not known
};

// Applies the complete instruction `v`, whose opcode is at `offset` of its code, to
// the state (ADDSP_W adds its operand here; VmStackUse ends its walk there instead).
void VmStackStep(const VmInstrView& v, size_t offset, const VmCodeContext* context,
                 VmStackState& state);

// Walks `count` bytes of code[0..size) from `offset` and returns the net stack
// change. `maxDepth` receives the largest depth reached (plus two bytes for each
// counted string) and `uncertain` is set when an indirect call's cost is not known.
int32_t VmStackUse(const uint8_t* code, size_t size, const VmCodeContext* context, size_t offset,
                   size_t count, int32_t& maxDepth, bool& uncertain);
