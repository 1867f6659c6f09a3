#include "downloader/cli/mavrin.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "downloader/lib/mavrindll.h"
#include "common/util/files.h"
#include "common/util/serialport.h"
#include "downloader/lib/operations.h"
#include "downloader/lib/platform.h"
#include "downloader/lib/session.h"

namespace {

const int kPersistentBytes = 16;

// Every download keeps the loader session open for the next file and checks that
// the image is meant for the device.
const uint32_t kDownloadFlags = TQF_HANDLE | TQF_STAY_IN_LOADER | TQF_CHECK_ID | TQF_DOWNLOAD;

bool IsFileArgument(const char* arg) {
    if (arg[0] == '-') return false;
    // "/h", "/H" and "/?" ask for the usage; any other argument is a file.
    return !(arg[0] == '/' && arg[1] && strchr("hH?", arg[1]) && !arg[2]);
}

}  // namespace

void Fail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fflush(stderr);
    throw ProgramExit{1};
}

Mavrin::Mavrin() {
    InitDownloadContext(&ctx_, PrintMessageCB, &print_, PrintProgressCB, &print_);
}

Mavrin::~Mavrin() {
    ClosePort();
    if (log_) fclose(log_);
}

int Mavrin::Run(int argc, char** argv) {
    try {
        PortFromEnvironment();
        for (int i = 1; i < argc; ++i) {
            const char* arg = argv[i];
            if (IsFileArgument(arg)) {
                HandleFile(arg);
                continue;
            }
            // "/h" and its kin are "-h".
            char option[3] = {'-', arg[1], '\0'};
            HandleOption(arg[0] == '/' ? option : arg);
        }
        Finish();
    } catch (const ProgramExit& exit) {
        return exit.status;
    }
    return 0;
}

// MAVRIN_PORT names the port that no -c option names: a port as -c takes one, without a
// speed. Empty, it is not set.
void Mavrin::PortFromEnvironment() {
    const char* port = getenv("MAVRIN_PORT");
    if (port && *port) SetPort(port, ("MAVRIN_PORT=" + std::string(port)).c_str());
}

// A file is opened once before the port is: a misspelt name is said at once, not after
// the attention sequence (or in place of a port that is missing too).
void Mavrin::CheckFile(const char* path) {
    bool notRegular = false;
    FILE* file = *path ? OpenRegularFile(path, "r", &notRegular) : nullptr;
    if (!file && notRegular) Fail("File \"%s\" is not a regular file.\n", path);
    if (!file) Fail("Can't open file \"%s\" for reading.\n", path);
    fclose(file);
}

void Mavrin::HandleFile(const char* path) {
    CheckFile(path);
    if (updateLetter_)
        Update(path);
    else
        Download(path);
}

// An update ends the program: it leaves the device running its new firmware.
void Mavrin::Update(const char* path) {
    uint32_t flags = callerFlags_ | TQF_HANDLE;
    if (updateLetter_ == 'e')
        flags |= TQF_DEVICE_WAITING;
    else if (updateLetter_ == 'U')
        flags |= TQF_QUIET_UPDATE;
    print_.quiet = quiet_;
    print_.markMask = UpdateMarkMask;
    if (!TryOpenPort(ctx_.runBaud)) {
        // Like every other message of an update, this one keeps quiet with -q.
        ReportMessage(&ctx_, "%s", OpenFailure(ctx_.runBaud).c_str());
        throw ProgramExit{1};
    }
    int32_t result = UpdateFirmwareCore(&ctx_, path, static_cast<uintptr_t>(ctx_.handle), flags);
    if (result != ResOk) EndFailed(result);
    throw ProgramExit{0};
}

void Mavrin::Download(const char* path) {
    print_.quiet = quiet_;
    print_.markMask = DownloadMarkMask;
    // The image is checked whole before the port is opened: a damaged image, or a file
    // of another kind, is said at once and no device is disturbed.
    DownloadContext check;
    InitDownloadContext(&check, PrintMessageCB, &print_, nullptr, nullptr);
    if (CheckImageFile(&check, path) != ResOk) throw ProgramExit{1};
    OpenPort(ctx_.runBaud);
    uint32_t flags = callerFlags_ | kDownloadFlags | (verify_ ? TQF_VERIFY : 0);
    int32_t result = DownloadImageFile(&ctx_, path, static_cast<uintptr_t>(ctx_.handle), flags);
    if (result != ResOk) EndFailed(result);
    ++downloaded_;
}

// After the last argument: the one closing operation that applies, the test mode,
// the monitor.
void Mavrin::Finish() {
    if (downloaded_ > 0)
        EndDeviceSession(&ctx_);
    else if (persistent_)
        ReadPersistent();
    else if (!config_.empty())
        SessionOperation(true);
    else if (identify_)
        SessionOperation(false);
    else if (!monitor_ && !testMode_)
        Fail("No file specified to download.  Use -h for help.\n");
    if (testMode_) TestMode();
    if (monitor_) Monitor();
}

