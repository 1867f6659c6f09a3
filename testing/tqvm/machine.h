// The interpreter's machine: memories, tasks, the instruction loop, strings and system
// calls. Internal to the interpreter library; tests use tqvm.h.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "compiler/output/vminstr.h"
#include "compiler/output/vmstack.h"
#include "testing/tqvm/tqvm.h"

class Device;

namespace tqvm {

// A run-time fault of the program: the run stops and reports it.
struct Fault {
    std::string text;
};
[[noreturn, gnu::format(printf, 1, 2)]] void Throw(const char* format, ...);

// Where the interpreter keeps what the device's firmware would: string characters and
// the VM's own string descriptors live in a heap at the top of the address space, above
// any RAM a TQ device has and below the words that mark immediate string values.
constexpr uint16_t HeapStart = 0x8000;
constexpr uint16_t HeapEnd = 0xE000;

// The port registers of the AVR-based TQ devices in data memory: input, direction and
// output register of port n at PortRegisters + 3 * n. Pins follow their registers.
constexpr uint16_t PortRegisters = 0x20;
constexpr uint16_t PortCount = 7;

// The generator of random numbers keeps its state in the system register SeedPRNG, four
// bytes at 35 into the system registers, which start the VM's RAM (at 0x60 on the TQ24),
// where a program may seed it.
constexpr uint16_t SeedAddress = 0x60 + 35;
// The stamp pins that PBasic numbers from 0 are the module pins from 5 on.
constexpr uint8_t FirstPackagePin = 5;
constexpr uint8_t PackagePins = 16;

// A task's own bytes at the start of its stack area, below its first frame.
constexpr uint16_t TaskHeader = 10;
// The return address of a task's first frame: returning there ends the task.
constexpr uint16_t TaskEndAddress = 0xFFFF;

// The fine time unit: a tick (512 a second), a millisecond, a pulse unit (921600 a
// second) and a count's sampling unit (409600 a second) are each a whole number of them.
constexpr uint64_t FinePerSecond = 18432000;
constexpr uint64_t FinePerTick = FinePerSecond / 512;
constexpr uint64_t FinePerMs = FinePerSecond / 1000;
constexpr uint64_t FinePerPulse = FinePerSecond / 921600;
constexpr uint64_t FinePerCount = FinePerSecond / 409600;

// String descriptors: a length byte, a type byte, then a data word (the address of the
// characters, or for a run the character) or, for the in-place kinds, the characters.
enum StringType : uint8_t {
    StrAllocated = 0xE0,  // characters in the heap, owned by the descriptor
    StrTemporary = 0xE1,  // the same, owned by a String temporary or the VM
    StrProgram = 0xE2,    // characters in program memory
    StrRam = StrRamType,  // characters in RAM at the data word, lent (MakeString)
    StrRun = StrRunType,  // the low byte of the data word, length times
    StrFixed = 0xFF,      // in place, always exactly its length
    // any type below 0xE0: a bounded string, in place
};
// A String value on the stack is one word: the address of a descriptor, or, at 0xE000
// and above, the empty string.
constexpr uint16_t EmptyString = 0xE000;

// A queue in RAM starts with the VM's record of it: the capacity of its data (word), the
// position of its oldest byte in the data (word), the number of bytes it holds (word)
// and three bytes kept clear; the data follows. A queue of n bytes holds n - 9.
constexpr uint16_t QueueRecord = 9;

// A serial channel the program opened: its receive and transmit queues (0: none).
// Channel 1 is the console; the test device wires every other channel's transmit line
// back to its own receive line.
struct Channel {
    uint16_t in = 0, out = 0;
};

struct Task {
    uint16_t id;  // the address of its stack area
    uint16_t pc, sp, bp;
    uint16_t limit;              // first address beyond its stack
    uint32_t lastImmediate = 0;  // for the stack-use walk's view of the next instruction
    uint32_t serial = 0;         // tells tasks apart that share a stack area in turn
    uint64_t wakeAt = 0;         // the clock time (fine units) before which it sleeps
    bool timedWait = false;      // it waits with a time limit, which ends at waitEnd
    uint64_t waitEnd = 0;
};

class Machine {
public:
    Machine(const Image& image, const RunOptions& options);
    ~Machine();
    RunResult Run();

    // Memories.
    uint32_t Load(uint16_t address, int size) const;
    void Store(uint16_t address, int size, uint32_t value);
    uint8_t CodeByte(uint32_t address) const;

    // The stack of the running task.
    void Push(uint32_t value, int size);
    uint32_t Pop(int size);
    void PushFloat(float value);
    float PopFloat();
    Task& Current() { return tasks_[current_]; }

    // Strings (vmstrings.cpp).
    std::string DescriptorText(uint16_t descriptor) const;
    std::string ValueText(uint16_t value) const;
    std::string TakeValue(uint16_t value);  // the text; a VM temporary is given back
    void Release(uint16_t value);
    void PushString(const std::string& text);
    void PushDescriptorValue(uint8_t length, uint8_t type, uint16_t data);
    void Assign(uint16_t descriptor, const std::string& text);
    void FreeString(uint16_t descriptor);
    void InitAllocated(uint16_t descriptor);
    void InitFixed(uint16_t descriptor, uint8_t length);
    void StackToValue();
    void ToTemporary(uint16_t frameDescriptor);
    uint16_t Alloc(uint32_t size);
    void Free(uint16_t address);

