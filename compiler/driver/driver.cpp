// The compile driver: derives the output names, runs the compile phases and calls the
// report and image writers in their fixed order.
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/util/paths.h"
#include "common/util/strings.h"
#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "compiler/core/module.h"
#include "compiler/driver/argsource.h"
#include "compiler/driver/runsettings.h"
#include "compiler/target/device.h"

namespace {

// The output name and the library flag an output name ending in ".a" implies.
bool DeriveOutputName(FILE* stream, RunSettings& s, int32_t codeType, const char* project) {
    // Settles the two values the later phases rely on, outputName and createLibrary. A false
    // answer only adds to the caller's error count, so the option checks still run and their
    // messages still appear.
    Compiler* compiler = s.compiler;
    if (s.outputName) {
        // Only the text after the last dot counts: "libs/math.a" gives ".a" and makes a library,
        // while "build.a/prog" gives ".a/prog" and does not. Code types other than C keep the name
        // and leave the flag alone.
        const char* dot = strrchr(s.outputName, '.');
        if (IsCCodeType(codeType) && dot && strcmp(dot, ".a") == 0) s.createLibrary = 1;
        return true;
    }
    // True with outputName still null is a valid result: WriteOutputs then opens no image file by
    // itself.
    if (s.mode == RunNoCode || !project) return true;
    const char* extension = compiler->OutputExtension(codeType, s.createLibrary != 0);
    // The settings own the new string, and their destructor releases it with free.
    s.outputName = extension ? ReplaceExtension(s.outputDirectory, project, extension) : nullptr;
    if (s.outputName) return true;
    fprintf(stream, "Error: can't derive an output filename from \"%s\"\n", project);
    return false;
}

// The entry procedure: "$" and the first module's name in PBasic mode, else the given
// name, else Main for a program (a library has none).
char* EntryName(const RunSettings& s) {
    Compiler* compiler = s.compiler;
    // Language mode 2 goes first, so a given entry name and the library flag have no effect there.
    // A first module named Blink gives "$Blink".
    if (compiler->LanguageMode() == 2)
        return StrCat3("$", compiler->FirstModule()->Name(), nullptr);
    // The caller frees the result, so it gets a copy; the settings free their own entryName. A
    // given name also applies to a library.
    if (s.entryName) return StrDupN(s.entryName);
    return s.createLibrary ? nullptr : StrDupN("Main");
}

// The API file, committed with the other outputs; a failure to name or create it
// counts as an error.
int WriteApi(FILE* stream, RunSettings& s, const char* project, const char* entry) {
    OwnedStr name(s.apiFileName ? StrDupN(s.apiFileName)
                                : ReplaceExtension(s.outputDirectory, project, ".api"));
    if (!name) {
        fprintf(stream, "Error: can't derive a filename for the API file output\n");
        return 1;
    }
    if (!s.apiOutput.Open(name.get())) {
        fprintf(stream, "Error: can't open \"%s\" for writing\n", name.get());
        return 1;
    }
    s.compiler->WriteApiFile(s.apiOutput.Stream(), entry, s.apiWidth);
    return 0;
}

// The map file of an AVR-based target; a failure to name or create it counts as an error.
int WriteMap(FILE* stream, RunSettings& s, const char* project, int32_t codeType) {
    // A map file that is already open keeps its name, and the project name is then not needed.
    if (!s.mapFile.IsOpen()) {
        OwnedStr name(project ? ReplaceExtension(s.outputDirectory, project, ".map") : nullptr);
        if (!name) {
            fprintf(stream, "Error: can't derive a map filename from \"%s\"\n",
                    project ? project : "");
            return 1;
        }
        if (!s.mapFile.Open(name.get())) {
            fprintf(stream, "Error: can't create map file \"%s\"\n", name.get());
            return 1;
        }
    }
    s.compiler->WriteMapFile(s.mapFile.Stream(), codeType);
    // The call lists follow the map in the same stream, and only for code type 0.
    if (codeType == 0 && (s.calledByList || s.callsList))
        s.compiler->WriteCallLists(s.mapFile.Stream(), s.calledByList != 0, s.callsList != 0);
    return 0;
}

// The output image, then the map; answers the number of errors.
int WriteOutputs(FILE* stream, RunSettings& s, const char* project, const char* entry,
                 int32_t codeType) {
    Compiler* compiler = s.compiler;
    // A file that is already open is used as it is. With neither an open file nor a name, no image
    // is written and that is not an error; the map can still follow.
    if (!s.outputFile.IsOpen() && s.outputName && !s.outputFile.Open(s.outputName)) {
        fprintf(stream, "Error: can't create output file \"%s\"\n", s.outputName);
        return 1;
    }
    int errors = 0;
    ImageSideFiles side{&s.eepromFile, &s.hexFile};
    if (s.outputFile.IsOpen())
        errors += compiler->WriteOutput(project, s.outputFile.Stream(), s.outputName, entry,
                                        s.mode == RunSystemLibrary, s.createLibrary != 0,
                                        &side);
    if (!errors && compiler->TargetIsAVR() && !s.noMap)
        errors += WriteMap(stream, s, project, codeType);
    return errors;
}

// Puts every written output in place once the whole run has succeeded: all of them, or,
// when one cannot be put in place, none (those already put back as they were).
int CommitOutputs(FILE* stream, RunSettings& s) {
    struct Pending {
        OutputFile& file;
        const char* message;
    };
    const Pending outputs[] = {
        {s.outputFile, "Error: can't create output file \"%s\"\n"},
        {s.eepromFile, "Error: can't create output file \"%s\"\n"},
        {s.hexFile, "Error: can't create output file \"%s\"\n"},
        {s.mapFile, "Error: can't create map file \"%s\"\n"},
        {s.listingFile, "Error: can't create listing file \"%s\"\n"},
        {s.apiOutput, "Error: can't open \"%s\" for writing\n"},
    };
    OutputBackups backups;
    for (const Pending& output : outputs) {
        // Outputs that were never opened take no part in the commit.
        if (!output.file.IsOpen()) continue;
        // Copied before Commit, so that the message does not depend on what Commit leaves of the
        // file's name.
        std::string name = output.file.Name();
        if (output.file.Commit(&backups)) continue;
        fprintf(stream, output.message, name.c_str());
        // If the map fails, for example, Revert undoes the image, EEPROM and hex files committed
        // before it, and DiscardOutputs then drops the rest, including the listing and API files
        // whose turn never came.
        backups.Revert();
        DiscardOutputs(s);
        return 1;
    }
    // Reached only when every open file has been committed; until here the backups are needed for
    // Revert.
    backups.Keep();
    return 0;
}

}  // namespace

