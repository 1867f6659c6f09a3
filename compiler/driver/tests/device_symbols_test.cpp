// The target device's symbols in a module's reader: its pin names and the jump buffer
// size follow the device a module selects.
#include <gtest/gtest.h>

#include <string>

#include "common/util/dtype.h"
#include "compiler/core/compiler.h"
#include "compiler/core/module.h"
#include "compiler/front/sourcereader.h"
#include "compiler/model/constant.h"
#include "compiler/target/devtables.h"
#include "compiler/tree/term.h"

namespace {

class DeviceSymbolsTest : public ::testing::Test {
protected:
    Compiler compiler{VANDREL_BIN_DIR "/vandrel"};
    Module* main = compiler.NewModule("main", "/src/main.bas");
    SourceReader reader;

    void Select(const char* device) {
        const uint32_t id = LookupDeviceName(device);
        ASSERT_NE(id, 0u) << device;
        compiler.SetTargetDevice(id, main, &reader);
    }

    bool Defined(const char* name) { return reader.FindDefine(name) != nullptr; }

    uint32_t JumpBufSize() {
        Constant* size = reader.FindDefine("System.JumpBufSize");
        ExprTerm* value = size ? size->GetValue() : nullptr;
        return value ? value->Word() : 9999;
    }
};

TEST_F(DeviceSymbolsTest, PinNamesFollowTheDevice) {
    Select("ATmega328P");
    for (const char* pin : {"D.0", "d.1", "B.5", "C.5"}) {
        Constant* symbol = reader.FindDefine(pin);
        ASSERT_NE(symbol, nullptr) << pin;
        EXPECT_STREQ(symbol->KindName(), "pin constant") << pin;
        EXPECT_EQ(symbol->GetBlock(), main) << pin;
    }
    EXPECT_FALSE(Defined("A.0"));
    EXPECT_EQ(JumpBufSize(), 24u);

    // The TQ module's chip has port A and no D.0; its VM code has a smaller jump buffer.
    Select("TQ24");
    EXPECT_TRUE(Defined("A.0"));
    EXPECT_TRUE(Defined("D.7"));
    EXPECT_FALSE(Defined("D.0"));
    EXPECT_EQ(JumpBufSize(), 6u);

    // A symbol of the user's own stays when the device changes.
    reader.DefineSymbol(new Constant("Debug", DtypeIntegral, 1u, main));
    Select("ATmega328P");
    EXPECT_TRUE(Defined("Debug"));
    EXPECT_TRUE(Defined("D.0"));
    EXPECT_FALSE(Defined("A.0"));
}

// Without a reader or a module nothing is defined, and nothing breaks.
TEST_F(DeviceSymbolsTest, NothingWithoutReaderOrModule) {
    compiler.SetTargetDevice(LookupDeviceName("TQ24"), nullptr, &reader);
    EXPECT_EQ(reader.Defines(), nullptr);
    compiler.SetTargetDevice(LookupDeviceName("ATmega328P"), main, nullptr);
    EXPECT_EQ(reader.Defines(), nullptr);
}

}  // namespace
