// Runs build/bin/mavrin as a child process, with its standard input from /dev/null,
// a pipe or a terminal, and a pseudo-terminal that stands for a plain serial device.
#pragma once

#include <string>
#include <vector>

namespace runner {

struct ProgramRun {
    int status = -1;  // exit status, or minus the signal that ended it
    std::string out;
    std::string err;
};

struct RunSetup {
    const char* port = nullptr;   // MAVRIN_PORT; unset when null
    bool pipeInput = false;       // standard input: a pipe with `input`, else /dev/null
    std::string input;
    int terminal = -1;            // standard input: this terminal (slave side)
    std::string interruptWhen;    // SIGINT once standard output holds this text
    int interruptAfterMs = 0;     // SIGINT after this time
    int timeoutMs = 120000;       // SIGKILL after this time: a hung program, not a slow one
};

ProgramRun RunMavrin(const std::vector<std::string>& args, const RunSetup& setup = RunSetup());

// A pseudo-terminal: the program opens Path() (raw, a serial line) or takes Slave()
// as its console (cooked), the test speaks on Master().
class Pty {
public:
    explicit Pty(bool raw = true);
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
    const std::string& Path() const { return path_; }
    int Master() const { return master_; }
    int Slave() const { return slave_; }
    void Write(const std::string& text) const;
    // Closes the master side: the line hangs up.
    void Hangup();
    // What arrived on the master side within the time, or as soon as it holds the
    // expected text.
    std::string ReadFor(int milliseconds, const std::string& expected = std::string()) const;

private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

}  // namespace runner
