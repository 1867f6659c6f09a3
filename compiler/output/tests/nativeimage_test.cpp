// The stack-use analysis on machine code: hand-written AVR assembly built with the real
// tool chain (avr-gcc, avr-objcopy, avr-nm), plus a few small images of known words.
#include "compiler/output/nativeimage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/target/device.h"
#include "compiler/target/devtables.h"
#include "testing/support/files.h"
#include "testing/support/messages.h"
#include "testing/support/process.h"

namespace {

// Runs a tool; with outPath its standard output goes to that file.
bool Run(const std::vector<std::string>& args, const std::string& outPath = "") {
    vdtest::RunResult run = vdtest::RunProgram(args);
    return run.status == 0 && (outPath.empty() || vdtest::WriteText(outPath, run.out));
}

// An assembly program built for a chip and loaded into a NativeImage as the native
// build's products would be: the raw image, the device, and the code symbols by name.
class AvrProgram {
public:
    // Assembly is linked alone; C is built with the start-up code and libraries.
    AvrProgram(const char* chip, const char* mcu, const std::string& source, bool isC = false)
        : device(Device::Create(LookupDeviceName(chip))) {
        const std::string dir = scratch.Path();
        std::string input = dir + (isC ? "/p.c" : "/p.S");
        vdtest::WriteText(input, source);
        std::string elf = dir + "/p.elf";
        std::vector<std::string> compile = {
            "avr-gcc", "-mmcu=" + std::string(mcu), "-Os", "-o", elf, input};
        if (!isC) compile.insert(compile.begin() + 2, {"-nostartfiles", "-nostdlib"});
        built = Run(compile) &&
                Run({"avr-objcopy", "-O", "binary", "-j", ".text", elf, dir + "/p.bin"}) &&
                Run({"avr-nm", "-n", elf}, dir + "/p.sym");
        if (!built) return;
        std::string bytes = vdtest::ReadText(dir + "/p.bin");
        image.image.AppendBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
        image.device = device.get();
        std::istringstream lines(vdtest::ReadText(dir + "/p.sym"));
        std::string address, type, name;
        while (lines >> address >> type >> name) {
            if (type != "T" && type != "t") continue;
            symbols[name] = static_cast<uint32_t>(std::stoul(address, nullptr, 16));
            image.DefineName(name.c_str(), symbols[name]);
        }
    }
    uint32_t At(const std::string& name) {
        EXPECT_TRUE(symbols.count(name)) << name;
        return symbols[name];
    }
    uint32_t Use(const std::string& name, bool* uncertain = nullptr) {
        return image.StackUseAt(At(name), uncertain);
    }
    std::string Flags(const std::string& name) {
        CodeNode* node = image.nodes.Find(At(name));
        if (!node) return "(no node)";
        return std::string(node->unknownTarget ? "?" : "") + (node->uncertainCall ? "@" : "") +
               (node->uncertainNext ? ">" : "");
    }

    std::unique_ptr<Device> device;
    NativeImage image;
    std::map<std::string, uint32_t> symbols;
    vdtest::ScratchDir scratch{"vd_native"};
    bool built = false;
};

// Routines shared by the programs: a leaf that uses one byte and a routine that uses
// 302 bytes of frame.
const char* const CommonRoutines = R"(
leaf:
    push r0
    pop r0
    ret
big:
    push r28
    push r29
    in r28, 0x3d
    in r29, 0x3e
    subi r28, 0x2c
    sbci r29, 0x01
    adiw r28, 1
    pop r29
    pop r28
    ret
)";

const char* const CallsProgram = R"(
    .text
    .global __vectors
__vectors:
    jmp main
    jmp isr1
    jmp isr2
    jmp 0
main:
    push r28
    push r29
    in r28, 0x3d
    in r29, 0x3e
    sbiw r28, 10
    call leaf
    rcall twice
    call fact
    call big
    pop r29
    pop r28
    ret
twice:
    sbrs r24, 0
    call leaf
    call leaf
    ret
