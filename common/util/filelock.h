// Exclusive locks on a file or a folder, so that two runs that would share files take
// turns instead of mixing them. A lock goes with its descriptor, and so with the process.
#pragma once

#include <string>

class FileLock {
public:
    // Opens what is to be locked: a folder as it is (it must exist), else a lock file
    // made when it is missing.
    FileLock(const std::string& path, bool folder);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // 0 when the path could be opened, else the reason (an errno value).
    int OpenError() const { return openError; }
    // Whether the lock was free and is now held.
    bool Try();
    // Waits for the lock; false when locking fails (errno says why), or with EINTR when a
    // signal that ends the process came meanwhile (see InterruptGuard).
    bool Wait();

private:
    int fd;
    int openError = 0;
};
