// The build script of a native build and the tool runner. The script text comes from
// four templates (AVR and ESP8266, makefile and batch file), each a list of rows: a
// condition character, a command character and the row text. The runner starts the
// script as one child process by argument vector with the tool directories in front of
// PATH; the front end's header extractor uses the same runner.
//
// A batch file is written, never run: this system has no command interpreter for it.
// An ESP8266 build compiles its C but stops before linking, for lack of the SDK.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/util/envblock.h"
#include "common/util/files.h"
#include "common/util/paths.h"
#include "common/util/process.h"
#include "compiler/core/compiler.h"
#include "compiler/core/module.h"
#include "compiler/output/runtimelib.h"
#include "compiler/target/device.h"
#include "compiler/target/processor.h"

namespace {

// ---- Templates ----

// Rows: condition, command, text. Condition '-' stands for a blank.
const char* const AvrMakefile[] = {
    "-TTARGET = ",
    "-MMCU = ",
    "-FF_CPU = ",
    "zDDEVICE = ",
    "dBBOOTLDR = ",
    "-ZVDLIBDIR = ",
    "-ELDSDIR = ",
    "-QTASKLIB = ",
    "-fDEVLIB = ",
    "-sLDSCRIPT = -Wl,-L,\"$(LDSDIR)\"",
    "-YMAPSYM = ",
    "-bBOOT_BLK=",
    "-PCPPSRC =",
    "-CCSRC =",
    "-AASRC =",
    "-aBFLAGS = -mmcu=$(MCU) -DVANDREL_APP",
    "z*BFLAGS += -D$(DEVICE)",
    "-*BFLAGS += -DVD_MOD_NAME=$(basename $(notdir $<))",
    "-zBFLAGS +=",
    "-*BFLAGS += -I\"$(VDLIBDIR)\" -iquote .",
    "-*FLAGS = -DF_CPU=$(F_CPU)UL $(BFLAGS)",
    "-iFLAGS +=",
    "-*FLAGS += -gdwarf-2 -Os",
    "-*FLAGS += -Wall -Wno-main -Wno-unused-function -Wno-unused-variable "
    "-Wno-unused-but-set-variable",
    "-*FLAGS += -funsigned-char",
    "-SFLAGS += -fno-strict-aliasing",
    "-*FLAGS += -finline-limit=10 -ffunction-sections -fdata-sections",
    "-oFLAGS +=",
    "-*AFLAGS = -DF_CPU=$(F_CPU) $(BFLAGS) -x assembler-with-cpp",
    "d*AFLAGS += -Wa,-adhlns=$(<:.S=.lst)",
    "-*CFLAGS = $(FLAGS) -Wstrict-prototypes -std=gnu99 -fgnu89-inline",
    "d*CFLAGS += -Wa,-adhlns=$(<:.c=.lst)",
    "-*CPPFLAGS = $(FLAGS) -std=c++0x -felide-constructors -fno-exceptions",
    "d*CPPFLAGS += -Wa,-adhlns=$(<:.cpp=.lst)",
    "-*LDFLAGS = -mmcu=$(MCU) -Wl,--gc-sections,--relax $(LIBDIR) $(BOOT_BLK) $(LDSCRIPT) "
    "$(MAPSYM)",
    "-dLDFLAGS += ",
    "d*LDFLAGS += -Wl,-Map=$(basename $(TARGET)).map",
    "-oLDFLAGS +=",
    "-LLDLIBS = -Wl,--start-group",
    "-*LDLIBS += -lm -Wl,--end-group",
    "-*CC = avr-gcc",
    "-*AR = avr-ar",
    "-*OBJCOPY = avr-objcopy",
    "-*NM = avr-nm",
    "d*SREC_CAT = srec_cat",
    "-lOBJDUMP = avr-objdump",
    "-*ECHO = echo",
    "-*REMOVE = rm -f",
    "-*EXT = .i1",
    "-qSTUB = ",
    "-OOBJ = $(CPPSRC:.cpp=.o) $(CSRC:.c=.o) $(ASRC:.S=.o)",
    "-eEXTOBJ =",
    "!xEEPROM = $(basename $(TARGET)).eeb",
    "-tall : $(TARGET)",
    "-*\t$(REMOVE) $(basename $(TARGET))$(EXT) $(OBJ) $(CSRC:.c=.s) $(CPPSRC:.cpp=.s)",
    "!x$(basename $(TARGET))$(EXT) : $(OBJ)",
    "!x\t$(CC) -o $(basename $(TARGET))$(EXT) $(LDFLAGS) $(STUB) $(TASKLIB) $(OBJ) "
    "$(EXTOBJ) $(LDLIBS)",
    "-x$(TARGET) : $(OBJ)",
    "-x\t$(REMOVE) $(TARGET)",
    "-x\t$(AR) rs $(TARGET) $(OBJ)",
    "-x\t$(OBJCOPY) -X -g -x $(TARGET)",
    "-p%.o : %.cpp",
    "-p\t$(CC) -c $(CPPFLAGS) $< -o $@",
    "-*%.o : %.c",
    "-*\t$(CC) -c $(CFLAGS) $< -o $@",
    "-*%.o : %.S",
    "-*\t$(CC) -c $(AFLAGS) $< -o $@",
    "!x%.bin : %$(EXT)",
    "!x\t$(OBJCOPY) -R .vd_sys_eeprom -R .vd_usr_eeprom -R .eeprom -R .boot_block -O binary "
    "$< $@",
    // The boot block alone: the initial values of .data lie in program memory too.
    "-w\t$(OBJCOPY) -j .boot_block -O binary $< boot_block.bin",
    "!x%.eeb : %$(EXT)",
    "!x\t$(OBJCOPY) -j .eeprom --no-change-warnings --set-section-flags=.eeprom=alloc,load "
    "--change-section-lma .eeprom=0 -O binary $< $@",
    "!x%.sym : %$(EXT)",
    "!x\t$(NM) -n $< > $@",
    "dy%.hex : %.bin",
    "dy\t$(SREC_CAT) $< -Binary $(BOOTLDR) -Intel -O $@ -Intel -Line_Length 44",
    "-l%.lss : %$(EXT)",
    "-l\t$(OBJDUMP) -h -S $< > $@",
    "-Idefine build-obj\n\t$(CC) -c $(BLD_FLAGS) $< -o $@\nendef",
    nullptr};

// A batch variable is expanded when its line runs, so a value has to be set above the rows that
// use it; a makefile expands = at use. The c row puts the whole series of compile and link
// commands here. Their error lines jump to :error, which sets ERRCODE to 1 and falls into :done,
// while a series that ends well jumps over it.
const char* const AvrBatch[] = {
    "-*@echo off",
    "-*set ERRCODE=0",
    "-Tset TARGET=",
    "BTset TARG_BASE=",
    "-Mset MCU=",
    "-Fset F_CPU=",
    "zDset DEVICE=",
    "dBset BOOTLDR=",
    "-Zset VDLIBDIR=",
    "-Eset LDSDIR=",
    "-Qset TASKLIB=",
    "-fset DEVLIB=",
    "-sset LDSCRIPT=-Wl,-L,\"%LDSDIR%\"",
    "-Yset MAPSYM=",
    "-bset BOOT_BLK=",
    "-aset BFLAGS=-mmcu=%MCU% -DVANDREL_APP",
    "z*set BFLAGS=%BFLAGS% -D%DEVICE%",
    "-zset BFLAGS=%BFLAGS%",
    "-*set BFLAGS=%BFLAGS% -I\"%VDLIBDIR%\" -iquote .",
    "-*set FLAGS=-DF_CPU=%F_CPU%UL %BFLAGS%",
    "-iset FLAGS=%FLAGS%",
    "-*set FLAGS=%FLAGS% -gdwarf-2 -Os",
    "-*set FLAGS=%FLAGS% -Wall -Wno-main -Wno-unused-function -Wno-unused-variable "
    "-Wno-unused-but-set-variable",
    "-*set FLAGS=%FLAGS% -funsigned-char",
    "-*set FLAGS=%FLAGS% -finline-limit=10",
    "-*set FLAGS=%FLAGS% -ffunction-sections -fdata-sections",
    "-Sset FLAGS=%FLAGS% -fno-strict-aliasing",
    "-oset FLAGS=%FLAGS% ",
    "-*set AFLAGS=-DF_CPU=%F_CPU% %BFLAGS% -x assembler-with-cpp",
    "-*set CFLAGS=%FLAGS% -Wstrict-prototypes -std=gnu99 -fgnu89-inline",
    "-*set CPPFLAGS=%FLAGS% -std=c++0x -felide-constructors -fno-exceptions",
    "-*set LDFLAGS=-mmcu=%MCU% -Wl,--gc-sections,--relax %LIBDIR% %BOOT_BLK% %LDSCRIPT% "
    "%MAPSYM%",
    "-dset LDFLAGS=%LDFLAGS% ",
    "-oset LDFLAGS=%LDFLAGS% ",
    "-Lset LDLIBS=-Wl,--start-group ",
    "-*set LDLIBS=%LDLIBS% -lm -Wl,--end-group",
    "-*set CC=avr-gcc",
    "-*set AR=avr-ar",
    "-*set OBJCOPY=avr-objcopy",
    "-*set NM=avr-nm",
    "d*set SREC_CAT=srec_cat",
    "-lset OBJDUMP=avr-objdump",
    "-*set ECHO=echo",
    "-*set REMOVE=rm -f",
    "-*set IFILE=%TARG_BASE%.i1",
    "-eset EXTOBJ=",
    "-qset STUB=",
    "-Oset OBJ=",
    "-c",
    "-*",
    "-*goto done",
    "-*",
    "-*:error",
    "-*set ERRCODE=1",
    "-*",
    "-*:done",
    "-*%REMOVE% %IFILE% %OBJ%",
    "-*exit %ERRCODE%",
    nullptr};

// Some of these rows are pieces of one line: the ^ and # rows end without a newline, the
// processor's values follow, and the next row, which starts with a blank, completes the command. A
// row inserted between them breaks the recipe. Objects are compiled to $@.tmp and copied with
// .text renamed to .irom0.text, the section that later goes into BIN2.
const char* const EspMakefile[] = {
    "BTTARG_BASE = ",
    "-*TARGET = $(TARG_BASE).elf",
    "-*APPBIN = $(TARG_BASE).esp",
    "-*BIN1 = $(TARG_BASE)_0x00000.bin",
    "-$BIN2 = $(TARG_BASE)_",
    "-ZVDLIBDIR = ",
    "-ELDSDIR = ",
    "-QTASKLIB = ",
    "-fDEVLIB = ",
    "-@GCC_BASE = ",
    "-*SDK_BASE =\t$(GCC_BASE)/ESP8266_SDK",
    "-*LIBS = c gcc hal pp phy net80211 lwip crypto wpa main m",
    "-sLDSCRIPT = -Wl,-L,\"$(LDSDIR)\"",
    "-YMAPSYM = ",
    "-*SDK_INC = include",
    "-PCPPSRC =",
    "-CCSRC =",
    "-AASRC =",
    "-*BFLAGS = -DVANDREL_APP",
    "-*BFLAGS += -DVD_MOD_NAME=$(basename $(notdir $<))",
    "-zBFLAGS +=",
    "-*BFLAGS += -I\"$(VDLIBDIR)\" -iquote . -I$(GCC_BASE)/include $(addprefix "
    "-I$(SDK_BASE)/,$(SDK_INC))",
    "-*FLAGS = $(BFLAGS)",
    "-iFLAGS +=",
    "-*FLAGS += -D__ets__ -DICACHE_FLASH",
    "-*FLAGS += -gdwarf-2 -O2 -Wpointer-arith -Wundef -Werror -Wno-unused-variable "
    "-Wno-unused-but-set-variable",
    "-SFLAGS += -fno-strict-aliasing",
    "-*FLAGS += -falign-functions=4 -mlongcalls -mtext-section-literals",
    "-oFLAGS +=",
    "-*AFLAGS = $(BFLAGS)",
    "d*AFLAGS += -Wa,-adhlns=$(<:.S=.lst)",
    "-*CFLAGS = $(FLAGS)",
    "d*CFLAGS += -Wa,-adhlns=$(<:.c=.lst)",
    "-*CPPFLAGS = $(FLAGS) -std=c++0x -fno-exceptions -fno-rtti",
    "d*CPPFLAGS += -Wa,-adhlns=$(<:.cpp=.lst)",
    "-*LDFLAGS = -nostdlib -L$(SDK_BASE)/lib $(LDSCRIPT)",
    "-*LDFLAGS += -Wl,--no-check-sections -u call_user_start -Wl,-static $(LIBDIR) $(MAPSYM)",
    "d*LDFLAGS += -Wl,-Map=$(TARG_BASE).map",
    "-oLDFLAGS +=",
    "-LLDLIBS = -Wl,--start-group",
    "-*LDLIBS += $(addprefix -l,$(LIBS)) -Wl,--end-group",
    "-*CC = xtensa-lx106-elf-gcc",
    "-*AR = xtensa-lx106-elf-ar",
    "-*NM = xtensa-lx106-elf-nm",
    "-*OBJCOPY = xtensa-lx106-elf-objcopy",
    "-lOBJDUMP = xtensa-lx106-elf-objdump",
    "-*FWTOOL = ravlet",
    "-*ECHO = echo",
    "-*REMOVE = rm -f",
    "-qSTUB = ",
    "-OOBJ = $(CPPSRC:.cpp=.o) $(CSRC:.c=.o) $(ASRC:.S=.o)",
    "-eEXTOBJ =",
    "-tall : $(APPBIN)",
    "-*\t$(REMOVE) $(TARGET) $(OBJ) $(CSRC:.c=.s) $(CPPSRC:.cpp=.s)",
    "-*$(APPBIN) : $(TARGET)",
    "-^\t$(FWTOOL) -e$(TARGET)",
    "-* --sections=.text,.data,.rodata $(BIN1) --section=.irom0.text $(BIN2)",
    "-#\t$(FWTOOL) --sparse=$(APPBIN) @$(BIN1) @$(BIN2) -a",
    "-* $(VDLIBDIR)/esp8266/esp_init_data_default.bin",
    "-*$(TARGET) : $(OBJ)",
    "-*\t$(REMOVE) $(TARGET) $(BIN1) $(BIN2)",
    "-*\t$(CC) -o $(TARGET) $(LDFLAGS) $(STUB) $(OBJ) $(EXTOBJ) $(LDLIBS)",
    "-p%.o : %.cpp",
    "-p\t$(CC) -c $(CPPFLAGS) $< -o $@.tmp",
    "-p\t$(OBJCOPY) --rename-section .text=.irom0.text --rename-section "
    ".literal=.irom0.literal $@.tmp $@",
    "-p\t$(REMOVE) $@.tmp",
    "-*%.o : %.c",
    "-*\t$(CC) -c $(CFLAGS) $< -o $@.tmp",
    "-*\t$(OBJCOPY) --rename-section .text=.irom0.text --rename-section "
    ".literal=.irom0.literal $@.tmp $@",
    "-*\t$(REMOVE) $@.tmp",
    "-*%.o : %.S",
    "-*\t$(CC) -c $(AFLAGS) $< -o $@.tmp",
    "-*\t$(OBJCOPY) --rename-section .text=.irom0.text --rename-section "
    ".literal=.irom0.literal $@.tmp $@",
    "-*\t$(REMOVE) $@.tmp",
    "-*%.sym : %.elf",
    "-*\t$(NM) -n $< > $@",
    "-l%.lss : %.elf",
    "-l\t$(OBJDUMP) -h -S $< > $@",
    "-Idefine build-obj\n\t$(CC) -c $(BLD_FLAGS) $< -o $@\nendef",
    nullptr};

// Unlike the makefile, no compile, link or image command stands in these rows: WriteBatchCommands
// writes them at the c row. IFILE is the .elf itself here, so the clean-up at :done removes just
// the objects, where the AVR script also removes its intermediate file.
const char* const EspBatch[] = {
    "-*@echo off",
    "-*set ERRCODE=0",
    "BTset TARG_BASE=",
    "-*set TARGET=%TARG_BASE%.elf",
    "-*set APPBIN=%TARG_BASE%.esp",
    "-*set BIN1=%TARG_BASE%_0x00000.bin",
    "-$set BIN2=%TARG_BASE%_",
    "-Zset VDLIBDIR=",
    "-Eset LDSDIR=",
    "-Qset TASKLIB=",
    "-fset DEVLIB=",
    "-@set GCC_BASE=",
    "-*set SDK_BASE=%GCC_BASE%/ESP8266_SDK",
    "-*set LIBS=c gcc hal pp phy net80211 lwip wpa main m",
    "-sset LDSCRIPT=-Wl,-L,\"%LDSDIR%\"",
    "-Yset MAPSYM=",
    "-*set SDK_INC=include",
    "-*set BFLAGS=-DVANDREL_APP",
    "z*set BFLAGS=%BFLAGS% -D%DEVICE%",
    "-zset BFLAGS=%BFLAGS%",
    "-*set BFLAGS=%BFLAGS% -I\"%VDLIBDIR%\" -iquote . -I%GCC_BASE%/include -I%SDK_BASE%/include",
    "-*set FLAGS=%BFLAGS%",
    "-iset FLAGS=%FLAGS%",
    "-*set FLAGS=%FLAGS% -D__ets__ -DICACHE_FLASH",
    "-*set FLAGS=%FLAGS% -gdwarf-2 -O2 -Wpointer-arith -Wundef -Werror -Wno-unused-variable "
    "-Wno-unused-but-set-variable",
    "-Sset FLAGS=%FLAGS% -fno-strict-aliasing",
    "-*set FLAGS=%FLAGS% -falign-functions=4 -mlongcalls -mtext-section-literals",
    "-oset FLAGS=%FLAGS% ",
    "-*set AFLAGS=%BFLAGS%",
    "-*set CFLAGS=%FLAGS%",
    "-*set CPPFLAGS=%FLAGS% -std=c++0x -fno-exceptions -fno-rtti",
    "-*set LDFLAGS=-nostdlib -L%SDK_BASE%/lib %LDSCRIPT%",
    "-*set LDFLAGS=%LDFLAGS% -Wl,--no-check-sections -u call_user_start -Wl,-static %LIBDIR% "
    "%MAPSYM%",
    "-oset LDFLAGS=%LDFLAGS% ",
    "-Lset LDLIBS=-Wl,--start-group ",
    "-*set LDLIBS=%LDLIBS% -lc -lgcc -lhal -lpp -lphy -lnet80211 -llwip -lcrypto -lwpa -lmain "
    "-lm -Wl,--end-group",
    "-*set CC=xtensa-lx106-elf-gcc",
    "-*set AR=xtensa-lx106-elf-ar",
    "-*set NM=xtensa-lx106-elf-nm",
    "-*set OBJCOPY=xtensa-lx106-elf-objcopy",
    "-lset OBJDUMP=xtensa-lx106-elf-objdump",
    "-*set FWTOOL=ravlet",
    "-*set ECHO=echo",
    "-*set REMOVE=rm -f",
    "-eset EXTOBJ=",
    "-qset STUB=",
    "-*set IFILE=%TARGET%",
    "-Oset OBJ=",
    "-c",
    "-*",
    "-*goto done",
    "-*",
    "-*:error",
    "-*set ERRCODE=1",
    "-*",
    "-*:done",
    "-*%REMOVE% %OBJ%",
    "-*exit %ERRCODE%",
    nullptr};

bool Uses(const StringList& list, const char* name) { return list.Find(name) >= 0; }

// The path with its slashes in a mode: 0 '\', 1 '/', 2 as it stands.
std::string Slashed(const char* path, int mode) {
    // A null path is treated as an empty one. Mode 0 turns a/b\c into a\b\c, mode 1 into a/b/c.
    std::string text = path ? path : "";
    if (mode == 2) return text;
    for (char& c : text)
        if (c == '/' || c == '\\') c = mode == 0 ? '\\' : '/';
    return text;
}

// Quotes go round the path just when it holds a blank. This must be the last change to a path: an
// extension changed or added afterwards would meet the closing quote.
std::string Quoted(const std::string& path) {
    return path.find(' ') != std::string::npos ? "\"" + path + "\"" : path;
}

// The path with the extension of its file name (from the first '.') replaced.
std::string WithExtension(const char* path, const char* extension) {
    // "src/a.b.c" with ".o" becomes "src/a.o". Dots in folder names are not looked at, so
    // "lib.v2/foo" becomes "lib.v2/foo.o"; a name without a dot just gets the extension added.
    std::string text = path ? path : "";
    const size_t name = text.find_last_of("/\\");
    const size_t dot = text.find('.', name == std::string::npos ? 0 : name + 1);
    if (dot != std::string::npos) text.erase(dot);
    return text + (extension ? extension : "");
}

}  // namespace

