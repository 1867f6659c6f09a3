/*
 * Checks the exact text that the request and value emitters append to a C code buffer. Each case
 * is a callable run by TextOf on a buffer that already holds the start of a define, and the
 * finished text is compared as a whole. An emitter puts a backslash, a newline and a tab before
 * its own entry, so the define goes on as one logical line. Without a name it must leave the
 * buffer as it was.
 */
#include "compiler/output/setvalue.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "compiler/core/code.h"

namespace {

// Each call works on a fresh buffer, so cases cannot affect one another, and the text is held in a
// string of its own before the buffer is destroyed.
std::string TextOf(const std::function<void(Code*)>& emit) {
    Code code(CodeTypeC);
    code.Append("#define VD_LIST");
    emit(&code);
    return code.Terminate(0);
}

}  // namespace

TEST(SetValue, LinesContinueTheDefine) {
    struct {
        const char* what;
        std::function<void(Code*)> emit;
        const char* text;
    } cases[] = {
        {"entry", [](Code* c) { EmitRequestMacro(c, "vd_avrInit", true); },
         "#define VD_LIST \\\n\tVD_REQUEST_ENTRY(vd_avrInit);"},
        {"symbol with prefix", [](Code* c) { EmitRequestMacro(c, "Init", false, "vd_com"); },
         "#define VD_LIST \\\n\tVD_REQUEST_SYM(vd_comInit);"},
        {"unsigned", [](Code* c) { EmitSetValue(c, "vd_ramSize", 4294967295u); },
         "#define VD_LIST \\\n\tVD_SET_VALUE(vd_ramSize, 4294967295);"},
        {"format", [](Code* c) { EmitSetValue(c, "vd_flashSize", 0x80000, "0x%08x"); },
         "#define VD_LIST \\\n\tVD_SET_VALUE(vd_flashSize, 0x00080000);"},
        {"macro", [](Code* c) { EmitSetValueMacro(c, "vd_x", 0x1a, "0x%04x"); },
         "#define VD_LIST \\\n\tVD_SET_VALUE(vd_x, 0x001a);"},
        {"signed", [](Code* c) { EmitSetValueInt(c, "vd_adjust", -12); },
         "#define VD_LIST \\\n\tVD_SET_VALUE(vd_adjust, -12);"},
        {"Boolean", [](Code* c) { EmitSetValueInt(c, "vd_flag", 1); },
         "#define VD_LIST \\\n\tVD_SET_VALUE(vd_flag, 1);"},
        {"real 1.0", [](Code* c) { EmitSetValueReal(c, "vd_ratio", 1.0); },
         "#define VD_LIST \\\n\tVD_SET_VALUE(vd_ratio, 0x3f800000);"},
        {"real rounded to single", [](Code* c) { EmitSetValueReal(c, "vd_r", -0.1); },
         "#define VD_LIST \\\n\tVD_SET_VALUE(vd_r, 0xbdcccccd);"},
        {"text", [](Code* c) { EmitSetValueText(c, "vd_pinOC0A", "VD_PORT(D, 6)"); },
         "#define VD_LIST \\\n\tVD_SET_VALUE(vd_pinOC0A, VD_PORT(D, 6));"},
        {"percent in a name is kept", [](Code* c) { EmitSetValue(c, "a%sb", 3); },
         "#define VD_LIST \\\n\tVD_SET_VALUE(a%sb, 3);"},
        {"two lines",
         [](Code* c) {
             // The continuation comes before each entry, not after it, so the last line ends
             // without a backslash and the define stops there.
             EmitSetValue(c, "a", 1);
             EmitSetValueText(c, "b", "x");
         },
         "#define VD_LIST \\\n\tVD_SET_VALUE(a, 1); \\\n\tVD_SET_VALUE(b, x);"},
    };
    for (auto& c : cases) EXPECT_EQ(TextOf(c.emit), c.text) << c.what;
}

// Null and empty names count alike, even with a prefix given; a lone continuation would already
// break the comparison.
TEST(SetValue, NoNameWritesNothing) {
    std::function<void(Code*)> emits[] = {
        [](Code* c) { EmitRequestMacro(c, nullptr, true); },
        [](Code* c) { EmitRequestMacro(c, "", false, "p"); },
        [](Code* c) { EmitSetValue(c, "", 1); },
        [](Code* c) { EmitSetValue(c, nullptr, 1); },
        [](Code* c) { EmitSetValueInt(c, "", -1); },
        [](Code* c) { EmitSetValueReal(c, nullptr, 2.5); },
        [](Code* c) { EmitSetValueText(c, "", "x"); },
    };
    for (auto& emit : emits) EXPECT_EQ(TextOf(emit), "#define VD_LIST");
}
