#include "common/util/strings.h"
#include "compiler/core/containers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

int a, b, c, d;  // objects whose addresses the pointer lists hold

std::vector<void*> Items(const ObjPtrList& list) {
    std::vector<void*> items;
    for (int i = 0; i < list.Count(); ++i) items.push_back(list.GetAt(i));
    return items;
}

std::vector<int32_t> Values(const ValList& list) {
    std::vector<int32_t> values;
    for (int i = 0; i < list.Count(); ++i) values.push_back(list.GetAt(i));
    return values;
}

std::vector<std::string> Strings(const StringList& list) {
    std::vector<std::string> strings;
    for (int i = 0; i < list.Count(); ++i) strings.emplace_back(list.GetAt(i));
    return strings;
}

// A list of a few items takes a few slots: the first ones double up to the increment,
// and the items stay in order through each step.
TEST(ObjList, AShortListTakesFewSlots) {
    ObjPtrList list(0, 20);
    static int items[20];
    const struct {
        int count;
        int capacity;
    } steps[] = {{1, 4}, {4, 4}, {5, 8}, {9, 16}, {17, 20}, {20, 20}};
    for (const auto& step : steps) {
        while (list.Count() < step.count) list.Push(&items[list.Count()]);
        EXPECT_EQ(list.capacity, step.capacity) << step.count << " items";
    }
    for (int i = 0; i < 20; ++i) EXPECT_EQ(list.GetAt(i), &items[i]);
    ObjPtrList slow(0, 1);
    slow.Push(&a);
    EXPECT_EQ(slow.capacity, 1);  // an increment below the first size holds
}

TEST(ObjList, GrowsByTheIncrementAndNeverShrinks) {
    ObjPtrList list(0, 20);
    EXPECT_EQ(list.capacity, 0);
    EXPECT_EQ(list.items, nullptr);
    for (int i = 0; i < 20; ++i) list.Push(&a);
    EXPECT_EQ(list.capacity, 20);
    list.Push(&b);
    EXPECT_EQ(list.capacity, 40);
    EXPECT_EQ(list.GetAt(20), &b);
    EXPECT_EQ(list.GetAt(0), &a);  // old slots were carried over
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.capacity, 40);

    ObjPtrList preset(5, 20);
    EXPECT_EQ(preset.capacity, 5);
    EXPECT_NE(preset.items, nullptr);

    // One request may take several steps.
    ObjPtrList big(0, 3);
    big.Reserve(10);
    EXPECT_EQ(big.capacity, 12);
    EXPECT_EQ(big.Count(), 0);

    // A non-positive increment still grows, one slot at a time.
    ValList single(0, 0);
    for (int i = 0; i < 3; ++i) single.Add(i);
    EXPECT_EQ(single.capacity, 3);
    EXPECT_EQ(Values(single), (std::vector<int32_t>{0, 1, 2}));
}

// A long list grows by an eighth of its capacity: filling it copies each slot only a
// few times, where steps of 20 would copy the list five thousand times.
TEST(ObjList, ALongListGrowsByAnEighth) {
    ValList list(0, 20);
    int growths = 0;
    for (int i = 0, last = 0; i < 100000; ++i) {
        list.Add(i);
        if (list.capacity != last) growths++, last = list.capacity;
    }
    EXPECT_LT(growths, 100);
    EXPECT_LE(list.capacity, 100000 + 100000 / 8 + 20);
    EXPECT_EQ(list.GetAt(99999), 99999);
    EXPECT_EQ(list.GetAt(0), 0);
}

