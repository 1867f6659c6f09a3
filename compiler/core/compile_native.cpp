// The native side of code generation: the C text of every procedure, the generated
// main() (or the ESP8266's user_init()), the interrupt routine checks, the native build
// run in a work directory, and the stack figures of the linked image.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/util/filelock.h"
#include "common/util/files.h"
#include "common/util/paths.h"
#include "common/util/process.h"
#include "compiler/core/compiler.h"
#include "compiler/core/flagwords.h"
#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "compiler/model/class.h"
#include "compiler/model/progvar.h"
#include "compiler/model/variable.h"
#include "compiler/routines/isr.h"
#include "compiler/routines/procedure.h"
#include "compiler/routines/regsym.h"
#include "compiler/target/codegen.h"
#include "compiler/target/device.h"
#include "compiler/target/processor.h"

namespace {

// The vector index of an application ISR that replaces the real-time clock's tick.
constexpr uint32_t RtcTickIndex = 1000;
constexpr uint32_t VectorCount = 126;
// The most vectors a system ISR serves.
constexpr uint32_t MaxGroupVectors = 6;

// The hardware serial ports by their vector names, in the order of the processor's
// channel list: its first port is the first channel of the list.
const char* const SerialPorts[] = {"USART",   "USART0",  "UART",    "UART0",   "USART1",  "UART1",
                                   "USART2",  "USART3",  "USARTC0", "USARTC1", "USARTD0", "USARTD1",
                                   "USARTE0", "USARTE1", "USARTF0", "USARTF1"};
// A serial port's receive, data-register-empty and transmit vectors, as each family
// names them.
const char* const SerialVectors[][2] = {{"_RX", "_RXC"}, {"_UDRE", "_DRE"}, {"_TX", "_TXC"}};

// The serial channel of a system ISR id 2 to 9.
uint32_t SerialChannelOf(int32_t id) {
    return id == Com1IsrId ? 1 : id == Com1IsrId + 1 ? 2 : static_cast<uint32_t>(id + 3);
}

// The vector of a name, added to the group when the processor has it.
bool AddVector(const Processor& p, const std::string& name, uint32_t* vectors, uint32_t& count) {
    uint32_t index = 0;
    if (count >= MaxGroupVectors || !p.FindVector(name.c_str(), index)) return false;
    vectors[count++] = index;
    return true;
}

// The first of the names the processor has.
bool AddFirstVector(const Processor& p, const std::string& stem,
                    std::initializer_list<const char*> suffixes, uint32_t* vectors,
                    uint32_t& count) {
    for (const char* suffix : suffixes)
        if (AddVector(p, stem + suffix, vectors, count)) return true;
    return false;
}

// The position of a channel in the processor's comma list of hardware channels, or -1.
int32_t ChannelPosition(const Processor& p, uint32_t channel) {
    int32_t position = 0;
    for (const char* c = p.serialChannels; *c; position++) {
        char* end = nullptr;
        const unsigned long n = std::strtoul(c, &end, 10);
        if (end == c) break;
        if (n == channel) return position;
        c = *end == ',' ? end + 1 : end;
    }
    return -1;
}

uint32_t SerialGroup(const Processor& p, int32_t id, uint32_t* vectors) {
    int32_t position = ChannelPosition(p, SerialChannelOf(id));
    uint32_t count = 0;
    for (const char* port : SerialPorts) {
        uint32_t probe[MaxGroupVectors];
        uint32_t found = 0;
        const auto& receive = SerialVectors[0];
        if (!AddFirstVector(p, port, {receive[0], receive[1]}, probe, found)) continue;
        if (position-- != 0) continue;
        for (const auto& names : SerialVectors)
            AddFirstVector(p, port, {names[0], names[1]}, vectors, count);
        break;
    }
    return count;
}

// The vectors whose routines the runtime supplies for a system ISR id, from the
// processor's own vector names (its external interrupts from its peripheral rows, its
// pin-change groups from its interrupt sources): 0 when the processor has none for it.
uint32_t IsrGroup(const Processor& p, int32_t id, uint32_t* vectors) {
    uint32_t count = 0;
    char name[24];
    if (id >= Com1IsrId && id < SwUartIsrId) return SerialGroup(p, id, vectors);
    if (id >= 12 && id <= 19) {
        const PeripheralPinInfo* row = p.FindPeripheralPins(static_cast<uint32_t>(id));
        if (row) vectors[count++] = row->vector;
    } else if (id >= 20 && id <= 43) {
        // A pin-change group's vector is named by its mask register.
        for (const IntSourceInfo* row = p.intSources; row && row->isrId; row++)
            if (row->isrId == static_cast<uint32_t>(id) && row->pcRegIndex >= 0 &&
                p.Applies(row->attrMask)) {
                std::snprintf(name, sizeof name, "PCINT%d", row->pcRegIndex);
                AddVector(p, name, vectors, count);
                break;
            }
    } else if (id == 44) {
        AddFirstVector(p, "", {"ANALOG_COMP", "ANA_COMP"}, vectors, count);
    } else if (id >= 65 && id <= 69) {
        // An input capture counts the timer's overflows beside its captures.
        std::snprintf(name, sizeof name, "TIMER%d", id - 64);
        AddVector(p, std::string(name) + "_CAPT", vectors, count);
        if (count) AddVector(p, std::string(name) + "_OVF", vectors, count);
    } else if (id >= 70 && id <= 77) {
        std::snprintf(name, sizeof name, "TC%c%d", 'C' + (id - 70) / 2, (id - 70) % 2);
        AddVector(p, std::string(name) + "_CCA", vectors, count);
        if (count) AddVector(p, std::string(name) + "_OVF", vectors, count);
    } else if (id == AdcDacIsrId) {
        AddVector(p, "ADC", vectors, count);
    }
    return count;
}

// The application's ISRs at a system ISR's vectors: how many, the first of them, and
// how many vectors the system's has.
struct GivenIsrs {
    uint32_t count = 0;
    uint32_t vectors = 0;
    Procedure* first = nullptr;
};

GivenIsrs ApplicationIsrs(const Processor& p, int32_t id, Procedure* const* table) {
    uint32_t vectors[MaxGroupVectors];
    GivenIsrs given;
    given.vectors = IsrGroup(p, id, vectors);
    for (uint32_t i = 0; i < given.vectors; i++)
        if (Procedure* isr = vectors[i] < VectorCount ? table[vectors[i]] : nullptr) {
            if (!given.first) given.first = isr;
            given.count++;
        }
    return given;
}

}  // namespace

