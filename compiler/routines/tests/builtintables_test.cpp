// The built-in tables: order and terminators (the halving search depends on them), the
// searches, the routine ids and signatures as the library checks read them, and the
// target types the table codes stand for.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "common/util/dtype.h"
#include "compiler/core/compiler.h"
#include "compiler/routines/builtintables.h"
#include "compiler/target/devtables.h"

namespace {

// Returns a lowered copy, so the table's own text stays untouched. The cast to unsigned char is
// needed because std::tolower is undefined for negative values, which a plain char may hold.
std::string Lower(const char* text) {
    std::string s(text);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Upper(const char* text) {
    std::string s(text);
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Every row before the terminator has a name greater than the one before it, and every
// row is found by its own name in any case.
template <class Row, uint32_t N, class Find>
void ExpectSortedAndFound(const Row (&table)[N], Find find, const char* tableName) {
    // The loop stops one row short of N because the last element is the terminator, checked
    // separately below. A failed ASSERT leaves only this helper, so the caller still goes on to
    // its next table.
    for (uint32_t i = 0; i + 1 < N; i++) {
        ASSERT_NE(table[i].name[0], '\0') << tableName << " row " << i;
        if (i > 0) {
            // The comparison must be strictly below zero, so two names that differ only in case
            // count as duplicates and fail too.
            EXPECT_LT(CompareUpper(table[i - 1].name, table[i].name), 0)
                << tableName << ": " << table[i - 1].name << " before " << table[i].name;
        }
        // Addresses are compared, not contents: the search has to return this very row, since
        // callers may step from it to its neighbour.
        EXPECT_EQ(find(table[i].name), &table[i]) << table[i].name;
        EXPECT_EQ(find(Lower(table[i].name).c_str()), &table[i]) << table[i].name;
        EXPECT_EQ(find(Upper(table[i].name).c_str()), &table[i]) << table[i].name;
    }
    EXPECT_STREQ(table[N - 1].name, "") << tableName;
}

void ExpectEmptyTerminator(const BuiltInRow& row) {
    EXPECT_STREQ(row.name, "");
    EXPECT_EQ(row.type, 0);
    EXPECT_EQ(row.value, 0);
    EXPECT_EQ(row.flags, 0u);
    EXPECT_EQ(row.extra, 0);
    // Null and an empty string are different values in this column: the Timer3Busy row, for one,
    // holds "" here, while the terminator must hold null.
    EXPECT_EQ(row.cExpression, nullptr);
    EXPECT_EQ(row.minimumFirmware, nullptr);
}

}  // namespace

TEST(BuiltInTables, SortedTerminatedAndSearchable) {
    ExpectSortedAndFound(BuiltInConstTable, FindBuiltInConst, "constants");
    ExpectSortedAndFound(SysVarTable, FindSysVar, "system variables");
    ExpectSortedAndFound(LedPinTable, FindLedPin, "LED pins");
    ExpectSortedAndFound(LibRoutineTable, FindLibRoutine, "routines");
    // The count constants leave out the terminator, so indexing a table with its count lands
    // exactly on the closing row.
    ExpectEmptyTerminator(BuiltInConstTable[BuiltInConstCount]);
    ExpectEmptyTerminator(SysVarTable[SysVarCount]);
    ExpectEmptyTerminator(LedPinTable[LedPinCount]);
    // Routine rows have another layout and get their own checks. Their terminator carries
    // LibRoutineIdEnd, one past the highest id in use, instead of zero, because 0 is the id of a
    // real routine.
    const LibRoutineRow& end = LibRoutineTable[LibRoutineCount];
    EXPECT_EQ(end.routineId, LibRoutineIdEnd);
    EXPECT_STREQ(end.parameterSignature, "");
    EXPECT_EQ(end.flags, 0u);
}

TEST(BuiltInTables, SearchesIgnoreCaseAndNeverMatchTheTerminator) {
    for (const char* name : {"TQSUNDAY", "tqsunday", "tqSunday"}) {
        const BuiltInRow* row = FindBuiltInConst(name);
        ASSERT_NE(row, nullptr) << name;
        EXPECT_EQ(row->value, 1);
        EXPECT_EQ(row->flags, 0x2u);
    }
    // Names must match in full: "mid$" fails although "Mid" exists, and "Console" fails although
    // it begins "Console.Read". The star of "*mid" is part of the name, which keeps it apart from
    // "Mid".
    const struct {
        const char* name;
        bool found;
    } cases[] = {
        {"", false},        {nullptr, false},    {"tqSundays", false},
        {"tqSunda", false}, {"*mid", true},      {"Mid", true},
        {"mid$", false},    {"tqcmdmode", true}, {"console.read", true},
        {"Console", false}, {"wifi.SCAN", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindLibRoutine(c.name) != nullptr, c.found) << (c.name ? c.name : "(null)");
    // The empty name equals the terminator's name, so a search that let the closing row take part
    // would return it here instead of null.
    EXPECT_EQ(FindSysVar(""), nullptr);
    EXPECT_EQ(FindLedPin("redled")->value, 2);
    EXPECT_EQ(FindSysVar("seedprng")->cExpression, std::string("vdSeedPRNG"));
}

// Rows as the later lookups, checks and generators read them, column by column.
TEST(BuiltInTables, RowsKeepEveryColumn) {
    // Rows hold the name without the "Register." prefix that programs write before it.
    const BuiltInRow* echo = FindSysVar("Console.Echo");
    ASSERT_NE(echo, nullptr);
    EXPECT_EQ(echo->type, DtypeBool);
    EXPECT_EQ(echo->value, 31);
    EXPECT_EQ(echo->flags, 0x80122u);
    EXPECT_EQ(echo->extra, 16);
    EXPECT_STREQ(echo->cExpression, "vdIOFlags1&VD_IOF_CONSOLE_ECHO");
    EXPECT_EQ(echo->minimumFirmware, nullptr);
    // The table keeps the target-dependent code as it is; ResolveTypeCode turns it into a real
    // type once a device is set.
    EXPECT_EQ(FindSysVar("RxQueue")->type, DtypeTargetAddr);
    EXPECT_STREQ(FindSysVar("Timer3Busy")->cExpression, "");
    EXPECT_STREQ(FindSysVar("FaultData2")->minimumFirmware, "1.3.0");
    EXPECT_EQ(FindBuiltInConst("true")->type, DtypeBool);
    EXPECT_EQ(FindBuiltInConst("taskHalted")->value, 255);

    const LibRoutineRow* bus = FindLibRoutine("BusRead");
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(bus->routineId, 206);
    EXPECT_EQ(bus->result, DtypeSub);
    // Read as four parameters: I, then A passed by reference, then I, then an optional I.
    EXPECT_STREQ(bus->parameterSignature, "IA&II*");
    EXPECT_STREQ(bus->argumentForms, "upub/1");
    EXPECT_EQ(bus->vmBytes[0], 0xFE);
    EXPECT_EQ(bus->vmBytes[1], 0xB0);
    EXPECT_STREQ(bus->cName, "vdReadBus");
    EXPECT_EQ(bus->linkSymbol, nullptr);
    EXPECT_EQ(bus->flags, 0x10au);
    EXPECT_STREQ(bus->minimumFirmware, "1.5.6");
    const LibRoutineRow* fix = FindLibRoutine("FixUL");
    EXPECT_EQ(fix->vmBytes[0], 0x78);
    EXPECT_EQ(fix->vmBytes[1], 0x87);
    EXPECT_EQ(FindLibRoutine("Floor")->vmBytes[1], 0);
    // ACos has a fixed result type, while ASin follows the device: DtypeSng on the atmega328P,
    // DtypeDoub on the esp8266.
    EXPECT_EQ(FindLibRoutine("ACos")->result, DtypeSng);
    EXPECT_EQ(FindLibRoutine("ASin")->result, DtypeTargetDouble);
    EXPECT_EQ(FindLibRoutine("PortMask")->result, DtypeTargetPortMask);
    EXPECT_EQ(FindLibRoutine("CCodeAddr")->result, DtypeTargetCodeAddr);
    EXPECT_EQ(FindLibRoutine("IIf")->result, ResultArg2);
    EXPECT_EQ(FindLibRoutine("*Mid")->result, ResultMidAssign);
    EXPECT_STREQ(FindLibRoutine("PutEEPROM")->linkSymbol, "pmWrite");
    const char* scan = FindLibRoutine("Wifi.Scan")->enumNames;
    ASSERT_NE(scan, nullptr);
    EXPECT_STREQ(scan, "WifiScan_t");
    // The names lie back to back, each with its own null byte. "WifiScan_t" has 10 characters, so
    // the next name starts at offset 11.
    EXPECT_STREQ(scan + std::strlen(scan) + 1, "");  // the list ends with an empty name
}

// Ids 0 to 341 are all used but 16; only the three pairs share one.
TEST(BuiltInTables, RoutineIds) {
    std::map<int32_t, std::set<std::string>> byId;
    for (uint32_t i = 0; i < LibRoutineCount; i++)
        byId[LibRoutineTable[i].routineId].insert(LibRoutineTable[i].name);
    for (int32_t id = 0; id < LibRoutineIdEnd; id++)
        EXPECT_EQ(byId.count(id), id == 16 ? 0u : 1u) << id;
    // The loop above finds each id below the end except 16. With the size also equal to that
    // number, 341, no row can have an id outside the range.
    EXPECT_EQ(byId.size(), static_cast<size_t>(LibRoutineIdEnd - 1));
    for (const auto& [id, names] : byId)
        if (names.size() > 1) {
            EXPECT_TRUE(id == 101 || id == 191 || id == 43) << id << " " << *names.begin();
        }
    // operator[] inserts an empty set for a missing id, so these lookups must come after the size
    // check.
    EXPECT_EQ(byId[101], (std::set<std::string>{"GetEEPROM", "GetProgMem"}));
    EXPECT_EQ(byId[191], (std::set<std::string>{"PutEEPROM", "PutProgMem"}));
    EXPECT_EQ(byId[43], (std::set<std::string>{"TQCmdMode", "VMCmdMode"}));
}

// Each conversion routine is followed directly by its String form, which the lookup
// takes as the next row.
TEST(BuiltInTables, ConversionRoutinesPrecedeTheirStringForms) {
    for (int32_t id : {10, 13, 17, 19, 21, 26, 30, 51, 53}) {
        // The table is sorted by name, not by id, so finding an id takes a walk over all rows.
        const LibRoutineRow* row = nullptr;
        for (uint32_t i = 0; i < LibRoutineCount; i++)
            if (LibRoutineTable[i].routineId == id) row = &LibRoutineTable[i];
        ASSERT_NE(row, nullptr) << id;
        // Sorting puts the pair together: '$' comes before the letters, so "CByte$" falls between
        // "CByte" and "CByteArray". Reading row[1] stays in bounds even for the last routine,
        // where it is the terminator.
        EXPECT_EQ(std::string(row[1].name), std::string(row->name) + "$") << id;
    }
}

// Every signature is letters of the alphabet, each with at most one "&" or "(" and then
// at most one "*"; a digit names an existing enum name of its row.
TEST(BuiltInTables, SignaturesUseTheAlphabet) {
    const std::string letters = "$@ABCIJLPSUZabcdefijlnpqrstuvwxyz";
    for (uint32_t i = 0; i < LibRoutineCount; i++) {
        const LibRoutineRow& row = LibRoutineTable[i];
        // The body advances the pointer, one parameter per pass: "S&ww*" is taken as "S&", "w",
        // "w*". A surplus or misplaced mark, as in "w**", is read as the next letter and fails,
        // because no mark is in the alphabet.
        for (const char* p = row.parameterSignature; *p;) {
            char letter = *p++;
            if (std::isdigit(static_cast<unsigned char>(letter))) {
                const char* name = row.enumNames;
                ASSERT_NE(name, nullptr) << row.name;
                // Digit 0 means the first name, and each higher digit skips one more. The walk
                // stops at the empty name closing the list, so a digit that is too large fails the
                // check below instead of running past the end.
                for (int n = letter - '0'; n > 0 && *name; n--) name += std::strlen(name) + 1;
                EXPECT_NE(*name, '\0') << row.name;
            } else {
                EXPECT_NE(letters.find(letter), std::string::npos) << row.name << " " << letter;
            }
            if (*p == '&' || *p == '(') p++;
            if (*p == '*') p++;
        }
    }
}

// The target types are shared state: SetTargetDevice sets them, and the resolve functions read
// them without being given a compiler. Ids 55 and 56 stand for conversion to the data and code
// address types. On the atmega328P these are DtypeUInt and DtypeLong, giving ids 51 and 19; on the
// esp8266 both are DtypeULong, giving 53.
TEST(BuiltInTables, TargetTypesFollowTheDevice) {
    Compiler compiler(VANDREL_BIN_DIR "/vandrel");
    const struct {
        const char* device;
        int32_t real, codeAddr, dataAddr, portMask, cDataAddr, cCodeAddr;
    } cases[] = {
        {"atmega328P", DtypeSng, DtypeLong, DtypeUInt, DtypeByte, 51, 19},
        {"esp8266", DtypeDoub, DtypeULong, DtypeULong, DtypeUInt, 53, 53},
    };
    for (const auto& c : cases) {
        compiler.SetTargetDevice(LookupDeviceName(c.device), nullptr, nullptr);
        EXPECT_EQ(ResolveTypeCode(DtypeTargetDouble), c.real) << c.device;
        EXPECT_EQ(ResolveTypeCode(DtypeTargetCodeAddr), c.codeAddr) << c.device;
        EXPECT_EQ(ResolveTypeCode(DtypeTargetAddr), c.dataAddr) << c.device;
        EXPECT_EQ(ResolveTypeCode(DtypeTargetPortMask), c.portMask) << c.device;
        // Ordinary types and ids must pass through unchanged on both devices.
        EXPECT_EQ(ResolveTypeCode(DtypeSng), DtypeSng) << c.device;
        EXPECT_EQ(ResolveRoutineId(55), c.cDataAddr) << c.device;
        EXPECT_EQ(ResolveRoutineId(56), c.cCodeAddr) << c.device;
        EXPECT_EQ(ResolveRoutineId(19), 19) << c.device;
    }
    // An address type without a conversion routine keeps the id.
    SetTargetTypes(DtypeByte, DtypeSng);
    EXPECT_EQ(ResolveRoutineId(55), 55);
    // The shared types outlive this test, so they are set back to the atmega328P values of the
    // first case. Both calls are needed, as the loop ended with the code address and port mask
    // types of the esp8266.
    SetTargetTypes(DtypeUInt, DtypeSng);
    SetTargetCodeTypes(DtypeLong, DtypeByte);
}
