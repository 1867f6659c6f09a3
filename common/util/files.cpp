/*
 * Wraps POSIX file calls for callers whose paths may be in another notation: most functions pass
 * the path through HostPath first, while ExistsAsWritten and OpenRegularFile take it as given.
 * WalkDir is the core of the wildcard part; it lists a directory, filters the names, reports
 * through a callback and calls itself for subdirectories, and RemoveFilesIn is a walk whose
 * callback deletes. The rest creates, removes, tests or opens single paths and keeps no state
 * between calls.
 */
#include "common/util/files.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/util/dtype.h"
#include "common/util/paths.h"
#include "common/util/strings.h"
#include "common/util/text_internal.h"

using namespace util_internal;

namespace {

// Case-insensitive wildcard match of '*' and '?'.
bool MatchWildcard(const char* pattern, const char* name) {
    // The last '*' and the place where its match ends are remembered; on a mismatch the star takes
    // one more character and matching resumes after it. For "a*b" and "aXbb" the star first takes
    // "X", the leftover "b" forces a retry, and with "Xb" the match succeeds.
    const char* starPattern = nullptr;
    const char* starName = nullptr;
    while (*name) {
        if (*pattern == '*') {
            starPattern = ++pattern;
            starName = name;
        } else if (*pattern && (*pattern == '?' || CompareUpperN(pattern, name, 1) == 0)) {
            ++pattern;
            ++name;
        } else if (starPattern) {
            pattern = starPattern;
            name = ++starName;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == '\0';
}

// Windows wildcard meaning: a trailing ".*" or "." also matches a name without a dot.
bool WildcardMatch(const std::string& pattern, const char* name) {
    if (MatchWildcard(pattern.c_str(), name)) return true;
    // The shortened patterns apply to names without a dot only: "*.*" becomes "*" and so matches
    // "README".
    if (std::strchr(name, '.')) return false;
    size_t length = pattern.size();
    if (length >= 2 && pattern.compare(length - 2, 2, ".*") == 0)
        return MatchWildcard(pattern.substr(0, length - 2).c_str(), name);
    if (length >= 1 && pattern.back() == '.')
        return MatchWildcard(pattern.substr(0, length - 1).c_str(), name);
    return false;
}

// The names of a directory, sorted so that walks are repeatable.
std::vector<std::string> ListDirectory(const std::string& directory) {
    std::vector<std::string> names;
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    // An unreadable directory counts as an empty one, so a walk goes on past it.
    if (!dir) return names;
    while (dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

bool StatPath(const std::string& path, struct stat& info) {
    return !path.empty() && stat(path.c_str(), &info) == 0;
}

// A real directory, not a link to one, so that recursion cannot loop.
bool IsRealDirectory(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Reports one entry: counts it, or asks the callback.
bool ReportEntry(const std::string& path, int kind, int flags, WalkCallback callback, void* data) {
    if (flags & WalkCountOnly) return true;
    return callback && callback(path.c_str(), kind, data);
}

// Answers true only for a successful unlink, so the walk's count is the number of files really
// removed.
bool RemoveMatchingFile(const char* path, int, void*) { return unlink(path) == 0; }

}  // namespace

int WalkDir(const char* pattern, int flags, WalkCallback callback, void* data) {
    // A missing callback is accepted only when counting, since ReportEntry then never calls it.
    if (!pattern || !*pattern || (!callback && !(flags & WalkCountOnly))) return 0;
    std::string host = HostPath(pattern);
    size_t slash = host.rfind('/');
    std::string directory = slash == std::string::npos ? "" : host.substr(0, slash + 1);
    std::string mask = host.substr(directory.size());
    const char* extension = ExtensionOf(mask.c_str());
    // Deeper levels keep only the extension of the mask, or "*.*" when it has none; the part
    // before the extension is not carried down. A subdirectory is entered only if its own name
    // matches the mask of its level.
    std::string subPattern = std::string("/*.") + (extension ? extension : "*");

    int reported = 0;
    // The names are read completely before the first callback, so a callback may delete entries,
    // and no directory stays open during recursion.
    for (const std::string& name : ListDirectory(directory)) {
        if (name[0] == '.' || !WildcardMatch(mask, name.c_str())) continue;
        std::string path = directory + name;
        struct stat info;
        // stat follows links, so a link whose target is gone is skipped.
        if (!StatPath(path, info)) continue;
        if (S_ISDIR(info.st_mode)) {
            if ((flags & WalkDirs) && ReportEntry(path, WalkDirs, flags, callback, data))
                ++reported;
            if ((flags & WalkRecurse) && IsRealDirectory(path))
                reported += WalkDir((path + subPattern).c_str(), flags, callback, data);
        } else if ((flags & WalkFiles) && ReportEntry(path, WalkFiles, flags, callback, data)) {
            ++reported;
        }
    }
    return reported;
}

char* MakeTempDir(char* templ) {
    size_t length = Length(templ);
    // The template is rewritten in place, so it must be writable memory.
    if (length < 6 || std::strcmp(templ + length - 6, "XXXXXX") != 0) return nullptr;
    ConvertSlashes(templ, 1);
    return mkdtemp(templ);
}

const char* TempDirectory() {
    for (const char* variable : {"TMP", "TMPDIR"})
        if (const char* directory = std::getenv(variable); directory && *directory)
            return directory;
    return "/tmp";
}

char* CreateUniqueFile(const char* directory, const char* prefix, const char* extension) {
    std::string name = HostPath(directory && *directory ? directory : TempDirectory());
    name += std::string("/") + (prefix ? prefix : "") + "XXXXXX";
    const int suffix = extension ? static_cast<int>(std::strlen(extension)) : 0;
    if (extension) name += extension;
    // mkstemps needs the suffix length to find the X's before it: 4 for ".txt". The extension is
    // appended as given, so it must bring its own dot.
    const int fd = mkstemps(name.data(), suffix);
    if (fd < 0) return nullptr;
    close(fd);
    return StrDupN(name.c_str());
}

int MakeDirs(const char* path) {
    std::string host = HostPath(path);
    if (host.empty()) return -1;
    size_t start = 0;
    // A "//server" prefix names a host, not a directory to create.
    if (host.size() > 2 && host[0] == '/' && host[1] == '/') {
        size_t server = host.find('/', 2);
        // For "//srv/share/x" the scan starts at index 5, so the first directory tried is
        // "//srv/share".
        start = server == std::string::npos ? host.size() : server;
    }
    for (size_t i = start; i < host.size(); ++i) {
        char c = host[i];
        bool endsComponent = i + 1 == host.size() || host[i + 1] == '/';
        // Prefixes ending in '.', ':' or '/' are passed over; this covers "..", a drive such as
        // "C:", and doubled or trailing slashes. "a//b/" thus tries "a" and then "a//b".
        if (!endsComponent || c == '.' || c == ':' || c == '/') continue;
        std::string prefix = host.substr(0, i + 1);
        struct stat info;
        if (StatPath(prefix, info)) {
            // EEXIST from mkdir is accepted because another process may create the directory after
            // the stat.
            if (!S_ISDIR(info.st_mode)) return -1;
        } else if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
            return -1;
        }
    }
    return 0;
}

int RemoveDir(const char* path) {
    std::string host = HostPath(path);
    return host.empty() ? -1 : rmdir(host.c_str());
}

int RemoveFile(const char* path) {
    std::string host = HostPath(path);
    return host.empty() ? -1 : unlink(host.c_str());
}

int RemoveFilesIn(const char* directory, const char* pattern) {
    if (!directory || !pattern || !*pattern) return 0;
    OwnedStr full(StrCat3(directory, "/", pattern));
    return WalkDir(full.get(), WalkFiles, RemoveMatchingFile, nullptr);
}

bool IsDirectory(const char* path) {
    struct stat info;
    return StatPath(HostPath(path), info) && S_ISDIR(info.st_mode);
}

bool IsDirectoryStat(const char* path) { return IsDirectory(path); }

bool IsPlainFile(const char* path) {
    struct stat info;
    // Anything but a directory passes, a device or FIFO included; OpenRegularFile is stricter.
    return StatPath(HostPath(path), info) && !S_ISDIR(info.st_mode);
}

bool ExistsAsWritten(const char* path, bool* directory) {
    struct stat info;
    // On failure *directory is left untouched.
    if (!path || !*path || stat(path, &info) != 0) return false;
    if (directory) *directory = S_ISDIR(info.st_mode);
    return true;
}

int64_t FileCreationTime(const char* path) {
    struct stat info;
    return StatPath(HostPath(path), info) ? static_cast<int64_t>(info.st_ctime) : 0;
}

FILE* OpenRegularFile(const char* path, const char* mode, bool* notRegular) {
    if (notRegular) *notRegular = false;
    // Without O_NONBLOCK the open of a FIFO would wait for a writer.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info;
    // Checked on the open descriptor, not the path, so the file tested is the one that will be
    // read. A directory also opens read-only and is turned away here.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (notRegular) *notRegular = true;
        close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The descriptor is read-only, so mode has to be a reading one. On success the FILE owns the
    // descriptor, and fclose closes it.
    FILE* file = fdopen(fd, mode);
    if (!file) close(fd);
    return file;
}

std::string PortOpenReason(const std::string& path, int error) {
    // Error 0 stands for a path that raised no system error but is no serial port.
    std::string reason = path + ": " + (error ? strerror(error) : "not a serial port");
    if (error == EACCES) reason += " (the user may need to be in the dialout group)";
    return reason;
}