// ---- Code generation ----

int32_t Compiler::CompileNative(Procedure* entry, const char* projectName, const char* outputName,
                                const char*, bool library) {
    if (!(optionBitsOff & OptSignOn)) linkSymbols.AddUnique("signOn");
    GenerateNativeCode(entry, library);
    for (int32_t i = 0; i < codeProcedures.Count(); i++) {
        auto* s = static_cast<Symbol*>(codeProcedures.GetAt(i));
        if (s->Kind() == SymProcedure || s->Kind() == SymMethod)
            static_cast<Procedure*>(s)->CollectLinkSyms(&linkSymbols);
    }
    device->NoteConsoleUse(&linkSymbols);
    if (TargetIsAVR()) {
        const int32_t errors = CheckIsrs();
        if (errors) return errors;
    }
    const int32_t stored = MessageCount(true);
    if (stored) return stored;
    return BuildNative(projectName, outputName, library);
}

void Compiler::GenerateNativeCode(Procedure* entry, bool library) {
    entryProcedure = entry;
    if (!codeGen) return;
    WriteMain(initProcedure->CodeBuffer(), entry, library);
    if (entry) {
        codeProcedures.Add(initProcedure);
        if (entry->EmitCode(codeGen, nullptr)) codeProcedures.Add(entry);
    }
    // A procedure generated late may reference one the earlier rounds passed over.
    for (int32_t before = -1; before != codeProcedures.Count();) {
        before = codeProcedures.Count();
        GenerateTableCode(symbols, library ? GenLibrary : 0);
        for (Module* m = firstModule; m; m = m->NextModule()) GenerateTableCode(m->Symbols(), 0);
    }
    Class::WriteVirtualTables(classes, codeGen, &codeProcedures);
    for (int32_t i = 0; i < progMemItems.Count(); i++) {
        auto* item = static_cast<Variable*>(progMemItems.GetAt(i));
        if (item->IsBased() || !item->CodeBuffer()) continue;
        if (!item->IsReferenced() && (item->BlockOptionBits() & OptUnreferencedVars)) continue;
        item->EmitValue(codeGen, item->CodeBuffer(), item->DataType());
        codeProcedures.Add(item);
    }
    GenerateTableCode(helperTable, GenListed);
}