// The strings are released with free, so whatever is stored in these fields must come from malloc
// or a relative of it, never from new. The compiler is not released here.
RunSettings::~RunSettings() {
    CloseErrorFile();
    if (listingScratchFile) fclose(listingScratchFile);
    std::free(entryName);
    std::free(projectName);
    std::free(apiFileName);
    std::free(outputName);
    std::free(outputDirectory);
    std::free(errorFormat);
}

// stderr may stand in as the error file and must stay open. Clearing the pointer makes a second
// call harmless.
void RunSettings::CloseErrorFile() {
    if (errorFile && errorFile != stderr) fclose(errorFile);
    errorFile = nullptr;
}

// Answers 0 for success, 1 for errors and 2 when only the warnings-as-errors setting makes the run
// fail. Outputs are written first and committed together near the end, so an earlier error leaves
// none of them in place.
int RunCompile(FILE* stream, RunSettings* settings) {
    if (!settings || !settings->compiler) return 1;
    RunSettings& s = *settings;
    Compiler* compiler = s.compiler;
    // An open device parameter file makes this the whole run: it is written and committed without
    // needing a module, and nothing is compiled.
    if (s.deviceParamFile.IsOpen()) {
        compiler->WriteDeviceParamFile(s.deviceParamFile.Stream());
        std::string name = s.deviceParamFile.Name() ? s.deviceParamFile.Name() : "";
        if (s.deviceParamFile.Commit()) return 0;
        fprintf(stream, "Error: can't create device parameter file \"%s\"\n", name.c_str());
        return 1;
    }
    if (!compiler->FirstModule()) {
        if (s.versionShown) return 0;
        fprintf(s.Messages(), "No modules processed.\n");
        return 1;
    }
    const char* project = s.projectName ? s.projectName : compiler->FirstModule()->GetFilePath();
    int32_t codeType = compiler->CodeGenKind();
    // Has to come before DeriveOutputName, which picks the extension by this flag. That function
    // sets the flag only for C code types, so it stays clear for the others.
    if (s.createLibrary && !IsCCodeType(codeType)) {
        fprintf(stream,
                "Warning: \"--create-library\" option is valid only with native mode "
                "targets\n");
        s.createLibrary = 0;
    }
    int errors = DeriveOutputName(stream, s, codeType, project) ? 0 : 1;
    // Follows DeriveOutputName because an output name ending in ".a" may just have set
    // createLibrary, which removes the default Main.
    OwnedStr entry(EntryName(s));
    // Feeds only the exit status, whereas errors decides which phases run. The errors tally is
    // only ever compared with zero, so its exact size does not matter.
    uint32_t total = 0;
    try {
        errors += compiler->CheckOptions(entry.get(), s.createLibrary != 0);
        errors += compiler->MessageCount(true);
        compiler->PhaseDone("check");
        if (!errors && s.mode != RunNoCode) {
            compiler->Compile(project, s.outputName, entry.get(), s.mode, s.createLibrary != 0);
            errors += compiler->MessageCount(true);
        }
        if (!errors && s.apiFile) errors += WriteApi(stream, s, project, entry.get());
    } catch (InternalError* error) {
        // The exception is thrown as a pointer, so it is deleted here. Returning now skips
        // CommitOutputs.
        PrintInternalError(stream, error);
        if (s.Messages() != stream) PrintInternalError(s.Messages(), error);
        delete error;
        return 1;
    }
    total += compiler->MessageCount(false);
    // Printed before the outputs are written; messages from that step get their own round below.
    compiler->PrintMessages(s.Messages(), s.errorFormat);
    if (s.mode != RunNoCode) {
        if (!errors) errors += WriteOutputs(stream, s, project, entry.get(), codeType);
        compiler->PhaseDone("outputs");
        errors += compiler->MessageCount(true);
        total += compiler->MessageCount(false);
        compiler->PrintMessages(s.Messages(), s.errorFormat);
    }
    // Without an open listing file the listing goes to standard output. It is written before the
    // commit because its file is one of those committed.
    if (codeType == 0 && !errors && s.listingRequested) {
        FILE* listing = s.listingFile.IsOpen() ? s.listingFile.Stream() : stdout;
        if (compiler->DiagnosticWord() & DiagVersionLines) PrintVersion(listing, compiler);
        compiler->WriteListing(listing);
        compiler->PhaseDone("listing");
    }
    if (s.mode == RunNoCode) {
        // Named by options, never written: the files of those names stay as they are.
        s.outputFile.Discard();
        s.mapFile.Discard();
    }
    if (!errors) errors += CommitOutputs(stream, s);
    fflush(s.Messages());
    if (!errors && !s.quiet) {
        printf("No errors.  Target device: %s", compiler->GetDevice()->name);
        compiler->WriteSummary(stdout, ", ", 0);
        printf("\n");
    }
    if (errors) return 1;
    // The outputs are already in place here, so status 2 does not withdraw them. With the setting
    // on, three counted messages and no errors give 2; with none counted the result is 0.
    return s.warningIsError && total ? 2 : 0;
}

// CommitOutputs calls this with files in mixed states, so Discard has to accept files that were
// never opened or are already committed.
void DiscardOutputs(RunSettings& s) {
    for (OutputFile* file : {&s.outputFile, &s.eepromFile, &s.hexFile, &s.mapFile,
                             &s.listingFile, &s.apiOutput, &s.deviceParamFile})
        file->Discard();
}