void WritePath(FILE* file, const char* prefix, const char* path, const char* suffix,
               int32_t slashMode) {
    std::fprintf(file, "%s%s%s", prefix ? prefix : "", Quoted(Slashed(path, slashMode)).c_str(),
                 suffix ? suffix : "");
}

void WritePathWithExt(FILE* file, const char* prefix, const char* path, const char* newExt,
                      const char* suffix, int32_t slashMode) {
    const std::string changed = WithExtension(path, newExt);
    WritePath(file, prefix, changed.c_str(), suffix, slashMode);
}

// What the rows read, derived once before them.
struct BuildSetup {
    bool batch = false;
    bool library = false;
    bool avr = true;
    std::string targetBase;
    std::string linkerScript;
    // Path of the processor's own start-up object, empty when the library has none. The M, a and d
    // rows test it and have to agree: with an object, the compiler is given the architecture, the
    // define and the object in place of a device name.
    std::string startupObject;
    std::string architecture;
    std::string familyFolder;
    std::string deviceLibrary;
    std::string libraryRef;
    std::string archiveRef;
    std::string taskKind;
    std::string workDir;
    Module* mainModule = nullptr;
    // The condition character when it has a meaning for the command, else a blank. The T row reads
    // it: B asks for the name without an extension.
    char tag = ' ';
};

