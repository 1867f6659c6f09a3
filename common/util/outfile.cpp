#include "common/util/outfile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "common/util/files.h"
#include "common/util/paths.h"
#include "common/util/process.h"
#include "common/util/strings.h"

namespace {

// Temporary files not yet committed or discarded; the set lives to the very end, so that
// the exit handler can still read it. A signal that ends the process removes them too:
// the set changes only while such signals wait.
std::set<std::string>& PendingFiles() {
    static auto* pending = new std::set<std::string>;
    return *pending;
}

// Async-signal-safe: unlink alone, on a set no one is changing.
void UnlinkPendingFiles() {
    for (const std::string& name : PendingFiles()) unlink(name.c_str());
}

void RemovePendingFiles() {
    TerminationDeferred deferred;
    UnlinkPendingFiles();
    PendingFiles().clear();
}

void AddPending(const std::string& name) {
    static bool registered = false;
    if (!registered) {
        registered = atexit(RemovePendingFiles) == 0;
        SetTerminationCleanup(UnlinkPendingFiles);
    }
    TerminationDeferred deferred;
    PendingFiles().insert(name);
}

void DropPending(const std::string& name) {
    TerminationDeferred deferred;
    PendingFiles().erase(name);
}

// A new hidden file "<directory>/.vdout-XXXXXX" (the directory of path, or the temporary
// directory); its descriptor, or -1.
int CreateHidden(const std::string* besidePath, std::string& name) {
    if (besidePath) {
        OwnedStr directory(DirectoryOf(besidePath->c_str()));
        OwnedStr path(CombinePath(directory.get(), -1, ".vdout-XXXXXX"));
        name = path.get();
    } else {
        name = std::string(TempDirectory()) + "/.vdout-XXXXXX";
    }
    // Made and noted while signals wait: no moment leaves an unnoted file.
    TerminationDeferred deferred;
    int fd = mkstemp(name.data());
    if (fd >= 0) AddPending(name);
    return fd;
}

// The permissions a new file gets under the process's mask.
mode_t NewFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Copies the rest of in to out; false on a read or write error.
bool CopyStream(FILE* in, FILE* out) {
    char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, in)) > 0)
        if (fwrite(buffer, 1, got, out) != got) return false;
    return !ferror(in);
}

// What is written in place rather than replaced: anything but a regular file or a
// directory (a device, a FIFO).
bool InPlaceTarget(const struct stat& info) {
    return !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

// The regular file a path names through its links; the path itself when it names no
// link or a link to nothing.
std::string FollowLinks(const char* name) {
    struct stat info;
    if (lstat(name, &info) != 0 || !S_ISLNK(info.st_mode)) return name;
    char resolved[PATH_MAX];
    return realpath(name, resolved) ? std::string(resolved) : std::string(name);
}

}  // namespace

OutputFile::~OutputFile() { Discard(); }

bool OutputFile::Open(const char* name, const char* mode) { return Begin(name, mode, false); }

bool OutputFile::OpenCopy(const char* name, const char* mode) { return Begin(name, mode, true); }

bool OutputFile::Begin(const char* name, const char* mode, bool copy) {
    Discard();
    if (!name || !*name) {
        errno = ENOENT;
        return false;
    }
    struct stat info;
    const bool exists = stat(name, &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        return false;
    }
    // A file to change is one that is there, as fopen's "r+" has it.
    if (copy && !exists) {
        errno = ENOENT;
        return false;
    }
    inPlace = exists && InPlaceTarget(info);
    target = inPlace ? std::string(name) : FollowLinks(name);
    // The temporary name of a file to rename sits in its directory: no rename across
    // devices. A device's text waits among the temporary files.
    int fd = CreateHidden(inPlace ? nullptr : &target, tempName);
    if (fd < 0) {
        tempName.clear();
        return false;
    }
    const mode_t fileMode = exists && !inPlace ? info.st_mode & 07777 : NewFileMode();
    bool ok = fchmod(fd, fileMode) == 0 && (stream = fdopen(fd, mode)) != nullptr;
    if (ok && copy && exists && !inPlace) {
        FILE* original = fopen(target.c_str(), "rb");
        ok = original && CopyStream(original, stream) && fflush(stream) == 0 &&
             fseek(stream, 0, SEEK_SET) == 0;
        if (original) fclose(original);
    }
    if (!ok) {
        const int error = errno;
        if (stream)
            fclose(stream);
        else
            close(fd);
        stream = nullptr;
        unlink(tempName.c_str());
        DropPending(tempName);
        Release();
        errno = error;
        return false;
    }
    finalName = name;
    return true;
}

