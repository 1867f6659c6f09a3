/*
 * Plays the device at the far end of a pseudo-terminal, so that the download code can be tested
 * without hardware. A thread reads what the host sends and feeds it byte by byte to a state
 * machine, which collects commands and records, stores data in two memory arrays and answers in
 * one of two loader dialects. Tests inject faults, pulse the attention line and read the results
 * from their own thread; one mutex guards the shared state, and the reading methods first wait
 * until the sent bytes are taken in. A line recorder replaces the serial layer while it lives and
 * turns line changes into pulses.
 */
#include "downloader/lib/tests/tqsim.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <strings.h>
#include <unistd.h>

#include "common/util/crc16.h"

namespace tqsim {

namespace {

// Binary records carry 24-bit addresses, which reach beyond this size, so Store has to check every
// range.
const size_t kFlashSize = 1u << 20;
const size_t kPersistentSize = 1u << 16;
// A record whose bytes stop coming for this long is abandoned. A host repeats a record
// after waiting at least a second for its answer: half of that leaves as much room for
// a host that stalls inside a record as for a device that wakes late.
const uint64_t kInterByteUs = 500000;
const uint8_t kEscape = 0x1B;
// A host pulses the ATN line in bursts (6 to get attention, 2 to end the session) with
// no bytes sent inside a burst. A pulse starts a new burst when the host has sent bytes
// since the previous pulse and at least kBurstUs have passed, or after kBurstGapUs of
// silence; counting on bytes keeps a burst whole when a loaded machine stretches it.
const uint64_t kBurstUs = 30000;
const uint64_t kBurstGapUs = 1000000;
// How long a test waits at most for the device to take in what it was sent.
const auto kSettleLimit = std::chrono::seconds(20);

// Setting bit 0x20 turns capital letters into small ones, so F (0x46) becomes f (0x66) and gives
// 15. Anything that is no hex digit gives -1.
int Digit(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    c |= 0x20;
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Empty text is no number, so a command that lacks its argument is treated as unknown.
bool IsHex(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return Digit(c) >= 0; });
}

// A character that is no digit counts as 0, so callers that must refuse such text ask IsHex first.
// With more than 8 digits only the low 32 bits remain.
uint32_t HexValue(const std::string& text) {
    uint32_t value = 0;
    for (char c : text) value = value * 16 + static_cast<uint32_t>(Digit(c) < 0 ? 0 : Digit(c));
    return value;
}

std::string Hex(const uint8_t* bytes, size_t count) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

// The bytes of the digit pairs of a text record from position 1 on.
std::vector<uint8_t> RecordBytes(const std::string& line) {
    std::vector<uint8_t> bytes;
    // Position 0 holds the colon, or the blank that PctDataDone puts there. A last digit without a
    // partner is left out.
    for (size_t i = 1; i + 1 < line.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(HexValue(line.substr(i, 2))));
    return bytes;
}

}  // namespace

Device::Device(const Options& options)
    : options_(options), flash_(kFlashSize, 0xFF), persistent_(kPersistentSize, 0xFF) {
    if (options_.waitingForUpdate) state_ = State::Update;
    // Started last, because Run uses the memories and the state at once.
    thread_ = std::thread(&Device::Run, this);
}

// Run looks at the flag once a round, and a round waits at most 5 ms for input. The join must come
// before the members are destroyed, since the thread uses them.
Device::~Device() {
    stop_ = true;
    thread_.join();
}

// The device's end of the line closes: the port hangs up under the host.
void Device::ClosePort() { pty_.Hangup(); }

// Arrivals are counted from the construction of the device, so a fault injected later must name an
// arrival still to come. When two faults of one kind overlap, the one injected first wins.
void Device::Inject(const Fault& fault) {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.push_back(fault);
}