// The main module comes first, whether or not it has an output file, and the loop skips it to
// avoid a second entry. A backslash and newline stand before each name, so the last has no
// continuation and the caller ends the list.
void Compiler::WriteModuleSourceList(FILE* file, Module* mainModule, const char* text) {
    std::fputs(text ? text : "", file);
    auto write = [&](Module* m) { std::fprintf(file, " \\\n%s%s", m->Name(), SourceExtension()); };
    if (mainModule) write(mainModule);
    for (Module* m = firstModule; m; m = m->NextModule())
        if (m != mainModule && m->GetOutputFile(false)) write(m);
}

namespace {

// Splits the list at semicolons and drops empty parts: "lib; inc/my dir ;" gives two -I options,
// the second in quotes. The folders are made absolute because the compiler runs in the work
// directory, where a relative one would mean another place.
void WriteIncludeOptionsOf(Code& code, const char* list) {
    if (!list) return;
    std::string text = list;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos) end = text.size();
        std::string part = text.substr(start, end - start);
        size_t first = part.find_first_not_of(" \t");
        if (first != std::string::npos) {
            OwnedStr absolute(MakeAbsolutePath(part.c_str() + first, true));
            std::string dir = absolute ? absolute.get() : "";
            while (!dir.empty() && (dir.back() == ' ' || dir.back() == '\t')) dir.pop_back();
            dir = Slashed(dir.c_str(), 1);
            code.Printf(" -I%s", Quoted(dir).c_str());
        }
        start = end + 1;
    }
}

