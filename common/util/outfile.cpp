#include "common/util/outfile.h"

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "common/util/paths.h"
#include "common/util/strings.h"

OutputFile::~OutputFile() { Discard(); }

bool OutputFile::Open(const char* name) {
    Discard();
    if (!name || !*name) return false;
    // The temporary name sits in the final directory, so the rename cannot cross devices.
    char* directory = DirectoryOf(name);
    char* templ = CombinePath(directory, -1, ".vdout-XXXXXX");
    std::free(directory);
    int fd = mkstemp(templ);
    if (fd < 0 || !(stream = fdopen(fd, "w"))) {
        if (fd >= 0) {
            close(fd);
            unlink(templ);
        }
        std::free(templ);
        return false;
    }
    tempName = templ;
    finalName = StrDupN(name);
    return true;
}

void OutputFile::Attach(FILE* target) {
    Discard();
    stream = target;
    attached = true;
}

bool OutputFile::Commit() {
    if (!stream || attached) {
        stream = nullptr;
        Release();
        return true;
    }
    // mkstemp makes the file private; give it the permissions a new file would have.
    mode_t mask = umask(0);
    umask(mask);
    bool ok = fflush(stream) == 0 && !ferror(stream);
    ok = (fclose(stream) == 0) && ok;
    stream = nullptr;
    ok = ok && chmod(tempName, 0666 & ~mask) == 0 && rename(tempName, finalName) == 0;
    if (!ok) unlink(tempName);
    Release();
    return ok;
}

void OutputFile::Discard() {
    if (stream && !attached) {
        fclose(stream);
        unlink(tempName);
    }
    stream = nullptr;
    Release();
}

void OutputFile::Release() {
    std::free(finalName);
    std::free(tempName);
    finalName = tempName = nullptr;
    attached = false;
}
