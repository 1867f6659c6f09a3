// Allocation and path helpers shared by the files of common/util; not for its users.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace util_internal {

// A malloc'ed copy of n bytes of text with a terminator.
inline char* NewText(const char* text, size_t n) {
    char* copy = static_cast<char*>(std::malloc(n + 1));
    if (!copy) throw std::bad_alloc();
    if (n) std::memcpy(copy, text, n);
    copy[n] = '\0';
    return copy;
}

inline char* NewText(const std::string& text) { return NewText(text.data(), text.size()); }

inline size_t Length(const char* text) { return text ? std::strlen(text) : 0; }

// The length of text, at most limit characters when limit is not negative.
inline size_t BoundedLength(const char* text, int limit) {
    if (!text) return 0;
    return limit < 0 ? std::strlen(text) : strnlen(text, static_cast<size_t>(limit));
}

// A path as the host file system wants it: both separators become '/'.
inline std::string HostPath(const char* path) {
    std::string host = path ? path : "";
    std::replace(host.begin(), host.end(), '\\', '/');
    return host;
}

}  // namespace util_internal
