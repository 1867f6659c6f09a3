// A checker for generated TQVM code, for tests: decodes a procedure's bytes and
// proves its control flow and stack discipline sound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compiler/output/vminstr.h"
#include "compiler/output/vmstack.h"

struct VmCheckOptions {
    uint32_t address = 0;                    // code address of the first byte
    const VmCodeContext* context = nullptr;  // known call targets and their stack figures
    std::optional<int32_t> returnDepth;      // depth each return must see; else they must agree
    // A stretch of a procedure, as an expression or a statement generates it, rather than
    // a whole one: running on past its last byte is its way out, and branches may land
    // there. Every way out must leave one depth: exitDepth when given.
    bool fragment = false;
    std::optional<int32_t> exitDepth;
    int32_t entryDepth = 0;  // bytes on the stack the code may take
};

// The options of a stretch of code that takes `entryDepth` bytes from the stack and
// leaves `exitDepth` on it.
VmCheckOptions VmFragment(int32_t entryDepth = 0, std::optional<int32_t> exitDepth = {});

struct VmCheckResult {
    std::vector<std::string> problems;  // one line each, "%04x: " and the fault
    int32_t maxDepth = 0;               // deepest point on any path
    std::optional<int32_t> exitDepth;   // of a fragment, once a path leaves it
    bool Ok() const { return problems.empty(); }
};

// Follows every path from the first byte of code[0..size) and reports: instructions
// cut off by the end, branches that land outside the code or inside an instruction
// (unless on a known call target), calls of procedures the context does not know,
// paths that run off the end (unless a fragment's), a stack below its
// starting depth, a depth that differs between two paths into one instruction, and
// returns (or a fragment's ways out) at different depths.
VmCheckResult CheckVmCode(const uint8_t* code, size_t size, const VmCheckOptions& options = {});

// Generated code equals the expected bytes and passes the checker; on failure both
// in hex and the checker's findings.
testing::AssertionResult VmCodeIs(const std::vector<uint8_t>& code,
                                  const std::vector<uint8_t>& expected,
                                  const VmCheckOptions& options = {});

// A stand-in for the compiler's knowledge of placed procedures and call sites, for
// tests of the VM tools and of generated code.
class VmTestContext : public VmCodeContext {
public:
    struct Proc {
        uint32_t address;
        std::string owner, name;
        int32_t net;   // stack change of a call of it: -VmCallFrame - its parameter bytes
        uint32_t use;  // the most it puts on the stack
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
