// A simulated ESP8266 ROM boot loader on the far side of a pseudo-terminal: SLIP
// frames, SYNC, register reads and writes, flash and RAM downloads, and faults on
// demand. It behaves as the chip does where a tool can go wrong: FLASH_BEGIN
// erases as the ROM does (asked for m sectors from sector s, it erases
// min(16 - s mod 16, m) + m), a flash write can only clear bits, the flash starts
// out holding data rather than erased, and a program loaded into RAM really runs
// (on XtensaCore), with the ROM's SPIRead and send_packet.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ravlet/tests/xtensa_core.h"

class SimLoader : private XtensaCore::Bus {
public:
    explicit SimLoader(size_t flashSize = 0x100000);
    ~SimLoader();

    // The pseudo-terminal's device path, for -p.
    const std::string& Port() const { return port; }

    std::vector<uint8_t> Flash();
    void SetFlash(uint32_t offset, const std::vector<uint8_t>& bytes);
    // Command codes of every request received, in order.
    std::vector<uint8_t> Commands();
    bool Rebooted();

    // Faults.
    void SetSilent(bool silent);
    void CorruptAnswers(int count);        // the next answers break the SLIP escapes
    void FailCommand(uint8_t command);     // answers with the error body 01 05
    void CutStream();                      // the flash reader's first block loses its end
    void DamageRead();                     // one byte of the flash reader's first block
                                           // is changed on the line
    void SlowErase(unsigned msPerSector);  // the flash takes this long per sector

    // Console mode: text sent once the port is opened, and lines typed are echoed
    // back as "typed: <line>".
    void ConsoleMode(const std::string& banner);
    // Console mode once the application is started, with its first output.
    void ConsoleAfterReboot(const std::string& banner);

    // What the loader answers to register reads.
    void SetRegister(uint32_t address, uint32_t value);
    uint32_t flashId = 0x1640EF;

private:
    void Loop();
    void Receive(const uint8_t* bytes, size_t count);
    void HandleFrame(const std::vector<uint8_t>& frame);
    void HandleConsole(uint8_t byte);
    bool Handle(uint8_t command, const std::vector<uint8_t>& data, uint32_t checksum,
                uint32_t& value);
    bool FlashBegin(const std::vector<uint8_t>& data);
    bool FlashData(const std::vector<uint8_t>& data, uint32_t checksum);
    bool MemBegin(const std::vector<uint8_t>& data);
    bool MemData(const std::vector<uint8_t>& data, uint32_t checksum);
    void MemEnd(uint32_t entry);
    void Erase(uint32_t firstSector, uint32_t sectors);
    uint8_t* Ram(uint32_t address, uint32_t length);
    bool Fetch(uint32_t address, uint8_t* bytes, unsigned count) override;
    bool Load8(uint32_t address, uint8_t& value) override;
    bool Load32(uint32_t address, uint32_t& value) override;
    bool Store32(uint32_t address, uint32_t value) override;
    bool CallRom(uint32_t address, uint32_t (&regs)[16]) override;
    void SendPacket(uint32_t address, uint32_t length);
    void Answer(uint8_t command, uint32_t value, bool ok);
    void SendFrame(const std::vector<uint8_t>& payload, bool closed = true);
    void SendRaw(const std::string& text);

    int master = -1;
    std::string port;
    std::thread thread;
    std::atomic<bool> stop{false};
    std::mutex lock;

    std::vector<uint8_t> flash;
    std::vector<uint8_t> iram;  // instruction RAM, whole words only
    std::vector<uint8_t> dram;  // data RAM
    std::vector<uint8_t> commands;
    std::vector<std::pair<uint32_t, uint32_t>> registers;
    uint32_t flashOffset = 0;
    uint32_t flashBlocks = 0;
    uint32_t ramAddress = 0;
    uint32_t ramBlockSize = 0;
    bool rebooted = false;
    bool stubRunning = false;
    unsigned packetsSent = 0;

    bool silent = false;
    int corruptAnswers = 0;
    std::set<uint8_t> failing;
    bool cutStream = false;
    bool damageRead = false;
    unsigned eraseMsPerSector = 0;

    bool consoleMode = false;
    std::string banner;
    std::string rebootBanner;
    std::string typed;

    // Frame assembly.
    std::vector<uint8_t> frame;
    bool inFrame = false;
    bool escaped = false;
};
