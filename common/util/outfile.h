// Output files that never replace a good earlier file with a broken one, and never turn
// a device or a pipe into a plain file. Every program of the tool chain writes its
// outputs through here:
// - a regular file (or a name not there yet) is written under a hidden temporary name in
//   its directory and renamed into place when the run commits it; a symbolic link is
//   followed, so the file it names is replaced and the link stays;
// - anything else that exists and is not a directory (a device such as /dev/null, a
//   FIFO) is written in place: the text waits in a temporary file and is copied into it
//   when the run commits it, so a failed run writes nothing there;
// - a directory is refused.
// Temporary files left by a program that ends without committing or discarding them
// (exit() after an error, a signal that ends it) are removed when it ends.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

class OutputBackups;

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opens the temporary file for name; mode is a stdio writing mode ("w", "wb", "w+b").
    // False when it cannot be made: errno is then EISDIR for a directory.
    bool Open(const char* name, const char* mode = "w");
    // The same for a file to change, which must exist: the temporary file starts as a copy
    // of the regular file of that name (empty for a device or a FIFO), positioned at its
    // start. False with errno ENOENT when there is no such file.
    bool OpenCopy(const char* name, const char* mode = "r+b");
    // Writes to an existing stream (standard output) that is never renamed or closed.
    void Attach(FILE* stream);
    // Puts the written text in place; false (temporary file removed, the name as it was)
    // when any write or the rename fails. With backups, a regular file replaced keeps a
    // hidden copy of its old text until the backups are kept or reverted.
    bool Commit(OutputBackups* backups = nullptr);
    // Removes the temporary file; the final name is left as it was.
    void Discard();

    FILE* Stream() const { return stream; }
    // The temporary file's path, for a tool that writes the file by name.
    const char* TempName() const { return tempName.empty() ? nullptr : tempName.c_str(); }
    bool IsOpen() const { return stream != nullptr; }
    // The name given to Open; null when nothing is open.
    const char* Name() const { return finalName.empty() ? nullptr : finalName.c_str(); }

private:
    bool Begin(const char* name, const char* mode, bool copy);
    bool CopyInto(const std::string& target);
    bool RenameInto(const std::string& target, OutputBackups* backups);
    void Release();

    FILE* stream = nullptr;
    std::string finalName;  // as given
    std::string target;     // the path written: links followed
    std::string tempName;
    bool inPlace = false;   // the target is a device or a FIFO
    bool attached = false;
};

// The old text of the files a run replaced, until the run succeeds (Keep) or fails
// (Revert: every replaced file gets its old text back, every new one goes). Files
// written in place cannot be taken back.
class OutputBackups {
public:
    OutputBackups() = default;
    ~OutputBackups() { Keep(); }
    OutputBackups(const OutputBackups&) = delete;
    OutputBackups& operator=(const OutputBackups&) = delete;

    void Keep();
    void Revert();

private:
    friend class OutputFile;
    struct Entry {
        std::string name;
        std::string backup;  // empty: the file was new
    };
    std::vector<Entry> entries;
};

// Whether an output of that name is written in place: it exists and is neither a regular
// file (links followed) nor a directory.
bool WrittenInPlace(const char* name);

// Whether two paths name the same file (the same device and inode); false when either
// does not exist.
bool SameFile(const char* a, const char* b);