// One batch compile command: echoed, run, then the error line.
void WriteCompileCommand(FILE* file, const char* sourcePath, bool debug, const char* flagsName,
                         const char* errorLine, const char* define, Code* includes) {
    if (!sourcePath || !*sourcePath) return;
    // For main.c with CFLAGS the lines are set CMD=%CC% -c %CFLAGS% main.c -o main.o, with
    // includes and define in between, then an echo and the run. The error line comes directly
    // after the run because it tests that command's ERRORLEVEL.
    std::fprintf(file, "\nset CMD=%%CC%% -c %%%s%%", flagsName);
    if (includes) includes->Write(file, 0, includes->Size());
    if (define) std::fprintf(file, " %s", define);
    if (debug) WritePathWithExt(file, " -Wa,-adhlns=", sourcePath, ".lst", "", 1);
    WritePath(file, " ", sourcePath, "", 1);
    WritePathWithExt(file, " -o ", sourcePath, ".o", "\n", 1);
    std::fprintf(file, "echo %%CMD%%\n%%CMD%%\n%s\n", errorLine);
}

// The objects the build makes beside the external sources that are not there yet.
std::vector<std::string> ObjectsToMake(std::initializer_list<const ExtFileList*> lists) {
    // Has to run before the build: an object that exists by then is not listed, so the clean-up
    // after the build leaves it alone and removes just those that were not there before.
    std::vector<std::string> objects;
    for (const ExtFileList* list : lists)
        for (int32_t i = 0; i < list->Count(); i++) {
            OwnedStr object(ReplaceExtension(nullptr, list->Entry(i)->Path(), ".o"));
            if (object && !IsPlainFile(object.get())) objects.emplace_back(object.get());
        }
    return objects;
}

// A link that fails because the program outgrows a memory of the chip says so in one
// line: the linker's log names the region and the bytes it lacks.
bool ReportMemoryOverflow(Compiler& compiler, const char* path) {
    static const struct {
        const char* region;
        const char* memory;
    } Regions[] = {{"text", "Flash"}, {"data", "RAM"}, {"eeprom", "EEPROM"}};
    FILE* file = std::fopen(path, "r");
    if (!file) return false;
    char line[512];
    bool reported = false;
    while (!reported && std::fgets(line, sizeof line, file)) {
        const char* at = std::strstr(line, "region `");
        char region[16];
        unsigned bytes = 0;
        // "region `data' overflowed by 52 bytes" gives the region data and the number 52, reported
        // as RAM. The 15 in the format leaves room in region for the ending NUL. A line that does
        // not match in full, or a region outside the table, lets the search go on.
        if (!at || std::sscanf(at, "region `%15[a-z]' overflowed by %u bytes", region, &bytes) != 2)
            continue;
        for (const auto& r : Regions)
            if (std::strcmp(region, r.region) == 0) {
                compiler.Error(MsgError,
                               "the program does not fit in the %s's %s: %u bytes too many",
                               compiler.GetDevice()->name, r.memory, bytes);
                reported = true;
            }
    }
    std::fclose(file);
    return reported;
}

}  // namespace

// Bit 0 of mode asks for a batch file and bit 1 for a library, which also needs a target path.
// Derived values are collected first, then the rows of one template are filtered and written in
// order. The device must have a processor.
void Compiler::WriteBuildSteps(FILE* file, const char* workDir, const char* baseName,
                               Module* mainModule, const char* targetPath, uint32_t mode) {
    BuildSetup s;
    s.batch = mode & 1;
    s.library = (mode & 2) && targetPath && *targetPath;
    s.workDir = workDir ? workDir : "";
    s.mainModule = mainModule;
    s.targetBase = baseName && *baseName ? baseName : mainModule ? mainModule->Name() : "";
    Processor* processor = device->processor.get();
    s.avr = TargetIsAVR();
    if (s.avr) {
        s.architecture = processor->archName;
        s.linkerScript = "vandrel_" + s.architecture + ".lds";
        OwnedStr lib(LibraryDir(false, 1));
        const std::string crt =
            std::string(lib ? lib.get() : "") + "/avr/crt/" + ProcessorName() + ".o";
        if (IsPlainFile(crt.c_str())) s.startupObject = Slashed(crt.c_str(), s.batch ? 0 : 1);
    } else {
        s.architecture = "xtensa";
        s.linkerScript = s.targetBase + ".ld";
        OwnedStr scriptPath(JoinPath(workDir, s.targetBase.c_str(), "ld"));
        // An ESP8266 program has a linker script of its own in the work directory, under the name
        // that the s row passes to the linker. The processor gets the open stream, and closing it
        // is done here.
        if (FILE* script = std::fopen(scriptPath.get(), "wb")) {
            processor->OpenOutput(script);
            std::fclose(script);
        }
    }
    s.familyFolder = processor->FamilyName(false) ? processor->FamilyName(false) : "unknown";
    s.deviceLibrary = device->mcuName ? device->mcuName : "unknown";
    s.libraryRef = s.batch ? "%VDLIBDIR%" : "$(VDLIBDIR)";
    // The runtime's archives lie in the library folder, or where they were built.
    s.archiveRef =
        runtimeArchives.empty() ? s.libraryRef : Slashed(runtimeArchives.c_str(), s.batch ? 0 : 1);
    s.taskKind = multiTask ? "MT" : "ST";
    const char* const* rows =
        s.avr ? (s.batch ? AvrBatch : AvrMakefile) : (s.batch ? EspBatch : EspMakefile);
    for (; *rows; rows++) {
        const char condition = (*rows)[0];
        // Conditions d and z decide here whether a row is used at all: d needs the debug runtime,
        // z a TQ target. The other conditions let the row through, and the command in
        // WriteBuildRow may still test them.
        if (condition == 'd' && !(diagnosticWord & DiagDebugRuntime)) continue;
        if (condition == 'z' && !TargetIsTQ()) continue;
        s.tag = condition == '!' || condition == 'd' || condition == 'z' ? ' ' : condition;
        if (condition == '-') s.tag = ' ';
        WriteBuildRow(file, s, *rows);
    }
}

