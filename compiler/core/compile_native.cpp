// The native side of code generation: the generated main() (or the ESP8266's
// user_init()) and the native build run in a work directory.
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/util/files.h"
#include "common/util/paths.h"
#include "compiler/core/compiler.h"
#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/device.h"

void Compiler::WriteMain(Code* code, Procedure* entry, bool library) {
    code->codeType = codeType == 3 ? CodeTypeCpp : CodeTypeC;
    if (library && !entry && symbols)
        for (Symbol* s = symbols->Head(); s; s = s->NextInTable())
            if (s->GetModule()) s->EmitInit(codeGen, &s->GetModule()->InitText());
    for (Module* m = firstModule; m; m = m->NextModule()) {
        m->EmitInitializations(codeGen, code);
        OwnedStr name(m->InitFunctionName(true));
        if (m->InitText().Size() || m->IsMainModule()) AddModuleInit(name.get());
    }
    if (!entry) return;
    const bool avr = TargetIsAVR();
    if (avr) {
        code->Append("int\nmain(void)\n");
    } else {
        for (int32_t i = 0; i < userTasks.Count(); i++)
            code->Printf("void %s(void);\n", userTasks.GetAt(i));
        if (userTasks.Count()) code->Append("\n");
        code->Append("uint8_t vd_userInitDone;\nvoid VD_FUNC_ATTR_NORMAL\npost_init(void)\n{\n"
                     "\tvd_userInitDone = 1;\n");
        for (int32_t i = 0; i < userTasks.Count(); i++) code->Printf("\t%s();\n", userTasks.GetAt(i));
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
    for (int32_t i = 0; i < moduleInits.Count(); i++) code->Printf("\t%s();\n", moduleInits.GetAt(i));
    code->Append("#if defined(VD_USER_INIT)\n\tVD_USER_INIT;\n#endif\n");
    if (avr) {
        code->Append("\tVD_START_MAIN_TASK();\n\tfor(;;);\n}\n");
        return;
    }
    code->Append("#if defined(VD_USE_MAP_SYM_FIX)\n\tVD_MAP_SYM_FIX;\n#endif\n"
                 "\tvdInitLow();\n\tvdSysInit();\n"
                 "#if defined(VD_USES_SERIAL_HW)\n\tvdInitSerialHW();\n#endif\n"
                 "#if defined(VD_USES_SERIAL_SW)\n\tvdInitSerialSW();\n#endif\n"
                 "#if defined(VD_OPEN_CONSOLE)\n\tVD_INIT_RX_QUEUE;\n\tVD_INIT_TX_QUEUE;\n"
                 "\tVD_INIT_CONSOLE;\n");
    if (device->debugChannel >= 0) code->Printf("\tvdDbgInit(%d, 0);\n", device->debugChannel);
    code->Append("#endif\n");
    if (UserInit(false)) code->Printf("\n\t%s();\n", UserInit(false));
    code->Append("\n#if defined(VD_DO_SIGN_ON)\n"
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
    device->EmitConsolePinConfig(code);
    if (TargetIsAVR()) code->Append("#if defined(VD_INIT_HEAP_SPACE)\n\nvdInitHeap();\n#endif\n\n");
    if (entryProcedure && symbols)
        for (Symbol* s = symbols->Head(); s; s = s->NextInTable()) s->EmitInit(codeGen, code);
}

int32_t Compiler::BuildNative(const char* projectName, const char* outputName, bool library) {
    Module* naming = entryProcedure && entryProcedure->GetModule() ? entryProcedure->GetModule()
                                                                   : firstModule;
    const char* project = projectName && *projectName ? projectName
                          : naming                     ? naming->GetFilePath()
                                                       : "program";
    OwnedStr baseName(ModuleNameFromPath(project));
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
    int32_t failures = WriteMasterInclude(workDir.get(), baseName.get(), naming, library);
    if (!failures) failures = CreateBuildFile(workDir.get(), baseName.get(), naming, outputName, library);
    if (!failures && device) failures = ReadBuildResults(naming, workDir.get(), baseName.get(), outputName, library);
    for (Module* m = firstModule; m; m = m->NextModule()) m->CloseOutputFile();
    if (removeAfter) {
        RemoveFilesIn(workDir.get(), "*.*");
        RemoveDir(workDir.get());
    }
    return failures;
}
