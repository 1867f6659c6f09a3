// The instruction loop of the test interpreter.
#include "testing/tqvm/machine.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "compiler/target/device.h"

namespace tqvm {

// Text beyond 199 characters is cut. Run catches the Fault and puts the address of the failing
// instruction in front.
void Throw(const char* format, ...) {
    char text[200];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    throw Fault{text};
}

uint32_t FloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

float BitsFloat(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

Machine::Machine(const Image& image, const RunOptions& options)
    : code_(image.code),
      ram_(0x10000, 0),
      persistent_(image.persistent.begin(), image.persistent.end()),
      input_(options.input),
      maxSteps_(options.maxSteps) {
    // The start-up code runs as a task of its own until it hands over to the entry.
    tasks_.push_back(Task{0, 0, 0, 0, HeapStart});
    // An unknown device name leaves device_ null.
    if (uint32_t id = LookupDeviceName(image.device.c_str())) device_.reset(Device::Create(id));
}

Machine::~Machine() = default;

// Little-endian: the loop starts at the highest address, so the bytes 34 12 load as 0x1234.
// Addresses wrap at 64 KB, which ram_ covers in full, so no access can leave it.
uint32_t Machine::Load(uint16_t address, int size) const {
    uint32_t value = 0;
    for (int i = size; i-- > 0;) value = value << 8 | ram_[uint16_t(address + i)];
    return value;
}

// Writes the low byte first. A byte that lands in a port's direction or output register also
// updates the pins: address 0x25 is offset 5 from PortRegisters, 5 % 3 is 2 (output), and the
// port's base is 0x23. A write to an input register only changes RAM.
void Machine::Store(uint16_t address, int size, uint32_t value) {
    for (int i = 0; i < size; ++i, value >>= 8) {
        uint16_t at = uint16_t(address + i);
        ram_[at] = uint8_t(value);
        if (at > PortRegisters && at < PortRegisters + 3 * PortCount &&
            (at - PortRegisters) % 3 != 0)
            PortChanged(uint16_t(at - (at - PortRegisters) % 3));
    }
}

// A port's direction or output register changed: each of its pins is driven low or high,
// or an input, pulled up when its output bit is set; the input register reads the levels.
void Machine::PortChanged(uint16_t base) {
    uint8_t direction = ram_[base + 1], output = ram_[base + 2];
    ram_[base] = output;
    uint8_t port = uint8_t((base - PortRegisters) / 3);
    for (int bit = 7; bit >= 0; --bit) {
        bool high = output >> bit & 1;
        SetPin(uint8_t(128 + port * 8 + bit),
               direction >> bit & 1 ? (high ? '1' : '0') : (high ? 'P' : 'Z'));
    }
}

// A port pin goes through its registers, so that RAM and pin agree; other pins are set directly.
// Pin 138 is port 1, bit mask 4. The registers are written in ram_ and not by Store, so that
// PortChanged runs once, with both in place, and no in-between state is recorded.
void Machine::DrivePin(uint8_t pin, char state) {
    pin = PortPin(pin);
    uint8_t port = (pin >> 3) & 15, bit = uint8_t(1u << (pin & 7));
    if (pin < 128 || port >= PortCount) {
        SetPin(pin, state);
        return;
    }
    uint16_t base = uint16_t(PortRegisters + 3 * port);
    bool driven = state == '0' || state == '1', high = state == '1' || state == 'P';
    // Direction and output bits are 1,0 for '0', 1,1 for '1', 0,1 for 'P' and 0,0 for 'Z', the
    // code that PortChanged reads back.
    ram_[base + 1] = uint8_t(driven ? ram_[base + 1] | bit : ram_[base + 1] & ~bit);
    ram_[base + 2] = uint8_t(high ? ram_[base + 2] | bit : ram_[base + 2] & ~bit);
    PortChanged(base);
}

// A pin that was never set counts as 'Z' and reads low.
bool Machine::PinLevel(uint8_t pin) const {
    auto found = pins_.find(PortPin(pin));
    char state = found == pins_.end() ? 'Z' : found->second;
    return state == '1' || state == 'P';
}

uint8_t Machine::CodeByte(uint32_t address) const {
    if (address >= code_.size())
        Throw("program memory read at %05x beyond the code", unsigned(address));
    return code_[address];
}

// The stack grows upward and sp is the first free byte. The sum is taken in 32 bits so that it
// cannot wrap past the limit check.
void Machine::Push(uint32_t value, int size) {
    Task& t = Current();
    if (uint32_t(t.sp) + uint32_t(size) > t.limit) Throw("stack overflow");
    Store(t.sp, size, value);
    t.sp = uint16_t(t.sp + size);
}

uint32_t Machine::Pop(int size) {
    Task& t = Current();
    if (t.sp < t.id + size) Throw("stack underflow");
    t.sp = uint16_t(t.sp - size);
    return Load(t.sp, size);
}

void Machine::PushFloat(float value) { Push(FloatBits(value), 4); }
float Machine::PopFloat() { return BitsFloat(Pop(4)); }

// Only a change of state is recorded, with the time in whole ticks; setting an unused pin to 'Z'
// leaves no record.
void Machine::SetPin(uint8_t pin, char state) {
    auto found = pins_.find(pin);
    char old = found == pins_.end() ? 'Z' : found->second;
    pins_[pin] = state;
    if (old != state) result_.pins.push_back(PinChange{result_.delay, pin, state});
}

// A task that sleeps gives up the task lock.
void Machine::Delay(uint64_t count) {
    // AwakeFrom passes the task over until this time. The lock has to go before Yield, which would
    // otherwise keep the processor here.
    Current().wakeAt = fineTime_ + count * FinePerTick;
    if (lockedBy_ == Current().id) lockedBy_ = -1;
    Yield();
}

// The clock keeps the part of a tick that delay drops: at 36000 units a tick, two steps of 18000
// make one tick.
void Machine::PassTime(uint64_t units) {
    fineTime_ += units;
    result_.delay = fineTime_ / FinePerTick;
}

// A task that waits for time gives up the task lock.
void Machine::DelayFine(uint64_t units) {
    PassTime(units);
    if (lockedBy_ == Current().id) lockedBy_ = -1;
    Yield();
}

// The cast keeps an input byte of 0xFF (255) apart from -1, the end of the input.
int Machine::ReadInput() {
    return inputAt_ < input_.size() ? static_cast<unsigned char>(input_[inputAt_++]) : -1;
}

// Tasks share the processor in turn: a task runs until it ends, waits or yields.
void Machine::StartTask(uint16_t procedure, uint16_t stack, uint16_t size) {
    // The start-up code passes the main task stack size option, 0 when none was given:
    // the main task then has all the room up to the heap.
    if (size == 0 && stack < HeapStart) size = uint16_t(HeapStart - stack);
    // The least size has room for the header and the four bytes of the first frame pushed below. A
    // stack at or above HeapStart fails here too.
    if (uint32_t(stack) + size > HeapStart || size < TaskHeader + 4)
        Throw("task stack %04x size %u outside RAM", unsigned(stack), unsigned(size));
    Task task{stack, procedure, uint16_t(stack + TaskHeader), 0, uint16_t(stack + size)};
    task.serial = ++serials_;
    tasks_.push_back(task);
    // Push works on the current task, so the new one is made current while its first frame is
    // built. The caller is kept as an index because push_back may move the tasks and leave
    // references dangling.
    size_t caller = current_;
    current_ = tasks_.size() - 1;
    // The first frame returns to the task's end.
    Push(TaskEndAddress, 2);
    Push(0, 2);
    Current().bp = Current().sp;
    current_ = caller;
}

void Machine::EndTask(uint16_t id) {
    if (lockedBy_ == id) lockedBy_ = -1;
    // The running task is the one meant when it names itself.
    size_t which = tasks_.size();
    // Tasks may share an id, so the running task is preferred; otherwise the first match ends. An
    // id that no task has is ignored.
    if (Current().id == id) which = current_;
    for (size_t i = 0; i < tasks_.size() && which == tasks_.size(); ++i)
        if (tasks_[i].id == id) which = i;
    if (which == tasks_.size()) return;
    tasks_.erase(tasks_.begin() + long(which));
    // current_ must follow the erase. With three tasks and the last one running, removing the
    // first moves current_ from 2 to 1, still the same task; removing the running one itself wraps
    // current_ to 0.
    if (which < current_)
        --current_;
    else if (which == current_ && current_ >= tasks_.size())
        current_ = 0;
    if (which == current_ && !tasks_.empty()) return;  // the next task in turn is now current
}

// The task that holds the lock keeps the processor.
void Machine::Yield() {
    if (!tasks_.empty() && lockedBy_ != Current().id) current_ = (current_ + 1) % tasks_.size();
}

// On true the caller must leave its instruction without having changed the stack, since the same
// instruction runs again from its start. On false the time limit is over.
bool Machine::Wait(uint64_t limit, bool timed) {
    Task& t = Current();
    // Set on the first try only; later runs of the same instruction find timedWait set and keep
    // the original end.
    if (timed && !t.timedWait) {
        t.timedWait = true;
        t.waitEnd = fineTime_ + limit * FinePerTick;
    }
    // With three tasks, the fourth wait in a row shows that a whole round did nothing, and only
    // then may the clock jump. Step sets waits_ back to 0 after each instruction that completes.
    if (++waits_ > tasks_.size()) {
        const uint64_t next = NextEvent();
        if (next == NoEvent) Throw("every task waits: nothing can change what this one waits for");
        waits_ = 0;
        if (next > fineTime_) PassTime(next - fineTime_);
    }
    if (t.timedWait && fineTime_ >= t.waitEnd) {
        t.timedWait = false;
        return false;
    }
    // Step has already moved pc past the instruction; faultAt_ still holds its start.
    t.pc = faultAt_;
    waited_ = true;
    Yield();
    return true;
}

// Keeps the given task if it is awake, else takes the next one in turn. When all sleep, the clock
// moves to the earliest wake, so the repeated call finds a task at once. There must be at least
// one task.
size_t Machine::AwakeFrom(size_t first) {
    for (size_t k = 0; k < tasks_.size(); ++k) {
        const size_t i = (first + k) % tasks_.size();
        if (tasks_[i].wakeAt <= fineTime_) return i;
    }
    uint64_t wake = tasks_[first].wakeAt;
    for (const Task& t : tasks_) wake = std::min(wake, t.wakeAt);
    PassTime(wake - fineTime_);
    return AwakeFrom(first);
}

uint64_t Machine::NextEvent() const {
    uint64_t next = NoEvent;
    for (const Task& t : tasks_) {
        if (t.wakeAt > fineTime_) next = std::min(next, t.wakeAt);
        // A limit that has already passed counts as now, so the result never lies before the
        // clock.
        if (t.timedWait) next = std::min(next, std::max(t.waitEnd, fineTime_));
    }
    return next;
}

// The frame is the return address, the caller's bp, then the locals from the new bp up. With sp at
// 0x100 the return address goes to 0x100, the old bp to 0x102, and bp becomes 0x104; arguments lie
// below 0x100.
void Machine::Call(uint16_t target) {
    Push(Current().pc, 2);
    Push(Current().bp, 2);
    Current().bp = Current().sp;
    Current().pc = target;
}

// A return drops the frame's locals, restores the caller and removes the arguments.
void Machine::Return(uint16_t paramBytes) {
    Task& t = Current();
    t.sp = t.bp;
    t.bp = uint16_t(Pop(2));
    t.pc = uint16_t(Pop(2));
    if (t.sp < t.id + paramBytes) Throw("stack underflow");
    t.sp = uint16_t(t.sp - paramBytes);
    // EndTask erases the task that t refers to, so t must not be used after this.
    if (t.pc == TaskEndAddress) EndTask(t.id);
}

RunResult Machine::Run() {
    try {
        while (!tasks_.empty() && !halted_) {
            // Checked before the step, so exactly maxSteps_ instructions can run. An instruction
            // that waits counts again each time it is retried.
            if (result_.steps == maxSteps_) {
                result_.status = RunStatus::StepLimit;
                return result_;
            }
            Step();
        }
        result_.status = RunStatus::Ended;
    } catch (const Fault& fault) {
        char where[32];
        std::snprintf(where, sizeof where, "fault at %04x: ", unsigned(faultAt_));
        result_.status = RunStatus::Fault;
        result_.fault = where + fault.text;
    }
    return result_;
}

void Machine::Step() {
    // The task may change here, so everything below must take its state from the task chosen now.
    current_ = AwakeFrom(current_);
    Task& t = Current();
    uint16_t at = t.pc;
    // A fault names the instruction that caused it.
    faultAt_ = at;
    if (at >= code_.size()) Throw("execution outside the code");
    VmInstrView v;
    DecodeVmInstr(code_.data() + at, code_.size() - at, v);
    if (v.op == nullptr) Throw("unknown opcode %02x", unsigned(code_[at]));
    if (!v.Complete()) Throw("instruction cut off by the end of the code");
    ++result_.steps;
    // Set before Execute, because branches count from the next instruction and Call pushes this pc
    // as the return address.
    t.pc = uint16_t(at + v.length);
    // Execute may add, end or switch tasks, so t may dangle afterwards. Index and serial together
    // tell whether the same task is still in its place.
    size_t task = current_;
    uint32_t serial = t.serial;
    uint16_t before = t.sp;
    waited_ = false;
    Execute(v);
    if (waited_) return;
    // The instruction is done, so a later timed wait must start a limit of its own.
    if (task < tasks_.size() && tasks_[task].serial == serial) tasks_[task].timedWait = false;
    waits_ = 0;
    CheckStackEffect(v, task, serial, before);
}

// Every instruction must move the stack as the instruction table and the stack-use walk
// say, so that the stack figures of the compiler hold for the code that runs. Control
// transfers are the walk's own business, and a task switch leaves nothing to compare.
void Machine::CheckStackEffect(const VmInstrView& v, size_t task, uint32_t serial,
                               uint16_t before) {
    switch (v.bytes[0]) {
    case CALL:
    case CALLS:
    case CALLT:
    case RET:
    case RET_B:
    case RET_W:
    case LODSP:
    case HALT: return;
    default: break;
    }
    if (task != current_ || task >= tasks_.size() || tasks_[task].serial != serial) return;
    Task& t = tasks_[task];
    VmStackState walk;
    // Held per task, so that the constants of tasks running in turn do not mix.
    walk.lastImmediate = t.lastImmediate;
    VmStackStep(v, 0, nullptr, walk);
    t.lastImmediate = walk.lastImmediate;
    // The 16-bit difference is read as signed: from 0x0104 to 0x0102 gives 0xFFFE, which is -2.
    int32_t moved = int16_t(uint16_t(t.sp - before));
    if (moved != walk.depth)
        Throw("%s%s%s moved the stack by %d bytes, the instruction table by %d", v.op->mnemonic,
              v.call != nullptr ? " " : "", v.call != nullptr ? v.call->name : "", int(moved),
              int(walk.depth));
}

static int SizeOfOperand(char width) {
    return width == 'B' ? 1 : width == 'W' || width == 'I' ? 2 : 4;
}

// The operand width letter of an opcode named "XXX_w".
static char WidthOf(const VmOp* op) {
    const char* under = std::strrchr(op->mnemonic, '_');
    return under != nullptr ? under[1] : 'W';
}

void Machine::Execute(const VmInstrView& v) {
    Task& t = Current();
    uint8_t opcode = v.bytes[0];
    uint32_t operand = v.operand;
    // The sum wraps at 16 bits, which makes negative offsets work: bp 0x0104 with operand 0xFFFA
    // gives 0x00FE, an argument below the frame.
    uint16_t frame = uint16_t(t.bp + operand);
    int size = SizeOfOperand(WidthOf(v.op));
    switch (opcode) {
    case NOP: break;
    case BRA: t.pc = uint16_t(t.pc + operand); break;
    case JMP: t.pc = uint16_t(operand); break;
    case BRA_T:
        if (Pop(1) != 0) t.pc = uint16_t(t.pc + operand);
        break;
    case BRA_F:
        if (Pop(1) == 0) t.pc = uint16_t(t.pc + operand);
        break;
    case CALL: Call(uint16_t(operand)); break;
    case CALLS: Call(uint16_t(Pop(2))); break;
    case CALLT: Call(uint16_t(Pop(4))); break;
    case RET: Return(0); break;
    case RET_B:
    case RET_W: Return(uint16_t(operand)); break;
    case JMPS: t.pc = uint16_t(Pop(2)); break;
    case HALT: halted_ = true; break;
    case ADDBP: Push(uint16_t(Pop(2) + t.bp), 2); break;
    case PSHR_A: Push(frame, 2); break;
    case PSHS_A: Push(uint16_t(t.sp + operand), 2); break;
    case ADDSP_B:
    case ADDSP_W: {
        // The operand is sign-extended by its own width: 0xFC in the byte form is -4.
        int32_t delta = opcode == ADDSP_B ? int8_t(operand) : int16_t(operand);
        if (delta > 0) {
            // New locals start cleared.
            for (int32_t i = 0; i < delta; ++i) Push(0, 1);
        } else {
            // delta is zero or negative here, so this asks for at least -delta bytes above the
            // start of the stack area.
            if (t.sp < t.id - delta) Throw("stack underflow");
            t.sp = uint16_t(t.sp + delta);
        }
        break;
    }
    case LODSP:
        // The start-up code sets its stack; its task is known by that address.
        t.sp = uint16_t(operand);
        // Pop and Return measure underflow from id, so the start-up task needs its real stack
        // address there.
        if (current_ == 0 && t.id == 0) t.id = t.sp;
        break;
    case DROP_B:
    case DROP_W:
    case DROP_D: Pop(size); break;
    case DUP_B:
    case DUP_W:
    case DUP_D: {
        uint32_t value = Pop(size);
        Push(value, size);
        Push(value, size);
        break;
    }
    case PSHI_B:
    case PSHI_W:
    case PSHI_D: Push(operand, size); break;
    case PSHA_B:
    case PSHA_W:
    case PSHA_D: Push(Load(uint16_t(operand), size), size); break;
    case POPA_B:
    case POPA_W:
    case POPA_D: Store(uint16_t(operand), size, Pop(size)); break;
    case PSHR_B:
    case PSHR_W:
    case PSHR_D: Push(Load(frame, size), size); break;
    case POPR_B:
    case POPR_W:
    case POPR_D: Store(frame, size, Pop(size)); break;
    case PSHIS_B:
    case PSHIS_W:
    case PSHIS_D: Push(Load(uint16_t(Pop(2)), size), size); break;
    case POPIS_B:
    case POPIS_W:
    case POPIS_D: {
        // The address lies above the value. It is popped in a statement of its own because C++
        // leaves the order of evaluating arguments open.
        uint16_t address = uint16_t(Pop(2));
        Store(address, size, Pop(size));
        break;
    }
    case PSHIR_B:
    case PSHIR_W:
    case PSHIR_D: Push(Load(uint16_t(Load(frame, 2)), size), size); break;
    case POPIR_B:
    case POPIR_W:
    case POPIR_D: Store(uint16_t(Load(frame, 2)), size, Pop(size)); break;
    case INCI_B:
    case INCI_W:
    case INCI_D:
    case DECI_B:
    case DECI_W:
    case DECI_D: {
        uint16_t address = uint16_t(Pop(2));
        // Relies on the DECI opcodes being numbered after the INCI ones. Adding 0xFFFFFFFF
        // subtracts one, and Store keeps only size bytes, so a byte of 0 becomes 0xFF.
        Store(address, size, Load(address, size) + (opcode >= DECI_B ? uint32_t(-1) : 1));
        break;
    }
    case INCA_B:
    case INCA_W:
    case INCA_D:
    case DECA_B:
    case DECA_W:
    case DECA_D: {
        uint16_t address = uint16_t(operand);
        Store(address, size, Load(address, size) + (opcode >= DECA_B ? uint32_t(-1) : 1));
        break;
    }
    case INC_B:
    case INC_W:
    case INC_D: Push(Pop(size) + 1, size); break;
    case DEC_B:
    case DEC_W:
    case DEC_D: Push(Pop(size) - 1, size); break;
    // True is pushed as 0xFF, as the comparisons do.
    case TST_B: Push((Pop(1) & operand) != 0 ? 0xFF : 0, 1); break;
    case PSHIS_T:
    case POPIS_T:
    case PUTBIT:
    case GETBIT:
    case PUTNIB:
    case GETNIB: SubByte(opcode, operand); break;
    case PORT_CFG: PortConfig(v); break;
    case PUTPIN: {
        uint8_t state = uint8_t(Pop(1));
        // Drive low or high, or make the pin an input, tri-stated or pulled up.
        static const char states[] = {'0', '1', 'Z', 'P'};
        DrivePin(uint8_t(Pop(1)), states[state & 3]);
        break;
    }
    case GETPIN: Push(PinLevel(uint8_t(Pop(1))) ? 1 : 0, 1); break;
    case SHFTOUT_EX: ShiftOut(v); break;
    case SHFTIN_EX: ShiftIn(v); break;
    case GETPROG:
    case PUTPROG: {
        // Declarators are evaluated from left to right, so the count comes off the stack first,
        // then the RAM address, then the program address.
        uint16_t count = uint16_t(Pop(2)), address = uint16_t(Pop(2));
        uint32_t program = Pop(4);
        for (uint32_t i = 0; i < count; ++i) {
            if (opcode == GETPROG) {
                Store(uint16_t(address + i), 1, CodeByte(program + i));
            } else {
                // Called for its bounds check alone, before the write. The change is made in
                // code_, from which Step decodes, so it takes effect for instructions run later.
                CodeByte(program + i);
                code_[program + i] = uint8_t(Load(uint16_t(address + i), 1));
            }
        }
        break;
    }
    case BLKCOPY: {
        uint16_t to = uint16_t(Pop(2)), from = uint16_t(Pop(2)), count = uint16_t(Pop(2));
        // The whole source is read before anything is stored, so overlapping ranges copy
        // correctly.
        std::vector<uint8_t> bytes(count);
        for (uint16_t i = 0; i < count; ++i) bytes[i] = uint8_t(Load(uint16_t(from + i), 1));
        for (uint16_t i = 0; i < count; ++i) Store(uint16_t(to + i), 1, bytes[i]);
        break;
    }
    case REVBITS: {
        // Bit 0 changes places with bit 7 and so on: 0x16 becomes 0x68.
        uint8_t value = uint8_t(Pop(1)), reversed = 0;
        for (int bit = 0; bit < 8; ++bit)
            reversed = uint8_t(reversed | (value >> bit & 1) << (7 - bit));
        Push(reversed, 1);
        break;
    }
    case STARTADC: Pop(1); break;
    case GETADC: Push(0, 2); break;  // no analogue input is attached: every reading is 0
    case SEL: {
        uint32_t selector = operand & 0xFF;
        // Selector 0 chooses between two String values. The one not chosen is released, since no
        // reference to it stays on the stack.
        if (selector == 0) {
            uint16_t second = uint16_t(Pop(2)), first = uint16_t(Pop(2));
            bool choice = Pop(1) != 0;
            Release(choice ? second : first);
            Push(choice ? first : second, 2);
        } else if (selector == 1 || selector == 2 || selector == 4) {
            // The condition lies below both values, so it can be popped only after them; nonzero
            // takes the first one pushed.
            uint32_t second = Pop(int(selector)), first = Pop(int(selector));
            Push(Pop(1) != 0 ? first : second, int(selector));
        } else {
            Throw("size selector %u", unsigned(selector));
        }
        break;
    }
    case INIT_VAR: break;  // RAM starts cleared: static data needs nothing more
    case SCALL: SystemCall(v); break;
    // These tests depend on the numeric order of the opcodes. Everything from INIT_AN_STRN up that
    // has no case above goes to StringOp, so a new opcode in that range ends up there as well.
    default:
        if (opcode >= ADD_B && opcode <= MUL_WD)
            Arithmetic(opcode);
        else if (opcode >= ABS_I && opcode <= MASK_N)
            Arithmetic(opcode);
        else if ((opcode >= CVTX_B && opcode <= SHL_L) || opcode == MIDW_D)
            Convert(opcode);
        else if (opcode >= CMPEQ_B && opcode <= CMPLT_F)
            Compare(opcode);
        else if (opcode == PSHI_S || opcode == PSHA_S || opcode == DROP_S || opcode == DUP_S ||
                 opcode >= INIT_AN_STRN)
            StringOp(v);
        else
            Throw("%s is not supported by the test interpreter", v.op->mnemonic);
    }
}

}  // namespace tqvm