// ---- Interrupt routines ----

int32_t Compiler::CheckIsrs() {
    const int32_t before = MessageCount(true);
    Procedure* table[VectorCount] = {};
    bool tickReplaced = false;
    for (int32_t i = 0; i < isrProcedures.Count(); i++) {
        auto* isr = dynamic_cast<ISR*>(static_cast<Procedure*>(isrProcedures.GetAt(i)));
        uint32_t index = 0;
        if (!isr || !VectorOf(*isr, index)) continue;
        if (index == RtcTickIndex)
            tickReplaced = true;
        else if (index < VectorCount)
            table[index] = isr;
    }
    for (int32_t i = 0; i < codeProcedures.Count(); i++) {
        auto* s = static_cast<Symbol*>(codeProcedures.GetAt(i));
        if (s->Kind() == SymProcedure || s->Kind() == SymMethod)
            systemIsrs.AddAll(static_cast<Procedure*>(s)->SystemIsrs());
    }
    if (!tickReplaced) systemIsrs.Add(RtcIsrId);
    uint32_t rtcVector = 0;
    if (device->rtcEnabled && ClockTimerVector('A', rtcVector) && table[rtcVector])
        table[rtcVector]->Error(MsgError,
                                "the RTC ISR (\"%s\") cannot be replaced by the application",
                                table[rtcVector]->Name());
    if (!device->processor) return MessageCount(true) - before;
    if (systemIsrs.Contains(AdcDacIsrId)) {
        const GivenIsrs given = ApplicationIsrs(*device->processor, AdcDacIsrId, table);
        if (given.count)
            given.first->Error(MsgError,
                               "the ISR for Com1ToDAC() and ADCToCom1() (\"%s\") cannot be "
                               "replaced by the application",
                               given.first->Name());
    }
    static const char* const Channels[] = {"Com1", "Com2",  "Com7",  "Com8",
                                           "Com9", "Com10", "Com11", "Com12"};
    for (int32_t id = Com1IsrId; id < SwUartIsrId; id++)
        CheckIsrTriple(id, Channels[id - Com1IsrId], table);
    static const struct {
        int32_t id;
        const char* name;
    } Captures[] = {{65, "Capture 1"},  {67, "Capture 3"},  {68, "Capture 4"},  {69, "Capture 5"},
                    {70, "Capture C0"}, {72, "Capture D0"}, {74, "Capture E0"}, {76, "Capture F0"}};
    for (const auto& capture : Captures) CheckIsrPair(capture.id, capture.name, table);
    CheckSoftwareUart();
    CheckX10Isrs(table);
    CheckSystemIsrGroups(table);
    return MessageCount(true) - before;
}

// An ISR's vector: its vector symbol's, else the one its name ("~" and the vector's
// name) gives on the processor.
bool Compiler::VectorOf(const ISR& isr, uint32_t& index) const {
    if (isr.Vector()) {
        index = isr.Vector()->Address();
        return true;
    }
    return device->processor && isr.Name()[0] == '~' &&
           device->processor->FindVector(isr.Name() + 1, index);
}

