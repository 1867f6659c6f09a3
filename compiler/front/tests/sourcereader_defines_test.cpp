// The source reader's table of defined conditional-compilation symbols.
#include <gtest/gtest.h>

#include "common/util/dtype.h"
#include "compiler/core/symtab.h"
#include "compiler/front/sourcereader.h"
#include "compiler/model/constant.h"

namespace {

TEST(SourceReaderDefines, DefineFindUndefineTake) {
    SourceReader reader;
    EXPECT_EQ(reader.FindDefine("X"), nullptr);
    EXPECT_FALSE(reader.UndefineSymbol("X"));
    auto* x = new Constant("Debug", DtypeIntegral, 1u, nullptr);
    EXPECT_TRUE(reader.DefineSymbol(x));
    EXPECT_EQ(reader.FindDefine("DEBUG"), x);
    EXPECT_EQ(reader.FindDefine(""), nullptr);
    // A second definition of the name takes the place of the first.
    auto* y = new Constant("debug", DtypeIntegral, 2u, nullptr);
    EXPECT_TRUE(reader.DefineSymbol(y));
    EXPECT_EQ(reader.FindDefine("Debug"), y);
    EXPECT_TRUE(reader.DefineSymbol(new Constant("Other", DtypeIntegral, 3u, nullptr)));
    EXPECT_TRUE(reader.UndefineSymbol("DEBUG"));
    EXPECT_EQ(reader.FindDefine("Debug"), nullptr);
    SymTab* table = reader.TakeDefines();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Count(), 1);
    EXPECT_EQ(reader.FindDefine("Other"), nullptr);
    delete table;
    // A table still held is deleted with the reader.
    reader.DefineSymbol(new Constant("Kept", DtypeIntegral, 4u, nullptr));
}

}  // namespace
