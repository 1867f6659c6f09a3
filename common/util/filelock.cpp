// Exclusive locks by flock: a lock held by a process that ends goes with it.
#include "common/util/filelock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "common/util/process.h"

FileLock::FileLock(const std::string& path, bool folder)
    : fd(folder ? open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                : open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd < 0) openError = errno;
}

FileLock::~FileLock() {
    if (fd >= 0) close(fd);
}

bool FileLock::Try() { return fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0; }

bool FileLock::Wait() {
    if (fd < 0) {
        errno = openError;
        return false;
    }
    // Polled rather than blocking: an interrupt must end the wait, and a restarted
    // flock would not see it.
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        if (InterruptGuard::Interrupted()) {
            errno = EINTR;
            return false;
        }
        usleep(50000);
    }
}