    // System calls (syscalls.cpp).
    void SystemCall(const VmInstrView& v);

    // Console, pins and time as the run records them.
    void Output(const std::string& text) { result_.console += text; }
    void SetPin(uint8_t pin, char state);
    void DrivePin(uint8_t pin, char state);
    bool PinLevel(uint8_t pin) const;
    // Devices on the pins (pins.cpp).
    uint8_t PortPin(uint8_t pin) const;
    void PulseOut(uint8_t pin, uint16_t width, bool high);
    uint16_t PulseIn(uint8_t pin, bool high);
    void ShiftOut(const VmInstrView& v);
    void ShiftIn(const VmInstrView& v);
    // A delay in ticks of the real-time clock (512 a second): the task sleeps while the
    // other tasks run, on the one clock of all tasks.
    void Delay(uint64_t count);
    // Time that an instruction itself takes (a pulse, a tone), in the common unit of
    // ticks, milliseconds and pulse units: the clock moves on at once.
    void DelayFine(uint64_t units);
    // The time moves on, without a task switch.
    void PassTime(uint64_t units);
    int ReadInput();

    // Tasks.
    void StartTask(uint16_t procedure, uint16_t stack, uint16_t size);
    void EndTask(uint16_t id);
    void Yield();
    // The running task waits: its instruction runs again on its next turn; a wait with a
    // time limit (in ticks) ends (false) once the clock reaches it. When every task that
    // is awake has waited in a row, the clock moves on to the first wake or time limit;
    // with neither, nothing can change and the wait is a fault.
    bool Wait(uint64_t limit, bool timed);

private:
    void Step();
    // The first task in turn from the one given that is awake; when all sleep, the clock
    // moves on to the first wake.
    size_t AwakeFrom(size_t first);
    // The clock time of the next wake or time limit of a waiting task; NoEvent for none.
    static constexpr uint64_t NoEvent = UINT64_MAX;
    uint64_t NextEvent() const;
    void CheckStackEffect(const VmInstrView& v, size_t task, uint32_t serial, uint16_t before);
    void Execute(const VmInstrView& v);
    void Arithmetic(uint8_t opcode);
    void Convert(uint8_t opcode);
    void Compare(uint8_t opcode);
    void StringOp(const VmInstrView& v);
    void Call(uint16_t target);
    void Return(uint16_t paramBytes);
    void PortConfig(const VmInstrView& v);
    void PortChanged(uint16_t base);
    void SubByte(uint8_t opcode, uint32_t mask);
    void SystemData(uint8_t item);
    uint8_t PinCode(uint8_t pin) const;

    // Queues and serial channels (queues.cpp).
    void QueueCall(uint8_t number);
    uint16_t QueueWord(uint16_t queue, uint16_t field) const;
    uint16_t QueueCount(uint16_t queue) const { return QueueWord(queue, 4); }
    uint16_t QueueSpace(uint16_t queue) const {
        return uint16_t(QueueWord(queue, 0) - QueueCount(queue));
    }
    std::string QueueBytes(uint16_t queue, uint16_t count) const;
    void QueueDrop(uint16_t queue, uint16_t count);
    void QueueAppend(uint16_t queue, const std::string& bytes);
    void Transfer();
    uint32_t StackAt(int below, int size) const;

    std::vector<uint8_t> code_;
    std::vector<uint8_t> ram_;
    std::vector<uint8_t> persistent_;
    std::map<uint16_t, uint16_t> blocks_;  // heap blocks in use: address and size
    std::set<uint16_t> temporaries_;       // descriptors the VM made for String values
    std::vector<Task> tasks_;
    size_t current_ = 0;
    uint32_t serials_ = 0;
    std::map<uint8_t, char> pins_;
    // What the devices on the pins remember: the last pulse on a pin (its level and
    // width), and the bits shifted out of a data pin that a shift in has not read back.
    std::map<uint8_t, std::pair<bool, uint16_t>> pulses_;
    std::map<uint8_t, std::vector<bool>> shifted_;
    uint64_t fineTime_ = 0;  // the delays so far, in fine units
    std::string input_;
    size_t inputAt_ = 0;
    uint64_t maxSteps_;
    int32_t lockedBy_ = -1;  // the task that holds the task lock, -1: none
    std::map<uint8_t, Channel> channels_;
    bool waited_ = false;             // the instruction waits and runs again
    size_t waits_ = 0;                // waits in a row, with no instruction done between
    std::unique_ptr<Device> device_;  // the image's target, when the tables know it
    bool halted_ = false;
    uint16_t faultAt_ = 0;
    RunResult result_;

    friend class SysCalls;
};

// Float bits on the stack and in memory.
uint32_t FloatBits(float value);
float BitsFloat(uint32_t bits);

}  // namespace tqvm
