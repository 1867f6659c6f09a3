// The runtime's analog routines that a test program cannot reach on the chips it is built
// for: the converter's transfers to and from serial channel 1 (only TQ devices take them).
#include <gtest/gtest.h>

#include "runtime/tests/native_run.h"
#include "testing/support/files.h"

namespace {

const std::string Data = VANDREL_TEST_DATA;

// ADCtoCom1 sends a sample a millisecond until stopped; Com1ToDAC plays the byte channel 1
// received through the pin DAC (nothing received: the pin stays low) and leaves the pin
// an input when stopped.
TEST(AnalogRuntimeTest, ConverterTransfersSendSamplesAndPlayReceivedBytes) {
    for (const char* device : {"atmega328p", "atmega2560"}) {
        vdtest::ScratchDir dir("vdrt");
        vdtest::WriteText(dir / "transfers.c", vdtest::ReadText(Data + "/transfers/transfers.c"));
        vdtest::NativeRun result =
            vdtest::BuildAndRunNative(dir.Path(), {"transfers.c"}, device, 16000000);
        ASSERT_TRUE(result.built) << result.buildLog;
        ASSERT_EQ(result.run.status, 0) << device << result.run.err;
        const std::string samples(11, '.');
        EXPECT_EQ(result.run.out, samples + "\r\n0 0\r\n") << device;

        const vdtest::RunResult received =
            vdtest::RunInSimulator(dir / "program.hex", device, 16000000, "", "\xc0");
        ASSERT_EQ(received.status, 0) << device << received.err;
        EXPECT_EQ(received.out, samples + "\r\n75 0\r\n") << device;
    }
}

}  // namespace
