/*
 * Takes path texts apart, joins them and tidies them, and looks up files, the current directory
 * and the running program. The work is on the text alone except where a file is probed or the
 * system is asked. Results come in two kinds: the splitting functions that answer const pointers
 * point into their argument, and the in-place ones hand the argument back, while the others build
 * new text for the caller to free. The lookups and resolvers are made of the smaller joiners, so a
 * change to how CombinePath or RelativeToFile treats separators reaches them too.
 */
#include "common/util/paths.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/util/dbcs.h"
#include "common/util/strings.h"
#include "common/util/text_internal.h"

using namespace util_internal;

namespace {

// The last separator of path, or null.
const char* LastSeparator(const char* path) {
    const char* last = nullptr;
    for (const char* p = path; *p; ++p)
        if (IsPathSeparator(static_cast<unsigned char>(*p))) last = p;
    return last;
}

// A path that names a file that can be opened for reading.
bool IsReadableFile(const std::string& path) {
    // Without O_NONBLOCK the open of a FIFO would wait for a writer.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    // A directory can be opened for reading as well, so the open alone proves too little; devices
    // and FIFOs pass.
    bool file = fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
    close(fd);
    return file;
}

// The candidate as a new string when it is a readable file, else null.
char* TakeIfReadable(char* candidate) {
    // Takes over the candidate: it is handed back itself or freed here, so a caller can pass a
    // fresh result, null included, straight in.
    if (candidate && IsReadableFile(HostPath(candidate))) return candidate;
    std::free(candidate);
    return nullptr;
}

}  // namespace

bool IsPathSeparator(int c) { return c == '/' || c == '\\'; }

