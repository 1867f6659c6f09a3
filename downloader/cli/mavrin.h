// The console downloader: downloads, verifies and updates TQ devices, identifies
// them, writes configuration items, reads Persistent memory, tests the link and the
// ATN line, and ends in a serial monitor.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "downloader/cli/printstate.h"
#include "downloader/lib/context.h"

// Thrown to end the program with a status once the message is out.
struct ProgramExit {
    int status;
};

class Mavrin {
public:
    Mavrin();
    ~Mavrin();
    Mavrin(const Mavrin&) = delete;
    Mavrin& operator=(const Mavrin&) = delete;

    // Handles the arguments from left to right and does the work; the exit status.
    int Run(int argc, char** argv);

private:
    // options.cpp
    void HandleOption(const char* arg);
    void LongOption(const char* arg);
    void AtnOption(const char* arg);
    void AtnCharacter(const char* arg, const char* text, bool speedChange);
    void BaudOption(const char* arg);
    void PortOption(const char* arg);
    void FamilyOption(const char* arg);
    void MonitorOption(const char* arg);
    void ConfigOption(const char* arg);
    void DiagOption(const char* arg);
    void SetPort(const std::string& text, const char* shown);

    // mavrin.cpp
    void PortFromEnvironment();
    void CheckFile(const char* path);
    void HandleFile(const char* path);
    void Update(const char* path);
    void Download(const char* path);
    void Finish();
    void ReadPersistent();
    void SessionOperation(bool configure);
    [[noreturn]] void EndFailed(int32_t result);
    std::string NoAnswerText() const;
    bool TryOpenPort(uint32_t baud);
    void OpenPort(uint32_t baud);
    void OpenPortAt(uint32_t baud);
    void ClosePort();
    std::string PortName() const;
    std::string OpenFailure(uint32_t baud) const;
    std::string OpenReason() const;
    uint32_t AtnContextFlags() const;

    // monitor.cpp
    void Monitor();
    void AtnTestMode();
    void TestMode();
    void LinkTest();
    void PersistentTest();

    DownloadContext ctx_;
    PrintState print_;
    uint32_t portNumber_ = 1;
    int openErrno_ = 0;           // the system's reason of the last failed port open
    std::string portPath_;        // a device path given instead of a number
    std::string serialSettings_;  // "parity,data,stop"; empty for the port layer's default
    uint32_t callerFlags_ = 0;
    char updateLetter_ = 0;  // 'u', 'U' or 'e' once updates are asked for
    bool verify_ = false;
    bool quiet_ = false;
    bool identify_ = false;
    uint32_t testNumber_ = 0;
    bool testMode_ = false;
    bool monitor_ = false;
    FILE* log_ = nullptr;
    uint32_t lineLimit_ = 0;
    bool stopFlag_ = false;
    uint8_t stopCharacter_ = 4;
    bool persistent_ = false;
    uint32_t persistentAddress_ = 0;
    std::vector<uint8_t> config_;
    uint32_t downloaded_ = 0;
};

// Prints a message on standard error and ends the program with status 1.
[[noreturn]] void Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
