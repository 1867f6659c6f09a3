// The exported interface: settings, the window progress callback, and the shared
// library as a host loads it.
#include <dlfcn.h>

#include "downloader/lib/mavrindll.h"
#include "downloader/lib/tests/harness.h"

using namespace harness;

namespace {

// A host window that records the messages it gets.
struct RecordingWindow {
    // Must stay the first member: Send gets a pointer to it and casts that to the whole
    // RecordingWindow, so a member placed before it would make Send write to the wrong addresses.
    MavrinWindow window = {&RecordingWindow::Send};
    // What Send returns to the library; 0 asks for a cancel.
    intptr_t answer = 1;
    struct Message {
        uint32_t number;
        uintptr_t wParam;
        intptr_t lParam;
        std::string text;
    };
    std::vector<Message> messages;
    // Set this only while lParam carries a text pointer. With a plain number such as 77 in lParam,
    // Send would read a string from address 77.
    bool textMessages = false;

    static intptr_t Send(MavrinWindow* window, uint32_t number, uintptr_t wParam, intptr_t lParam) {
        RecordingWindow* self = reinterpret_cast<RecordingWindow*>(window);
        // The text is copied into a std::string at once, since the pointer holds only during the
        // call.
        self->messages.push_back({number, wParam, lParam,
                                  self->textMessages ? reinterpret_cast<const char*>(lParam) : ""});
        return self->answer;
    }
};

}  // namespace

