// Jumps between statements: holding back, short and long forms, resolution of
// forward jumps and threading, checked byte for byte and by running the code.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "compiler/core/module.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/core/tests/model_fixture.h"
#include "compiler/tree/statement.h"

namespace {

using vdtest::Bytes;

// Tests the jumps of the code buffer with empty statements as labels: a jump names a label by
// pointer, before or after Place fixes it at the current offset. Forward jumps stay open until
// ResolveStatementFixups, which must follow the last Place and come before ThreadJumps. The first
// tests compare bytes, fixups and branch records for single situations. The last one makes random
// programs, runs them as steps and as bytecode with the same branch outcomes, and expects the same
// markers from both.
std::unique_ptr<Statement> NewLabel() { return std::make_unique<Statement>(nullptr); }

// A statement with no code of its own marks its place in the buffer.
void Place(Code& code, Statement& statement) { statement.GenerateCode(nullptr, &code); }

// Lists the chain from its head; a null chain gives an empty list, which is how the tests express
// that no fixup was made.
std::vector<uint32_t> Offsets(const CodeRef* chain) {
    std::vector<uint32_t> offsets;
    for (; chain; chain = chain->next) offsets.push_back(chain->offset);
    return offsets;
}

TEST(CodeJump, HeldJumpToTheNextStatementDisappears) {
    Code code;
    code.EmitByte(NOP);
    auto s = NewLabel();
    code.HoldJump(s.get(), JMP);
    // Holding writes nothing yet, which is what lets the buffer drop the jump when its target
    // turns out to come next.
    EXPECT_EQ(code.length, 1u);
    Place(code, *s);
    code.EmitByte(NOP);
    EXPECT_TRUE(VmCodeIs(CodeBytes(code), {NOP, NOP}, VmFragment()));
    // A dropped jump must leave no branch record either, or threading would later work on bytes
    // that hold no jump.
    EXPECT_EQ(code.branchRecords, nullptr);
}

TEST(CodeJump, HeldJumpToAStatementPlacedHereIsAnIdleLoop) {
    Code code;
    code.EmitByte(NOP);
    auto top = NewLabel();
    Place(code, *top);
    // The target lies behind, though no byte separates it from the jump, so this one has to stay.
    // It sits at 1 and ends at 4, and 1 - 4 = -3 gives the operand FD FF.
    code.HoldJump(top.get(), JMP);
    code.EmitByte(RET);
    EXPECT_TRUE(VmCodeIs(CodeBytes(code), {NOP, BRA, 0xFD, 0xFF, RET}, VmFragment()));
}

TEST(CodeJump, HeldConditionalAndJumpBecomeTheOppositeBranch) {
    Code code;
    code.EmitByte(NOP);
    auto l1 = NewLabel(), l2 = NewLabel();
    code.HoldJump(l1.get(), BRA_F);
    // A false branch to l1 around a jump to l2 does the same as a true branch to l2, provided l1
    // comes directly after the pair; placing it next fulfils that.
    code.HoldJump(l2.get(), JMP);
    Place(code, *l1);
    code.EmitByte(NOP);
    Place(code, *l2);
    code.ResolveStatementFixups();
    // BRA_T to l2 (offset 5, relative 1), and no jump to l1.
    EXPECT_TRUE(VmCodeIs(CodeBytes(code), {NOP, BRA_T, 1, 0, NOP}, VmFragment(1)));
}

TEST(CodeJump, HeldJumpIsWrittenByTheNextEmitterOrDropped) {
    Code code;
    auto far = NewLabel();
    code.EmitByte(NOP);
    code.HoldJump(far.get(), JMP);
    // Asking for the size writes the held jump first: 1 byte plus 3. Its operand stays 0 until the
    // target is known.
    EXPECT_EQ(code.Size(), 4u);
    EXPECT_TRUE(VmCodeIs(CodeBytes(code), {NOP, JMP, 0, 0}, VmFragment()));

    Code dropped;
    dropped.HoldJump(far.get(), JMP);
    // Dropping needs the very statement the jump was held for; with another label the jump stays
    // held.
    dropped.DropPendingJumpTo(NewLabel().get());
    EXPECT_EQ(dropped.heldBackJumpTarget, far.get());
    dropped.DropPendingJumpTo(far.get());
    dropped.EmitByte(NOP);
    EXPECT_TRUE(VmCodeIs(CodeBytes(dropped), {NOP}, VmFragment()));

    Code conditional;
    conditional.HoldJump(far.get(), BRA_T);
    conditional.DropPendingJumpTo(far.get());
    // A held conditional branch is kept, since it also takes its value off the stack; removing it
    // would leave that value behind.
    EXPECT_EQ(conditional.Size(), 3u);
}

TEST(CodeJump, KnownTargetsChooseTheShortOrLongForm) {
    struct {
        const char* what;
        // Displacements count from the end of the three-byte instruction: from 0x200 to 0x100 is
        // 0x100 - 0x203 = -0x103, stored as FD FE. The short form is used up to a distance of
        // 0x7FFF, so -0x8000 already takes the long one. A conditional branch has no long form and
        // wraps in 16 bits: 0x100 - 0x9003 gives 0x70FD.
        uint32_t target, from;
        uint8_t kind;
        Bytes jump;
        bool fixup;
    } cases[] = {
        {"short backward", 0x100, 0x200, JMP, {BRA, 0xFD, 0xFE}, false},
        {"long backward", 0x100, 0x9000, JMP, {JMP, 0x00, 0x01}, true},
        {"edge of reach", 0x100, 0x100 + 0x7FFF - 3, JMP, {BRA, 0x01, 0x80}, false},
        {"just out of reach", 0x100, 0x100 + 0x8000 - 3, JMP, {JMP, 0x00, 0x01}, true},
        {"conditional far", 0x100, 0x9000, BRA_F, {BRA_F, 0xFD, 0x70}, false},
        {"relative backward", 0x100, 0x200, BRA, {BRA, 0xFD, 0xFE}, false},
    };
    for (const auto& c : cases) {
        Code code;
        auto target = NewLabel();
        code.FillBytes(NOP, c.target);
        Place(code, *target);
        // Pads to the wanted place: the label sits at target, and the jump then starts exactly at
        // from.
        code.FillBytes(NOP, c.from - c.target);
        code.EmitJump(c.kind, target.get());
        // Compares everything from the jump to the end of the buffer, so an extra byte behind it
        // would fail too.
        EXPECT_EQ(Bytes(code.data + c.from, code.data + code.length), c.jump) << c.what;
        // A conditional branch back takes a value each time round: only the jumps loop soundly.
        VmCheckResult checked = CheckVmCode(code.data, code.length, VmFragment());
        EXPECT_TRUE(c.kind == BRA_F || checked.Ok()) << c.what << ": " << checked.problems[0];
        // A long jump holds an absolute address and needs a fixup at its operand, one byte past
        // the opcode; a relative one stays right wherever the code is loaded.
        EXPECT_EQ(Offsets(code.addressFixups),
                  c.fixup ? std::vector<uint32_t>{c.from + 1} : std::vector<uint32_t>{})
            << c.what;
        ASSERT_NE(code.branchRecords, nullptr);
        // The branch record gives the offset of the opcode, not of the operand as the fixup does.
        EXPECT_EQ(code.branchRecords->offset, c.from) << c.what;
    }
    // A jump to an offset takes a BRA's operand as the displacement it is.
    Code local;
    local.EmitJumpTo(0xFFF0, BRA);
    EXPECT_EQ(CodeBytes(local), (Bytes{BRA, 0xF0, 0xFF}));
}

TEST(CodeJump, ForwardJumpsResolveToTheShortFormWhenInReach) {
    struct {
        // The distance from the end of the jump to the label. 17 fits the short form; with 0x8FFD
        // the label is at 3 + 0x8FFD = 0x9000, out of reach, and the absolute address is stored.
        uint32_t gap;
        Bytes jump;
        bool fixup;
    } cases[] = {
        {17, {BRA, 17, 0}, false},
        {0x8FFD, {JMP, 0x00, 0x90}, true},
    };
    for (const auto& c : cases) {
        Code code;
        auto target = NewLabel();
        code.EmitJump(JMP, target.get());
        code.FillBytes(NOP, c.gap);
        Place(code, *target);
        // No address fixup may exist yet: the form is still open until the distance is known.
        EXPECT_EQ(code.addressFixups, nullptr);
        code.ResolveStatementFixups();
        // Both forms are three bytes long, so choosing one while resolving moves no code and no
        // label.
        EXPECT_EQ(Bytes(code.data, code.data + 3), c.jump);
        VmCheckResult checked = CheckVmCode(code.data, code.length, VmFragment());
        EXPECT_TRUE(checked.Ok()) << checked.problems[0];
        EXPECT_EQ(Offsets(code.addressFixups),
                  c.fixup ? std::vector<uint32_t>{1} : std::vector<uint32_t>{});
        EXPECT_EQ(code.statementFixups, nullptr);
    }
}

TEST(CodeJump, TargetWithoutCodeIsReportedAndPatchedWithItsStart) {
    Compiler compiler("/opt/vandrel/vandrel");
    Module* main = compiler.NewModule("main", "/src/main.bas");
    // This label gets a module and a line, unlike the others, so that the error message can name
    // both.
    auto* never = new Statement(main);
    main->AddStatement(never, 12);
    Code code;
    code.EmitJump(BRA_T, never);
    code.ResolveStatementFixups();
    // A statement that made no code counts as starting at 0, so the operand is 0 - 3 = -3.
    EXPECT_EQ(CodeBytes(code), (Bytes{BRA_T, 0xFD, 0xFF}));
    const std::string text = Capture([&](FILE* f) { compiler.PrintMessages(f, nullptr); });
    EXPECT_NE(
        text.find("/src/main.bas:12: Internal Error: statement is a target but has no address\n"),
        std::string::npos)
        << text;
}

TEST(CodeJump, AddressWordFixupsReceiveTheStart) {
    Code code;
    auto target = NewLabel();
    code.EmitOpWord(PSHI_W, 0);
    code.AddStatementFixup(1, target.get(), false);
    code.FillBytes(NOP, 4);
    Place(code, *target);
    code.ResolveStatementFixups();
    // The word gets the label's own offset, 3 + 4 = 7, and not the distance of 4 that a relative
    // operand would hold.
    EXPECT_EQ(code.WordAt(1), 7);
}

TEST(CodeJump, ThreadingFollowsJumpsWithinReach) {
    for (uint32_t distance : {0x100u, 0x9000u}) {
        Code code;
        auto x = NewLabel(), hop = NewLabel();
        // Jumps to hop at offset 8, where the code does nothing but jump on to x; threading tries
        // to skip that stop.
        code.EmitJump(BRA_T, hop.get());
        code.FillBytes(NOP, 5);
        Place(code, *hop);
        code.EmitJump(JMP, x.get());
        code.FillBytes(NOP, distance);
        Place(code, *x);
        code.EmitByte(RET);
        code.ResolveStatementFixups();
        code.ThreadJumps();
        // Reads the operand as an unsigned distance, which is enough because hop and x both lie
        // ahead of the branch.
        uint32_t target = 3 + static_cast<uint16_t>(code.WordAt(1));
        // With 0x100 bytes between, x is at 267 and the branch goes there directly. With 0x9000 it
        // would need a distance of 0x9008, so it keeps going through hop.
        EXPECT_EQ(target, distance < 0x7FFF ? x->CodeStart() : hop->CodeStart()) << distance;
    }
}

TEST(CodeJump, MutualJumpsEndAfterElevenRetargets) {
    Code code;
    code.FillBytes(NOP, 0x10);
    code.EmitJumpTo(0x30, JMP);  // at 0x10
    // 0x13 + 0x1D = 0x30, which puts the second jump exactly where the first one leads.
    code.FillBytes(NOP, 0x1D);
    code.EmitJumpTo(0x10, JMP);  // at 0x30: a short backward jump
    code.ThreadJumps();
    // The newest record is at the head of the chain, so the jump at 0x30 comes first and is
    // threaded first.
    const CodeFixup* second = code.branchRecords;
    const CodeFixup* first = second->next;
    EXPECT_EQ(second->offset, 0x30u);
    EXPECT_EQ(first->offset, 0x10u);
    EXPECT_EQ(CodeBytes(code)[0x30], BRA);
    EXPECT_EQ(0x33 + static_cast<int16_t>(code.WordAt(0x31)), 0x30);  // now jumps to itself
    // The first jump keeps the long form, with the absolute address as its operand.
    EXPECT_EQ(code.WordAt(0x11), 0x30);
    EXPECT_EQ(second->retargetCount, 1u);
    // The jump at 0x30 follows the one at 0x10 back to itself and stops after one change. From
    // then on the jump at 0x10 is led to 0x30 again and again, and the count is what ends it.
    EXPECT_EQ(first->retargetCount, 11u);
}

// ---- Running the code ----
//
// A program is built twice: as a list of operations with their meaning, and
// as bytecode through the buffer's jump operations. Markers (PSHI_B id) are
// what a run shows; conditional branches take their outcomes from a fixed
// sequence of bits. Both runs must show the same markers.

enum class Op { Marker, Filler, Place, Hold, Emit };

// One operation of a program. The argument's meaning depends on op, and kind is read for Hold and
// Emit alone.
struct Step {
    Op op;
    uint32_t argument;  // marker id, filler size or label index
    uint8_t kind = 0;
};

// A program may loop for ever while showing markers, so both runs are cut at this many and
// compared up to there.
constexpr size_t kTraceLength = 400;
// Ends runs that loop without markers; far above the jumps that 400 markers take.
constexpr uint32_t kJumpLimit = 100000;

// A linear generator whose state wraps at 32 bits. It returns bit 16, since the lowest bits of
// such a generator repeat after a few steps. Equal seeds give equal sequences, which is what makes
// the two runs comparable.
struct Outcomes {
    uint32_t state;
    bool Next() {
        state = state * 1103515245 + 12345;
        return (state >> 16) & 1;
    }
};

// Draws a bit for conditional branches alone; a draw for a plain jump would shift the sequence as
// soon as the buffer drops one. A false branch around a jump and the true branch that replaces it
// use one bit each and go the same way.
bool Taken(uint8_t kind, Outcomes& outcomes) {
    if (kind == JMP || kind == BRA) return true;
    bool value = outcomes.Next();
    return kind == BRA_T ? value : !value;
}

std::vector<uint32_t> RunSteps(const std::vector<Step>& steps, uint32_t seed) {
    // Filled before the run, so that a forward jump finds its label; labels are placed in shuffled
    // order, hence the resize to the highest number seen.
    std::vector<size_t> labelAt;
    for (size_t i = 0; i < steps.size(); i++) {
        if (steps[i].op != Op::Place) continue;
        if (labelAt.size() <= steps[i].argument) labelAt.resize(steps[i].argument + 1);
        labelAt[steps[i].argument] = i;
    }
    Outcomes outcomes{seed};
    std::vector<uint32_t> trace;
    uint32_t jumps = 0;
    for (size_t pc = 0; pc < steps.size() && trace.size() < kTraceLength;) {
        const Step& step = steps[pc];
        if (step.op == Op::Marker) trace.push_back(step.argument);
        if ((step.op == Op::Hold || step.op == Op::Emit) && Taken(step.kind, outcomes)) {
            // A loop without markers never lengthens the trace, so the count of jumps has to end
            // it.
            if (++jumps > kJumpLimit) break;
            pc = labelAt[step.argument];
            continue;
        }
        pc++;
    }
    return trace;
}

std::vector<uint32_t> RunCode(const Code& code, uint32_t seed) {
    // Runs of NOP are crossed in one step.
    std::vector<uint32_t> afterNops(code.length + 1, code.length);
    // Goes from the end down, so the entry after i is already known; the extra entry at the length
    // ends a run of NOP that reaches the end. Without the table, each pass over the far filler
    // would take some 33,000 steps.
    for (uint32_t i = code.length; i-- > 0;)
        afterNops[i] = code.data[i] == NOP ? afterNops[i + 1] : i;
    Outcomes outcomes{seed};
    std::vector<uint32_t> trace;
    uint32_t jumps = 0;
    for (uint32_t pc = 0; pc < code.length && trace.size() < kTraceLength;) {
        uint8_t opcode = code.ByteAt(pc);
        if (opcode == NOP) {
            pc = afterNops[pc];
        } else if (opcode == PSHI_B) {
            trace.push_back(code.ByteAt(pc + 1));
            pc += 2;
        } else if (opcode >= BRA && opcode <= BRA_F) {
            uint16_t operand = code.WordAt(pc + 1);
            bool taken = Taken(opcode, outcomes);
            if (taken && ++jumps > kJumpLimit) break;
            // JMP holds an absolute offset; the others count from the next instruction, in 16
            // bits. The cast lets a far conditional branch wrap to its target, as code within 64
            // KB requires.
            pc = !taken          ? pc + 3
                 : opcode == JMP ? operand
                                 : static_cast<uint16_t>(pc + 3 + operand);
        } else {
            // RET ends the run, as would an opcode that the generator does not use.
            break;
        }
    }
    return trace;
}

// A program with forward and backward, near and far, held and immediate jumps.
std::vector<Step> RandomProgram(uint32_t seed) {
    Outcomes random{seed};
    auto pick = [&](uint32_t n) {
        random.Next();
        // Uses the bits from 8 up, because the lowest ones hardly vary.
        return (random.state >> 8) % n;
    };
    const uint32_t labels = 12;
    std::vector<Step> steps;
    std::vector<uint32_t> order;
    for (uint32_t i = 0; i < labels; i++) order.push_back(i);
    // Shuffles the labels, so that their numbers say nothing about their places.
    for (uint32_t i = labels - 1; i > 0; i--) std::swap(order[i], order[pick(i + 1)]);
    uint32_t marker = 0, placed = 0;
    bool heldConditional = false, farFiller = false;
    // Runs until each label has been placed, so no jump in the program can lack a target.
    while (placed < labels) {
        switch (pick(9)) {
        case 0:
        case 1:
            // Markers travel as the byte operand of PSHI_B, so the numbers wrap at 256 here to
            // match what the bytecode shows.
            steps.push_back({Op::Marker, marker++ & 0xFF});
            heldConditional = false;
            break;
        case 2:
            // One far stretch at most: the code must stay within 64 KB.
            if (!farFiller && pick(4) == 0) {
                farFiller = true;
                // Longer than the 0x7FFF a short jump can reach, so jumps across it need the long
                // form.
                steps.push_back({Op::Filler, 0x8100});
            } else {
                steps.push_back({Op::Filler, 1 + pick(4)});
            }
            heldConditional = false;
            break;
        case 3:
        case 4:
            steps.push_back({Op::Place, order[placed++]});
            heldConditional = false;
            break;
        case 5:
        case 6: {
            // A held conditional is followed by an unconditional jump or by code.
            uint8_t kind = static_cast<uint8_t>(BRA + pick(heldConditional ? 2 : 4));
            steps.push_back({Op::Hold, order[pick(labels)], kind});
            // Remembered for the next step alone; the other kinds of step clear it.
            heldConditional = kind == BRA_T || kind == BRA_F;
            break;
        }
        default:
            steps.push_back({Op::Emit, order[pick(labels)], static_cast<uint8_t>(BRA + pick(4))});
            heldConditional = false;
        }
    }
    // Code behind the last label, so that a jump to the program's end shows up in the trace.
    steps.push_back({Op::Marker, 0xFF});
    return steps;
}

void Generate(const std::vector<Step>& steps, Code& code,
              std::vector<std::unique_ptr<Statement>>& labels) {
    for (const Step& step : steps) {
        switch (step.op) {
        case Op::Marker: code.EmitOpByte(PSHI_B, step.argument); break;
        case Op::Filler: code.FillBytes(NOP, step.argument); break;
        case Op::Place: Place(code, *labels[step.argument]); break;
        case Op::Hold: code.HoldJump(labels[step.argument].get(), step.kind); break;
        case Op::Emit: code.EmitJump(step.kind, labels[step.argument].get()); break;
        }
    }
    // The RET also forces out a jump that is still held; resolving has to wait until here, when
    // the labels all have their places.
    code.EmitByte(RET);
    code.ResolveStatementFixups();
}

TEST(CodeJump, RelaxationAndThreadingKeepEveryJumpsTarget) {
    for (uint32_t seed = 1; seed <= 60; seed++) {
        std::vector<Step> steps = RandomProgram(seed);
        // Declared before the buffer and so destroyed after it, as the buffer refers to the labels
        // by plain pointers.
        std::vector<std::unique_ptr<Statement>> labels;
        // Must match the 12 labels that RandomProgram numbers, since the steps index this list.
        for (int i = 0; i < 12; i++) labels.push_back(NewLabel());
        Code code;
        Generate(steps, code, labels);
        // Two outcome sequences for each program, so that more branches are seen going both ways.
        for (uint32_t run = 0; run < 2; run++) {
            std::vector<uint32_t> expected = RunSteps(steps, seed * 7 + run);
            ASSERT_EQ(RunCode(code, seed * 7 + run), expected) << "seed " << seed;
        }
        // Threading changes targets in code that has just been shown to be right, so a mismatch
        // below is due to threading.
        code.ThreadJumps();
        for (uint32_t run = 0; run < 2; run++)
            ASSERT_EQ(RunCode(code, seed * 7 + run), RunSteps(steps, seed * 7 + run))
                << "threaded, seed " << seed;
    }
}

}  // namespace
