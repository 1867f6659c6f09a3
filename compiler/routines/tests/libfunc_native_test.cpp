// One set of library calls on both back ends: their TQVM code run in the interpreter and
// their C text built with avr-gcc against the runtime and run in the simulated
// ATmega328P print the same values.
#include "compiler/routines/tests/lib_fixture.h"

#include <functional>

#include "runtime/tests/native_run.h"
#include "testing/support/files.h"

namespace {

// The runtime's console call of a value of a type, around its C text.
std::string SendText(int32_t type, const std::string& value) {
    // Int and UInt share one call, as do Long and ULong; the second argument, 1 or 0, tells the
    // signed type from the unsigned one. A type without a case of its own goes out as a String, so
    // a new numeric type needs a line here.
    switch (type) {
    case DtypeBool: return "vdSendBoolVal(" + value + ")";
    case DtypeByte: return "vdSendByteVal(" + value + ")";
    case DtypeInt: return "vdSendWordVal(" + value + ", 1)";
    case DtypeUInt: return "vdSendWordVal(" + value + ", 0)";
    case DtypeLong: return "vdSendDwordVal(" + value + ", 1)";
    case DtypeULong: return "vdSendDwordVal(" + value + ", 0)";
    case DtypeSng: return "vdSendFloatValDef(" + value + ")";
    default: return "vdSendString(" + value + ")";
    }
}

// The interpreter ends a printed line with a bare newline, so the carriage returns of the console
// output must go before the two texts can be compared. The text is taken by value; the caller's
// copy keeps its returns.
std::string WithoutReturns(std::string text) {
    for (size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r'))
        text.erase(at, 1);
    return text;
}

class LibNativeTest : public LibTest {
protected:
    // A call inside another call's arguments: the outer call owns it.
    ExprTerm* Inner(const char* name, Expression* first, Expression* second) {
        // Built by hand and not through Call: the fixture keeps the calls made there, and an inner
        // one would then have two owners.
        auto* list = new ExprList(first);
        list->Append(second, false);
        ExprTerm* term = ExprTerm::NewName(Caller()->Body(), name, list, true, true);
        term->SetContext(Caller()->Body(), Caller());
        return term;
    }
};

TEST_F(LibNativeTest, BothBackEndsPrintTheSameValues) {
    // c and vm must describe the same start value: c is the C definition, vm the assembler lines
    // that store the value at address. Nothing here checks the pair, so a change to one needs the
    // same change in the other.
    struct Input {
        const char* name;
        int32_t type;
        uint32_t address;
        const char* c;
        const char* vm;
    };
    // The VM lines hold raw bit patterns in decimal. -300 is 65536 - 300 = 65236, -70000 is
    // 4294897296, and 2.75 is the single 0x40300000 = 1076887552. The four bytes of data are one
    // Long, 875770417 = 0x34333231, whose low byte 0x31 lands at the lowest address. The addresses
    // leave room for each size, so no store overwrites another variable.
    const Input inputs[] = {
        {"b", DtypeByte, 0x100, "uint8_t vv_b = 200;", "  PSHI_B 200\n  POPA_B 256\n"},
        {"i", DtypeInt, 0x102, "int16_t vv_i = -300;", "  PSHI_W 65236\n  POPA_W 258\n"},
        {"w", DtypeUInt, 0x104, "uint16_t vv_w = 0xBEEF;", "  PSHI_W 48879\n  POPA_W 260\n"},
        {"l", DtypeLong, 0x106, "int32_t vv_l = -70000L;", "  PSHI_D 4294897296\n  POPA_D 262\n"},
        {"s", DtypeSng, 0x10A, "float vv_s = 2.75f;", "  PSHI_D 1076887552\n  POPA_D 266\n"},
        {"f", DtypeBool, 0x10E, "uint8_t vv_f = 0xFF;", "  PSHI_B 255\n  POPA_B 270\n"},
        {"data", DtypeByte, 0x110, "uint8_t vv_data[4] = {0x31, 0x32, 0x33, 0x34};",
         "  PSHI_D 875770417\n  POPA_D 272\n"},
    };
    std::string setup, globals;
    for (const Input& in : inputs) {
        if (std::string(in.name) == "data")
            Var(in.name, in.type, in.address, 1, 4);
        else
            Var(in.name, in.type, in.address);
        // The stores run again before each interpreted call, while the C globals are set up once
        // for the whole program. A case that changed a variable would therefore disturb the later
        // cases of the native run alone.
        setup += in.vm;
        globals += std::string(in.c) + "\n";
    }
    // A function and not a finished tree, because the call is built afresh for each back end, the
    // second time after the device has changed.
    struct Case {
        std::function<ExprTerm*()> call;
        int32_t type;
    };
    const Case cases[] = {
        {[this] { return Call("CInt", {Name("b")}); }, DtypeInt},
        {[this] { return Call("CLng", {Name("w")}); }, DtypeLong},
        {[this] { return Call("CuInt", {Name("s")}); }, DtypeUInt},
        {[this] { return Call("CByte", {Name("s")}); }, DtypeByte},
        {[this] { return Call("CSng", {Name("i")}); }, DtypeSng},
        {[this] { return Call("CuLng", {Name("i")}); }, DtypeULong},
        {[this] { return Call("HiByte", {Name("w")}); }, DtypeByte},
        {[this] { return Call("LoByte", {Name("w")}); }, DtypeByte},
        {[this] { return Call("HiWord", {Name("l")}); }, DtypeUInt},
        {[this] { return Call("LoWord", {Name("l")}); }, DtypeUInt},
        {[this] {
             // 0xBEEF shifted by 4 no longer fits 16 bits; as a UInt it leaves 0xEEF0.
             return Call("Shl", {Name("w"), Int(4)});
         },
         DtypeUInt},
        {[this] {
             // The sign must survive the shift: -300 by 2 gives -75 and not a large positive
             // number.
             return Call("Shr", {Name("i"), Int(2)});
         },
         DtypeInt},
        {[this] {
             return Call("IIf", {Name("f"), Name("i"), Int(7)});
         },
         DtypeInt},
        {[this] { return Call("CBool", {Name("b")}); }, DtypeBool},
        {[this] {
             return Call("GetBit", {Name("w"), Int(1)});
         },
         DtypeByte},
        {[this] { return Call("Len", {Str("abcde")}); }, DtypeInt},
        {[this] {
             return Call("Mid", {Str("abcdef"), Int(2), Int(3)});
         },
         DtypeStr},
        {[this] {
             return Call("Left", {Str("abcdef"), Int(2)});
         },
         DtypeStr},
        {[this] { return Call("UCase", {Str("MiXed")}); }, DtypeStr},
        {[this] {
             // Positions count from 1, so the match is at 3.
             return Call("StrFind", {Str("abcabc"), Str("ca")});
         },
         DtypeByte},
        {[this] {
             return Call("Asc", {Str("abc"), Int(3)});
         },
         DtypeByte},
        {[this] { return Call("Chr", {Name("b")}); }, DtypeStr},
        {[this] { return Call("Trim", {Str("  x  ")}); }, DtypeStr},
        // strings and conversions the runtime computes
        {[this] {
             return Call("StrReplace", {Str("a-b-c-d"), Str("-"), Str("+"), Int(3), Int(2)});
         },
         DtypeStr},
        {[this] {
             return Call("StrReplace",
                         {Str("aXbxc"), Str("x"), Str("--"), Int(1), Int(9), Name("f")});
         },
         DtypeStr},
        {[this] { return Call("CStrHex", {Name("w")}); }, DtypeStr},
        {[this] { return Call("CStrHex", {Name("l")}); }, DtypeStr},
        // A text known only at run time (Left of the whole text, by a variable count).
        {[this] { return Call("CInt", {Inner("Left", Str(" &H1F"), Name("w"))}); }, DtypeInt},
        {[this] { return Call("CLng", {Inner("Left", Str("-70000x"), Name("w"))}); }, DtypeLong},
        {[this] { return Call("CSng", {Inner("Left", Str("2.5e1"), Name("w"))}); }, DtypeSng},
        // arithmetic
        {[this] {
             return Call("Max", {Name("i"), Int(7)});
         },
         DtypeInt},
        {[this] {
             return Call("Min", {Name("l"), Int(-5)});
         },
         DtypeLong},
        {[this] {
             // The comparison has to be unsigned: read as an Integer, 0xBEEF would be -16657 and 7
             // would win.
             return Call("Max", {Name("w"), Int(7)});
         },
         DtypeUInt},
        {[this] { return Call("Signum", {Name("i")}); }, DtypeInt},
        {[this] { return Call("Sqr", {Name("s")}); }, DtypeSng},
        {[this] { return Call("Fix", {Name("s")}); }, DtypeSng},
        {[this] { return Call("Fraction", {Name("s")}); }, DtypeSng},
        {[this] { return Call("Exp", {Name("s")}); }, DtypeSng},
        {[this] { return Call("CByte", {Name("i")}); }, DtypeByte},
        {[this] { return Call("CByte", {Name("l")}); }, DtypeByte},
        // bits and CRCs
        {[this] { return Call("FlipBits", {Name("b")}); }, DtypeByte},
        {[this] {
             return Call("ParityCheck", {Name("b"), Name("f")});
         },
         DtypeBool},
        {[this] {
             return Call("MakeWord", {Name("b"), Int(7)});
         },
         DtypeUInt},
        {[this] {
             return Call("MakeDWord", {Name("w"), Int(3)});
         },
         DtypeULong},
        {[this] {
             // Nibble 0 is the lowest, so nibble 3 of 0xBEEF is 0xB.
             return Call("GetNibble", {Name("w"), Int(3)});
         },
         DtypeByte},
        {[this] {
             return Call("CRC16", {Name("data"), Int(4), Int(0x1021), Int(0xFFFF), Int(0)});
         },
         DtypeUInt},
        {[this] {
             // Typed as ULong because 0xFFFFFFFF lies outside the range of a signed 32-bit
             // constant.
             return Call("CRC32", {Name("data"), Int(4), Typed(DtypeULong, 0x04C11DB7),
                                   Typed(DtypeULong, 0xFFFFFFFF), Int(1)});
         },
         DtypeULong},
    };
    // One printed line per case, in the order of the table. The native program is put together in
    // the same order, which lets the two outputs be compared as whole texts.
    std::string interpreted;
    for (const Case& c : cases) {
        ExprTerm* call = c.call();
        ASSERT_EQ(Check(call), 0) << Dump(call) << MessageLines();
        interpreted += Run(call, c.type, setup);
    }
    // The switch to C must wait until the interpreted pass is over, since code type and device are
    // settings of the one compiler both passes use.
    UseDevice(CodeTypeC, "ATmega328P");
    std::string body;
    for (const Case& c : cases) {
        ExprTerm* call = c.call();
        ASSERT_EQ(Check(call), 0) << Dump(call) << MessageLines();
        body += "\t" + SendText(c.type, CText(call, c.type)) + "; vdSendCRLF();\n";
    }
    // Written after the loop, when the C text of the calls exists and their literals are known,
    // yet placed ahead of vf_Main in the program, because C needs the table declared before its
    // use.
    Code table(CodeTypeC);
    main->WriteStringTable(&table, false, true);
    // Start-up code comes first, then the string table, the globals and vf_Main with the calls.
    // main calls nothing from the table itself, but it needs vf_Main declared above it, as the
    // definition stands at the very end.
    const std::string program =
        "#include \"vandrel.h\"\n"
        "#define VD_SYM_REQUEST_LIST VD_REQUEST_ENTRY(vdSysInit);\n"
        "#define VD_SET_VALUE_LIST VD_SET_VALUE(vd_mainTaskAddr, vf_Main); "
        "VD_SET_VALUE(vd_defBaudDiv, 103);\n"
        "vdPersistData_t vdSysData VD_SYS_EEMEM = { 0, VD_TRUE };\n"
        // The console's sender, named as the compiler's table names it for the linker.
        "const vdAddress_t vd_mapSymFix[] = { (vdAddress_t)&vdSendByteHW };\n"
        "VD_MAP_SYM_FIX;\n"
        "void VD_NAKED VD_USED VD_INIT8\nvdOpenCom1(void)\n{\n"
        "\tvdInitComN(1, VD_WORD_VAL(vd_defBaudDiv), NULL, NULL);\n\tsei();\n}\n"
        "VD_INIT_MAIN(vd_init_lib, (uint8_t *)0, 256)\n{\n}\n"
        "void vf_Main(void);\nint\nmain(void)\n{\n\tVD_SYM_REQUEST_LIST\n\tVD_SET_VALUE_LIST\n"
        "\tvd_init_lib();\n\tvdStartOnlyTask();\n\tfor(;;);\n}\n" +
        TextOf(table) + globals + "void\nvf_Main(void)\n{\n" + body + "}\n";
    vdtest::ScratchDir dir("vdlib");
    vdtest::WriteText(dir / "calls.c", program);
    vdtest::NativeRun native =
        vdtest::BuildAndRunNative(dir.Path(), {"calls.c"}, "atmega328p", 16000000);
    // A failed build ends the test here with the build log and the source, before the status and
    // output of a run are looked at.
    ASSERT_TRUE(native.built) << native.buildLog << "\n" << program;
    ASSERT_EQ(native.run.status, 0) << native.run.err;
    // Line n of either text belongs to case n, so the first differing line names the call that the
    // back ends disagree on.
    EXPECT_EQ(WithoutReturns(native.run.out), interpreted) << program;
}

}  // namespace