fact:
    push r16
    call fact
    pop r16
    ret
isr1:
    push r24
    push r25
    call leaf
    pop r25
    pop r24
    reti
isr2:
    push r24
    call twice
    pop r24
    reti
)";

}  // namespace

// Direct calls, a skip over a 4-byte call, recursion, the two frame set-ups and the
// interrupt vectors of a chip with 4-byte vectors.
TEST(NativeImage, DirectCallsFramesRecursionAndVectors) {
    AvrProgram p("atmega328P", "atmega328p", std::string(CallsProgram) + CommonRoutines);
    ASSERT_TRUE(p.built);
    NativeImage& image = p.image;
    EXPECT_EQ(image.VectorTarget(1), p.At("isr1"));
    EXPECT_EQ(image.VectorTarget(3), 0u);
    image.AnalyzeAt(p.At("main"), false);
    image.AnalyzeVectors(3);
    image.LinkNodeEnds();

    // The skip leaves a region behind the skipped CALL, not inside its operand word.
    EXPECT_NE(image.nodes.Find(p.At("twice") + 6), nullptr);
    EXPECT_EQ(image.nodes.Find(p.At("twice") + 4), nullptr);
    const struct {
        const char* name;
        uint32_t use;
    } cases[] = {
        {"leaf", 1},   {"twice", 3},  // both paths call leaf: 2 + 1
        {"fact", 3},                  // push, and the inner call costs only its return address
        {"big", 302},                 // push r28/r29 and SUBI/SBCI 300
        {"main", 316},                // 2 pushes + SBIW 10, then big: 12 + 2 + 302
        {"isr1", 5},   {"isr2", 6},
    };
    for (const auto& c : cases) {
        bool uncertain = true;
        EXPECT_EQ(p.Use(c.name, &uncertain), c.use) << c.name;
        EXPECT_FALSE(uncertain) << c.name;
    }
    EXPECT_EQ(image.MaxVectorStackUse(3), 6u);
    // The reset entry never returns; odd and out-of-image addresses have no figure.
    EXPECT_TRUE(image.nodes.Find(0)->noReturn);
    EXPECT_EQ(image.StackUseAt(p.At("main") + 1, nullptr), 0u);
    EXPECT_EQ(image.StackUseAt(image.Length(), nullptr), 0u);
}

// Vectors of relative jumps on a chip with 8 KB of Flash, and a preset figure.
TEST(NativeImage, RelativeVectorsAndPresetFigures) {
    const std::string source = std::string(R"(
    .text
    .global __vectors
__vectors:
    rjmp main
    rjmp isr1
    rjmp main
main:
    rjmp main
isr1:
    push r24
    rcall leaf
    pop r24
    reti
)") + CommonRoutines;
    AvrProgram p("attiny84", "attiny84", source);
    ASSERT_TRUE(p.built);
    EXPECT_EQ(p.image.VectorTarget(1), p.At("isr1"));
    p.image.AnalyzeVectors(2);
    EXPECT_EQ(p.image.MaxVectorStackUse(2), 4u);  // push + rcall (2) + leaf (1)

    AvrProgram q("attiny84", "attiny84", source);
    ASSERT_TRUE(q.built);
    q.image.AnalyzeVectors(2);
    q.image.SetStackUse(q.At("leaf"), 40);
    EXPECT_EQ(q.image.MaxVectorStackUse(2), 43u);
}

