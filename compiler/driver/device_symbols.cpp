// The symbols a module's source sees of the target device: its pin names and the size of
// the jump buffer. They follow the device when a module selects another one.
#include "common/util/dtype.h"
#include "compiler/core/compiler.h"
#include "compiler/core/module.h"
#include "compiler/driver/predefined.h"
#include "compiler/front/sourcereader.h"
#include "compiler/model/constant.h"
#include "compiler/target/device.h"

namespace {

const char* const JumpBufSizeName = "System.JumpBufSize";

}  // namespace

void Compiler::DefineDeviceSymbols(Module* module, SourceReader* reader) {
    if (!reader || !module) return;
    if (device) device->DefinePinSymbols(reader, module);
    auto* size = SystemNamed(
        new Constant(JumpBufSizeName, DtypeUInt, device ? device->JumpBufSize() : 0u, module));
    size->SetPredefined(true);
    reader->DefineSymbol(size);
}

void Compiler::UndefineDeviceSymbols(SourceReader* reader) {
    if (!reader) return;
    if (device) device->UndefinePinSymbols(reader);
    reader->UndefineSymbol(JumpBufSizeName);
}
