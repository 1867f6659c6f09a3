// A simulated TQ device on a pseudo-terminal, for the tests of the downloader and of
// the console downloader.
//
// A Device opens a pseudo-terminal and answers on its master side from a thread of
// its own; the code under test opens Path() (the slave side) like a serial port.
// The device starts running its program; the ATN character (or an ATN pulse handed
// over by a LineRecorder) puts it into its loader, which speaks the '>' or the '%'
// dialect. It takes text-record and "// TQC" record downloads and verifications,
// identification, configuration images, Persistent reads and firmware update
// records, and keeps what it was sent in its Flash and Persistent memories. The '>'
// loader's "@" command starts the link test: the device answers every 16 bytes.
//
// What the device holds and received is read once it has taken in every byte sent
// to it so far, so a test sees the effect of what the host sent however late the
// device's thread runs.
//
// Faults are injected per record arrival: every record the device starts to
// receive (text record, binary record, '%' data command, update record, group of
// 16 link-test bytes), first attempts and repeats alike, counts one arrival from 1.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "downloader/lib/platform.h"
#include "testing/support/pty.h"

namespace tqsim {

enum class Dialect { Gt, Percent };
enum class Space { Flash, Persistent };

struct Options {
    Dialect dialect = Dialect::Gt;
    std::string identity = "TQ24 v2.1.0";  // '>': the answer to I
    bool tqcRecords = true;                // '>': takes "// TQC" records
    bool memoryCommand = true;             // '>': answers & reads
    std::string memoryReply;               // '>': the data line of every & answer, when not empty
    bool identifies = true;                // answers I ('>'), S and V ('%')
    std::vector<uint8_t> signature = {0x1e, 0x95, 0x0f};  // '%': the answer to S
    uint8_t version[3] = {2, 1, 0};                       // firmware version
    uint8_t atnChar = 0x04;
    bool silent = false;            // enters its loader but never answers
    bool waitingForUpdate = false;  // starts in the update loader
};

struct Fault {
    enum Kind {
        Answer,         // answers with `answer` instead of the proper answer
        DropByte,       // loses byte `position` of the arrival
        CorruptByte,    // receives byte `position` of the arrival altered
        StopAnswering,  // from this arrival on the device never answers again
        ClosePort,      // the line goes dead at this arrival's first byte
        Flood,          // sends `position` copies of `answer` before the proper answer
        Babble,         // from this arrival on sends `answer` as fast as the line takes it
    };
    Kind kind = Answer;
    int arrival = 1;  // first arrival hit
    int times = 1;    // consecutive arrivals hit
    char answer = 'N';
    int position = 5;
};

class Device {
public:
    explicit Device(const Options& options = Options());
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // The serial port to open: the slave side of the pseudo-terminal.
    const std::string& Path() const { return pty_.Path(); }
    void Inject(const Fault& fault);
    // An ATN pulse on the modem line: the first of a burst (pulses less than 30 ms
    // apart) enters the loader, which prompts, or leaves it.
    void PulseAtn();
    void Fill(Space space, uint32_t address, const std::vector<uint8_t>& bytes);
    // What the device holds; bytes never written read 0xFF.
    std::vector<uint8_t> Read(Space space, uint32_t address, size_t count) const;
    // The data of every update record accepted, in order.
    std::vector<std::vector<uint8_t>> UpdateRecords() const;
    // Every byte the device received.
    std::string Received() const;
    // The loader command lines received, without their line end.
    std::vector<std::string> Commands() const;
    int Arrivals() const;
    bool InLoader() const;

private:
    enum class State {
        Running,
        Command,
        TextLoad,
        TextRecord,
        BinLoad,
        BinRecord,
        PctData,
        Update,
        LinkTest
    };

    void Run();
    void ClosePort();
    // Waits until the device has taken in every byte written to it before the call.
    void Settle() const;
    void Feed(uint8_t byte);
    void FeedRecordByte(uint8_t byte);
    void Idle();
    void BeginArrival();
    const Fault* ActiveFault(Fault::Kind kind) const;
    void Send(const std::string& text);
    // Whatever a babbling device can put on the line now, without waiting for room.
    void Babble();
    void Answer(const std::string& proper);
    void Command(uint8_t byte);
    void ExecuteGt(const std::string& line, uint8_t end);
    void ExecutePct(const std::string& line, uint8_t end);
    void TextRecordDone();
    void BinRecordDone();
    void PctDataDone();
    void UpdateByte(uint8_t byte);
    bool Store(Space space, uint32_t address, const uint8_t* data, size_t count, bool verify);
    std::string HexOf(Space space, uint32_t address, size_t count) const;

    Options options_;
    vdtest::Pty pty_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable settled_;
    mutable std::atomic<uint64_t> settleRequests_{0};
    uint64_t settledUpTo_ = 0;

    std::vector<uint8_t> flash_;
    std::vector<uint8_t> persistent_;
    State state_ = State::Running;
    bool verify_ = false;
    std::string line_;
    std::vector<uint8_t> record_;
    uint32_t segment_ = 0;
    uint32_t address_ = 0;
    Space pctSpace_ = Space::Flash;
    size_t pctCount_ = 0;
    uint32_t linkBytes_ = 0;
    uint64_t lastByteUs_ = 0;
    uint64_t lastPulseUs_ = 0;
    size_t receivedAtPulse_ = 0;
    int arrivals_ = 0;
    int position_ = 0;
    bool stopped_ = false;
    std::atomic<bool> babbling_{false};
    char babble_ = 0;
    std::vector<Fault> faults_;
    std::vector<std::vector<uint8_t>> updates_;
    std::string received_;
    std::vector<std::string> commands_;
};

// A serial layer over the termios one that records modem-line changes with their
// time, pretends they succeed (a pseudo-terminal has no modem lines) and hands
// every assertion of the ATN line to a device.
class LineRecorder : public SerialIo {
public:
    struct Change {
        ModemLine line;
        bool on;
        uint64_t us;
    };
    LineRecorder(Device* device, ModemLine atnLine, bool assertedLevel);
    ~LineRecorder() override;
    bool SetLine(PortHandle h, ModemLine line, bool on) override;
    std::vector<Change> Changes() const;

private:
    Device* device_;
    ModemLine atnLine_;
    bool assertedLevel_;
    SerialIo* previous_;
    mutable std::mutex mutex_;
    std::vector<Change> changes_;
};

}  // namespace tqsim
