// A pseudo-terminal pair: the program under test opens Path() (a serial line) or takes
// Slave() as its console; the test speaks on Master().
#pragma once

#include <string>

namespace vdtest {

class Pty {
public:
    // Raw: no echo and no line editing, as a serial line; else the usual cooked console.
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

}  // namespace vdtest
