// The AVR core of the ATxmega image tests (see xmega_core.h). Instructions come from the
// disassembler's text; flags follow the AVR instruction set manual.
#include "runtime/tests/xmega_core.h"

#include <sstream>

#include "testing/support/files.h"

namespace vdxmega {
namespace {

// The return address of the routine Call runs (the stack holds word addresses, as the
// chip's calls push them).
constexpr uint32_t Returned = 0x1fffe;
constexpr uint16_t StackTop = 0xff00;  // past every chip's RAM, so that nothing meets it
// These are data-space addresses. On an ATxmega the I/O registers start at data address 0, so in,
// out, sbi and sbis reach the same bytes here as lds and sts, with no offset added.
constexpr uint32_t SregAddress = 0x3f, SpLow = 0x3d, SpHigh = 0x3e, Rampz = 0x3b;

// Base 0 lets the prefix decide: "0x64" reads as 100 and "38" as 38. Reading stops at the first
// character that is no digit, and text with no number at its start throws.
uint32_t Number(const std::string& text) {
    return static_cast<uint32_t>(std::stoul(text, nullptr, 0));
}

// An Intel HEX file's bytes at their addresses (data, extended segment and extended linear
// address records).
std::vector<uint8_t> ReadHex(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::istringstream lines(vdtest::ReadText(path));
    uint32_t base = 0;
    for (std::string line; std::getline(lines, line);) {
        // The shortest record is 11 characters: the colon, then two digits of count, four of
        // address, two of type and two of checksum.
        if (line.size() < 11 || line[0] != ':') continue;
        auto byte = [&](size_t i) { return Number("0x" + line.substr(1 + 2 * i, 2)); };
        const uint32_t count = byte(0), offset = byte(1) << 8 | byte(2), type = byte(3);
        if (type == 0) {
            // Gaps between records are filled with 0xff, as erased flash reads. Records may come
            // in any order, since the vector only ever grows.
            if (bytes.size() < base + offset + count) bytes.resize(base + offset + count, 0xff);
            for (uint32_t i = 0; i < count; i++) bytes[base + offset + i] = byte(4 + i);
        } else if (type == 2) {
            // A segment counts in units of 16 bytes, so 0x1000 gives base 0x10000; the linear
            // record below gives the same base from 0x0001. The base holds for the data records
            // that follow, until another such record replaces it.
            base = (byte(4) << 8 | byte(5)) << 4;
        } else if (type == 4) {
            base = (byte(4) << 8 | byte(5)) << 16;
        }
    }
    return bytes;
}

}  // namespace

XmegaCore::XmegaCore(const XmegaBuild& build, const std::string& hexFile)
    : symbols_(build.symbols), flash_(ReadHex(hexFile)), data_(0x10000, 0) {
    for (size_t i = 0; i < build.code.size(); i++) {
        const Instruction& in = build.code[i];
        std::string text = in.text, comment;
        const size_t semicolon = text.find(';');
        if (semicolon != std::string::npos) {
            comment = text.substr(semicolon + 1);
            text = text.substr(0, semicolon);
        }
        std::istringstream fields(text);
        Op op;
        // Splitting at blanks turns "ldi r22, 0x64" into "ldi", "r22," and "0x64", so the comma
        // has to come off the first operand. Step relies on that: it looks at the last character
        // of an operand such as "X+" to find the increment.
        fields >> op.name >> op.a >> op.b;
        if (!op.a.empty() && op.a.back() == ',') op.a.pop_back();
        // Relative jumps give their target in the comment, absolute ones as the operand.
        const size_t hex = comment.find("0x");
        if (op.a.rfind(".", 0) == 0 && hex != std::string::npos)
            op.target = Number(comment.substr(hex));
        else if ((op.name == "call" || op.name == "jmp") && !op.a.empty())
            op.target = Number(op.a);
        code_[in.address] = op;
        // The following address is taken from the listing, which spares Step from knowing which
        // instructions take two bytes and which four.
        if (i + 1 < build.code.size()) next_[in.address] = build.code[i + 1].address;
    }
    // A chip of 128 KB and more has more than 128 KB of program memory with its boot
    // section: its calls push three bytes of return address, a smaller one's two.
    const std::string mark = "Target Device: atxmega";
    const size_t device = build.map.find(mark);
    // The number ends at the first letter: "atxmega64d4" gives 64 and so two bytes, "atxmega128a1"
    // gives 128 and keeps the default of three. A map without the mark keeps three as well.
    if (device != std::string::npos && std::stoul(build.map.substr(device + mark.size())) < 128)
        pcBytes_ = 2;
    // The initialised data follows the code in program memory.
    auto at = [&](const char* name) {
        auto found = symbols_.find(name);
        return found == symbols_.end() ? 0u : found->second;
    };
    // The linker places RAM symbols at 0x800000 and up, so the mask brings 0x802000 down to data
    // address 0x2000. Missing symbols count as 0, which leaves the copy below nothing to do.
    const uint32_t load = at("_etext"), start = at("__data_start") & 0xffff,
                   end = at("__data_end") & 0xffff;
    for (uint32_t a = start; a < end && load + a - start < flash_.size(); a++)
        data_[a] = flash_[load + a - start];
}

int XmegaCore::LastStore(uint32_t address) const {
    int value = -1;
    for (const Write& w : writes_)
        if (w.first == address) value = w.second;
    return value;
}

// Pairs are little-endian: the low register takes the low byte. Pair reads them back the same way.
void XmegaCore::SetPair(int low, uint16_t value) {
    r_[low] = static_cast<uint8_t>(value);
    r_[low + 1] = static_cast<uint8_t>(value >> 8);
}

void XmegaCore::Store(uint32_t address, uint8_t value) {
    address &= 0xffff;
    // SREG is held in the separate flag members and not in data_, so a store to it must be spread
    // over them. The store is still recorded, like one to any other address.
    if (address == SregAddress) {
        SetSreg(value);
    } else {
        data_[address] = value;
    }
    writes_.push_back({address, value});
}

// The stack pointer addresses the next free byte, so a push writes first and then decrements, and
// Pop increments before it reads. It lives in data_, where the routine's own in and out
// instructions see and move it. Pushes bypass Store and so do not appear among the recorded
// writes.
void XmegaCore::Push(uint8_t value) {
    uint16_t sp = static_cast<uint16_t>(data_[SpLow] | data_[SpHigh] << 8);
    data_[sp--] = value;
    data_[SpLow] = static_cast<uint8_t>(sp);
    data_[SpHigh] = static_cast<uint8_t>(sp >> 8);
}

uint8_t XmegaCore::Pop() {
    uint16_t sp = static_cast<uint16_t>(data_[SpLow] | data_[SpHigh] << 8);
    const uint8_t value = data_[++sp];
    data_[SpLow] = static_cast<uint8_t>(sp);
    data_[SpHigh] = static_cast<uint8_t>(sp >> 8);
    return value;
}

uint8_t XmegaCore::Sreg() const {
    return static_cast<uint8_t>(c_ | z_ << 1 | n_ << 2 | v_ << 3 | s_ << 4 | h_ << 5 | t_ << 6 |
                                i_ << 7);
}

void XmegaCore::SetSreg(uint8_t v) {
    c_ = v & 1;
    z_ = v & 2;
    n_ = v & 4;
    v_ = v & 8;
    s_ = v & 16;
    h_ = v & 32;
    t_ = v & 64;
    i_ = v & 128;
}

// With V cleared, S (N xor V) equals N. C and H are left alone, so a caller that needs C changed
// sets it itself, as com does.
void XmegaCore::Logic(uint8_t result) {
    v_ = false;
    n_ = result & 0x80;
    s_ = n_;
    z_ = result == 0;
}

uint8_t XmegaCore::Add(uint8_t d, uint8_t r, bool carry) {
    const unsigned sum = d + r + (carry ? 1 : 0);
    const uint8_t result = static_cast<uint8_t>(sum);
    h_ = ((d & 0xf) + (r & 0xf) + (carry ? 1 : 0)) > 0xf;
    // V is set when both operands have the same sign and the result has the other. 0x7f + 0x01
    // gives 0x80: V and N are set, S is clear because the true sum is positive, H is set and C is
    // clear.
    v_ = ((d & r & ~result) | (~d & ~r & result)) & 0x80;
    n_ = result & 0x80;
    s_ = n_ != v_;
    z_ = result == 0;
    c_ = sum > 0xff;
    return result;
}

uint8_t XmegaCore::Subtract(uint8_t d, uint8_t r, bool carry, bool keepZero) {
    const int difference = d - r - (carry ? 1 : 0);
    const uint8_t result = static_cast<uint8_t>(difference);
    h_ = (d & 0xf) < (r & 0xf) + (carry ? 1 : 0);
    v_ = ((d & ~r & ~result) | (~d & r & result)) & 0x80;
    n_ = result & 0x80;
    s_ = n_ != v_;
    // With keepZero, Z can only stay set or be cleared, so after a chain of bytes it tells whether
    // the whole number was zero. Comparing 0x0101 with 0x0100, cp clears Z on the low byte, and
    // cpc on the equal high bytes must not set it again.
    z_ = keepZero ? (result == 0 && z_) : result == 0;
    c_ = difference < 0;
    return result;
}

uint16_t XmegaCore::Call(const std::string& routine, const std::vector<Arg>& args, uint32_t limit) {
    auto found = symbols_.find(routine);
    if (found == symbols_.end()) {
        error_ = "no routine " + routine;
        return 0;
    }
    int reg = 26;
    for (const Arg& arg : args) {
        // Arguments go downwards from r25, each starting at an even register. Two single bytes
        // land in r24 and r22, and a four-byte value given first takes r22 to r25. The upper
        // register of a byte argument keeps its old content.
        reg -= (arg.size + 1) & ~1;
        for (int i = 0; i < arg.size; i++) r_[reg + i] = static_cast<uint8_t>(arg.value >> 8 * i);
    }
    // Code from avr-gcc expects r1 to hold zero, and an earlier run may have left a product there.
    r_[1] = 0;
    data_[SpLow] = static_cast<uint8_t>(StackTop);
    data_[SpHigh] = static_cast<uint8_t>(StackTop >> 8);
    // The low byte goes first, the order in which ret takes the bytes back. The word address is
    // 0xffff, which fits in two bytes as well as three, so ret arrives at 0x1fffe with either
    // width.
    for (int i = 0; i < pcBytes_; i++) Push(static_cast<uint8_t>(Returned / 2 >> 8 * i));
    pc_ = found->second;
    for (uint32_t steps = 0; pc_ != Returned; steps++) {
        // The return is tested before the limit, so a routine that needs exactly `limit` steps
        // still succeeds. An error left by an earlier call stops the loop before its first step.
        if (steps == limit) error_ = routine + " runs past its step limit";
        if (!error_.empty() || !Step()) return 0;
    }
    return Pair(24);
}

// One instruction; false (with the error set) for one the core does not know.
bool XmegaCore::Step() {
    auto op = code_.find(pc_);
    if (op == code_.end()) {
        std::ostringstream where;
        where << "no instruction at 0x" << std::hex << pc_;
        error_ = where.str();
        return false;
    }
    const Op& o = op->second;
    const std::string& n = o.name;
    // The default is the instruction that follows; jumps, calls and skips replace it. pc_ itself
    // moves only at the end, so messages name the instruction that failed.
    uint32_t next = next_[pc_];
    auto reg = [&](const std::string& name) -> uint8_t& { return r_[std::stoi(name.substr(1))]; };
    // next already addresses the following instruction, so one more lookup passes over it whatever
    // its length.
    auto skip = [&]() { next = next_[next]; };
    // A pointer operand ("X", "Y+", "-Z", "Z+38") and the address it reaches.
    auto address = [&](const std::string& operand, bool displaced) -> uint32_t {
        const bool pre = operand[0] == '-';
        const char name = operand[pre ? 1 : 0];
        const int low = name == 'X' ? 26 : name == 'Y' ? 28 : 30;
        uint16_t p = Pair(low);
        // A displacement leaves the pointer unchanged. The instruction name decides this, not the
        // operand, as both "Y+" and "Y+1" hold a plus sign.
        if (displaced) return p + Number(operand.substr(2));
        // A pre-decrement answers the new pointer, a post-increment the old one: with X at 0x2000,
        // "-X" reaches 0x1fff, while "X+" reaches 0x2000 and leaves 0x2001.
        if (pre) SetPair(low, --p);
        if (operand.back() == '+') SetPair(low, static_cast<uint16_t>(p + 1));
        return p;
    };
    auto load = [&](uint32_t a) -> uint8_t {
        a &= 0xffff;
        return a == SregAddress ? Sreg() : data_[a];
    };
    auto call = [&](uint32_t target) {
        // next still addresses the instruction after the call here, so it must be pushed before
        // the target replaces it.
        for (int i = 0; i < pcBytes_; i++) Push(static_cast<uint8_t>(next / 2 >> 8 * i));
        next = target;
    };
    // Each branch has the number of its SREG bit and the value of that bit on which it is taken.
    static const std::map<std::string, std::pair<int, bool>> branches = {
        {"brcs", {0, true}}, {"brlo", {0, true}},  {"brcc", {0, false}}, {"brsh", {0, false}},
        {"breq", {1, true}}, {"brne", {1, false}}, {"brmi", {2, true}},  {"brpl", {2, false}},
        {"brvs", {3, true}}, {"brvc", {3, false}}, {"brlt", {4, true}},  {"brge", {4, false}},
        {"brhs", {5, true}}, {"brhc", {5, false}}, {"brts", {6, true}},  {"brtc", {6, false}},
        {"brie", {7, true}}, {"brid", {7, false}},
    };
    if (auto b = branches.find(n); b != branches.end()) {
        if (((Sreg() >> b->second.first) & 1) == b->second.second) next = o.target;
    } else if (n == "ldi" || n == "ser") {
        reg(o.a) = n == "ser" ? 0xff : static_cast<uint8_t>(Number(o.b));
    } else if (n == "mov") {
        reg(o.a) = reg(o.b);
    } else if (n == "movw") {
        SetPair(std::stoi(o.a.substr(1)), Pair(std::stoi(o.b.substr(1))));
    } else if (n == "add" || n == "adc") {
        reg(o.a) = Add(reg(o.a), reg(o.b), n == "adc" && c_);
    } else if (n == "lsl" || n == "rol") {
        // Shifting left is adding the register to itself, so the old bit 7 comes out in C, and rol
        // brings the old C in at bit 0.
        reg(o.a) = Add(reg(o.a), reg(o.a), n == "rol" && c_);
    } else if (n == "sub" || n == "sbc" || n == "cp" || n == "cpc") {
        const uint8_t result = Subtract(reg(o.a), reg(o.b), (n == "sbc" || n == "cpc") && c_,
                                        n == "sbc" || n == "cpc");
        if (n == "sub" || n == "sbc") reg(o.a) = result;
    } else if (n == "subi" || n == "sbci" || n == "cpi") {
        const uint8_t result =
            Subtract(reg(o.a), static_cast<uint8_t>(Number(o.b)), n == "sbci" && c_, n == "sbci");
        if (n != "cpi") reg(o.a) = result;
    } else if (n == "and" || n == "andi" || n == "or" || n == "ori" || n == "eor" || n == "tst" ||
               n == "clr" || n == "cbr" || n == "sbr") {
        uint8_t& d = reg(o.a);
        // tst and clr have a single operand, so there is no second text to look up or convert.
        const uint8_t r = n == "tst" || n == "clr" ? d
                          : n == "and" || n == "or" || n == "eor"
                              ? reg(o.b)
                              : static_cast<uint8_t>(Number(o.b));
        if (n == "and" || n == "andi" || n == "tst") d = d & r;
        if (n == "cbr") d = static_cast<uint8_t>(d & ~r);
        if (n == "or" || n == "ori" || n == "sbr") d = d | r;
        if (n == "eor" || n == "clr") d = static_cast<uint8_t>(n == "clr" ? 0 : d ^ r);
        Logic(d);
    } else if (n == "com") {
        uint8_t& d = reg(o.a);
        d = static_cast<uint8_t>(~d);
        Logic(d);
        c_ = true;
    } else if (n == "neg") {
        uint8_t& d = reg(o.a);
        d = Subtract(0, d, false, false);
    } else if (n == "inc" || n == "dec") {
        uint8_t& d = reg(o.a);
        // Overflow is judged from the old value, before d changes: only 0x7f + 1 and 0x80 - 1
        // cross the sign. C stays as it was, so a loop counter does not disturb a carry chain.
        v_ = d == (n == "inc" ? 0x7f : 0x80);
        d = static_cast<uint8_t>(n == "inc" ? d + 1 : d - 1);
        n_ = d & 0x80;
        s_ = n_ != v_;
        z_ = d == 0;
    } else if (n == "lsr" || n == "ror" || n == "asr") {
        uint8_t& d = reg(o.a);
        const bool out = d & 1;
        // ror needs the old C here, so the bit shifted out waits in `out` until the new value is
        // formed.
        const uint8_t high = n == "ror" ? (c_ ? 0x80 : 0) : n == "asr" ? d & 0x80 : 0;
        d = static_cast<uint8_t>(d >> 1 | high);
        c_ = out;
        n_ = d & 0x80;
        v_ = n_ != c_;
        s_ = n_ != v_;
        z_ = d == 0;
    } else if (n == "swap") {
        uint8_t& d = reg(o.a);
        d = static_cast<uint8_t>(d << 4 | d >> 4);
    } else if (n == "adiw" || n == "sbiw") {
        const int low = std::stoi(o.a.substr(1));
        const uint16_t d = Pair(low);
        const int result =
            n == "adiw" ? d + static_cast<int>(Number(o.b)) : d - static_cast<int>(Number(o.b));
        const uint16_t r = static_cast<uint16_t>(result);
        SetPair(low, r);
        // The result is kept wider than 16 bits so that carry and borrow show: 3 - 4 gives -1,
        // which sets C and stores 0xffff.
        c_ = n == "adiw" ? result > 0xffff : result < 0;
        v_ = n == "adiw" ? (!(d & 0x8000) && (r & 0x8000)) : ((d & 0x8000) && !(r & 0x8000));
        n_ = r & 0x8000;
        s_ = n_ != v_;
        z_ = r == 0;
    } else if (n == "mul" || n == "muls" || n == "mulsu") {
        // mulsu takes its first operand as signed and its second as unsigned. For muls, 0xff times
        // 0x02 is -1 times 2, stored in r1:r0 as 0xfffe, with C a copy of bit 15.
        const int d = n == "mul" ? reg(o.a) : static_cast<int8_t>(reg(o.a));
        const int r = n == "muls" ? static_cast<int8_t>(reg(o.b)) : reg(o.b);
        const uint16_t product = static_cast<uint16_t>(d * r);
        SetPair(0, product);
        c_ = product & 0x8000;
        z_ = product == 0;
    } else if (n == "cpse") {
        if (reg(o.a) == reg(o.b)) skip();
    } else if (n == "sbrs" || n == "sbrc") {
        if (((reg(o.a) >> Number(o.b)) & 1) == (n == "sbrs")) skip();
    } else if (n == "sbis" || n == "sbic") {
        if (((load(Number(o.a)) >> Number(o.b)) & 1) == (n == "sbis")) skip();
    } else if (n == "sbi" || n == "cbi") {
        const uint32_t a = Number(o.a);
        const uint8_t bit = static_cast<uint8_t>(1 << Number(o.b));
        // The change goes through Store, so the whole new byte is recorded and not just the bit.
        Store(a, static_cast<uint8_t>(n == "sbi" ? load(a) | bit : load(a) & ~bit));
    } else if (n == "bst") {
        t_ = (reg(o.a) >> Number(o.b)) & 1;
    } else if (n == "bld") {
        uint8_t& d = reg(o.a);
        const uint8_t bit = static_cast<uint8_t>(1 << Number(o.b));
        d = static_cast<uint8_t>(t_ ? d | bit : d & ~bit);
    } else if (n == "rjmp" || n == "jmp") {
        next = o.target;
    } else if (n == "ijmp") {
        // Z holds a word address, while the listing and pc_ count bytes.
        next = Pair(30) * 2u;
    } else if (n == "rcall" || n == "call") {
        call(o.target);
    } else if (n == "icall") {
        call(Pair(30) * 2u);
    } else if (n == "ret" || n == "reti") {
        next = 0;
        // The high byte was pushed last and comes off first; the sum is a word address until it is
        // doubled.
        for (int i = pcBytes_ - 1; i >= 0; i--) next |= static_cast<uint32_t>(Pop()) << 8 * i;
        next *= 2;
        if (n == "reti") i_ = true;
    } else if (n == "push") {
        Push(reg(o.a));
    } else if (n == "pop") {
        reg(o.a) = Pop();
    } else if (n == "in") {
        reg(o.a) = load(Number(o.b));
    } else if (n == "out") {
        Store(Number(o.a), reg(o.b));
    } else if (n == "lds") {
        reg(o.a) = load(Number(o.b));
    } else if (n == "sts") {
        Store(Number(o.a), reg(o.b));
    } else if (n == "ld" || n == "ldd") {
        reg(o.a) = load(address(o.b, n == "ldd"));
    } else if (n == "st" || n == "std") {
        Store(address(o.a, n == "std"), reg(o.b));
    } else if (n == "lpm" || n == "elpm") {
        // elpm extends Z with RAMPZ to reach program memory above 64 KB; lpm sees only the 16 bits
        // of Z.
        uint32_t z = Pair(30) | (n == "elpm" ? static_cast<uint32_t>(data_[Rampz]) << 16 : 0);
        const uint8_t value = z < flash_.size() ? flash_[z] : 0xff;
        if (o.a.empty()) {
            r_[0] = value;
        } else {
            reg(o.a) = value;
            if (o.b.back() == '+') {
                // The increment carries into RAMPZ for elpm: after 0x0ffff comes RAMPZ 1 with Z at
                // 0. For lpm, Z wraps to 0.
                z++;
                SetPair(30, static_cast<uint16_t>(z));
                if (n == "elpm") data_[Rampz] = static_cast<uint8_t>(z >> 16);
            }
        }
    } else if (n == "cli" || n == "sei") {
        i_ = n == "sei";
    } else if (n == "clc" || n == "sec") {
        c_ = n == "sec";
    } else if (n == "clt" || n == "set") {
        t_ = n == "set";
    } else if (n == "clz" || n == "sez") {
        z_ = n == "sez";
    } else if (n == "cln" || n == "sen") {
        n_ = n == "sen";
    } else if (n != "nop" && n != "wdr") {
        std::ostringstream where;
        where << "unknown instruction \"" << n << "\" at 0x" << std::hex << pc_;
        error_ = where.str();
        return false;
    }
    pc_ = next;
    return true;
}

}  // namespace vdxmega
