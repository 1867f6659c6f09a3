// Files and directories: wildcard walks, temporary and nested directories, removal
// and file status.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

enum WalkFlags { WalkRecurse = 1, WalkFiles = 2, WalkDirs = 4, WalkCountOnly = 8 };
// Called for each matching entry with its path and WalkFiles or WalkDirs; true counts
// the entry as reported.
using WalkCallback = bool (*)(const char* path, int kind, void* data);
// Visits the entries matching a wildcard pattern ('*', '?', case-insensitive, "*.*"
// also matching names without a dot), skipping names that begin with '.'; answers the
// number of reported entries.
int WalkDir(const char* pattern, int flags, WalkCallback callback, void* data);

// Replaces the trailing "XXXXXX" of the template by a unique name and creates that
// directory (owner access only); answers the template, or null.
char* MakeTempDir(char* templ);
// The directory for temporary files: TMP, else TMPDIR, else /tmp.
const char* TempDirectory();
// Creates a new empty file "<directory>/<prefix>XXXXXX<extension>" under a name no other
// file has (the temporary directory when directory is null or empty); answers its path
// (malloc'ed), or null.
char* CreateUniqueFile(const char* directory, const char* prefix, const char* extension);
// Creates every missing directory of the path; 0, or -1 on failure.
int MakeDirs(const char* path);
int RemoveDir(const char* path);
int RemoveFile(const char* path);
// Removes the files of directory matching pattern; answers how many.
int RemoveFilesIn(const char* directory, const char* pattern);
bool IsDirectory(const char* path);
bool IsDirectoryStat(const char* path);
bool IsPlainFile(const char* path);
// Whether the path names an entry exactly as written (a backslash is a character of
// the name here, not a separator); *directory tells whether it is a directory.
bool ExistsAsWritten(const char* path, bool* directory);
// The status change time; 0 for an empty path or on failure.
int64_t FileCreationTime(const char* path);

// Opens a file for reading only when it is a regular file: a FIFO or a device is never
// waited on, a directory never read as an empty file. Null when it cannot be opened;
// then *notRegular (when given) tells whether the path names something else.
FILE* OpenRegularFile(const char* path, const char* mode, bool* notRegular = nullptr);

// The line that follows a failed open of a serial port: its device path and the system's
// reason (errno), with the usual cure when the user may not open it.
std::string PortOpenReason(const std::string& path, int error);