void Device::PulseAtn() {
    // Pulses close together form one burst: its first pulse enters the loader, which
    // prompts, or leaves it. Whether the host sent bytes since the previous pulse is
    // known once the device has taken them in.
    uint64_t now = MonotonicUs();
    uint64_t gap = now - lastPulseUs_;
    // Must come before the lock, because Settle takes the same mutex and waits for the device
    // thread, which needs it too. Pulses in quick succession skip the wait, so a burst is not
    // slowed down.
    if (gap >= kBurstUs) Settle();
    std::lock_guard<std::mutex> lock(mutex_);
    // Six pulses stretched to 40 ms apart stay one burst as long as no bytes arrive between them.
    // With bytes in between, the same 40 ms start a new burst, and after a full second no bytes
    // are needed.
    bool newBurst = lastPulseUs_ == 0 || gap >= kBurstGapUs ||
                    (gap >= kBurstUs && received_.size() > receivedAtPulse_);
    lastPulseUs_ = now;
    receivedAtPulse_ = received_.size();
    if (!newBurst) return;
    // A burst toggles: a running device enters its loader and prompts, while one in any loader
    // state leaves it without an answer. The later pulses of the burst have already returned
    // above.
    if (state_ == State::Running) {
        state_ = State::Command;
        line_.clear();
        Send(options_.dialect == Dialect::Gt ? ">" : "%");
    } else {
        state_ = State::Running;
    }
}

// Writes to the memory directly, without a record or an answer. Bytes beyond the end of the memory
// are dropped.
void Device::Fill(Space space, uint32_t address, const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<uint8_t>& memory = space == Space::Flash ? flash_ : persistent_;
    for (size_t i = 0; i < bytes.size() && address + i < memory.size(); ++i)
        memory[address + i] = bytes[i];
}

std::vector<uint8_t> Device::Read(Space space, uint32_t address, size_t count) const {
    // Settle locks the mutex itself, so it has to finish before the lock below is taken; this
    // holds for all the reading methods.
    Settle();
    std::lock_guard<std::mutex> lock(mutex_);
    const std::vector<uint8_t>& memory = space == Space::Flash ? flash_ : persistent_;
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < count && address + i < memory.size(); ++i)
        bytes.push_back(memory[address + i]);
    return bytes;
}

// Holds the data bytes of each accepted record without the two length bytes. A copy is returned,
// because the device thread may add records at any time.
std::vector<std::vector<uint8_t>> Device::UpdateRecords() const {
    Settle();
    std::lock_guard<std::mutex> lock(mutex_);
    return updates_;
}