void OutputFile::Attach(FILE* target) {
    Discard();
    stream = target;
    attached = true;
}

bool OutputFile::Commit(OutputBackups* backups) {
    if (!stream || attached) {
        stream = nullptr;
        Release();
        return true;
    }
    bool ok = fflush(stream) == 0 && !ferror(stream);
    if (ok && inPlace) ok = CopyInto(target);
    ok = fclose(stream) == 0 && ok;
    stream = nullptr;
    if (ok && !inPlace) ok = RenameInto(target, backups);
    if (!ok || inPlace) unlink(tempName.c_str());
    DropPending(tempName);
    Release();
    return ok;
}

// Copies the written text into a device or FIFO.
bool OutputFile::CopyInto(const std::string& path) {
    FILE* out = fopen(path.c_str(), "wb");
    if (!out) return false;
    // The stream may be open for writing only: the text is read again by name.
    FILE* in = fopen(tempName.c_str(), "rb");
    bool ok = in && CopyStream(in, out);
    if (in) fclose(in);
    ok = fflush(out) == 0 && ok;
    return fclose(out) == 0 && ok;
}

// Renames the written file over the target; with backups the old file keeps a second,
// hidden name until the backups are kept.
bool OutputFile::RenameInto(const std::string& path, OutputBackups* backups) {
    OutputBackups::Entry entry{path, ""};
    if (backups && access(path.c_str(), F_OK) == 0) {
        int fd = CreateHidden(&path, entry.backup);
        if (fd < 0) return false;
        close(fd);
        DropPending(entry.backup);
        // A second name for the old file keeps the name in place throughout; where the
        // file system has no second names, the old file moves aside for a moment.
        unlink(entry.backup.c_str());
        if (link(path.c_str(), entry.backup.c_str()) != 0 &&
            rename(path.c_str(), entry.backup.c_str()) != 0)
            return false;
    }
    if (rename(tempName.c_str(), path.c_str()) != 0) {
        if (!entry.backup.empty() && access(path.c_str(), F_OK) == 0)
            unlink(entry.backup.c_str());
        else if (!entry.backup.empty())
            rename(entry.backup.c_str(), path.c_str());
        return false;
    }
    if (backups) backups->entries.push_back(entry);
    return true;
}

void OutputFile::Discard() {
    if (stream && !attached) {
        fclose(stream);
        unlink(tempName.c_str());
        DropPending(tempName);
    }
    stream = nullptr;
    Release();
}

void OutputFile::Release() {
    finalName.clear();
    target.clear();
    tempName.clear();
    inPlace = attached = false;
}

void OutputBackups::Keep() {
    for (const Entry& entry : entries)
        if (!entry.backup.empty()) unlink(entry.backup.c_str());
    entries.clear();
}

void OutputBackups::Revert() {
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (entry->backup.empty())
            unlink(entry->name.c_str());
        else
            rename(entry->backup.c_str(), entry->name.c_str());
    }
    entries.clear();
}

bool WrittenInPlace(const char* name) {
    struct stat info;
    return name && stat(name, &info) == 0 && InPlaceTarget(info);
}

bool SameFile(const char* a, const char* b) {
    struct stat first, second;
    return a && b && stat(a, &first) == 0 && stat(b, &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}
