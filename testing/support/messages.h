// What a printer writes to a FILE*, and the compiler's diagnostics as tests read them.
// The fixture takes the compiler's type as a parameter: it asks no more of it than
// PrintMessages(FILE*, filter) and a Diagnostics() list with Count, LineOf and TextOf.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace vdtest {

// A memory stream that collects what is written to it.
class CaptureStream {
public:
    CaptureStream() : file_(open_memstream(&text_, &size_)) {}
    ~CaptureStream() {
        std::fclose(file_);
        std::free(text_);
    }
    CaptureStream(const CaptureStream&) = delete;
    CaptureStream& operator=(const CaptureStream&) = delete;
    FILE* File() { return file_; }
    std::string Text() {
        std::fflush(file_);
        return std::string(text_, size_);
    }

private:
    char* text_ = nullptr;
    size_t size_ = 0;
    FILE* file_;
};

// Runs a printer into a memory stream and answers the text.
template <typename Printer>
std::string Capture(Printer print) {
    CaptureStream stream;
    print(stream.File());
    return stream.Text();
}

// The report without its closing count line ("1 error.", "2 warnings.").
std::string WithoutCount(std::string report);

// A compiler of one's own and what it has filed.
template <typename CompilerType>
class CompilerMessages {
public:
    explicit CompilerMessages(const char* program) : compiler(program) {}

    // The report as the compiler prints it: the messages and the closing count.
    std::string Messages() {
        return Capture([&](FILE* f) { compiler.PrintMessages(f, nullptr); });
    }
    // The message lines without the count.
    std::string MessageLines() { return WithoutCount(Messages()); }
    // One "line: text" a message, as filed.
    std::string MessageList() {
        std::string all;
        auto& list = compiler.Diagnostics();
        for (int32_t i = 0; i < list.Count(); i++)
            all += std::to_string(list.LineOf(i)) + ": " + list.TextOf(i) + "\n";
        return all;
    }

    CompilerType compiler;
};

// A test fixture with a compiler of its own.
template <typename CompilerType>
class CompilerTest : public ::testing::Test, public CompilerMessages<CompilerType> {
protected:
    explicit CompilerTest(const char* program) : CompilerMessages<CompilerType>(program) {}
};

}  // namespace vdtest
