// The products of a native build read back from the work directory: the program and
// EEPROM images with their sizes and checksum, the boot block, and the linked symbols,
// which place the program's routines and make the code nodes of the stack analysis.
#include <cctype>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/util/files.h"
#include "common/util/outfile.h"
#include "common/util/paths.h"
#include "compiler/core/compiler.h"
#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "compiler/model/usertype.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/device.h"
#include "compiler/target/processor.h"

namespace {

// A whole file into a code buffer; false when it cannot be opened.
bool ReadWhole(const char* path, Code& into) {
    // Binary mode keeps the bytes as they are in the file. They are appended to what the buffer
    // already holds, so a caller that wants the file alone must set the length to 0 first. An
    // empty file gives true and adds nothing.
    FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    uint8_t buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        into.AppendBytes(buffer, static_cast<uint32_t>(n));
    std::fclose(file);
    return true;
}

bool StartsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Puts a 16-bit value little-endian at an offset of the persistent image.
void PutWord(Code& image, uint32_t offset, uint32_t value) {
    // Grows a short image with zero bytes until both bytes fit: a 4-byte image and offset 10 take
    // 8 more bytes. The low 16 bits of the value are kept, so 0x1234 becomes 34 12.
    while (image.length < offset + 2) {
        const uint8_t zero = 0;
        image.AppendBytes(&zero, 1);
    }
    image.data[offset] = static_cast<uint8_t>(value);
    image.data[offset + 1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

// Returns 0 when the build is accepted. A program or EEPROM image that cannot be opened ends the
// work with 1, before the clean-up, so the work files stay; a broken limit is counted in the
// result and the rest still runs.
int32_t Compiler::ReadBuildResults(Module*, const char* workDir, const char* baseName,
                                   const char* libraryPath, bool isLibrary) {
    const bool avr = TargetIsAVR();
    auto product = [&](const char* extension) {
        return OwnedStr(CombinePath(workDir, -1, (std::string(baseName) + extension).c_str()));
    };
    OwnedStr eeprom(product(".eeb"));
    OwnedStr image(product(isLibrary ? ".a" : avr ? ".bin" : device->ImageExtension()));
    OwnedStr symbolsPath(product(".sym"));
    OwnedStr bootBlock(CombinePath(workDir, -1, "boot_block.bin"));
    int32_t result = 0;
    if (avr && !isLibrary) {
        Code data;
        if (!ReadWhole(eeprom.get(), data)) {
            Error(MsgError, "cannot open intermediate file \"%s\"", eeprom.get());
            return 1;
        }
        // The build's EEPROM data follows the system and user areas; the user area holds
        // the fill value the program asks for (else zeros).
        uint32_t fill = 0;
        UserPersistentInit(fill);
        // The low byte of the fill is used. The padding has to come before persistentSize grows:
        // with 40 bytes reserved and 12 bytes of data, a header of 30 bytes is filled to 40 and
        // the data then lies at 40 to 51, which makes both sizes 52.
        const auto pad = static_cast<uint8_t>(fill);
        while (imageHeader.length < persistentSize) imageHeader.AppendBytes(&pad, 1);
        eepromDataSize = data.length;
        persistentSize += data.length;
        imageHeader.AppendCode(&data, 0);
    }
    Code& program = programImage.image;
    // ReadWhole appends, so bytes of an earlier image would otherwise enter the size and the
    // checksum.
    program.length = 0;
    if (!ReadWhole(image.get(), program)) {
        Error(MsgError, "cannot open intermediate file \"%s\"", image.get());
        return 1;
    }
    codeSize = program.length;
    imageCrc = program.Crc16();
    // The checksum covers the program image alone, so writing these two words into the header does
    // not change it. The size is stored in 16-bit words: 3000 bytes become 1500, or 0x05DC, as DC
    // at offset 8 and 05 at offset 9.
    PutWord(imageHeader, 10, imageCrc);
    PutWord(imageHeader, 8, codeSize / 2);
    if (isLibrary) {
        OwnedStr include(ReplaceExtension(nullptr, libraryPath, ".inc"));
        WriteLibraryInclude(libraryPath, include.get());
    } else {
        ReadSymbolFile(symbolsPath.get());
        if (avr) {
            // A limit of 0 is not tested, and a size equal to the limit passes. The specified
            // limit is tested first and gives the one message when it is exceeded; a program
            // within it can still break the device's own limit.
            const uint32_t deviceLimit = device->DefaultCodeLimit();
            if (codeLimit && codeLimit < codeSize) {
                Error(MsgError, "code size is %u, exceeding the %s limit of %u bytes", codeSize,
                      "specified", codeLimit);
                result = 1;
            } else if (deviceLimit && deviceLimit < codeSize) {
                Error(MsgError, "code size is %u, exceeding the %s limit of %u bytes", codeSize,
                      "device", deviceLimit);
                result = 1;
            }
        } else if (device->processor) {
            result = device->processor->CheckSettings(this);
        }
        const uint32_t system = SystemPersistentSize();
        // Without a processor, or with an EEPROM size of 0, the system area's size is the limit.
        // For AVR, persistentSize already includes the .eeb data added above. This failure is
        // added to an earlier one, so the result can be 2.
        const uint32_t eepromSize = device->processor ? device->processor->eepromSize : 0;
        const uint32_t space = eepromSize ? eepromSize : system;
        if (persistentSize > space) {
            Error(MsgError,
                  "the aggregate size of Persistent variables exceeds the available space (%u "
                  "bytes)",
                  space);
            result++;
        }
    }
    // The boot block is optional: the result of ReadWhole is not looked at, so when the build
    // wrote no boot_block.bin the image stays as it was.
    if (avr && !isLibrary && bootBlockImage.image.base)
        ReadWhole(bootBlock.get(), bootBlockImage.image);
    if (!(diagnosticWord & DiagKeepBuildProducts)) {
        std::remove(image.get());
        std::remove(bootBlock.get());
        std::remove(eeprom.get());
    }
    return result;
}

// Reads lines of nm output, such as "00000123 T main": address in hexadecimal, type letter, name.
// A file that cannot be opened is passed over without a message.
void Compiler::ReadSymbolFile(const char* path) {
    if (!path || !*path) return;
    FILE* file = std::fopen(path, "r");
    if (!file) return;
    char line[100];
    while (std::fgets(line, sizeof line, file)) {
        size_t n = std::strlen(line);
        // A line longer than the buffer goes on in the next read: skip the rest.
        if (n == sizeof line - 1 && line[n - 1] != '\n') {
            int c;
            while ((c = std::fgetc(file)) != EOF && c != '\n') {}
        }
        while (n && std::isspace(static_cast<unsigned char>(line[n - 1]))) line[--n] = '\0';
        char* blank = std::strchr(line, ' ');
        if (!blank) continue;
        char* end = nullptr;
        const unsigned long address = std::strtoul(line, &end, 16);
        // The hexadecimal number has to reach up to the first blank. An undefined symbol has
        // blanks where the address would be: strtoul finds no digits there and sets end to line,
        // so the line is skipped.
        if (end != blank || end == line) continue;
        const char type = blank[1];
        const char* name = blank + 2;
        if (*name == ' ') name++;
        if (TargetIsAVR())
            AddLinkedSymbol(name, static_cast<uint32_t>(address), type);
        else if (device && device->processor)
            device->processor->EmitFlashSettings(name, static_cast<uint32_t>(address), type);
    }
    std::fclose(file);
}

void Compiler::AddLinkedSymbol(const char* name, uint32_t address, char type) {
    if (!name) return;
    NativeImage& image = programImage;
    // The linker makes "_end" a local symbol in an image whose code never names it.
    if (type == 'B' || type == 'b') {
        // avr-gcc places data addresses at 0x800000 and up, and the mask removes that offset: with
        // RAM from 0x100, an _end of 0x800350 gives 0x350 - 0x100 = 592 bytes.
        if (std::strcmp(name, "_end") == 0 && device && device->processor)
            device->processor->nativeRamUsed =
                static_cast<int32_t>((address & 0xFFFF) - RamStart());
        return;
    }
    if (type != 'T' || StartsWith(name, "_vd_tag")) return;
    if (diagnosticWord & DiagNodeNames) {
        // ResolveGeneratedName places the symbol as well as naming it, which is why the branch
        // below calls it just when this diagnostic is off. A name it cannot resolve is recorded as
        // the linker gave it.
        OwnedStr qualified;
        if (StartsWith(name, "__vf") || StartsWith(name, "__vm") || StartsWith(name, "__vv"))
            qualified.reset(ResolveGeneratedName(name + 4, address, true));
        image.DefineName(qualified ? qualified.get() : name, address);
    }
    CodeNode* node = nullptr;
    if (StartsWith(name, "__vf") || StartsWith(name, "__vm") || StartsWith(name, "__vv")) {
        // The call is made for its side effect, PlaceAt; without wantName it returns null, and
        // free accepts that.
        if (!(diagnosticWord & DiagNodeNames))
            std::free(ResolveGeneratedName(name + 4, address, false));
    } else if (StartsWith(name, "__vi") && std::isdigit(static_cast<unsigned char>(name[4]))) {
        callMarks.emplace(name, address);
    } else if (std::strcmp(name, "__prologue_saves__") == 0) {
        // avr-gcc functions enter this shared routine at different points, depending on how many
        // of the 18 call-saved registers they push. The counts 0 to 18 need 19 nodes at the one
        // linked address; a node that AddNode refuses has to be deleted here.
        for (uint32_t k = 0; k < 19; k++) {
            auto* save = new PrologueSave(address, k);
            if (!image.AddNode(save)) delete save;
        }
    } else if (std::strcmp(name, "__epilogue_restores__") == 0) {
        for (uint32_t k = 0; k < 19; k++) {
            auto* restore = new PrologueRestore(address, k);
            if (!image.AddNode(restore)) delete restore;
        }
    } else if (StartsWith(name, "__vector_") && std::isdigit(static_cast<unsigned char>(name[9]))) {
        // "__vector_12" gives vector 12. The handler's symbol is looked up under the vector's name
        // with "~" in front; with no such name or symbol the address still gets a code node.
        const uint32_t vector = static_cast<uint32_t>(std::strtoul(name + 9, nullptr, 10));
        const char* vectorName =
            device && device->processor ? device->processor->VectorNameOf(vector) : nullptr;
        if (vectorName) {
            OwnedStr key(StrCat3("~", vectorName, nullptr));
            if (Symbol* isr = symbols ? symbols->Lookup(key.get()) : nullptr) isr->PlaceAt(address);
        }
        node = new CodeNode(address);
    } else if (std::strcmp(name, "__vd_task_switcher_begin__") == 0) {
        image.nodes.switcherBegin = address;
    } else if (std::strcmp(name, "__vd_task_switcher_end__") == 0) {
        image.nodes.switcherEnd = address;
    } else if (std::strcmp(name, "__vd_initTask_icall") == 0 ||
               std::strcmp(name, "__vd_initUART_icall") == 0) {
        node = new TQLibEntry(address, 4);
    } else if (std::strcmp(name, "__vd_initRTC_icall") == 0) {
        node = new TQLibEntry(address, 2);
    } else if (std::strcmp(name, "__tqInit_start") == 0) {
        startupAddress = address;
        node = new CodeNode(address);
    } else if (StartsWith(name, "vf") || StartsWith(name, "vc")) {
        std::free(ResolveGeneratedName(name + 2, address, false));
    } else if (std::strcmp(name, "vdWaitForInterrupt") == 0) {
        node = new TQLibEntry(address, 6);
    } else if (std::strcmp(name, "vdRunMonitor") == 0) {
        node = new TQLibEntry(address, 0);
    } else if (std::strcmp(name, "vdSysDataWord") == 0) {
        node = new TQLibEntry(address, 2);
    } else if (std::strcmp(name, "vdStartMainTask") == 0 ||
               std::strcmp(name, "vdStartOnlyTask") == 0) {
        node = new CodeNode(address);
        node->noReturn = true;
    } else if (std::strcmp(name, "setjmp") == 0) {
        node = new TQLibEntry(address, 2);
    } else if (std::strcmp(name, "longjmp") == 0) {
        node = new DoesNotReturn(address, 2);
    } else if (std::strcmp(name, "vdObjIterator") == 0 ||
               std::strcmp(name, "vdRevObjIterator") == 0) {
        node = new CodeNode(address);
        node->callbackFlags = 1;
    }
    if (node && !image.AddNode(node)) delete node;
}

// Reverses the C naming of generated symbols: [ordinal] "_" [scope path] "_" name.
char* Compiler::ResolveGeneratedName(const char* text, uint32_t address, bool wantName) {
    // For "2_04Main5Motor_Run" the ordinal is 2, the module Main, the class Motor and the name
    // Run, which gives "Main.Motor.Run.2". Text that does not fit, or a part that is not found,
    // gives null. The caller frees the returned string.
    const char* p = text;
    int32_t ordinal = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) ordinal = ordinal * 10 + (*p++ - '0');
    if (*p++ != '_') return nullptr;
    Block* scope = this;
    Module* module = nullptr;
    Symbol* ownerClass = nullptr;
    bool first = true;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        // A leading 0 in the first length marks a module name; it does not change the value, as 04
        // still counts four characters.
        const bool moduleName = first && *p == '0';
        size_t n = 0;
        while (std::isdigit(static_cast<unsigned char>(*p)))
            n = n * 10 + static_cast<size_t>(*p++ - '0');
        if (std::strlen(p) < n) return nullptr;
        const std::string component(p, n);
        p += n;
        first = false;
        if (moduleName) {
            module = FindModule(component.c_str());
            if (!module) return nullptr;
            scope = module;
            continue;
        }
        Symbol* found = scope->FindSymbol(component.c_str(), nullptr, 0, 0);
        if (!found) return nullptr;
        if (found->Kind() == SymNamespace || found->Kind() == SymClass) {
            scope = static_cast<Namespace*>(found)->GetNamespaceBlock();
            if (found->Kind() == SymClass) ownerClass = found;
            if (!scope) return nullptr;
        }
    }
    // A second underscore follows a path; without a path, as in "_Foo", the name comes right after
    // the first one.
    if (scope != this || module) {
        if (*p++ != '_') return nullptr;
    }
    Symbol* symbol = scope->LookupLocal(p, ordinal);
    if (!symbol) return nullptr;
    // The address is set before the result is decided, so a caller that gets null may still have
    // placed the symbol.
    symbol->PlaceAt(address);
    if (!wantName || !module || symbol->Kind() != SymProcedure) return nullptr;
    std::string name = std::string(module->Name()) + ".";
    if (ownerClass) name += std::string(ownerClass->Name()) + ".";
    name += symbol->Name();
    if (ordinal) name += "." + std::to_string(ordinal);
    return StrDupN(name.c_str());
}

int32_t Compiler::WriteLibraryInclude(const char* libraryPath, const char* includePath) {
    OutputFile output;
    if (!output.Open(includePath)) {
        Error(MsgInternal, "cannot create include file \"%s\"", includePath);
        return 1;
    }
    FILE* file = output.Stream();
    const int64_t created = FileCreationTime(libraryPath);
    // A time of 0 leaves the line out. The format has no newline because the text of ctime ends
    // with one.
    if (created) {
        const time_t when = static_cast<time_t>(created);
        std::fprintf(file, "' Created %s", std::ctime(&when));
    }
    std::fprintf(file, "Option Library \"%s\"\n", FileNameOf(libraryPath));
    for (Symbol* s = symbols ? symbols->Head() : nullptr; s; s = s->NextInTable())
        if (s->Kind() == SymProcedure) s->EmitDeclaration(codeGen, file);
    if (output.Commit()) return 0;
    Error(MsgInternal, "cannot create include file \"%s\"", includePath);
    return 1;
}