// Writes one template row, or nothing when its command does not apply. The command character
// decides what follows the row's text; an unknown one writes nothing. The conditions d and z are a
// different thing from the commands of the same letters.
void Compiler::WriteBuildRow(FILE* file, const BuildSetup& s, const char* row) {
    const char condition = row[0];
    const char command = row[1];
    const char* text = row + 2;
    const bool debug = (diagnosticWord & DiagDebugRuntime) != 0;
    const bool listing = (diagnosticWord & DiagKeepBuildProducts) || listingWithoutFile;
    const char* debugSuffix = debug ? "_d" : "";
    // The form if ERRORLEVEL 1 is true for a code of 1 or more; the other form compares with 0 and
    // so catches negative codes too.
    const char* errorLine =
        underWine ? "if ERRORLEVEL 1 goto error" : "if %ERRORLEVEL% NEQ 0 goto error";
    // The b row, which places the section, and the commands that extract it into boot_block.bin
    // depend on this one value, so they come or go together.
    const bool bootBlock =
        !TargetIsTQ() && device->BootBlockAddress() && Uses(linkSymbols, "pmWrite");
    Processor* processor = device->processor.get();
    auto line = [&]() { std::fprintf(file, "%s\n", text); };
    switch (command) {
    case '*':
    case 'S': line(); break;
    case '%':
        if (diagnosticWord & DiagEchoBuild) line();
        break;
    case 'x':
        // Rows with ! belong to a program and rows with - to a library: the two tests differ
        // exactly when the row fits the build.
        if ((condition == '!') != s.library) line();
        break;
    case 'l':
        if (!s.library && listing) line();
        break;
    case 'p':
        if (CodeGenKind() == CodeTypeCpp || cppSources.Count()) line();
        break;
    case 'w':
        if (!s.library && bootBlock) line();
        break;
    case 'y':
        if (device->UsesStdBootloader()) line();
        break;
    case '#':
    case '$':
    case '^': {
        std::fputs(text, file);
        // The model writes its own values: the init data's address below the end of its
        // Flash, the second image's name, the Flash parameters.
        processor->WriteImageFile(file, command == '#' ? 0 : command == '$' ? 1 : 2);
        if (command == '$') std::fputc('\n', file);
        break;
    }
    case '@': {
        OwnedStr base(ToolChainBase(s.batch ? "\\" : "/"));
        if (base) std::fprintf(file, "%s %s\n", text, Slashed(base.get(), s.batch ? 0 : 1).c_str());
        break;
    }
    case 'A':
    case 'C':
    case 'P': {
        const ExtFileList& list = command == 'A'   ? assemblySources
                                  : command == 'C' ? cSources
                                                   : cppSources;
        if (command == 'C' && CodeGenKind() == CodeTypeC) {
            WriteModuleSourceList(file, s.mainModule, text);
        } else if (command == 'P' && CodeGenKind() == CodeTypeCpp) {
            WriteModuleSourceList(file, s.mainModule, text);
        } else {
            std::fputs(text, file);
        }
        for (int32_t i = 0; i < list.Count(); i++)
            WritePath(file, " \\\n", list.Entry(i)->Path(), "", 1);
        std::fputc('\n', file);
        break;
    }
    case 'B':
        if (!device->UsesStdBootloader()) break;
        std::fputs(text, file);
        if (bootloaderDir) std::fprintf(file, "%s/", bootloaderDir.get());
        std::fprintf(file, "%s_boot.hex\n", device->name);
        break;
    case 'D': {
        std::string lower = device->name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::fprintf(file, "%s%s\n", text, lower.c_str());
        break;
    }
    case 'E':
        std::fprintf(file, "%s%s/%s/ldscripts\n", text, s.libraryRef.c_str(),
                     s.familyFolder.c_str());
        break;
    case 'F': std::fprintf(file, "%s%u\n", text, device->clockFrequency); break;
    case 'I': {
        // Collected in a buffer first, so that the build-obj definition is written just when a
        // rule uses it. A module with headers gets main.o : BLD_FLAGS=$(CFLAGS) plus its include
        // options and then an explicit rule, which make prefers to the %.o pattern; the other
        // modules are left to the pattern.
        Code rules(CodeTypeC);
        const char* flags = CodeGenKind() == CodeTypeCpp ? "CPPFLAGS" : "CFLAGS";
        for (Module* m = firstModule; m; m = m->NextModule()) {
            if (!m->GetOutputFile(false) || !m->Headers().Count()) continue;
            rules.Printf("%s.o : BLD_FLAGS=$(%s)", m->Name(), flags);
            m->Headers().WriteIncludeOptionsEach(&rules);
            rules.Printf("\n%s.o : %s\n\t$(build-obj)\n", m->Name(), m->OutputFileName());
        }
        cppSources.WriteMakeRules(&rules, "CPPFLAGS");
        cSources.WriteMakeRules(&rules, "CFLAGS");
        assemblySources.WriteMakeRules(&rules, "AFLAGS");
        if (rules.Size()) {
            std::fprintf(file, "%s\n", text);
            rules.Write(file, 0, rules.Size());
        }
        break;
    }
    case 'L': {
        // The makefile's row ends without a blank and the batch row with one, so the batch file's
        // first library needs no blank before it. The libraries stand after --start-group, and the
        // next row closes the group: inside it the linker searches again until no new reference is
        // resolved, so their order does not decide whether a symbol is found.
        const char* separator = s.batch ? "" : " ";
        std::fputs(text, file);
        for (int32_t i = 0; i < libraries.Count(); i++) {
            std::fprintf(file, "%s%s", i || !s.batch ? " " : "",
                         Slashed(libraries.GetAt(i), 1).c_str());
            separator = " ";
        }
        if (Uses(linkSymbols, "Arduino") && arduinoDir)
            std::fprintf(file, "%s\"%s/ArdLib/libArdVD_%s.a\"", separator, arduinoDir.get(),
                         s.deviceLibrary.c_str());
        std::fprintf(file, "%s%s %s\n", separator, s.batch ? "%TASKLIB%" : "$(TASKLIB)",
                     s.batch ? "%DEVLIB%" : "$(DEVLIB)");
        break;
    }
    // With a start-up object -mmcu gets an architecture such as avr5, which brings no device
    // start-up code or device macro; the a and d rows add the define and the object. Otherwise the
    // name is put together from "at" and the processor's name.
    case 'M':
        // The chip itself: a TQ model's own library name is no tool-chain device.
        if (!s.startupObject.empty() && !s.architecture.empty())
            std::fprintf(file, "%s%s\n", text, s.architecture.c_str());
        else
            std::fprintf(file, "%sat%s\n", text, processor->Name(true));
        break;
    // make derives the objects from the source lists by itself; a batch file has no such
    // substitution, so they are named one by one: the modules that have an output file, then the
    // external sources.
    case 'O':
        if (!s.batch) {
            line();
            break;
        }
        std::fputs(text, file);
        {
            bool first = true;
            for (Module* m = firstModule; m; m = m->NextModule()) {
                if (!m->GetOutputFile(false)) continue;
                std::fprintf(file, "%s%s.o", first ? "" : " ", m->Name());
                first = false;
            }
        }
        cppSources.WriteObjectNames(file, " ", ".o");
        cSources.WriteObjectNames(file, " ", ".o");
        assemblySources.WriteObjectNames(file, " ", ".o");
        std::fputc('\n', file);
        break;
    // For a multi-task AVR program with the debug runtime this is the family folder, then
    // MT/libMT_, the device library's name and _d.a. The archives of an ESP8266 build lie in a lib
    // folder instead, and are not looked for where the runtime was built.
    case 'Q':
        if (s.avr)
            std::fprintf(file, "%s\"%s/%s/%s/lib%s_%s%s.a\"\n", text, s.archiveRef.c_str(),
                         s.familyFolder.c_str(), s.taskKind.c_str(), s.taskKind.c_str(),
                         s.deviceLibrary.c_str(), debugSuffix);
        else
            std::fprintf(file, "%s\"%s/%s/lib/lib%s_%s%s.a\"\n", text, s.libraryRef.c_str(),
                         s.familyFolder.c_str(), s.taskKind.c_str(), s.deviceLibrary.c_str(),
                         debugSuffix);
        break;
    // With the base name blink, the row with condition B writes blink, a library blink.a and a
    // program blink.bin.
    case 'T':
        std::fprintf(file, "%s%s%s\n", text, s.targetBase.c_str(),
                     s.tag == 'B' ? ""
                     : s.library  ? ".a"
                                  : ".bin");
        break;
    case 'Y': {
        // MAPSYM stays undefined without options and then expands to nothing. Several options in a
        // makefile take a MAPSYM += line each, so the first line is left empty; the batch file has
        // them on one line with blanks between.
        if (!linkOptions.Count()) break;
        std::fputs(text, file);
        if (s.batch || linkOptions.Count() == 1) {
            for (int32_t i = 0; i < linkOptions.Count(); i++)
                std::fprintf(file, "%s-Wl,%s", i ? " " : "", linkOptions.GetAt(i));
        } else {
            for (int32_t i = 0; i < linkOptions.Count(); i++)
                std::fprintf(file, "\nMAPSYM += -Wl,%s", linkOptions.GetAt(i));
        }
        std::fputc('\n', file);
        break;
    }
    case 'Z': {
        OwnedStr lib(LibraryDir(true, 1));
        std::fprintf(file, "%s%s\n", text, lib ? lib.get() : "");
        break;
    }
    case 'a':
        std::fputs(text, file);
        // avr-gcc defines the device macro from a device name; the M row gives it an architecture
        // when there is a start-up object, so the define is passed here.
        if (!s.startupObject.empty() && processor->buildDefine)
            std::fprintf(file, " -D%s", processor->buildDefine);
        std::fputc('\n', file);
        break;
    case 'b':
        if (bootBlock)
            std::fprintf(file, "%s-Wl,--section-start=.boot_block=0x%08lx\n", text,
                         static_cast<unsigned long>(device->BootBlockAddress()));
        break;
    case 'c': WriteBatchCommands(file, s, errorLine, bootBlock, listing); break;
    case 'd':
        // -nostartfiles keeps out the compiler's own start-up code in favour of the object named
        // here. Data addresses for the AVR linker start at 0x800000, so RAM from 0x100 gives
        // -Tdata=0x800100.
        if (!s.startupObject.empty())
            std::fprintf(file, "%s-nostartfiles -Wl,-Tdata=0x%06x %s\n", text,
                         processor->ramStart + 0x800000, s.startupObject.c_str());
        break;
    case 'e':
        std::fputs(text, file);
        for (int32_t i = 0; i < objectFiles.Count(); i++)
            WritePath(file, " ", objectFiles.GetAt(i), "", 1);
        std::fputc('\n', file);
        break;
    case 'f':
        std::fprintf(file, "%s\"%s/%s/lib/lib%s%s.a\"\n", text, s.archiveRef.c_str(),
                     s.familyFolder.c_str(), s.deviceLibrary.c_str(), debugSuffix);
        break;
    case 'i':
        if (!headers.Count()) break;
        {
            Code options(CodeTypeC);
            headers.WriteAllIncludeOptions(&options, text, "\n");
            options.Write(file, 0, options.Size());
        }
        break;
    case 'o': {
        const char* extra = gccOptions ? gccOptions.get() : "";
        // A leading "~" puts the user's options in place of the processor's own.
        const bool replace = *extra == '~';
        if (replace) extra++;
        // "~-O2" writes one line with -O2; "-O2" alone writes the processor's options and then
        // -O2, which wins because gcc takes the last of several -O options. The templates have
        // this row for compiler and for linker flags, so both get the same options.
        const char* own = processor->defaultCompilerOptions;
        if (!replace && own && *own) std::fprintf(file, "%s%s\n", text, own);
        if (*extra) std::fprintf(file, "%s%s\n", text, extra);
        break;
    }
    case 'q':
        std::fprintf(file, "%s\"%s/%s/%svandrel%s%s.o\"\n", text, s.libraryRef.c_str(),
                     s.familyFolder.c_str(), s.avr ? "arch/" : "",
                     s.architecture.empty() ? "" : "_", s.architecture.c_str());
        break;
    // The linker looks for the script in the current folder and then in the -L folder that stands
    // before it in the row. The first finds the ESP8266 script in the work directory, the second
    // the AVR script in LDSDIR.
    case 's': std::fprintf(file, "%s -Wl,-T,%s\n", text, s.linkerScript.c_str()); break;
    case 't':
        // A program also needs the EEPROM image and the symbols as goals, because ReadBuildResults
        // reads them after the build. A library has just the target.
        std::fputs(text, file);
        if (!s.library) {
            std::fputs(" $(EEPROM) $(basename $(TARGET)).sym", file);
            if (debug && processor->HasBootSection())
                std::fputs(" $(basename $(TARGET)).hex", file);
            if (listing) std::fputs(" $(basename $(TARGET)).lss", file);
        }
        std::fputc('\n', file);
        break;
    case 'z': {
        Code options(CodeTypeC);
        if (Uses(linkSymbols, "Arduino")) WriteIncludeOptionsOf(options, arduinoIncludePath.get());
        WriteIncludeOptionsOf(options, includePath.get());
        if (options.Size()) {
            std::fputs(text, file);
            options.Write(file, 0, options.Size());
            std::fputc('\n', file);
        }
        break;
    }
    default: break;
    }
}