// Includes bytes that a running device ignored and those that a fault dropped or changed, as Feed
// notes them before anything else.
std::string Device::Received() const {
    Settle();
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

std::vector<std::string> Device::Commands() const {
    Settle();
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
}

// Counts repeated records again. A block of 16 link test bytes and a data or read command of the
// percent dialect count as one arrival each.
int Device::Arrivals() const {
    Settle();
    std::lock_guard<std::mutex> lock(mutex_);
    return arrivals_;
}

bool Device::InLoader() const {
    Settle();
    std::lock_guard<std::mutex> lock(mutex_);
    return state_ != State::Running;
}

void Device::Run() {
    while (!stop_) {
        // A poll that finds no input has taken in every byte written before it began:
        // the terminal layer hands over what it still queues before it answers.
        uint64_t requests = settleRequests_;
        if (pty_.Master() < 0) {
            // A dead line takes in nothing more: every request is settled.
            std::lock_guard<std::mutex> lock(mutex_);
            // Without this, a test that reads results after a hang-up would wait for the whole
            // settle limit.
            settledUpTo_ = requests;
            settled_.notify_all();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        Babble();
        pollfd pfd = {pty_.Master(), POLLIN, 0};
        // While babbling, the poll does not wait, so that the output keeps flowing. Otherwise 5 ms
        // bounds how late a stop or a settle request is noticed.
        int ready = poll(&pfd, 1, babbling_ ? 0 : 5);
        uint8_t buffer[256];
        ssize_t n =
            ready > 0 && (pfd.revents & POLLIN) ? read(pty_.Master(), buffer, sizeof buffer) : 0;
        std::lock_guard<std::mutex> lock(mutex_);
        // Feeding a byte can close the port through a fault; the rest of the buffer is then lost,
        // as on a real hang-up.
        for (ssize_t i = 0; i < n && pty_.Master() >= 0; ++i) Feed(buffer[i]);
        if (n <= 0) {
            Idle();
            // Uses the count taken at the start of the round. A request made during the poll may
            // concern bytes written after it, so it waits for the next empty round.
            settledUpTo_ = requests;
            settled_.notify_all();
        }
    }
}

void Device::Settle() const {
    // Each call draws its own number and waits until a round that began afterwards finds no input.
    // The caller must not hold the mutex. If the limit passes, the call simply returns and the
    // caller sees the state as it is.
    uint64_t request = ++settleRequests_;
    std::unique_lock<std::mutex> lock(mutex_);
    settled_.wait_for(lock, kSettleLimit, [&] { return settledUpTo_ >= request; });
}

// Abandons a record whose remaining bytes never came.
void Device::Idle() {
    // Runs only in rounds without input and with the mutex held. No answer is sent for the
    // abandoned record, so the host runs into its own timeout and repeats it.
    if (MonotonicUs() - lastByteUs_ < kInterByteUs) return;
    switch (state_) {
    case State::TextRecord: state_ = State::TextLoad; break;
    case State::BinRecord: state_ = State::BinLoad; break;
    case State::PctData: state_ = State::Command; break;
    case State::Update: record_.clear(); break;
    default: break;
    }
}

void Device::Feed(uint8_t byte) {
    received_ += static_cast<char>(byte);
    lastByteUs_ = MonotonicUs();
    switch (state_) {
    case State::Running:
        // The attention character enters the loader silently; the prompt comes only when a
        // carriage return or an escape follows. All other bytes are ignored while the device runs.
        if (byte == options_.atnChar) {
            state_ = State::Command;
            line_.clear();
        }
        return;
    case State::TextLoad:
    case State::BinLoad: {
        bool text = state_ == State::TextLoad;
        // The test for 0 is needed because strchr also finds the closing zero of the string, which
        // would make a zero byte start a record.
        bool starts = text ? byte == ':' : byte != 0 && strchr("EFfSX", byte) != nullptr;
        if (starts) {
            // Resets the position before the start character is fed, so that this character has
            // position 0 for the faults.
            BeginArrival();
            state_ = text ? State::TextRecord : State::BinRecord;
            line_.clear();
            record_.clear();
            FeedRecordByte(byte);
        } else if (!isspace(byte)) {
            // Anything else ends the load: back to the loader's commands.
            state_ = State::Command;
            line_.clear();
            // The byte that ended the load is already part of a command, so it is passed on; an
            // escape, for example, gets its prompt at once.
            Command(byte);
        }
        return;
    }
    case State::Update:
        // An empty buffer is the only sign that a new update record begins, which is why
        // UpdateByte clears it after each one.
        if (record_.empty()) BeginArrival();
        FeedRecordByte(byte);
        return;
    case State::TextRecord:
    case State::BinRecord:
    case State::PctData: FeedRecordByte(byte); return;
    case State::Command: Command(byte); return;
    case State::LinkTest:
        // The count is raised between the two tests, so bytes 1, 17 and 33 begin an arrival and
        // bytes 16, 32 and 48 are answered. Bytes cannot end this state, only a pulse can.
        if (linkBytes_++ % 16 == 0) BeginArrival();
        if (linkBytes_ % 16 == 0) Answer("A");
        return;
    }
}

// One byte of a record arrival, after the injected losses and corruptions.
void Device::FeedRecordByte(uint8_t byte) {
    // Counts the bytes as the host sent them, dropped ones included. After a drop the record stays
    // one byte short, until another byte fills it or Idle abandons it.
    int position = position_++;
    if (const Fault* drop = ActiveFault(Fault::DropByte); drop && drop->position == position)
        return;
    // In text a digit is replaced by another digit, 0 by 1 and the rest by 0, so that the checksum
    // has to find the error and not the digit check. In binary data the lowest bit flips.
    if (const Fault* bad = ActiveFault(Fault::CorruptByte); bad && bad->position == position)
        byte = state_ == State::TextRecord || state_ == State::PctData ? (byte == '0' ? '1' : '0')
                                                                       : byte ^ 0x01;
    switch (state_) {
    case State::TextRecord: {
        line_ += static_cast<char>(byte);
        // The 11 characters are the colon, 2 digits of length, 4 of address, 2 of type and 2 of
        // checksum. A record with 4 data bytes is therefore complete at 11 + 8 = 19 characters,
        // without waiting for a line end.
        size_t need = line_.size() >= 3 ? 11 + 2 * HexValue(line_.substr(1, 2)) : 11;
        if (line_.size() >= need) TextRecordDone();
        return;
    }
    case State::BinRecord: {
        record_.push_back(byte);
        // One letter, 3 address bytes, 2 length bytes and 2 CRC bytes make 8, so 40 data bytes end
        // at 48. The length is known once 6 bytes are in.
        size_t need = record_.size() >= 6 ? 8u + record_[4] * 256u + record_[5] : 8;
        if (record_.size() >= need) BinRecordDone();
        return;
    }
    case State::PctData:
        line_ += static_cast<char>(byte);
        // The data has no line end and no checksum; the count given in the command alone decides
        // when it is complete.
        if (line_.size() >= 2 * pctCount_) PctDataDone();
        return;
    case State::Update: UpdateByte(byte); return;
    default: return;
    }
}

// The first arrival has number 1. Once StopAnswering has struck, the device stays mute for good,
// whereas ClosePort acts at its exact arrival only.
void Device::BeginArrival() {
    ++arrivals_;
    position_ = 0;
    for (const Fault& f : faults_) {
        if (f.kind == Fault::StopAnswering && arrivals_ >= f.arrival) stopped_ = true;
        if (f.kind == Fault::ClosePort && arrivals_ == f.arrival) ClosePort();
    }
}

// A fault with arrival 3 and times 2 covers arrivals 3 and 4. The pointer leads into the fault
// list, so it may be used only while the mutex is held, as Inject can move the elements.
const Fault* Device::ActiveFault(Fault::Kind kind) const {
    for (const Fault& f : faults_)
        if (f.kind == kind && arrivals_ >= f.arrival && arrivals_ < f.arrival + f.times) return &f;
    return nullptr;
}

void Device::Send(const std::string& text) {
    if (options_.silent || stopped_ || pty_.Master() < 0 || text.empty()) return;
    size_t done = 0;
    // A write may take only part of the text, so the rest is offered again; after an error the
    // remainder is given up.
    while (done < text.size()) {
        ssize_t n = write(pty_.Master(), text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

void Device::Babble() {
    // Takes the mutex itself, so Run has to call it before it locks.
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Fault& f : faults_)
        if (f.kind == Fault::Babble && arrivals_ >= f.arrival && !babbling_) {
            // Babbling never ends once it has begun, and its character stays that of the first
            // fault that matched.
            babbling_ = true;
            babble_ = f.answer;
        }
    if (!babbling_ || pty_.Master() < 0) return;
    const std::string chunk(4096, babble_);
    const int flags = fcntl(pty_.Master(), F_GETFL);
    // A host that does not read lets the line fill up, and a blocking write would then hold the
    // mutex for good. The old flags are put back, so that Send can still wait for room. How much
    // of the chunk went out does not matter.
    fcntl(pty_.Master(), F_SETFL, flags | O_NONBLOCK);
    [[maybe_unused]] ssize_t sent = write(pty_.Master(), chunk.data(), chunk.size());
    fcntl(pty_.Master(), F_SETFL, flags);
}

// The answer to a record arrival, unless a fault replaces it.
void Device::Answer(const std::string& proper) {
    // Here the position of the fault is a number of characters, sent ahead of the answer itself.
    if (const Fault* flood = ActiveFault(Fault::Flood))
        Send(std::string(static_cast<size_t>(flood->position), flood->answer));
    const Fault* fault = ActiveFault(Fault::Answer);
    // The fault's single character replaces the whole answer, a closing prompt included. Data has
    // normally been stored by then, so the host may see a refusal of a record that did take
    // effect.
    Send(fault ? std::string(1, fault->answer) : proper);
}

void Device::Command(uint8_t byte) {
    const char prompt = options_.dialect == Dialect::Gt ? '>' : '%';
    if (byte == kEscape) {
        line_.clear();
        Send(std::string(1, prompt));
        return;
    }
    if (byte != '\r' && byte != '\n') {
        // Further characters of an overlong line are dropped, but the line still runs until its
        // end arrives.
        if (line_.size() < 64) line_ += static_cast<char>(byte);
        return;
    }
    std::string line = line_;
    line_.clear();
    if (line.empty()) {
        // A line feed on an empty line stays unanswered, so a command ended by both characters
        // does not produce a second prompt.
        if (byte == '\r') Send(std::string(1, prompt));
        return;
    }
    // Noted before it is executed, so commands the device does not know are listed too.
    commands_.push_back(line);
    if (options_.dialect == Dialect::Gt)
        ExecuteGt(line, byte);
    else
        ExecutePct(line, byte);
}

void Device::ExecuteGt(const std::string& line, uint8_t end) {
    char c = line[0];
    if (line == "L" || line == "V") {
        verify_ = c == 'V';
        // The line end chooses the format: a line feed announces text records, a carriage return
        // binary ones.
        state_ = end == '\n' ? State::TextLoad : State::BinLoad;
        Send("A");
    } else if (line == "U" || line == "u") {
        state_ = State::Update;
        record_.clear();
    } else if (line == "!") {
        state_ = State::Running;
    } else if (line == "@") {
        state_ = State::LinkTest;
        linkBytes_ = 0;
    } else if (line == "I") {
        // A device that does not identify itself sends nothing at all here, not even a prompt.
        if (options_.identifies) Send("I\r\n" + options_.identity + "\r\n>");
    } else if (line == "?") {
        Send(std::string("?\r\n") + (options_.tqcRecords ? "Y" : "N") + "\r\n>");
    } else if (c == '&' && options_.memoryCommand && IsHex(line.substr(1))) {
        // If the command is switched off or its address is no hex number, it falls through to the
        // answer for unknown commands.
        std::string data = options_.memoryReply.empty()
                               ? HexOf(Space::Persistent, HexValue(line.substr(1)), 16)
                               : options_.memoryReply;
        Send(line + "\r\n" + data + "\r\n>");
    } else if (line != ">" && line != "<") {
        Send(line + "\r\n?\r\n>");
    }
}

void Device::ExecutePct(const std::string& line, uint8_t end) {
    char c = line[0];
    // The argument begins after the letter and one separator, so "A 0100" yields 0100.
    std::string argument = line.size() > 2 ? line.substr(2) : std::string();
    // Must be tested before the version question below, since V with a line feed starts a verify
    // load and V with a carriage return asks for the version.
    if (end == '\n' && (line == "L" || line == "V")) {
        verify_ = c == 'V';
        state_ = State::TextLoad;
        Send("A");
    } else if (line == "U" || line == "u") {
        state_ = State::Update;
        record_.clear();
    } else if (line == "X") {
        state_ = State::Running;
        Send("A");
    } else if ((line == "S" || line == "V") && !options_.identifies) {
        // A device that does not identify itself leaves both questions unanswered.
    } else if (line == "S") {
        uint8_t count = static_cast<uint8_t>(options_.signature.size());
        // The signature is preceded by its length, so 3 bytes are sent as 03 and 6 digits.
        Send(Hex(&count, 1) + Hex(options_.signature.data(), count) + "%");
    } else if (line == "V") {
        Send(Hex(options_.version, 2) + "%");
    } else if ((c == 'A' || c == 'B') && IsHex(argument)) {
        // B gets the same answer as A, but only A sets the address. Reads and writes leave the
        // address where it is.
        if (c == 'A') address_ = HexValue(argument);
        Send("A%");
    } else if ((c == 'E' || c == 'F') && IsHex(argument)) {
        BeginArrival();
        pctSpace_ = c == 'E' ? Space::Persistent : Space::Flash;
        pctCount_ = HexValue(argument);
        line_.clear();
        state_ = State::PctData;
        // With a count of 0 no data byte will follow to complete the record, so it is finished
        // right here.
        if (pctCount_ == 0) PctDataDone();
    } else if ((c == 'e' || c == 'f') && IsHex(argument)) {
        BeginArrival();
        Answer(HexOf(c == 'e' ? Space::Persistent : Space::Flash, address_, HexValue(argument)) +
               "%");
    } else {
        Send("N%");
    }
}

bool Device::Store(Space space, uint32_t address, const uint8_t* data, size_t count, bool verify) {
    std::vector<uint8_t>& memory = space == Space::Flash ? flash_ : persistent_;
    // A range that leaves the memory is refused as a whole and nothing is written. A verify only
    // compares; the callers turn a failure into the answer that fits.
    if (address + count > memory.size()) return false;
    if (verify) return std::equal(data, data + count, memory.begin() + address);
    std::copy(data, data + count, memory.begin() + address);
    return true;
}

std::string Device::HexOf(Space space, uint32_t address, size_t count) const {
    const std::vector<uint8_t>& memory = space == Space::Flash ? flash_ : persistent_;
    // An address beyond the memory gives no digits, and a range that crosses the end is cut short.
    if (address >= memory.size()) return std::string();
    count = std::min(count, memory.size() - address);
    return Hex(memory.data() + address, count);
}

void Device::TextRecordDone() {
    // Set first, because the end record below replaces it with the command state.
    state_ = State::TextLoad;
    std::string line;
    line.swap(line_);
    std::vector<uint8_t> bytes = RecordBytes(line);
    uint8_t sum = 0;
    for (uint8_t b : bytes) sum = static_cast<uint8_t>(sum + b);
    // The smallest record has 5 bytes: length, 2 of address, type and checksum. The sum includes
    // the checksum and must be 0 modulo 256, as in 01 + 06 + f9 = 100.
    if (!IsHex(line.substr(1)) || bytes.size() < 5 || sum != 0) {
        Answer("N");
        return;
    }
    size_t n = bytes[0];
    uint32_t address = bytes[1] * 256u + bytes[2];
    const uint8_t* data = bytes.data() + 4;
    bool ok = true;
    switch (bytes[3]) {
    case 0x00: ok = Store(Space::Flash, address, data, n, verify_); break;
    case 0x01: state_ = State::Command; break;
    // Kept for the 0x56 records that follow: segment 1000 hex moves their addresses up by 10000
    // hex.
    case 0x02: segment_ = n >= 2 ? (data[0] * 256u + data[1]) * 16u : 0; break;
    case 0x56: ok = Store(Space::Persistent, segment_ + address, data, n, verify_); break;
    case 0x58:
        // Fails only when the device's version is lower than the one in the record, compared
        // number by number: a 2.1.0 device accepts 2.0.5 and refuses 2.2.0. A verify and a record
        // with fewer than 3 bytes skip the comparison.
        ok = verify_ || n < 3 ||
             !std::lexicographical_compare(options_.version, options_.version + 3, data, data + 3);
        break;
    case 0x5A:
        // 32 digits of 16 bytes and a closing digit, then the acknowledgement.
        Answer(HexOf(Space::Persistent, address, 16) + "0A");
        return;
    default: break;
    }
    Answer(ok ? "A" : verify_ || bytes[3] == 0x58 ? "V" : "N");
}

void Device::BinRecordDone() {
    state_ = State::BinLoad;
    uint16_t crc = 0;
    // The CRC bytes at the end run through the calculation too, so an intact record leaves 0.
    for (uint8_t b : record_) Crc16Update(crc, b);
    if (crc != 0) {
        Answer("N");
        return;
    }
    size_t n = record_[4] * 256u + record_[5];
    uint32_t address = record_[1] * 65536u + record_[2] * 256u + record_[3];
    const uint8_t* data = record_.data() + 6;
    bool ok = true;
    switch (record_[0]) {
    case 'S': {
        // The name is the part of the identity before its first blank, or all of it if there is
        // none.
        std::string name = options_.identity.substr(0, options_.identity.find(' '));
        std::string text(reinterpret_cast<const char*>(data), n);
        // Ignores case and stops at a zero byte, so a name closed by a zero compares equal as
        // well.
        if (strcasecmp(text.c_str(), name.c_str()) != 0) {
            Answer("S");
            return;
        }
        break;
    }
    case 'E': ok = Store(Space::Persistent, address, data, n, verify_); break;
    case 'f':
    case 'F': ok = Store(Space::Flash, address, data, n, verify_); break;
    case 'X': state_ = State::Command; break;
    }
    Answer(ok ? "A" : verify_ ? "V" : "N");
}

void Device::PctDataDone() {
    state_ = State::Command;
    std::string digits = line_;
    line_.clear();
    if (pctCount_ > 0 && !IsHex(digits)) {
        Answer("N%");
        return;
    }
    // The blank stands where a text record has its colon, because RecordBytes starts at position
    // 1.
    std::vector<uint8_t> bytes = RecordBytes(" " + digits);
    Answer(Store(pctSpace_, address_, bytes.data(), bytes.size(), false) ? "A%" : "N%");
}

// Update records: 2 length bytes (most significant first) and the data bytes. A
// length of 0 or above 300 is no record: the update loader has been left.
void Device::UpdateByte(uint8_t byte) {
    record_.push_back(byte);
    // The length is unknown until both of its bytes are in. For 00 04 the record is then complete
    // after 6 bytes.
    if (record_.size() < 2) return;
    size_t length = record_[0] * 256u + record_[1];
    if (length == 0 || length > 300) {
        record_.clear();
        state_ = State::Running;
        return;
    }
    if (record_.size() < length + 2) return;
    // A record refused by an injected answer is not kept: it comes again.
    if (!ActiveFault(Fault::Answer)) updates_.emplace_back(record_.begin() + 2, record_.end());
    record_.clear();
    Answer("A");
}

// Installs itself as the serial layer and remembers the one it replaced. Recorders that overlap
// must be destroyed in reverse order, or the wrong layer is put back.
LineRecorder::LineRecorder(Device* device, ModemLine atnLine, bool assertedLevel)
    : device_(device),
      atnLine_(atnLine),
      assertedLevel_(assertedLevel),
      previous_(SetSerialIo(this)) {}

LineRecorder::~LineRecorder() { SetSerialIo(previous_); }

bool LineRecorder::SetLine(PortHandle, ModemLine line, bool on) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        changes_.push_back({line, on, MonotonicUs()});
    }
    // Only the change to the asserted level of the chosen line is a pulse; the release is just
    // recorded. The lock is already given up here, because the pulse may have to wait for the
    // device to settle.
    if (device_ && line == atnLine_ && on == assertedLevel_) device_->PulseAtn();
    return true;
}

std::vector<LineRecorder::Change> LineRecorder::Changes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return changes_;
}

}  // namespace tqsim