bool IsAbsolutePath(const char* path) {
    if (!path || !*path) return false;
    if (IsPathSeparator(static_cast<unsigned char>(path[0]))) return true;
    // The colon alone decides, so "C:name" counts as absolute without a separator.
    return std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

const char* FileNameOf(const char* path) {
    if (!path) return nullptr;
    const char* last = LastSeparator(path);
    return last ? last + 1 : path;
}

char* DirectoryOf(const char* path) {
    if (!path) return nullptr;
    const char* last = LastSeparator(path);
    return last ? NewText(path, static_cast<size_t>(last - path)) : nullptr;
}

const char* ExtensionOf(const char* path) {
    const char* name = FileNameOf(path);
    if (!name) return nullptr;
    // The first dot counts: "a.tar.gz" gives "tar.gz", and "name." gives an empty text rather than
    // null. ReplaceExtension cuts at the last dot instead.
    const char* dot = std::strchr(name, '.');
    return dot ? dot + 1 : nullptr;
}

char* ExtensionCopy(const char* path) {
    const char* extension = ExtensionOf(path);
    return extension ? NewText(extension, std::strlen(extension)) : nullptr;
}

char* JoinPath(const char* directory, const char* name, const char* extension) {
    if (!name || !*name) return nullptr;
    std::string path = directory ? directory : "";
    if (!path.empty() && !IsPathSeparator(static_cast<unsigned char>(path.back()))) path += '/';
    path += name;
    // "txt" and ".txt" thus give the same result, and a lone "." adds nothing.
    if (extension && *extension == '.') ++extension;
    if (extension && *extension) path += std::string(".") + extension;
    return NewText(path);
}

char* CombinePath(const char* directory, int n, const char* name) {
    if (!name) return nullptr;
    size_t length = BoundedLength(directory, n);
    // One trailing separator goes because a '/' is put in below: "lib/" and "x.h" give "lib/x.h".
    if (length > 1 && IsPathSeparator(static_cast<unsigned char>(directory[length - 1]))) --length;
    if (length == 0) return NewText(name, std::strlen(name));
    return NewText(std::string(directory, length) + "/" + name);
}

char* RelativeToFile(const char* file, const char* name) {
    if (!name) return nullptr;
    const char* last = file ? LastSeparator(file) : nullptr;
    if (IsAbsolutePath(name) || !last) return NewText(name, std::strlen(name));
    // The separator is copied along with the directory, so it stays as file wrote it.
    return NewText(std::string(file, static_cast<size_t>(last - file + 1)) + name);
}

char* FindInPathList(const char* file, const char* name, const char* list) {
    if (!name || !*name) return nullptr;
    if (IsAbsolutePath(name)) return TakeIfReadable(StrDupN(name));
    for (const char* entry = list; entry && *entry;) {
        const char* end = std::strchr(entry, ';');
        char* directory = StrDupN(entry, end ? static_cast<int>(end - entry) : -1);
        char* trimmed = Trim(directory);
        // A blank entry is skipped, since CombinePath would answer the bare name for it and the
        // current directory would be searched ahead of later entries. The joined path is a copy,
        // so directory can be freed right after.
        char* found = *trimmed ? TakeIfReadable(CombinePath(trimmed, -1, name)) : nullptr;
        std::free(directory);
        if (found) return found;
        entry = end ? end + 1 : nullptr;
    }
    if (file)
        if (char* found = TakeIfReadable(RelativeToFile(file, name))) return found;
    return TakeIfReadable(StrDupN(name));
}

char* MakeAbsolutePath(const char* path, bool slashMode, const char* directory) {
    if (!path) return nullptr;
    char* absolute;
    if (IsAbsolutePath(path)) {
        absolute = StrDupN(path);
    } else {
        OwnedStr current(directory ? nullptr : GetCurrentDir());
        const char* base = directory ? directory : current.get();
        // An empty path means the base itself. A directory passed in is used as it stands, without
        // being made absolute.
        absolute = *path ? CombinePath(base, -1, path) : StrDupN(base);
    }
    return slashMode ? ConvertSlashes(absolute, 1) : absolute;
}

char* ResolveModulePath(const char* name, const char* modulePath, bool slashMode) {
    if (!name) return nullptr;
    if (IsAbsolutePath(name) || !modulePath || !*modulePath)
        return MakeAbsolutePath(name, slashMode);
    // The module path is made absolute first, so that its directory carries over: in /work,
    // "rtl/top.v" becomes "/work/rtl/top.v", and "sub.v" then resolves to "/work/rtl/sub.v". The
    // last call finds that absolute and only copies it and applies slashMode.
    OwnedStr module(MakeAbsolutePath(modulePath));
    OwnedStr relative(RelativeToFile(module.get(), name));
    return MakeAbsolutePath(relative.get(), slashMode);
}

char* NormalizePath(char* path) {
    if (!path) return nullptr;
    ConvertSlashes(path, 1);
    char* start = path;
    if (std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') start += 2;
    // Components with the separator that follows them; an empty one is the root.
    std::vector<std::string> kept;
    for (const char* p = start; *p;) {
        const char* slash = std::strchr(p, '/');
        std::string part(p, slash ? static_cast<size_t>(slash - p + 1) : std::strlen(p));
        p += part.size();
        if (part == "./") continue;
        bool up = part == "../" || part == "..";
        // The root and a kept "../" cannot be cancelled, so "/../x" and "../../x" stay as they
        // are, while "a/./b/../c" becomes "a/c".
        bool canPop = !kept.empty() && kept.back() != "/" && kept.back() != "../" &&
                      kept.back().back() == '/';
        if (up && canPop) {
            kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    std::string joined;
    for (const std::string& part : kept) joined += part;
    // The kept parts are pieces of the same text, so the result is never longer than what it
    // overwrites; the extra byte is the terminator.
    std::memcpy(start, joined.c_str(), joined.size() + 1);
    return path;
}

char* CopyNormalizedPath(const char* path) {
    if (!path || !*path) return nullptr;
    return NormalizePath(StrDupN(path));
}

char* ReplaceExtension(const char* directory, const char* path, const char* extension) {
    if (!path || !*path) return nullptr;
    const char* name = FileNameOf(path);
    const char* dot = std::strrchr(name, '.');
    std::string result;
    if (!directory) {
        result.assign(path, static_cast<size_t>(name - path));
    } else if (*directory) {
        result = directory;
        if (!IsPathSeparator(static_cast<unsigned char>(result.back()))) result += '/';
    }
    result.append(name, dot ? static_cast<size_t>(dot - name) : std::strlen(name));
    // The extension is added as given and must bring its own dot: "src/a.b.v" with ".o" gives
    // "src/a.b.o" for a null directory, "a.b.o" for an empty one and "out/a.b.o" for "out". A null
    // extension just strips the old one.
    if (extension) result += extension;
    return NewText(result);
}

char* ConvertSlashes(char* path, int mode) {
    if (!path) return nullptr;
    char from = mode == 0 ? '/' : '\\';
    char to = mode == 0 ? '\\' : '/';
    for (char* p = path; *p; ++p)
        if (*p == from) *p = to;
    return path;
}

char* StrCat3ShortPath(const char* a, const char* b, const char* c, bool) {
    return StrCat3(a, b, c);
}

bool ChangeDirectory(const char* path) {
    std::string host = HostPath(path);
    if (host.empty()) return false;
    // The root of a "//server/share" name keeps its separators.
    size_t root = 1;
    if (host.size() > 2 && host[0] == '/' && host[1] == '/') {
        const DbcsTable& dbcs = DbcsTable::Instance();
        int separators = 0;
        for (root = 2; root < host.size() && separators < 2; ++root) {
            // A lead byte takes the next byte with it, so the second half of a double-byte
            // character is not counted as a separator.
            if (dbcs.IsLeadByte(static_cast<unsigned char>(host[root])))
                ++root;
            else if (host[root] == '/')
                ++separators;
        }
    }
    // Only a '/' beyond the root is dropped. "//server/share/" has 15 characters and root ends at
    // 15, so it stays whole; "//server/share/dir/" loses its last one, and a plain "/" is kept.
    if (host.size() > root && host.back() == '/') host.pop_back();
    return chdir(host.c_str()) == 0;
}

char* GetCurrentDir() {
    // With a null buffer getcwd allocates the text by malloc, so the caller frees it just like the
    // "." used on failure.
    char* current = getcwd(nullptr, 0);
    return current ? current : StrDupN(".");
}

char* ProgramPath() {
    std::vector<char> buffer(256);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return nullptr;
        // readlink cuts a long path silently and adds no terminator, so a completely filled buffer
        // may hold only part of it; the read is repeated with 512 bytes, then 1024, until room is
        // left over.
        if (static_cast<size_t>(n) < buffer.size())
            return NewText(buffer.data(), static_cast<size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}
