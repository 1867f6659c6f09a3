// Output files that never replace a good earlier file with a broken one: the text is
// written to a temporary file beside the final name and renamed into place only when
// the run commits it.
#pragma once

#include <cstdio>

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file for name (text mode); false when that fails.
    bool Open(const char* name);
    // Writes to an existing stream (standard output) that is never renamed or closed.
    void Attach(FILE* stream);
    // Renames the written file into place; false (file removed) when it fails.
    bool Commit();
    // Removes the temporary file; the final name is left as it was.
    void Discard();

    FILE* Stream() const { return stream; }
    // The temporary file's path, for a tool that writes the file by name.
    const char* TempName() const { return tempName; }
    bool IsOpen() const { return stream != nullptr; }
    const char* Name() const { return finalName; }

private:
    void Release();

    FILE* stream = nullptr;
    char* finalName = nullptr;
    char* tempName = nullptr;
    bool attached = false;
};