// Whether a system ISR id counts as used: listed, or the first serial channel carrying
// the console.
bool Compiler::IsrInUse(int32_t id) const {
    return systemIsrs.Contains(id) || (id == Com1IsrId && device->ConsoleOnSerialPort());
}

// A serial channel's three ISRs: the console's may not be replaced at all, another's
// only all together.
void Compiler::CheckIsrTriple(int32_t id, const char* name, Procedure** table) {
    if (!IsrInUse(id)) return;
    const GivenIsrs given = ApplicationIsrs(*device->processor, id, table);
    if (!given.count) return;
    if (id == Com1IsrId)
        given.first->Error(MsgError, "the application cannot replace ISRs for %s", name);
    else if (given.count < given.vectors)
        given.first->Error(
            MsgError, "the application must provide all or none of the three ISRs for %s", name);
}

// A capture's two ISRs: both given take the capture over from the system.
void Compiler::CheckIsrPair(int32_t id, const char* name, Procedure** table) {
    if (!IsrInUse(id)) return;
    const GivenIsrs given = ApplicationIsrs(*device->processor, id, table);
    if (given.count && given.count == given.vectors)
        systemIsrs.Remove(id);
    else if (given.count)
        given.first->Error(MsgError,
                           "the application must provide all or none of the two ISRs for %s", name);
}

// The software UART's settings, and the timer it shares with the clock or 8-bit PWM: a
// program's, which its device's settings go with (a library takes the program's).
void Compiler::CheckSoftwareUart() {
    if (device->swUartTimer < 0 || !entryProcedure) return;
    const bool sharedWithClock = device->rtcEnabled && device->rtcTimer == device->swUartTimer;
    const bool pwm8 = linkSymbols.Find("pwm8") >= 0;
    if (systemIsrs.Contains(SwUartIsrId)) {
        const auto divisor = static_cast<uint32_t>(device->swUartDivisor);
        if (!divisor)
            Error(MsgError, "no divisor has been specified for the SW UART");
        else if (!device->processor->DivisorCode(static_cast<uint32_t>(device->swUartTimer),
                                                 divisor))
            Error(MsgError, "the divisor specified for the SW UART is not valid for the \"%s\"",
                  device->name);
        if (!device->swUartMinSpeed)
            Error(MsgError, "no minimum baud rate has been specified for the SW UART");
        if (!device->swUartMaxSpeed)
            Error(MsgError, "no maximum baud rate has been specified for the SW UART");
        else if (device->swUartMaxSpeed < static_cast<uint32_t>(device->swUartMinSpeed))
            Error(MsgError,
                  "the specified maximum baud rate for the SW UART is less than the "
                  "specified minimum baud rate");
        if (sharedWithClock)
            Error(MsgError, "an application cannot use both the software UART and RTC on the %s",
                  device->name);
        if (pwm8)
            Error(MsgError,
                  "an application cannot use both the software UART and 8-bit PWM on the %s",
                  device->name);
    }
    if (sharedWithClock && pwm8)
        Error(MsgError, "an application cannot use both the RTC and 8-bit PWM on the %s",
              device->name);
}

// The X-10 interface's two ISRs, the timer's that times each half cycle of the mains and
// the zero-cross input's: the application gives both or neither. The input's interrupt
// then counts as the interface's, not as a system ISR of its own; both given take the
// interface's vectors over (the crossings are no longer routed to the system's handler).
void Compiler::CheckX10Isrs(Procedure** table) {
    if (!systemIsrs.Contains(X10IsrId)) return;
    const Processor& p = *device->processor;
    const PeripheralPinInfo* crossing = p.FindPeripheralPins(p.X10IsrId());
    uint32_t timer = 0;
    if (!crossing || crossing->vector >= VectorCount || !ClockTimerVector('B', timer)) return;
    Procedure* given[] = {table[timer], table[crossing->vector]};
    if (!given[0] != !given[1])
        (given[0] ? given[0] : given[1])
            ->Error(MsgError,
                    "when OpenX10() is used, the application must provide both or neither ISRs "
                    "%s and %s",
                    p.VectorNameOf(timer), p.VectorNameOf(crossing->vector));
    systemIsrs.Remove(static_cast<int32_t>(p.X10IsrId()));
    if (!given[0] || !given[1]) return;
    systemIsrs.Remove(X10IsrId);
    const int found = linkSymbols.Find("X10 ISR");
    if (found >= 0) linkSymbols.RemoveAt(found);
}