// Writes the steps that make takes from its rules in the other kind of script: compile the
// modules, compile the external sources, then archive or link. The objects have to come before the
// last step, which names them through %OBJ%.
void Compiler::WriteBatchCommands(FILE* file, const BuildSetup& s, const char* errorLine,
                                  bool bootBlock, bool listing) {
    const bool debug = (diagnosticWord & DiagDebugRuntime) != 0;
    std::fputc('\n', file);
    // cd gets backslashes because cmd reads a slash as the start of a switch. The relative file
    // names below count from this folder.
    WritePath(file, "cd ", s.workDir.c_str(), "\n", 0);
    const char* flags = CodeGenKind() == CodeTypeCpp ? "CPPFLAGS" : "CFLAGS";
    for (Module* m = firstModule; m; m = m->NextModule()) {
        if (!m->GetOutputFile(false)) continue;
        Code includes(CodeTypeC);
        m->Headers().WriteIncludeOptionsEach(&includes);
        // The makefile derives this name from the source file in BFLAGS; a batch file has no such
        // function, so it is passed with the module's own command.
        OwnedStr define(StrCat3("-DVD_MOD_NAME=", m->Name(), nullptr));
        WriteCompileCommand(file, m->OutputFileName(), debug, flags, errorLine, define.get(),
                            &includes);
    }
    auto external = [&](const ExtFileList& list, const char* flagsName) {
        for (int32_t i = 0; i < list.Count(); i++) {
            Code includes(CodeTypeC);
            list.Entry(i)->WriteIncludeOptions(&includes);
            WriteCompileCommand(file, list.Entry(i)->Path(), debug, flagsName, errorLine,
                                list.Entry(i)->Options(), &includes);
        }
    };
    external(cppSources, "CPPFLAGS");
    external(cSources, "CFLAGS");
    external(assemblySources, "AFLAGS");
    auto command = [&](const char* text) {
        std::fprintf(file, "set CMD=%s\necho %%CMD%%\n%%CMD%%\n", text);
    };
    if (s.library) {
        std::fputc('\n', file);
        // ar rs adds to an existing archive, so without the removal members of an earlier build
        // would stay in it.
        command("%REMOVE% %TARGET%");
        command("%AR% rs %TARGET% %OBJ%");
        command("%OBJCOPY% -X -g -x %TARGET%");
        return;
    }
    if (s.avr) {
        std::fputc('\n', file);
        command("%CC% -o %IFILE% %LDFLAGS% %STUB% %TASKLIB% %OBJ% %EXTOBJ% %LDLIBS%");
        std::fprintf(file, "%s\n\n", errorLine);
        // The sections removed here are not part of the .bin: .eeprom gets its own .eeb below and
        // .boot_block, when used, its own boot_block.bin.
        std::fputs(
            "%OBJCOPY% -R .vd_sys_eeprom -R .vd_usr_eeprom -R .eeprom -R .boot_block -O "
            "binary %IFILE% %TARG_BASE%.bin\n",
            file);
        if (bootBlock)
            std::fputs(
                "%OBJCOPY% -j .boot_block -O binary %IFILE% boot_block.bin\n",
                file);
        std::fprintf(file, "%s\n", errorLine);
        std::fputs(
            "%OBJCOPY% -j .eeprom --no-change-warnings --set-section-flags=.eeprom=alloc,"
            "load --change-section-lma .eeprom=0 -O binary %IFILE% %TARG_BASE%.eeb\n",
            file);
        std::fprintf(file, "%s\n", errorLine);
        // Written as it stands, not through command: inside set CMD= the > would redirect the set
        // command itself.
        std::fputs("%NM% -n %IFILE% > %TARG_BASE%.sym\n", file);
        if (listing) std::fputs("%OBJDUMP% -h -S %IFILE% > %TARG_BASE%.lss\n", file);
        // -Data_Only leaves out the end record of the Intel HEX file, so the echo adds it,
        // :00000001FF, as the last line. Nothing may be appended after it, since a reader stops
        // there.
        if (debug && device->UsesStdBootloader())
            std::fputs(
                "%SREC_CAT% %TARG_BASE%.bin -Binary %BOOTLDR% -Intel -Data_Only -O "
                "%TARG_BASE%.hex -Intel\n%ECHO% :00000001FF >> %TARG_BASE%.hex\n",
                file);
        return;
    }
    command("%REMOVE% %TARGET% %BIN1% %BIN2%");
    command("%CC% -o %IFILE% %LDFLAGS% %STUB% %TASKLIB% %OBJ% %EXTOBJ% %LDLIBS%");
    std::fprintf(file, "%s\n\n", errorLine);
    // The first call splits the program: .text, .data and .rodata go to BIN1 and .irom0.text to
    // BIN2. The second joins the two with the init data into APPBIN, so it depends on the first.
    std::fputs(
        "%FWTOOL% -e%TARGET% -fp0x3000 --sections=.text,.data,.rodata %BIN1% "
        "--section=.irom0.text %BIN2%\n",
        file);
    std::fputs(
        "%FWTOOL% --sparse=%APPBIN% @%BIN1% @%BIN2% -a0x1fc000 "
        "%VDLIBDIR%/esp8266/esp_init_data_default.bin\n",
        file);
    std::fputs("%NM% -n %IFILE% > %TARG_BASE%.sym\n", file);
    if (listing) std::fputs("%OBJDUMP% -h -S %IFILE% > %TARG_BASE%.lss\n", file);
}