// Indirect calls: resolved from LDI into Z, unknown, through a target list, and the
// extended EICALL on a chip with 3-byte return addresses.
TEST(NativeImage, IndirectCalls) {
    AvrProgram p("atmega328P", "atmega328p", std::string(R"(
    .text
reset:
    rjmp reset
known:
    ldi r30, pm_lo8(big)
    ldi r31, pm_hi8(big)
    icall
    ret
unknown:
    lds r30, 0x9509
    lds r31, 0x0101
    icall
    ret
listed:
    movw r30, r24
listed_site:
    icall
    ret
boot:
    ldi r30, 0x06
    ldi r31, 0x40
    icall
    ret
iterate:
    ldi r22, pm_lo8(big)
    ldi r23, pm_hi8(big)
    call iterator
    ret
tail_iterate:
    push r28
    ldi r22, pm_lo8(big)
    ldi r23, pm_hi8(big)
    pop r28
    jmp iterator
near_tail_iterate:
    ldi r22, pm_lo8(big)
    ldi r23, pm_hi8(big)
    rjmp iterator
iterator:
    push r16
    movw r30, r22
    icall
    pop r16
    ret
mixed:
    call unknown
    call leaf
    ret
)") + CommonRoutines);
    ASSERT_TRUE(p.built);
    NativeImage& image = p.image;
    // The operand word 0x9509 of LDS is not taken for an ICALL.
    EXPECT_EQ(FindIndirectBranch(image, p.At("unknown"), p.At("listed")),
              static_cast<int32_t>(p.At("unknown") + 8));
    EXPECT_EQ(FindIndirectBranch(image, p.At("listed"), p.At("listed_site")), -1);
    uint32_t site =
        static_cast<uint32_t>(FindIndirectBranch(image, p.At("listed"), p.At("listed") + 6));
    EXPECT_EQ(site, p.At("listed_site"));
    image.AddIndirectTarget(site, p.At("leaf"));
    image.AddIndirectTarget(site, p.At("big"));
    image.AddIndirectTarget(site, p.At("leaf"));
    EXPECT_EQ(image.FindTargetList(site)->Count(), 2);

    auto* iterator = new CodeNode(p.At("iterator"));
    iterator->callbackFlags = 1;  // calls the routine whose word address is in r22:r23
    ASSERT_TRUE(image.AddNode(iterator));
    for (const char* name : {"known", "unknown", "listed", "boot", "iterate", "tail_iterate",
                             "near_tail_iterate", "mixed"})
        image.AnalyzeAt(p.At(name), false);
    bool uncertain = false;
    EXPECT_EQ(p.Use("known", &uncertain), 304u);
    EXPECT_FALSE(uncertain);
    EXPECT_EQ(p.Use("unknown", &uncertain), 2u);
    EXPECT_TRUE(uncertain);
    EXPECT_EQ(p.Flags("unknown"), "?@");
    EXPECT_EQ(p.Use("listed", &uncertain), 304u);
    EXPECT_FALSE(uncertain);
    // A target in the boot loader (32 KB + 12 on this chip) uses the boot loader's figure.
    EXPECT_EQ(p.Use("boot", &uncertain), 6u);
    EXPECT_FALSE(uncertain);
    // The iterator's own ICALL is unknown; the callback given in r22:r23 settles it.
    EXPECT_EQ(p.Use("iterator", &uncertain), 3u);
    EXPECT_TRUE(uncertain);
    EXPECT_EQ(p.Use("iterate", &uncertain), 2u + 3u + 2u + 302u);
    EXPECT_FALSE(uncertain);
    // A jump to the iterator as the last act calls back as a call would (counted as one).
    EXPECT_EQ(p.Use("tail_iterate", &uncertain), 2u + 3u + 2u + 302u);
    EXPECT_FALSE(uncertain);
    EXPECT_EQ(p.Use("near_tail_iterate", &uncertain), 2u + 3u + 2u + 302u);
    EXPECT_FALSE(uncertain);
    // A later certain call does not hide an earlier uncertain one.
    EXPECT_EQ(p.Use("mixed", &uncertain), 4u);
    EXPECT_EQ(p.Flags("mixed"), "@");

    AvrProgram m("atmega2560", "atmega2560", std::string(R"(
    .text
reset:
    rjmp reset
far:
    ldi r24, 0
    out 0x3c, r24
    ldi r30, pm_lo8(leaf)
    ldi r31, pm_hi8(leaf)
    eicall
    ret
near:
    ldi r30, pm_lo8(leaf)
    ldi r31, pm_hi8(leaf)
    eicall
    ret
)") + CommonRoutines);
    ASSERT_TRUE(m.built);
    EXPECT_EQ(m.image.ReturnSize(), 3u);
    m.image.AnalyzeAt(m.At("far"), false);
    m.image.AnalyzeAt(m.At("near"), false);
    EXPECT_EQ(m.Use("far", &uncertain), 4u);  // 3 + leaf
    EXPECT_FALSE(uncertain);
    EXPECT_EQ(m.Use("near", &uncertain), 3u);  // EIND not known: the return address only
    EXPECT_EQ(m.Flags("near"), "?@");
}

// The runtime's register-save and register-restore routines: a jump into the save
// routine adds its registers and the frame of r26:r27; a jump into the restore routine
// ends the routine without a branch.
TEST(NativeImage, PrologueSaveAndRestore) {
    std::string saves = "__prologue_saves__:\n";
    std::string restores = "__epilogue_restores__:\n";
    for (int k = 0; k < 18; k++) {
        saves += "    nop\n";
        restores += "    nop\n";
    }
    saves += "    ijmp\n";
    restores += "    ret\n";
    AvrProgram p("atmega328P", "atmega328p", std::string(R"(
    .text
reset:
    rjmp reset
framed:
    ldi r26, 20
    ldi r27, 0
    ldi r30, pm_lo8(1f)
    ldi r31, pm_hi8(1f)
    jmp __prologue_saves__ + 28
1:
    call leaf
    ldi r30, 4
    jmp __epilogue_restores__ + 28
)") + saves + restores + CommonRoutines);
    ASSERT_TRUE(p.built);
    for (uint32_t k = 0; k <= 18; k++) {
        EXPECT_TRUE(p.image.AddNode(new PrologueSave(p.At("__prologue_saves__"), k)));
        EXPECT_TRUE(p.image.AddNode(new PrologueRestore(p.At("__epilogue_restores__"), k)));
    }
    auto* twice = new CodeNode(p.At("__prologue_saves__"));
    EXPECT_FALSE(p.image.AddNode(twice));
    delete twice;

    CodeNode* node = p.image.AnalyzeAt(p.At("framed"), false);
    EXPECT_EQ(node->branch, nullptr);
    EXPECT_EQ(node->next, nullptr);
    EXPECT_EQ(node->end, p.At("__prologue_saves__"));  // one region through both jumps
    bool uncertain = true;
    EXPECT_EQ(p.Use("framed", &uncertain), 27u);  // 20 + (18 - 14) + call leaf (3)
    EXPECT_FALSE(uncertain);
}

// A C program as the tool chain builds it: start-up code, an interrupt routine, a
// recursive function and calls through a table of function pointers, whose call sites
// are resolved by target lists.
TEST(NativeImage, CompiledCProgram) {
    const char* source = R"(
#include <avr/interrupt.h>
volatile unsigned char sink;
void __attribute__((noinline)) framed(unsigned char v)
{
    volatile unsigned char buffer[40];
    buffer[v % 40] = v;
    sink = buffer[(v + 1) % 40];
}
void __attribute__((noinline)) plain(unsigned char v) { sink = v; }
void (*volatile const table[2])(unsigned char) = {framed, plain};
unsigned __attribute__((noinline)) depth(unsigned n) { return n ? depth(n - 1) + sink : 0; }
ISR(TIMER0_OVF_vect) { table[1](sink); }
int main(void)
{
    for (;;) {
        table[sink & 1](sink);
        sink = depth(sink);
    }
}
)";
    // The indirect call sites of a routine, found between its symbol and the next one.
    auto sitesOf = [](AvrProgram& p, const std::string& name) {
        uint32_t from = p.At(name);
        uint32_t to = p.image.Length();
        for (const auto& [other, address] : p.symbols)
            if (address > from && address < to) to = address;
        std::vector<uint32_t> sites;
        for (int32_t site; (site = FindIndirectBranch(p.image, from, to)) >= 0;
             from = static_cast<uint32_t>(site) + 2)
            sites.push_back(static_cast<uint32_t>(site));
        return sites;
    };
    const uint32_t timer0Overflow = 16;
    const uint32_t lastVector = 25;
    bool uncertain = false;

    AvrProgram bare("atmega328P", "atmega328p", source, true);
    ASSERT_TRUE(bare.built);
    EXPECT_EQ(bare.image.VectorTarget(timer0Overflow), bare.At("__vector_16"));
    bare.image.AnalyzeAt(bare.At("main"), false);
    bare.image.AnalyzeVectors(lastVector);
    bare.image.LinkNodeEnds();
    bare.image.StackUseAt(bare.At("main"), &uncertain);
    EXPECT_TRUE(uncertain);  // the table calls have no known targets
    bare.image.MaxVectorStackUse(lastVector);
    EXPECT_EQ(bare.Flags("__vector_16"), "?@");

    AvrProgram p("atmega328P", "atmega328p", source, true);
    ASSERT_TRUE(p.built);
    for (const char* routine : {"main", "__vector_16"}) {
        std::vector<uint32_t> sites = sitesOf(p, routine);
        ASSERT_EQ(sites.size(), 1u) << routine;
        p.image.AddIndirectTarget(sites[0], p.At("framed"));
        p.image.AddIndirectTarget(sites[0], p.At("plain"));
    }
    p.image.AnalyzeAt(p.At("main"), false);
    p.image.AnalyzeVectors(lastVector);
    p.image.LinkNodeEnds();
    uint32_t framed = p.Use("framed", &uncertain);
    EXPECT_FALSE(uncertain);
    EXPECT_GE(framed, 40u);
    uint32_t depth = p.Use("depth", &uncertain);
    EXPECT_FALSE(uncertain);
    EXPECT_GT(depth, 0u);
    uint32_t main = p.Use("main", &uncertain);
    EXPECT_FALSE(uncertain);
    EXPECT_GE(main, std::max(2 + framed, 2 + depth));
    uint32_t isr = p.Use("__vector_16", &uncertain);
    EXPECT_FALSE(uncertain);
    EXPECT_GE(isr, 2 + framed);
    EXPECT_EQ(p.image.MaxVectorStackUse(lastVector), isr);
}

namespace {

// A small image of known words: main at 0x0008 calls leaf at 0x0014, whose CPSE splits
// it into three regions.
void LoadSplitImage(NativeImage& image) {
    const uint16_t words[] = {
        0x940C, 0x0004, 0x0000, 0x0000,  // 0x0000: jmp 0x0008
        0x930F,                          // 0x0008: push r16
        0x940E, 0x000A,                  // 0x000A: call 0x0014
        0x910F,                          // 0x000E: pop r16
        0x9508,                          // 0x0010: ret
        0x0000,                          // 0x0012
        0x1000,                          // 0x0014: cpse r0, r0
        0x0000,                          // 0x0016: nop
        0x9508,                          // 0x0018: ret
    };
    for (uint16_t w : words) image.image.EmitValue(w, 2);
}

std::string PrintedNodes(const NativeImage& image) {
    return vdtest::Capture([&](FILE* file) { image.PrintNodes(file, 0); });
}

}  // namespace

// The node table of the map file, with names, split regions and linked ends.
TEST(NativeImage, PrintsTheNodeTable) {
    NativeImage image;
    LoadSplitImage(image);
    image.DefineName("main", 0x0008);
    image.DefineName("leaf", 0x0014);
    image.DefineName("leaf", 0x0016);  // a name already present stays
    image.AnalyzeAt(0x0008, false);
    image.LinkNodeEnds();
    EXPECT_EQ(image.StackUseAt(0x0008, nullptr), 3u);
    EXPECT_EQ(PrintedNodes(image),
              "main                        0x0008   0x0011      3    <return>                      "
              "            \n"
              "leaf                        0x0014   0x0015      0       0x0016                "
              "0x0018           \n"
              "                            0x0016   0x0017      0       0x0018                     "
              "            \n"
              "                            0x0018   0x0019      0    <return>                      "
              "            \n");
}

// Nodes inside the task switcher use no stack; a root is made without being walked.
TEST(NativeImage, SwitcherRangeAndRoots) {
    NativeImage image;
    LoadSplitImage(image);
    image.nodes.switcherBegin = 0x0014;
    image.nodes.switcherEnd = 0x001A;
    CodeNode* root = image.AnalyzeAt(0x0008, true);
    EXPECT_TRUE(root->root);
    EXPECT_FALSE(root->analysed);
    image.AnalyzeAt(0x0008, false);
    CodeNode* leaf = image.nodes.Find(0x0014);
    ASSERT_NE(leaf, nullptr);
    EXPECT_TRUE(leaf->known);
    EXPECT_EQ(image.StackUseAt(0x0014, nullptr), 0u);
    EXPECT_EQ(image.StackUseAt(0x0008, nullptr), 3u);
}

// A long chain of branches neither exhausts the native stack nor claims a figure it
// could not compute.
TEST(NativeImage, LongBranchChainsStayWithinTheStack) {
    std::vector<uint16_t> words(1, 0x0000);
    words.insert(words.end(), 60000, 0xF001);  // breq .+0
    words.push_back(0x930F);                   // push r16
    words.push_back(0x9508);                   // ret
    NativeImage image;
    image.image.AppendBytes(words.data(), static_cast<uint32_t>(2 * words.size()));
    image.AnalyzeAt(2, false);
    EXPECT_NE(image.nodes.Find(2 + 2 * 60000), nullptr);
    bool uncertain = false;
    uint32_t use = image.StackUseAt(2, &uncertain);
    EXPECT_TRUE(uncertain);
    EXPECT_LE(use, 1u);
    EXPECT_EQ(image.StackUseAt(2 + 2 * 60000, &uncertain), 1u);
}

// The register tracker follows what the walks need and forgets what it cannot know.
TEST(RegState, TracksValuesAndForgetsUnknowns) {
    NativeImage image;
    image.image.EmitValue(0x1234, 2);
    RegState regs;
    const struct {
        uint16_t word;
        uint32_t reg;
        int value;  // -1: unknown
    } steps[] = {
        {0xE0E0, 30, 0x00},  // ldi r30, 0
        {0xE0F0, 31, 0x00},  // ldi r31, 0
        {0x9105, 16, 0x34},  // lpm r16, Z+ (image byte 0)
        {0x9104, 16, 0x12},  // lpm r16, Z (image byte 1)
        {0x2F10, 17, 0x12},  // mov r17, r16
        {0x0F11, 17, 0x24},  // add r17, r17
        {0x5014, 17, 0x20},  // subi r17, 4
        {0x9512, 17, 0x02},  // swap r17
        {0x9F10, 0, 0x24},   // mul r17, r16
        {0x0000, 1, 0x00},   // nop: the high byte of the product
        {0x9631, 30, 0x02},  // adiw r30, 1
        {0x1F11, 17, -1},    // adc r17, r17
        {0x9507, 16, -1},    // ror r16
        {0x91E1, 30, -1},    // ld r30, Z+
        {0x0000, 31, 0x00},  // nop: Z+ carried nothing into r31
        {0xF811, 1, -1},     // bld r1, 1
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.word);
        SimulateInstruction(s.word, regs, image);
        if (s.value < 0) {
            EXPECT_FALSE(regs.Known(s.reg));
        } else {
            ASSERT_TRUE(regs.Known(s.reg));
            EXPECT_EQ(regs.Get(s.reg), s.value);
        }
    }
    EXPECT_EQ(SimulateInstruction(0x9000, regs, image), 2u);  // lds
    EXPECT_EQ(SimulateInstruction(0x9200, regs, image), 2u);  // sts
    // Indices above 31 are no registers, not even EIND.
    regs.Set(32, 1);
    regs.Set(40, 1);
    EXPECT_FALSE(regs.Known(32) || regs.Known(40) || regs.KnownEind());
}