// Every system ISR in use gives its vectors up to the application only where the
// application's ISR says it replaces the system's; the system's then is not linked.
void Compiler::CheckSystemIsrGroups(Procedure** table) {
    for (int32_t id = 1; id < RtcIsrId; id++) {
        if (!IsrInUse(id)) continue;
        uint32_t vectors[MaxGroupVectors];
        bool replaced = false;
        for (uint32_t i = 0, n = IsrGroup(*device->processor, id, vectors); i < n; i++) {
            auto* isr = dynamic_cast<ISR*>(vectors[i] < VectorCount ? table[vectors[i]] : nullptr);
            if (!isr) continue;
            replaced = true;
            if (!isr->HasOverride())
                isr->Error(
                    MsgError,
                    "the application-provided ISR \"%s\" replaces the one provided by the system",
                    isr->Name());
        }
        if (replaced) systemIsrs.Remove(id);
    }
}

// The vector of a compare unit of the real-time clock's timer: the clock ticks on unit A
// (a timer with one unit names it without its letter), the X-10 interface on unit B. An
// ATxmega's timers are named by their port and unit (TCC1_CCB).
bool Compiler::ClockTimerVector(char unit, uint32_t& index) const {
    index = 0;
    if (!device->processor || device->rtcTimer < 0) return false;
    const int32_t timer = device->rtcTimer;
    char name[32];
    if (device->processor->family == FamilyATxmega)
        std::snprintf(name, sizeof name, "TC%c%d_CC%c", 'C' + timer / 2, timer % 2, unit);
    else
        std::snprintf(name, sizeof name, "TIMER%d_COMP%c", timer, unit);
    bool found = device->processor->FindVector(name, index);
    if (!found && unit == 'A') {
        std::snprintf(name, sizeof name, "TIMER%d_COMP", timer);
        found = device->processor->FindVector(name, index);
    }
    return found && index < VectorCount;
}