TEST(ObjList, ReserveThenAppendFrom) {
    ObjPtrList list(20, 20), other(0, 20);
    for (int i = 0; i < 15; ++i) list.Push(&a);
    list.Reserve(10);
    EXPECT_EQ(list.capacity, 40);
    EXPECT_EQ(list.Count(), 15);

    for (int i = 0; i < 10; ++i) other.Push(i % 2 ? &b : &c);
    list.AppendFrom(other, 0);
    EXPECT_EQ(list.Count(), 25);
    EXPECT_EQ(list.GetAt(15), &c);
    EXPECT_EQ(list.GetAt(24), &b);

    list.AppendFrom(other, 8);  // the tail only
    EXPECT_EQ(list.Count(), 27);
    list.AppendFrom(other, 10);  // nothing from the end or before the start
    list.AppendFrom(other, -1);
    EXPECT_EQ(list.Count(), 27);
}

TEST(ObjList, RemoveAndInsertRanges) {
    ObjPtrList list;
    EXPECT_FALSE(list.RemoveAt(0));  // no array yet
    list.RemoveRange(0, 1);
    for (int* p : {&a, &b, &c, &d}) list.Push(p);
    list.RemoveRange(1, 10);  // cut to the end
    EXPECT_EQ(Items(list), (std::vector<void*>{&a}));
    for (int* p : {&b, &c}) list.Push(p);
    list.InsertGap(1, 2);
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(list.GetAt(3), &b);
    list.InsertGap(-1, 1);
    list.InsertGap(0, 0);
    EXPECT_EQ(list.Count(), 5);
    EXPECT_TRUE(list.RemoveAt(1));
    EXPECT_TRUE(list.RemoveAt(1));
    EXPECT_FALSE(list.RemoveAt(3));
    EXPECT_FALSE(list.RemoveAt(-1));
    EXPECT_EQ(Items(list), (std::vector<void*>{&a, &b, &c}));
}

TEST(ObjPtrList, AddFindSetAndRemove) {
    ObjPtrList list;
    EXPECT_EQ(list.Pop(), nullptr);
    EXPECT_EQ(list.IndexOf(&a), -1);
    EXPECT_EQ(list.Add(&a), 0);
    EXPECT_EQ(list.Add(&b), 1);
    EXPECT_EQ(list.Add(&a, true), 0);  // already present: not appended
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Add(&a), 2);  // without the flag: appended again

    list.InsertAt(0, &c);             // front
    list.InsertAt(list.Count(), &d);  // end
    list.InsertAt(9, &d);             // outside: nothing
    list.InsertAt(-1, &d);
    EXPECT_EQ(Items(list), (std::vector<void*>{&c, &a, &b, &a, &d}));
    EXPECT_EQ(list.IndexOf(&a), 1);
    EXPECT_EQ(list.IndexOf(nullptr), -1);
    EXPECT_EQ(list.GetAt(5), nullptr);

    EXPECT_TRUE(list.Remove(&a));  // the first occurrence
    EXPECT_EQ(Items(list), (std::vector<void*>{&c, &b, &a, &d}));
    EXPECT_FALSE(list.Remove(nullptr));
    EXPECT_TRUE(list.Contains(&a));
    EXPECT_EQ(list.Pop(), &d);
    EXPECT_FALSE(list.Contains(&d));

    list.SetAt(0, &d);
    list.SetAt(7, &d);                // beyond the end without grow: refused
    list.SetAtIfNotNull(1, nullptr);  // null: nothing
    list.SetAtIfNotNull(1, &d);
    EXPECT_EQ(Items(list), (std::vector<void*>{&d, &d, &a}));

    ObjPtrList grown;
    grown.SetAt(5, &a, true);
    EXPECT_EQ(Items(grown), (std::vector<void*>{nullptr, nullptr, nullptr, nullptr, nullptr, &a}));
    grown.SetAt(-1, &a, true);
    EXPECT_EQ(grown.Count(), 6);
}

int CompareByTarget(const void* x, const void* y) {
    int p = **static_cast<int*const*>(x), q = **static_cast<int*const*>(y);
    return (p > q) - (p < q);
}

