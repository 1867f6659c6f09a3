// Queues and serial channels of the test interpreter. A queue is the program's own RAM,
// laid out as QueueRecord says; a channel moves the bytes of its transmit queue to the
// console (channel 1) or back into its own receive queue (any other channel), and the
// console's input into channel 1's receive queue. A call that needs bytes or room that
// are not there waits for another task to make them.
#include <algorithm>

#include "testing/tqvm/machine.h"

namespace tqvm {

constexpr uint16_t ConsoleChannel = 1;

uint32_t Machine::StackAt(int below, int size) const {
    return Load(uint16_t(tasks_[current_].sp - below), size);
}

// A field of a queue's record; a queue never opened is a fault.
uint16_t Machine::QueueWord(uint16_t queue, uint16_t field) const {
    if (Load(queue, 2) == 0) Throw("queue at %04x is not open", unsigned(queue));
    return uint16_t(Load(uint16_t(queue + field), 2));
}

// The oldest `count` bytes the queue holds, left in it.
std::string Machine::QueueBytes(uint16_t queue, uint16_t count) const {
    uint16_t capacity = QueueWord(queue, 0), first = QueueWord(queue, 2);
    std::string bytes;
    for (uint16_t i = 0; i < count && i < QueueCount(queue); ++i)
        bytes += char(Load(uint16_t(queue + QueueRecord + (first + i) % capacity), 1));
    return bytes;
}

void Machine::QueueDrop(uint16_t queue, uint16_t count) {
    uint16_t capacity = QueueWord(queue, 0), held = QueueCount(queue);
    count = std::min(count, held);
    Store(uint16_t(queue + 2), 2, (QueueWord(queue, 2) + count) % capacity);
    Store(uint16_t(queue + 4), 2, held - count);
}

// The caller makes sure of the room.
void Machine::QueueAppend(uint16_t queue, const std::string& bytes) {
    uint16_t capacity = QueueWord(queue, 0), first = QueueWord(queue, 2), held = QueueCount(queue);
    for (size_t i = 0; i < bytes.size(); ++i)
        Store(uint16_t(queue + QueueRecord + (first + held + i) % capacity), 1, uint8_t(bytes[i]));
    Store(uint16_t(queue + 4), 2, uint32_t(held + bytes.size()));
}

// The channels move what they can, as their interrupts would have by now.
void Machine::Transfer() {
    for (auto& [number, channel] : channels_) {
        uint16_t in = channel.in, out = channel.out;
        if (out != 0) {
            uint16_t count = QueueCount(out);
            if (number != ConsoleChannel && in != 0) count = std::min(count, QueueSpace(in));
            std::string bytes = QueueBytes(out, count);
            QueueDrop(out, count);
            if (number == ConsoleChannel)
                Output(bytes);
            else if (in != 0)
                QueueAppend(in, bytes);
        }
        if (number == ConsoleChannel && in != 0) {
            size_t count = std::min<size_t>(QueueSpace(in), input_.size() - inputAt_);
            QueueAppend(in, input_.substr(inputAt_, count));
            inputAt_ += count;
        }
    }
}

// Where the call's arguments stand: the last pushed is on top.
void Machine::QueueCall(uint8_t number) {
    Transfer();
    switch (number) {
    case SC_Q_OPEN: {
        uint16_t size = uint16_t(Pop(2)), queue = uint16_t(Pop(2));
        if (size <= QueueRecord) Throw("a queue of %u bytes has no room for data", unsigned(size));
        Store(queue, 2, size - QueueRecord);
        for (uint16_t i = 2; i < QueueRecord; ++i) Store(uint16_t(queue + i), 1, 0);
        break;
    }
    case SC_Q_CLR: {
        uint16_t queue = uint16_t(Pop(2));
        QueueDrop(queue, QueueCount(queue));
        break;
    }
    case SC_Q_SIZE: Push(QueueWord(uint16_t(Pop(2)), 0), 2); break;
    case SC_Q_CNT: Push(QueueCount(uint16_t(Pop(2))), 2); break;
    case SC_Q_SPACE: Push(QueueSpace(uint16_t(Pop(2))), 2); break;
    case SC_Q_STAT: Push(QueueCount(uint16_t(Pop(2))) != 0 ? 0xFF : 0, 1); break;
    case SC_Q_PEEK:
    case SC_Q_GET: {
        // The queue, where the bytes go and their count; GET also a time limit in clock
        // ticks and where its success goes (0: it waits as long as it takes).
        bool get = number == SC_Q_GET;
        int top = get ? 4 : 0;
        uint16_t flag = get ? uint16_t(StackAt(2, 2)) : 0;
        uint16_t count = uint16_t(StackAt(top + 2, 2)), queue = uint16_t(StackAt(top + 6, 2));
        if (count > QueueWord(queue, 0))
            Throw("%u bytes asked of a queue that holds at most %u", unsigned(count),
                  unsigned(QueueWord(queue, 0)));
        bool ready = QueueCount(queue) >= count;
        if (!ready && Wait(get ? StackAt(4, 2) : 0, flag != 0)) break;
        if (get) {
            Pop(2);
            Pop(2);
        }
        Pop(2);
        uint16_t data = uint16_t(Pop(2));
        Pop(2);
        if (ready) {
            std::string bytes = QueueBytes(queue, count);
            for (uint16_t i = 0; i < count; ++i) Store(uint16_t(data + i), 1, uint8_t(bytes[i]));
            if (get) QueueDrop(queue, count);
        }
        if (flag != 0) Store(flag, 1, ready ? 0xFF : 0);
        break;
    }
    case SC_Q_PUT:
    case SC_Q_PUTSTR: {
        // The queue, then the address and count of the bytes, or a String value.
        bool text = number == SC_Q_PUTSTR;
        uint16_t queue = uint16_t(StackAt(text ? 4 : 6, 2));
        std::string bytes = text ? ValueText(uint16_t(StackAt(2, 2))) : std::string();
        if (!text)
            for (uint16_t i = 0, data = uint16_t(StackAt(4, 2)); i < StackAt(2, 2); ++i)
                bytes += char(Load(uint16_t(data + i), 1));
        if (bytes.size() > QueueWord(queue, 0))
            Throw("%zu bytes put into a queue that holds at most %u", bytes.size(),
                  unsigned(QueueWord(queue, 0)));
        if (bytes.size() > QueueSpace(queue) && Wait(0, false)) break;
        if (text)
            TakeValue(uint16_t(Pop(2)));
        else
            Pop(4);
        Pop(2);
        QueueAppend(queue, bytes);
        break;
    }
    case SC_Q_GETSTR: {
        // What the queue holds now, at most the count.
        uint16_t count = uint16_t(Pop(2)), queue = uint16_t(Pop(2));
        std::string bytes = QueueBytes(queue, count);
        QueueDrop(queue, uint16_t(bytes.size()));
        PushString(bytes);
        break;
    }
    case SC_Q_FIND:
    case SC_Q_FIND_PAT: {
        // The place (from 1) of a byte, or of a pattern of bytes in RAM, in what the
        // queue holds; 0 when it is not there.
        std::string pattern;
        if (number == SC_Q_FIND) {
            pattern = std::string(1, char(Pop(1)));
        } else {
            uint16_t count = uint16_t(Pop(2)), at = uint16_t(Pop(2));
            for (uint16_t i = 0; i < count; ++i) pattern += char(Load(uint16_t(at + i), 1));
        }
        uint16_t queue = uint16_t(Pop(2));
        size_t found = QueueBytes(queue, QueueCount(queue)).find(pattern);
        Push(found == std::string::npos ? 0 : uint32_t(found + 1), 2);
        break;
    }
    case SC_COM_OPEN: {
        // The channel, its speed (a Long) and its receive and transmit queues.
        uint16_t out = uint16_t(Pop(2)), in = uint16_t(Pop(2));
        Pop(4);
        uint8_t channel = uint8_t(Pop(1));
        for (uint16_t queue : {in, out})
            if (queue != 0) QueueWord(queue, 0);
        channels_[channel] = Channel{in, out};
        break;
    }
    case SC_COM_CLOSE: {
        Pop(4);
        channels_.erase(uint8_t(Pop(1)));
        break;
    }
    case SC_COM_DEF: Pop(4); break;     // the pins and mode of a software channel
    case SC_COM_DEF_EX: Pop(5); break;  // the same with its options
    case SC_COM_CTRL: Pop(4); break;    // flow-control lines: the test device has none
    case SC_COM_PARM: Pop(3); break;    // software channels in service and their speed
    case SC_COM_STATUS: {
        // 128 open, 2 nothing left to send (the device's lines take bytes at once), 1 a
        // byte to read; no byte is ever lost or damaged, and no flow line holds one back.
        const auto channel = channels_.find(uint8_t(Pop(1)));
        uint32_t status = 2;
        if (channel != channels_.end()) {
            status |= 0x80;
            if (channel->second.in != 0 && QueueCount(channel->second.in) != 0) status |= 1;
        }
        Push(status, 1);
        break;
    }
    default: Throw("system call %u is no queue or channel call", unsigned(number));
    }
    if (!waited_) Transfer();
}

}  // namespace tqvm