// Type 0 takes 5 to 25 and type 1 takes 1 to 99, each tried at both ends and one step outside. The
// order of the cases matters: the checks after the loop expect the last accepted value, 10 and 99.
TEST(SetParameter, AcceptsAndRefuses) {
    struct Case {
        uint32_t type;
        uintptr_t value;
        int32_t accepted;
    } cases[] = {
        {0, 4, 0},     {0, 26, 0},     {0, 5, 1},  {0, 25, 1},    {0, 10, 1}, {1, 0, 0},
        {1, 100, 0},   {1, 1, 1},      {1, 99, 1}, {2, 0x104, 1}, {4, 1, 1},  {5, 14745600, 1},
        {6, 19200, 1}, {7, 115200, 1}, {4, 0, 1},  {8, 0, 0},     {8, 1, 0},  {0xFFFFFFFF, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TQSetParameter(c.type, c.value), c.accepted) << c.type << " " << c.value;
    EXPECT_EQ(Settings().atnPulsePeriod, 10u);
    EXPECT_EQ(Settings().atnDutyCycle, 99u);
    // Just the low byte of 0x104 is kept.
    EXPECT_EQ(Settings().atnCharacter, 0x04);
    EXPECT_EQ(TQSetParameter(3, reinterpret_cast<uintptr_t>("E,7,1")), 1);
    EXPECT_EQ(Settings().serialSettingsText, "E,7,1");
    // Zero clears the text, and OpenComDevice takes an empty text as "N,8,1".
    EXPECT_EQ(TQSetParameter(3, 0), 1);
    EXPECT_EQ(Settings().serialSettingsText, "");
    // Settings outlast the test within the process, so the duty cycle of 99 is not left for later
    // tests.
    TQSetParameter(1, 1);
}

// The values fit (100 * done + 50) / total, rounded down: 1 of 3 gives 150 / 3 = 50 and 2 of 200
// gives 250 / 200 = 1. Results above 100 are capped, as for 9 of 4, and a total of 0 gives 0.
TEST(WindowProgress, PercentagesAndAnswers) {
    RecordingWindow host;
    WindowProgressTarget target = {&host.window, 0x8001, 77, 0};
    struct Case {
        uint32_t done, total;
        uintptr_t percent;
    } cases[] = {{1, 3, 50}, {0, 0, 0}, {5, 0, 0}, {9, 4, 100}, {3, 3, 100}, {2, 200, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(TQHWndProgressCB(c.done, c.total, 0, &target), 1);
        ASSERT_FALSE(host.messages.empty());
        EXPECT_EQ(host.messages.back().wParam, c.percent) << c.done << "/" << c.total;
        EXPECT_EQ(host.messages.back().lParam, 77);
        EXPECT_EQ(host.messages.back().number, 0x8001u);
    }
    // A window answering 0 cancels, unless the flags say to go on.
    host.answer = 0;
    EXPECT_EQ(TQHWndProgressCB(1, 2, 0, &target), 0);
    target.flags = TQF_ALWAYS_CONTINUE;
    EXPECT_EQ(TQHWndProgressCB(1, 2, 0, &target), 1);
    // The percentage as text, valid during the call.
    host.textMessages = true;
    target.flags = TQF_PERCENT_TEXT;
    host.answer = 1;
    EXPECT_EQ(TQHWndProgressCB(1, 2, 0, &target), 1);
    // In text mode the percentage moves to lParam and wParam stays 0. For 1 of 2 it is 150 / 2 =
    // 75.
    EXPECT_EQ(host.messages.back().wParam, 0u);
    EXPECT_EQ(host.messages.back().text, "75%");
    // No target at all lets the work go on, whereas a target without a window, below, cancels it.
    EXPECT_EQ(TQHWndProgressCB(1, 2, 0, nullptr), 1);
    target.windowHandle = nullptr;
    EXPECT_EQ(TQHWndProgressCB(1, 2, 0, &target), 0);
}

TEST(WindowProgress, DownloadReportsToTheWindow) {
    TempDir dir;
    // Forty code bytes make three data records (16, 16 and 8); with the name, version, header and
    // end records that is seven.
    std::string path = dir.Write("prog.tqb", TextImage(Pattern(40, 1)));
    tqsim::Device device;
    Port port(device);
    RecordingWindow host;
    EXPECT_EQ(
        TQDownloadWnd(path.c_str(), port.Handle(), kQuick | TQF_DOWNLOAD, &host.window, 0x400, 5),
        0);
    // Six of the seven records are sent (never the device name), then the completion.
    ASSERT_EQ(host.messages.size(), 7u);
    // The skipped device name still counts as done, so the first report is 1 of 7: 150 / 7 = 21.
    EXPECT_EQ(host.messages.front().wParam, 21u);
    EXPECT_EQ(host.messages.back().wParam, 100u);
    EXPECT_EQ(host.messages.back().lParam, 5);

    // A window that answers 0 cancels the download.
    host.answer = 0;
    EXPECT_EQ(
        TQDownloadWnd(path.c_str(), port.Handle(), kQuick | TQF_DOWNLOAD, &host.window, 0x400, 5),
        14);
}

TEST(SharedLibrary, ExportsTheElevenFunctionsOnly) {
    std::string library = std::string(VANDREL_BIN_DIR) + "/libMavrinDLL.so";
    // RTLD_NOW resolves the functions while loading, so a missing one fails here and not at a
    // later call.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    const char* exports[] = {"TQDownload",       "TQUpdate",       "TQIdentify",     "TQConfigure",
                             "TQDownloadEx",     "TQUpdateEx",     "TQDownloadWnd",  "TQUpdateWnd",
                             "TQHWndProgressCB", "TQSetParameter", "TQGetPersistent"};
    for (const char* name : exports) EXPECT_NE(dlsym(handle, name), nullptr) << name;
    // Internal operations stay inside.
    for (const char* name : {"_Z17DownloadImageFileP15DownloadContextPKcmj", "_Z12SetDiagFlagsj",
                             "Crc16Update", "_Z11Crc16UpdateRth"})
        EXPECT_EQ(dlsym(handle, name), nullptr) << name;

    // A host identifies a device through the loaded library.
    auto identify = reinterpret_cast<decltype(&TQIdentify)>(dlsym(handle, "TQIdentify"));
    tqsim::Device device;
    Port port(device);
    Messages messages;
    EXPECT_EQ(identify(port.Handle(), kQuick, Messages::Callback, &messages), 0);
    EXPECT_EQ(messages.All(), "TQ24 v2.1.0|");
    // The function pointer is dead once the library is closed, so this comes after the last use of
    // identify.
    dlclose(handle);
}