TEST(ObjList, SortsWithTheComparator) {
    ValList values;
    for (int32_t v : {5, INT32_MIN, 0, INT32_MAX, -7, 5}) values.Add(v);
    values.Sort();
    EXPECT_EQ(Values(values), (std::vector<int32_t>{INT32_MIN, -7, 0, 5, 5, INT32_MAX}));

    int three = 3, one = 1, two = 2;
    ObjPtrList list;
    for (int* p : {&three, &one, &two}) list.Push(p);
    list.Sort();  // no comparator installed: unchanged
    EXPECT_EQ(list.GetAt(0), &three);
    list.SortWith(CompareByTarget);
    EXPECT_EQ(Items(list), (std::vector<void*>{&one, &two, &three}));

    ObjSlot low = INT32_MIN, high = INT32_MAX;
    EXPECT_LT(CompareInts(&low, &high), 0);
    EXPECT_GT(CompareInts(&high, &low), 0);
    EXPECT_GT(CompareInts(nullptr, &high), 0);  // null after every value
    EXPECT_LT(CompareInts(&low, nullptr), 0);
    EXPECT_EQ(CompareInts(nullptr, nullptr), 0);
}

TEST(ValList, StoresValues) {
    ValList list;
    EXPECT_EQ(list.Top(), 0);
    EXPECT_FALSE(list.Contains(0));
    list.SetAt(3, 42);
    EXPECT_EQ(Values(list), (std::vector<int32_t>{0, 0, 0, 42}));
    list.SetAt(-1, 9);
    EXPECT_EQ(list.Count(), 4);
    list.InsertAt(1, -5);
    list.InsertAt(list.Count(), 7);
    list.InsertAt(10, 8);
    EXPECT_EQ(Values(list), (std::vector<int32_t>{0, -5, 0, 0, 42, 7}));
    EXPECT_EQ(list.Top(), 7);
    EXPECT_TRUE(list.Contains(-5));
    EXPECT_FALSE(list.Contains(8));
    EXPECT_EQ(list.GetAt(6), 0);

    ValList tail;
    tail.Append(list);
    tail.Append(ValList());
    EXPECT_EQ(Values(tail), Values(list));
    EXPECT_EQ(tail.Push(INT32_MIN), 6);
    EXPECT_EQ(tail.Top(), INT32_MIN);
}

TEST(StringList, FindsExactlyOrIgnoringCase) {
    StringList exact(false), folded(true);
    for (StringList* list : {&exact, &folded}) {
        list->Add("Alpha");
        list->Add("beta");
    }
    EXPECT_EQ(exact.Find("ALPHA"), -1);
    EXPECT_EQ(folded.Find("ALPHA"), 0);
    EXPECT_EQ(folded.FindN("BETAMAX", 4), 1);
    EXPECT_EQ(folded.FindN("BET", 3), -1);  // lengths must match
    EXPECT_EQ(folded.Find(""), -1);
    EXPECT_EQ(folded.FindN(nullptr, 3), -1);

    EXPECT_FALSE(folded.AddUnique("BETA"));
    EXPECT_TRUE(exact.AddUnique("BETA"));
    EXPECT_FALSE(exact.AddUnique(""));
    EXPECT_TRUE(folded.AddUniqueN("gammaray", 5));
    EXPECT_FALSE(folded.AddUniqueN("GAMMA", 5));
    EXPECT_EQ(Strings(folded), (std::vector<std::string>{"Alpha", "beta", "gamma"}));

    folded.AddAll(exact);  // BETA is already there, ignoring case
    EXPECT_EQ(folded.Count(), 3);

    const char* stored = folded.Intern("ALPHA");
    EXPECT_EQ(stored, folded.GetAt(0));
    EXPECT_STREQ(folded.Intern("delta"), "delta");
    EXPECT_EQ(folded.Count(), 4);
    EXPECT_EQ(folded.Intern(""), nullptr);
}

