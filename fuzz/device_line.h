// The serial line to a simulated device for the targets of the serial tools: the
// device's replies come from the fuzz input, and time moves only when the host waits,
// so that every time-out runs out at once.
//
// The line goes in turns: the host says something (writes, or moves a modem line),
// then waits for input; the first wait of a turn brings the device's next reply. Each
// reply in the input is a length byte and that many bytes; the length 0xFE is
// followed by a length of two bytes (high first) for a longer reply, and 0xFF is a
// line that goes dead. A reply cut short by the end of the input is what is left of
// it; after the input the device stays silent.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/util/clock.h"

namespace fuzz {

// Time that passes only when it is waited on; in use while it lives.
class WaitedClock : public Clock {
public:
    WaitedClock() : previous_(SetClock(this)) {}
    ~WaitedClock() override { SetClock(previous_); }
    WaitedClock(const WaitedClock&) = delete;
    WaitedClock& operator=(const WaitedClock&) = delete;
    uint64_t NowUs() override { return now_; }
    void Wait(uint64_t micros, bool) override { now_ += micros; }

private:
    uint64_t now_ = 1000000;
    Clock* previous_;
};

// What the host sent in one go (its writes up to its next read) and what it was given
// to read before it wrote again.
struct Exchange {
    std::string sent;
    std::string answer;
};

class DeviceLine {
public:
    DeviceLine(const uint8_t* data, size_t size) : next_(data), end_(data + size) {}

    // The host writes: a new exchange begins unless it is still writing, with neither a
    // read nor a pause since its last write.
    void HostWrote(const void* bytes, size_t count) {
        if (exchanges_.empty() || reading_ || clock_.NowUs() != lastWriteUs_)
            exchanges_.push_back(Exchange());
        reading_ = false;
        lastWriteUs_ = clock_.NowUs();
        exchanges_.back().sent.append(static_cast<const char*>(bytes), count);
        spoke_ = true;
    }
    // The host moves a modem line: the device may answer that too.
    void HostSignalled() { spoke_ = true; }

    // The host waits for input up to the time: the device's reply to what the host said
    // since the last one, if any, else the time passes. False when the line is dead.
    bool Wait(unsigned milliseconds) {
        if (dead_) return false;
        if (!pending_.empty()) return true;
        if (spoke_) {
            spoke_ = false;
            NextReply();
            if (dead_) return false;
            if (!pending_.empty()) return true;
        }
        clock_.Wait(uint64_t(milliseconds) * 1000, false);
        return true;
    }

    size_t Pending() const { return pending_.size() - taken_; }

    // Hands the host up to count bytes of what has arrived.
    size_t Take(uint8_t* out, size_t count) {
        size_t n = std::min(count, Pending());
        for (size_t i = 0; i < n; ++i) out[i] = pending_[taken_ + i];
        if (n == 0) return 0;
        Answered().append(reinterpret_cast<const char*>(out), n);
        taken_ += n;
        if (taken_ == pending_.size()) {
            pending_.clear();
            taken_ = 0;
        }
        reading_ = true;
        return n;
    }

    // What has arrived is thrown away unread.
    void Discard() {
        pending_.clear();
        taken_ = 0;
    }

    bool Dead() const { return dead_; }
    const std::vector<Exchange>& Exchanges() const { return exchanges_; }
    // Everything the host was given to read, in order.
    std::string AllAnswers() const {
        std::string all;
        for (const Exchange& e : exchanges_) all += e.answer;
        return all;
    }

private:
    void NextReply() {
        if (next_ == end_) return;
        size_t length = *next_++;
        if (length == 0xFF) {
            dead_ = true;
            return;
        }
        if (length == 0xFE) {
            length = 0;
            for (int i = 0; i < 2 && next_ != end_; ++i) length = length * 256 + *next_++;
        }
        length = std::min(length, size_t(end_ - next_));
        pending_.append(reinterpret_cast<const char*>(next_), length);
        next_ += length;
    }

    // The exchange that bytes read now belong to: the last one, or one with nothing
    // sent when the device speaks first.
    std::string& Answered() {
        if (exchanges_.empty()) exchanges_.push_back(Exchange());
        return exchanges_.back().answer;
    }

    WaitedClock clock_;
    const uint8_t* next_;
    const uint8_t* end_;
    std::string pending_;
    size_t taken_ = 0;
    bool spoke_ = false;
    bool dead_ = false;
    bool reading_ = false;
    uint64_t lastWriteUs_ = 0;
    std::vector<Exchange> exchanges_;
};

}  // namespace fuzz