// ---- Running the build ----

int32_t Compiler::CreateBuildFile(const char* workDir, const char* baseName, Module* mainModule,
                                  const char* targetPath, bool isLibrary) {
    // Wine counts as a batch build too, so under it the script is written but not run, and the
    // runtime is not provided.
    const bool batch = useBatchFile || underWine;
    // A program links the device's runtime, which is built first when it is not there yet.
    if (mainModule && device && !batch && !isLibrary && TargetIsAVR() && !ProvideRuntime()) {
        // The module files have to be closed on this early way out too.
        for (Module* m = firstModule; m; m = m->NextModule()) m->CloseOutputFile();
        return 1;
    }
    OwnedStr scriptPath;
    int32_t unwritten = 0;
    if (mainModule && device) {
        scriptPath.reset(
            JoinPath(workDir && *workDir ? workDir : ".", baseName, batch ? "bat" : "mak"));
        FILE* file = std::fopen(scriptPath.get(), "w");
        if (!file) {
            Error(MsgError, "cannot create build file \"%s\"", scriptPath.get());
            scriptPath.reset();
        } else {
            WriteBuildSteps(file, workDir, baseName, mainModule, targetPath,
                            (batch ? 1u : 0u) | (isLibrary ? 2u : 0u));
            // ferror has to be asked while the stream is open. fclose writes out the last buffered
            // text, so a full disk may show up there alone; as the first operand it runs in either
            // case.
            const bool written = !std::ferror(file);
            if (std::fclose(file) != 0 || !written) {
                ReportUnwritten(scriptPath.get());
                unwritten++;
            }
        }
    }
    // A module file that could not be written must not leave an older one to be built.
    for (Module* m = firstModule; m; m = m->NextModule())
        if (OwnedStr path(CombinePath(workDir, -1, m->OutputFileName()));
            !m->CloseOutputFile()) {
            ReportUnwritten(path.get());
            unwritten++;
        }
    // Failures are counted, so that each unwritten module file is reported before the return. The
    // loop has also closed the module files, as must be done before a tool reads them.
    if (unwritten) return 1;
    if (!scriptPath) return 0;
    if (batch) {
        Error(MsgError,
              "the build script \"%s\" is a batch file, which this system writes but "
              "does not run",
              scriptPath.get());
        return 1;
    }
    if (!TargetIsAVR() && !CheckEspSdk()) return 1;
    const std::vector<std::string> made = ObjectsToMake({&cppSources, &cSources, &assemblySources});
    // make runs with -C in the work directory, so the script is passed by its file name without
    // the folder.
    const int32_t result = RunBuild(workDir, FileNameOf(scriptPath.get()), targetPath);
    // A build that stops early leaves the objects of the external sources beside them;
    // a build that ends removes them itself.
    for (const std::string& object : made) RemoveFile(object.c_str());
    return result;
}

// The build script's GCC_BASE: the --gcc-dir= folder, else the processor's tool folder
// beside the program, joined by the separator; null when neither is known.
char* Compiler::ToolChainBase(const char* separator) const {
    // A given folder is returned as it stands and the separator is not used. Both ways to a result
    // return a new string that the caller owns.
    if (gccDir) return StrDupN(gccDir.get());
    const Processor* processor = device ? device->processor.get() : nullptr;
    if (!programDirectory || !processor || !processor->toolName) return nullptr;
    return StrCat3(programDirectory, separator, processor->toolName);
}