TEST(StringList, OwnsItsStrings) {
    StringList list;
    char text[] = "copied";
    list.Add(text);
    text[0] = 'X';
    EXPECT_STREQ(list.GetAt(0), "copied");
    list.Add(StrDupN("taken"), false);
    list.Add(StrDupN("popped"), false);
    OwnedStr popped(static_cast<char*>(list.Pop()));  // Pop hands the string back
    EXPECT_STREQ(popped.get(), "popped");

    EXPECT_TRUE(list.Replace(0, "replaced"));
    EXPECT_TRUE(list.Replace(1, StrDupN("taken again"), false));
    EXPECT_FALSE(list.Replace(2, "x"));
    EXPECT_EQ(Strings(list), (std::vector<std::string>{"replaced", "taken again"}));

    list.Add("third");
    EXPECT_TRUE(list.RemoveAt(0));
    EXPECT_FALSE(list.RemoveAt(-1));
    EXPECT_TRUE(list.Remove(list.GetAt(1)));  // through the list's own RemoveAt
    EXPECT_EQ(Strings(list), (std::vector<std::string>{"taken again"}));
    // The rest is freed by the destructor; the leak checker watches all of this.
}

TEST(StringList, JoinsNonEmptyParts) {
    StringList list;
    EXPECT_EQ(list.Join(','), nullptr);
    for (const char* s : {"x", "", "y"}) list.Add(s);
    EXPECT_EQ(std::string(OwnedStr(list.Join(',')).get()), "x,y");
    list.Clear();
    list.Add("");
    EXPECT_EQ(std::string(OwnedStr(list.Join(',')).get()), "");
}

// The index answers as a scan of the list would, before and after it takes its set at
// the seventeenth item, through removals and replacements (a phi's sources change so).
TEST(DistinctIndex, AnswersAsTheListDoesThroughEveryChange) {
    int objects[60];
    std::vector<int*> list;
    DistinctIndex<int> index;
    auto agrees = [&] {
        for (int* object = objects; object != objects + 60; ++object) {
            const bool listed = std::find(list.begin(), list.end(), object) != list.end();
            if (index.Contains(list.data(), list.size(), object) != listed) return false;
        }
        return true;
    };
    for (int i = 0; i < 40; i++) {
        list.push_back(&objects[i]);
        index.Added(list.data(), list.size(), list.back());
        ASSERT_TRUE(agrees()) << "after adding item " << i;
    }
    for (int i = 0; i < 30; i += 3) {  // removed, and one not listed put in its place
        index.Removed(list[i]);
        list.erase(list.begin() + i);
        index.Removed(list[i]);
        list[i] = &objects[40 + i / 3];
        index.Added(list.data(), list.size(), list[i]);
        ASSERT_TRUE(agrees()) << "after changing item " << i;
    }
    list.clear();
    DistinctIndex<int> shortList;  // a short list only scans: removal needs no set
    list = {&objects[0], &objects[1]};
    shortList.Removed(&objects[2]);
    EXPECT_TRUE(shortList.Contains(list.data(), list.size(), &objects[1]));
    EXPECT_FALSE(shortList.Contains(list.data(), list.size(), &objects[2]));
}

TEST(SplitString, KeepsUniquePiecesInOrder) {
    const struct {
        const char* text;
        bool trim;
        std::vector<std::string> pieces;
    } cases[] = {
        {" a, B ,b,,c ", true, {"a", "B", "c"}},
        {" a, B ,b,,c ", false, {" a", " B ", "b", "c "}},
        {";x;;y;", true, {"x", "y"}},
        {"   ", true, {}},
        {"one", false, {"one"}},
    };
    for (const auto& c : cases) {
        std::unique_ptr<StringList> list(SplitString(c.text, c.text[0] == ';' ? ';' : ',', c.trim));
        ASSERT_NE(list, nullptr) << c.text;
        EXPECT_TRUE(list->caseInsensitive);
        EXPECT_EQ(Strings(*list), c.pieces) << c.text << (c.trim ? " trimmed" : "");
    }
    EXPECT_EQ(SplitString("", ',', true), nullptr);
    EXPECT_EQ(SplitString(nullptr, ',', true), nullptr);
}

}  // namespace
