// Register and vector symbols: known addresses, own copies of their texts, and the
// alias walk through the register table.
#include <gtest/gtest.h>

#include <string>

#include "compiler/core/symtab.h"
#include "compiler/routines/regsym.h"

namespace {

// A register table of name -> alias rows ("" for none); the table owns the symbols.
struct RegTable {
    SymTab table{nullptr, SymTabLocal};
    RegSym* Add(const char* name, const char* alias, uint32_t address = 0x20) {
        auto* reg = new RegSym(name, 2, address, *alias ? alias : nullptr, 0);
        EXPECT_TRUE(table.Add(reg));
        return reg;
    }
};

TEST(RegSymTest, KeepsAddressAndOwnCopies) {
    std::string alias = "PORTB", cName = "TIMER0_OVF_vect";
    RegSym reg("PB", 5, 0x25, alias.c_str(), 0);
    VectSym vect("Timer0Ovf", 16, cName.c_str(), 0);
    alias = "changed";
    cName = "changed";
    EXPECT_TRUE(reg.AddressKnown());
    EXPECT_EQ(reg.Address(), 0x25u);
    EXPECT_EQ(reg.DataType(), 5);
    EXPECT_STREQ(reg.AliasName(), "PORTB");
    EXPECT_TRUE(vect.AddressKnown());
    EXPECT_EQ(vect.Address(), 16u);
    EXPECT_STREQ(vect.VectorCName(), "TIMER0_OVF_vect");
    VectSym bare("Reset", 0, nullptr, 0);
    EXPECT_EQ(bare.VectorCName(), nullptr);
}

TEST(RegSymTest, AliasWalkEndsAtPlainRegisterOrMissingName) {
    RegTable t;
    RegSym* plain = t.Add("TCNT1", "");
    RegSym* mid = t.Add("TCNT1W", "TCNT1");
    RegSym* top = t.Add("TIMER1", "tcnt1w");  // names are found without regard to case
    RegSym* dangling = t.Add("OCR9", "NOSUCH");
    RegSym* halfway = t.Add("OCR9A", "OCR9");
    for (RegSym* reg : {plain, mid, top, dangling, halfway}) reg->ResolveAlias();
    EXPECT_EQ(plain->AliasTarget(), nullptr);
    EXPECT_EQ(mid->AliasTarget(), plain);
    EXPECT_EQ(top->AliasTarget(), plain);
    EXPECT_EQ(dangling->AliasTarget(), nullptr);  // nothing found: no link to itself
    EXPECT_EQ(halfway->AliasTarget(), dangling);  // the last register found
}

TEST(RegSymTest, AliasCycleEnds) {
    RegTable t;
    RegSym* a = t.Add("A", "B");
    RegSym* b = t.Add("B", "C");
    RegSym* c = t.Add("C", "B");
    RegSym* self = t.Add("S", "S");
    a->ResolveAlias();
    b->ResolveAlias();
    self->ResolveAlias();
    EXPECT_EQ(a->AliasTarget(), c);  // B comes round again after C
    EXPECT_EQ(b->AliasTarget(), c);
    EXPECT_EQ(self->AliasTarget(), nullptr);
}

}  // namespace