// An ESP8266 build needs the vendor's SDK headers where the makefile looks for them;
// without them the C compiler would bury this one fact under its errors.
bool Compiler::CheckEspSdk() {
    // The path repeats the makefile's SDK_BASE, the ESP8266_SDK folder under GCC_BASE, with its
    // include folder, so the two have to change together. With no known base the current folder is
    // tried.
    OwnedStr base(ToolChainBase("/"));
    const std::string header =
        std::string(base ? base.get() : ".") + "/ESP8266_SDK/include/user_interface.h";
    if (IsPlainFile(header.c_str())) return true;
    Error(MsgError,
          "ESP8266 native builds need the ESP8266 SDK, which is not installed (no \"%s\"; "
          "Debian packages only its C library, picolibc-xtensa-lx106-elf)",
          header.c_str());
    return false;
}

// Returns 0 only for an AVR build whose tools ended with code 0. An ESP8266 build compiles its
// objects and then reports that it cannot be linked, so it returns 1 even after a successful
// compile.
int32_t Compiler::RunBuild(const char* workDir, const char* command, const char* targetPath) {
    // The tools' output goes to the build log when one is named or nothing is to be
    // shown; a failed build shows it all the same.
    OwnedStr log;
    if (buildLog)
        log.reset(StrDupN(buildLog.get()));
    else if (verbosity == 0)
        log.reset(JoinPath(workDir && *workDir ? workDir : ".", "build", "log"));
    std::vector<const char*> arguments;
    OwnedStr objects;
    const bool esp = !TargetIsAVR();
    std::vector<std::string> objectNames;
    // Naming the objects as goals makes make stop after them, since its default goal all would go
    // on to the link.
    if (esp)
        for (Module* m = firstModule; m; m = m->NextModule())
            objectNames.push_back(std::string(m->Name()) + ".o");
    // The pointers are taken after the list is complete; adding names could move the strings.
    // RunTool reads up to the null entry.
    for (const std::string& name : objectNames) arguments.push_back(name.c_str());
    arguments.push_back(nullptr);
    uint32_t exitCode = 256;
    // RunTool takes the log file from this member. It is cleared right after the call, so a later
    // tool run does not write into the build log; an empty path means no log.
    buildLogPath = log ? log.get() : "";
    const bool ran = RunTool(command, arguments.data(), exitCode, 0, workDir);
    buildLogPath.clear();
    if (!ran) {
        Error(MsgInternal, "can't execute build script \"%s\" for %s", command,
              targetPath ? targetPath : "");
        return 1;
    }
    // Causes are tried from the most exact: a memory overflow found in the log, then a work
    // directory that cannot be written, and last the general message.
    if (exitCode != 0) {
        if (log && ReportMemoryOverflow(*this, log.get())) return 1;
        // Tools that could not write their files leave a log that cannot say so.
        const char* folder = workDir && *workDir ? workDir : ".";
        if (const int failed = WriteErrorIn(folder)) {
            Error(MsgError, "the back-end build for \"%s\" failed: %s", targetPath ? targetPath : "",
                  FailureReason(std::string("\"") + folder + "\" cannot be written", failed).c_str());
            return 1;
        }
        // A log named by buildLog is left for the user to open; the one chosen here for verbosity
        // 0 is shown, since its output has not been seen yet.
        if (log && !buildLog) PrintBuildLog(log.get());
        Error(MsgError, "one or more errors occurred in the back-end build process for \"%s\"",
              targetPath ? targetPath : "");
        return 1;
    }
    if (esp) {
        Error(MsgError,
              "the ESP8266 program's C was compiled, but it cannot be linked: the "
              "ESP8266 SDK is not installed on this system");
        return 1;
    }
    return 0;
}

void Compiler::ReportUnwritten(const char* path) {
    // errno is read first, before building the message can change it, so the call has to follow
    // the failed operation directly. A value of 0 is reported as EIO.
    const int error = errno ? errno : EIO;
    Error(MsgError, "%s",
          FailureReason(std::string("\"") + (path ? path : "") + "\" cannot be written", error)
              .c_str());
}

void Compiler::PrintBuildLog(const char* path) {
    FILE* file = std::fopen(path, "r");
    if (!file) return;
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        std::fwrite(buffer, 1, n, MessageStream());
    std::fclose(file);
}

// Bit 0 of flags replaces PATH instead of putting folders in front, bit 1 starts a .sh file
// without sh, bit 2 takes the program from the tool folder, and bit 3 makes that folder bin in
// place of utils/bin. The result tells whether the tool ran, exitCode how it ended.
bool Compiler::RunTool(const char* program, const char* const* arguments, uint32_t& exitCode,
                       uint32_t flags, const char* workDir) {
    // A process's exit status is 0 to 255, so 256 stands for none delivered.
    exitCode = 256;
    if (!device || !program) return false;
    const std::string dir = workDir && *workDir ? workDir : ".";
    Processor* processor = device->processor.get();
    std::string base, sub;
    // A given folder is the tool chain itself, so sub stays empty. Otherwise sub is the
    // processor's folder below the program's own: with /opt/v and a tool name of avr, the compiler
    // is looked for in /opt/v/avr/bin.
    if (gccDir) {
        base = gccDir.get();
    } else {
        base = programDirectory ? programDirectory : ".";
        if (processor && processor->toolName) sub = std::string("/") + processor->toolName;
    }
    const std::string utilities = IsDirectory((base + "/utils/bin").c_str())
                                      ? base + "/utils/bin"
                                      : base + sub + "/utils/bin";
    const std::string tools = (flags & 8) ? base + sub + "/bin" : utilities;
    const char* family = processor ? processor->FamilyName(false) : "";
    std::string extension = base + sub + "/bin:" + utilities + ":" + base + "/utils:" + base +
                            "/utils/" + (family ? family : "");
    if (diagnosticWord & DiagShowToolPath)
        std::fprintf(MessageStream(), "ADD_TO_PATH=[%s]\n", extension.c_str());
    EnvBlock environment;
    const char* path = environment.Get("PATH");
    // The old PATH goes last, so the listed folders win over the system's tools of the same name.
    // When there is none, the entry has to be added instead of changed.
    if (path && !(flags & 1))
        environment.Set("PATH", (extension + ":" + path).c_str());
    else if (path)
        environment.Set("PATH", extension.c_str());
    else
        environment.Add("PATH", extension.c_str());

    std::vector<std::string> argv;
    const char* ext = ExtensionOf(program);
    const std::string extText = ext ? ext : "";
    if (flags & 4) {
        argv.push_back(tools + "/" + program);
    } else if (strcasecmp(extText.c_str(), "mak") == 0) {
        // A make in the tool folder is used when it exists, else the name alone is passed on. -C
        // makes program and the names in the makefile count from dir.
        const std::string make = tools + "/make";
        argv = {IsPlainFile(make.c_str()) ? make : "make", "-s", "-C", dir, "-f", program};
    } else if (strcasecmp(extText.c_str(), "sh") == 0) {
        if (flags & 2)
            argv = {program};
        else if (diagnosticWord & DiagVerboseScripts)
            argv = {"sh", "-v", program};
        else
            argv = {"sh", program};
    } else {
        argv.push_back(program);
    }
    for (const char* const* a = arguments; a && *a; a++) argv.push_back(*a);
    // The pointers are collected when argv is complete, since a further push_back could move the
    // strings; RunProcessLogged gets a list ended by null.
    std::vector<const char*> vector;
    for (const std::string& a : argv) vector.push_back(a.c_str());
    vector.push_back(nullptr);
    char** block = environment.MakeBlock();
    const bool ran = RunProcessLogged(vector.data(), exitCode, block,
                                      buildLogPath.empty() ? nullptr : buildLogPath.c_str());
    std::free(block);
    return ran;
}
