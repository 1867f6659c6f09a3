#include "compiler/core/namestore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/util/strings.h"

// Equal texts share one stored text; texts that differ in case or length do not, so that a
// name keeps the spelling it was written with.
TEST(NameStore, SharesEqualTextsOnly) {
    const char* first = StoreName("Counter");
    EXPECT_EQ(StoreName("Counter"), first);
    EXPECT_EQ(StoreName("Counter_x", 7), first);
    EXPECT_NE(StoreName("counter"), first);
    EXPECT_NE(StoreName("Count"), first);
    EXPECT_STREQ(StoreName("Counter", 4), "Coun");
    EXPECT_STREQ(StoreName(nullptr), "");
    EXPECT_EQ(StoreName(""), StoreName(nullptr));
    char* adopted = StrDupN("Counter");
    EXPECT_EQ(StoreNameAndFree(adopted), first);
    EXPECT_EQ(StoreNameAndFree(nullptr), nullptr);
}

// Texts stay where they were stored while the store grows past many chunks and tables,
// long texts among them.
TEST(NameStore, StoredTextsStayPut) {
    std::vector<std::pair<std::string, const char*>> stored;
    for (int i = 0; i < 40000; i++) {
        std::string text = "name" + std::to_string(i);
        if (i % 997 == 0) text.append(20000, 'x');
        stored.emplace_back(text, StoreName(text.c_str()));
    }
    for (const auto& [text, pointer] : stored) {
        ASSERT_STREQ(pointer, text.c_str());
        ASSERT_EQ(StoreName(text.c_str()), pointer);
    }
}