void Compiler::WriteMain(Code* code, Procedure* entry, bool library) {
    code->codeType = CodeGenKind() == CodeTypeCpp ? CodeTypeCpp : CodeTypeC;
    if (library && !entry && symbols)
        for (Symbol* s = symbols->Head(); s; s = s->NextInTable())
            if (s->GetModule()) s->EmitInit(codeGen, &s->GetModule()->InitText());
    for (Module* m = firstModule; m; m = m->NextModule()) m->EmitInitializations(codeGen, code);
    if (!entry) return;
    const bool avr = TargetIsAVR();
    if (avr) {
        code->Append("int\nmain(void)\n");
    } else {
        for (int32_t i = 0; i < userTasks.Count(); i++)
            code->Printf("void %s(void);\n", userTasks.GetAt(i));
        if (userTasks.Count()) code->Append("\n");
        code->Append(
            "uint8_t vd_userInitDone;\nvoid VD_FUNC_ATTR_NORMAL\npost_init(void)\n{\n"
            "\tvd_userInitDone = 1;\n");
        for (int32_t i = 0; i < userTasks.Count(); i++)
            code->Printf("\t%s();\n", userTasks.GetAt(i));
        if (userTasks.Count()) code->Append("\n");
        if (device->rtcEnabled) code->Append("\tvdInitTimerRTC();\n");
        if (UserInit(true)) code->Printf("\t%s();\n", UserInit(true));
        code->Append("\tsystem_os_post(0, 0, 0);\n");
        for (int32_t i = 0; i < userTasks.Count(); i++)
            code->Printf("\tsystem_os_post(%u, 0, 0);\n", static_cast<uint32_t>(i + 1));
        code->Append("}\n\nvoid VD_FUNC_ATTR_NORMAL\nuser_init(void)\n");
    }
    code->Append("{\n\tVD_SYM_REQUEST_LIST\n\tVD_SET_VALUE_LIST\n");
    if (avr && linkSymbols.Find("Arduino") >= 0) code->Append("\tvdArduinoInit();\n");
    // Each module's initialiser runs once, before the user's own start-up code.
    for (int32_t i = 0; i < moduleInits.Count(); i++)
        code->Printf("\t%s();\n", moduleInits.GetAt(i));
    code->Append("#if defined(VD_USER_INIT)\n\tVD_USER_INIT;\n#endif\n");
    if (avr) {
        code->Append("\tVD_START_MAIN_TASK();\n\tfor(;;);\n}\n");
        return;
    }
    code->Append(
        "#if defined(VD_USE_MAP_SYM_FIX)\n\tVD_MAP_SYM_FIX;\n#endif\n"
        "\tvdInitLow();\n\tvdSysInit();\n"
        "#if defined(VD_USES_SERIAL_HW)\n\tvdInitSerialHW();\n#endif\n"
        "#if defined(VD_USES_SERIAL_SW)\n\tvdInitSerialSW();\n#endif\n"
        "#if defined(VD_OPEN_CONSOLE)\n\tVD_INIT_RX_QUEUE;\n\tVD_INIT_TX_QUEUE;\n"
        "\tVD_INIT_CONSOLE;\n");
    if (device->debugChannel >= 0) code->Printf("\tvdDbgInit(%d, 0);\n", device->debugChannel);
    code->Append("#endif\n");
    if (UserInit(false)) code->Printf("\n\t%s();\n", UserInit(false));
    code->Append(
        "\n#if defined(VD_DO_SIGN_ON)\n"
        "\tif (vdPersistReadByte((void *)VD_EEP_SIGN_ON_OFST)) VD_SIGN_ON();\n#endif\n\n"
        "\tVD_START_MAIN_TASK(VD_MAIN_TASK_NAME, vdMainTaskStack, "
        "VD_STACK_WORDS(VD_MAIN_TASK_STACK_SIZE));\n"
        "\tsystem_os_task(vdTaskExecute, 0, vd_procTaskQueue, VD_USER_TASK_CNT);\n");
    for (int32_t i = 0; i < userTasks.Count(); i++)
        code->Printf("\tsystem_os_task(%s, %u, vd_procTaskQueue, VD_USER_TASK_CNT);\n",
                     userTasks.GetAt(i), static_cast<uint32_t>(i + 1));
    code->Append("\tsystem_init_done_cb(post_init);\n}\n");
}

void Compiler::WriteInitCalls(Code* code) {
    if (!device) return;
    device->EmitConsolePinConfig(code);
    if (TargetIsAVR()) code->Append("#if defined(VD_INIT_HEAP_SPACE)\n\nvdInitHeap();\n#endif\n\n");
    if (entryProcedure && symbols)
        for (Symbol* s = symbols->Head(); s; s = s->NextInTable()) s->EmitInit(codeGen, code);
}

namespace {

// Takes the lock of a work folder, waiting (and saying so) while another build holds it;
// the reason it cannot be taken, empty when it is held or the wait was interrupted.
std::string HoldFolder(FileLock& lock, const char* folder, FILE* messages) {
    if (lock.Try()) return "";
    if (lock.OpenError()) return std::strerror(lock.OpenError());
    std::fprintf(messages, "Waiting for another build in the folder \"%s\"\n", folder);
    std::fflush(messages);
    if (lock.Wait() || errno == EINTR) return "";
    return std::strerror(errno);
}

}  // namespace