void Mavrin::ReadPersistent() {
    // No messages: only the bytes, or the one line that says they could not be read.
    DownloadContext ctx;
    InitDownloadContext(&ctx, nullptr, nullptr, nullptr, nullptr);
    ctx.runBaud = ctx_.runBaud;
    ctx.downloadBaud = ctx_.downloadBaud;
    ctx.deviceFamily = ctx_.deviceFamily;
    ctx.clockFrequency = ctx_.clockFrequency;
    uint8_t bytes[kPersistentBytes];
    if (!TryOpenPort(ctx_.runBaud) ||
        ReadPersistentCore(&ctx, static_cast<uintptr_t>(ctx_.handle), callerFlags_ | TQF_HANDLE,
                           persistentAddress_, kPersistentBytes, bytes) != ResOk)
        Fail("attempt to read device EEPROM failed.\n");
    for (int i = 0; i < kPersistentBytes; ++i) printf("%s%02x", i == 0 ? "" : " ", bytes[i]);
    fflush(stdout);
}

// Configuration items or identification, in a session of their own.
void Mavrin::SessionOperation(bool configure) {
    OpenPort(ctx_.runBaud);
    print_.quiet = false;
    print_.markMask = 0;
    uintptr_t port = static_cast<uintptr_t>(ctx_.handle);
    uint32_t flags = callerFlags_ | TQF_HANDLE | TQF_STAY_IN_LOADER;
    int32_t result = configure
                         ? ConfigureDeviceCore(&ctx_, config_.data(),
                                               static_cast<int32_t>(config_.size()), port, flags)
                         : IdentifyDeviceCore(&ctx_, port, flags);
    EndDeviceSession(&ctx_);
    if (result != ResOk) EndFailed(result);
}

// Ends the program after an operation failed with the result; a device that did not answer
// the attention signal may sit on another port, so the one tried is named.
void Mavrin::EndFailed(int32_t result) {
    if (result == ResNoAttention) ReportMessage(&ctx_, "%s", NoAnswerText().c_str());
    throw ProgramExit{1};
}

std::string Mavrin::NoAnswerText() const {
    const std::string port =
        portPath_.empty() ? PortName() + " (" + ComPortPath(portNumber_) + ")" : portPath_;
    return "No answer on port " + port + "; -c<port> or MAVRIN_PORT names another.";
}

// Opens the port at the baud unless it is open already; false when it cannot be.
bool Mavrin::TryOpenPort(uint32_t baud) {
    if (ctx_.handle != InvalidPort) return true;
    if (!IsSupportedSpeed(baud)) return false;
    const char* settings = serialSettings_.empty() ? nullptr : serialSettings_.c_str();
    errno = 0;
    int32_t result =
        portPath_.empty()
            ? OpenComPort(portNumber_, settings, &ctx_, baud, AtnContextFlags())
            : OpenComDevice(portPath_.c_str(), settings, &ctx_, baud, AtnContextFlags());
    openErrno_ = errno;
    return result == ResOk;
}

// Opens the port at the baud unless it is open already; ends the program when it
// cannot be.
void Mavrin::OpenPort(uint32_t baud) {
    if (!TryOpenPort(baud)) Fail("%s\n", OpenFailure(baud).c_str());
}

// Why the port cannot be opened at the baud: a speed it cannot take, or the port itself.
std::string Mavrin::OpenFailure(uint32_t baud) const {
    if (!IsSupportedSpeed(baud))
        return "Can't set " + PortName() + " to " + std::to_string(baud) + " baud.";
    return "Can't open " + PortName() + ".\n" + OpenReason();
}

// The line after "Can't open ...": the port's device path and the system's reason.
std::string Mavrin::OpenReason() const {
    return PortOpenReason(portPath_.empty() ? ComPortPath(portNumber_) : portPath_, openErrno_);
}

// Opens the port at the baud, or sets an open port to it.
void Mavrin::OpenPortAt(uint32_t baud) {
    if (ctx_.handle == InvalidPort)
        OpenPort(baud);
    else if (SetComBaud(ctx_.handle, baud) != 0)
        Fail("Can't set %s to %u baud.\n", PortName().c_str(), baud);
}

void Mavrin::ClosePort() {
    if (ctx_.handle == InvalidPort) return;
    Serial().Close(ctx_.handle);
    ctx_.handle = InvalidPort;
}

std::string Mavrin::PortName() const {
    return portPath_.empty() ? "COM" + std::to_string(portNumber_) : portPath_;
}

// The attention form of the caller flags as context flags.
uint32_t Mavrin::AtnContextFlags() const {
    uint32_t flags = 0;
    if (!(callerFlags_ & TQF_ATN_CHAR)) flags |= CtxAtnLine;
    if (!(callerFlags_ & TQF_NO_SPEED_CHANGE)) flags |= CtxSpeedChange;
    if (callerFlags_ & TQF_ATN_INVERTED) flags |= CtxAtnInverted;
    if (callerFlags_ & TQF_ATN_RTS) flags |= CtxAtnRts;
    return flags;
}

int main(int argc, char** argv) {
    Mavrin mavrin;
    return mavrin.Run(argc, argv);
}
