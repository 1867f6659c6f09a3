// A checker for generated TQVM code, for tests: decodes a procedure's bytes and
// proves its control flow and stack discipline sound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "compiler/output/vminstr.h"

struct VmCheckOptions {
    uint32_t address = 0;                   // code address of the first byte
    const VmCodeContext* context = nullptr; // known call targets and their stack figures
    std::optional<int32_t> returnDepth;     // depth each return must see; else they must agree
};

struct VmCheckResult {
    std::vector<std::string> problems; // one line each, "%04x: " and the fault
    int32_t maxDepth = 0;              // deepest point on any path
    bool Ok() const { return problems.empty(); }
};

// Follows every path from the first byte of code[0..size) and reports: instructions
// cut off by the end, branches that land outside the code or inside an instruction
// (unless on a known call target), calls of procedures the context does not know,
// paths that run off the end, a stack below its
// starting depth, a depth that differs between two paths into one instruction, and
// returns at different depths.
VmCheckResult CheckVmCode(const uint8_t* code, size_t size, const VmCheckOptions& options = {});

// A stand-in for the compiler's knowledge of placed procedures and call sites, for
// tests of the VM tools and of generated code.
class VmTestContext : public VmCodeContext {
public:
    struct Proc {
        uint32_t address;
        std::string owner, name;
        int32_t net;  // stack change of a call of it
        uint32_t use; // the most it puts on the stack
    };
    struct IndirectCall {
        size_t offset;
        int32_t net;
        uint32_t use;
        bool undetermined;
    };
    std::vector<Proc> procs;
    std::vector<IndirectCall> indirectCalls;
    FILE* messages = stderr;

    std::optional<ProcName> ProcedureAt(uint32_t address) const override;
    int32_t CallStackUse(uint32_t address, size_t offset, uint32_t& use) const override;
    int32_t IndirectCallStackUse(size_t offset, uint32_t& use, bool& undetermined) const override;
    FILE* MessageStream() const override { return messages; }

private:
    const Proc* Find(uint32_t address) const;
};