int32_t Compiler::BuildNative(const char* projectName, const char* outputName, bool library) {
    Module* naming =
        entryProcedure && entryProcedure->GetModule() ? entryProcedure->GetModule() : firstModule;
    const char* project = projectName && *projectName ? projectName
                          : naming                    ? naming->GetFilePath()
                                                      : "program";
    OwnedStr baseName(ModuleNameFromPath(project));
    // An interrupt stops the build's tools; the folder goes before the process ends.
    InterruptGuard guard;
    OwnedStr workDir;
    bool removeAfter = false;
    const char* option = tempDir ? tempDir.get() : keepFiles ? "vdTempDir" : nullptr;
    if (option) {
        if (*option == '@') {
            workDir.reset(StrDupN(option + 1));
        } else if (IsAbsolutePath(option)) {
            workDir.reset(StrCat3(option, "/", baseName.get()));
        } else {
            OwnedStr projectDir(DirectoryOf(project));
            OwnedStr relative(StrCat3(option, "/", baseName.get()));
            workDir.reset(projectDir ? StrCat3(projectDir.get(), "/", relative.get())
                                     : StrDupN(relative.get()));
        }
        if (MakeDirs(workDir.get()) != 0) workDir.reset(StrDupN("."));
    } else {
        char templ[] = "vd_XXXXXX";
        if (MakeTempDir(templ)) {
            workDir.reset(StrDupN(templ));
            removeAfter = true;
        } else {
            workDir.reset(StrDupN("."));
        }
    }
    // A folder that other builds may name too is held for the whole build: two builds in
    // it at once would mix their files.
    std::unique_ptr<FileLock> hold;
    if (!removeAfter) {
        hold = std::make_unique<FileLock>(workDir.get(), true);
        const std::string problem = HoldFolder(*hold, workDir.get(), MessageStream());
        if (!problem.empty()) {
            Error(MsgError, "the work folder \"%s\" cannot be locked: %s", workDir.get(),
                  problem.c_str());
            return 1;
        }
        if (InterruptGuard::Interrupted()) return 1;
    }
    // The made folder goes on every way out, an exception's too.
    std::unique_ptr<char, void (*)(char*)> remover(removeAfter ? workDir.get() : nullptr,
                                                   [](char* dir) {
                                                       RemoveFilesIn(dir, "*.*");
                                                       RemoveDir(dir);
                                                   });
    int32_t failures = WriteMasterInclude(workDir.get(), baseName.get(), naming, library);
    if (!failures)
        failures = CreateBuildFile(workDir.get(), baseName.get(), naming, outputName, library);
    if (!failures && device)
        failures = ReadBuildResults(naming, workDir.get(), baseName.get(), outputName, library);
    for (Module* m = firstModule; m; m = m->NextModule()) m->CloseOutputFile();
    return failures;
}

// ---- Stack figures of the linked image ----

void Compiler::AddInterruptRanges() {
    for (int32_t i = 0; i < indirectCallTargets.Count(); i++) {
        auto* targets = static_cast<ObjPtrList*>(indirectCallTargets.GetAt(i));
        const auto n = static_cast<uint32_t>(i);
        char low[40];
        char high[48];
        std::snprintf(low, sizeof low, "__vi%u_lo", n);
        std::snprintf(high, sizeof high, "__vi%u_hi", n);
        AddInterruptRange(low, high, targets);
        // The marks of a call written more than once are numbered: each low mark pairs
        // with the high mark of the next number.
        for (const auto& [name, address] : callMarks) {
            unsigned index = 0;
            unsigned part = 0;
            int used = 0;
            if (std::sscanf(name.c_str(), "__vi%u_lo_%u%n", &index, &part, &used) != 2 ||
                name[static_cast<size_t>(used)] != '\0' || index != n)
                continue;
            std::snprintf(high, sizeof high, "__vi%u_hi_%u", n, part + 1);
            AddInterruptRange(name.c_str(), high, targets);
        }
    }
}

void Compiler::AddInterruptRange(const char* low, const char* high, ObjPtrList* targets) {
    const auto from = callMarks.find(low);
    const auto to = callMarks.find(high);
    if (from == callMarks.end() || to == callMarks.end() || !targets) return;
    const int32_t site = FindIndirectBranch(programImage, from->second, to->second);
    if (site < 0) return;
    for (int32_t i = 0; i < targets->Count(); i++) {
        auto* target = static_cast<Symbol*>(targets->GetAt(i));
        if (!target->AddressKnown()) continue;
        if (target->Kind() == SymProcedure || target->Kind() == SymMethod)
            programImage.AddIndirectTarget(static_cast<uint32_t>(site), target->Address());
        else if (const auto* table = dynamic_cast<const ProgVar*>(target))
            AddStoredTargets(static_cast<uint32_t>(site), *table);
    }
}

// Each entry of a Program Memory table of code addresses, as the linked image holds it:
// its low word, the word address of a procedure.
void Compiler::AddStoredTargets(uint32_t site, const ProgVar& table) {
    const uint32_t size = CodeAddressEntrySize(table);
    Code* data = table.CodeBuffer();
    if (!size || !data) return;
    for (uint32_t offset = 0; offset + size <= data->Size(); offset += size)
        if (const uint32_t word = programImage.WordAt(table.Address() + offset))
            programImage.AddIndirectTarget(site, 2 * word);
}

// The procedure a stack-use pragma names: "module.procedure", or a procedure of the
// pragma's own module, else of the whole program.
Procedure* Compiler::StackPragmaTarget(const Symbol* pragma) {
    const char* key = std::strchr(pragma->Name(), '.');
    const char* name = key ? key + 1 : pragma->Name();
    Module* module = pragma->GetModule();
    if (const char* dot = std::strchr(name, '.')) {
        const std::string moduleName(name, static_cast<size_t>(dot - name));
        module = FindModule(moduleName.c_str());
        name = dot + 1;
    }
    Symbol* found = module && module->Symbols() ? module->Symbols()->Lookup(name) : nullptr;
    if (!found || found->Kind() != SymProcedure)
        found = FindSymbol(name, nullptr, 0, LanguageMode());
    return found && found->Kind() == SymProcedure ? static_cast<Procedure*>(found) : nullptr;
}

void Compiler::AnalyzeNativeStacks() {
    NativeImage& image = programImage;
    image.device = device;
    AddInterruptRanges();
    std::vector<uint32_t> roots;
    for (int32_t i = 0; i < taskProcedures.Count(); i++) {
        auto* task = static_cast<Procedure*>(taskProcedures.GetAt(i));
        if (task && task->AddressKnown()) roots.push_back(task->Address());
    }
    if (startupAddress) roots.push_back(startupAddress);
    // Every root is marked before any walk, so that a walk never takes one over.
    for (uint32_t address : roots) image.AnalyzeAt(address, true);
    for (uint32_t address : roots) image.AnalyzeAt(address, false);
    const uint32_t lastVector = device->processor ? device->processor->LastVector() : 0;
    image.AnalyzeVectors(lastVector);
    image.LinkNodeEnds();
    // The pragmas' figures stand before any figure is computed from them.
    for (Symbol* s = stackUsePragmas ? stackUsePragmas->Head() : nullptr; s; s = s->NextInTable()) {
        Procedure* target = StackPragmaTarget(s);
        if (target && target->AddressKnown()) image.SetStackUse(target->Address(), s->Value());
    }
    uint32_t base = image.MaxVectorStackUse(lastVector) + 2;
    if (multiTask && base < device->ContextSwitchStackSize())
        base = device->ContextSwitchStackSize();
    for (int32_t i = 0; i < taskProcedures.Count(); i++) {
        auto* task = static_cast<Procedure*>(taskProcedures.GetAt(i));
        if (!task || !task->AddressKnown()) continue;
        bool uncertain = false;
        const uint32_t use = image.StackUseAt(task->Address(), &uncertain);
        task->SetTaskStackSize(static_cast<int32_t>(base + use), uncertain);
    }
}
