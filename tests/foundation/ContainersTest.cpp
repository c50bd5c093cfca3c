/*
 * Checks the Foundation-style containers and values against the behaviour the rest of the code
 * relies on. Arrays keep order and element identity, throw on a bad index or a null element
 * without changing, and filter either in place or into a new array. Dictionaries let a later
 * duplicate key win, and object lists stop at the first null. Strings measure ranges in UTF-16
 * units and read as booleans and clamped integers, numbers convert with truncation and clamping,
 * and equality compares value types by content and other objects by identity. Token's
 * live-instance count shows whether a container released what it dropped.
 */
#include "foundation/Foundation.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// An element type whose live count shows whether containers let go of what they held.
class Token : public rt::Object {
    // The macro gives Token the class object whose liveInstances() the tests read before and
    // after, so an element a container fails to release shows up as a difference.
    RT_OBJECT(Token, rt::Object)
public:
    explicit Token(int v = 0) : value(v) {}
    int value;
};

// Every element must be a Token, because the cast result is dereferenced without a check.
std::vector<int> values(const NSArray* a) {
    std::vector<int> out;
    for (const auto& item : *a) out.push_back(rt::cast<Token>(item.get())->value);
    return out;
}

// Builds a new array each call, so a test can edit it freely and compare against the same input
// again.
rt::Ref<NSMutableArray> tokens(std::initializer_list<int> vs) {
    auto a = NSMutableArray::array();
    // The Ref from rt::make is a temporary, so after this statement the array holds the only
    // reference to each token; the live counts in the filter test depend on that.
    for (int v : vs) a->addObject(rt::make<Token>(v).get());
    return a;
}

// Trace: inserting 4 at index 0 gives {4,1,2,3}, inserting 5 at index count() gives {4,1,2,3,5},
// removing index 2 drops the 2, and replacing index 0 swaps the 4 for a new 9, giving {9,1,3,5}.
TEST(NSMutableArrayTest, EditingOperationsKeepOrderAndIdentity) {
    auto a = tokens({1, 2, 3});
    auto four = rt::make<Token>(4);
    a->insertObjectAtIndex(four.get(), 0);
    a->insertObjectAtIndex(rt::make<Token>(5).get(), a->count());  // at the end is allowed
    EXPECT_EQ(values(a.get()), (std::vector<int>{4, 1, 2, 3, 5}));
    a->removeObjectAtIndex(2);
    a->replaceObjectAtIndexWithObject(0, rt::make<Token>(9).get());
    EXPECT_EQ(values(a.get()), (std::vector<int>{9, 1, 3, 5}));
    // Tokens compare by identity: a different token with the same value is not "in" the array.
    EXPECT_FALSE(a->containsObject(four.get()));
    // `one` is held in its own Ref so the token survives removeObject and can still be passed to
    // indexOfObject afterwards.
    auto one = rt::Ref<rt::Object>(a->objectAtIndex(1));
    EXPECT_EQ(a->indexOfObject(one.get()), 1u);
    a->removeObject(one.get());
    EXPECT_EQ(a->indexOfObject(one.get()), NSNotFound);
    // `four` left the array when index 0 was replaced, so this call must be a no-op.
    a->removeObject(four.get());  // absent: nothing happens
    EXPECT_EQ(values(a.get()), (std::vector<int>{9, 3, 5}));
    a->removeAllObjects();
    EXPECT_EQ(a->count(), 0u);
}

// Removing a new "x" string removes both equal strings, which leaves 1 and 1.0; YES then matches
// both numbers by value, which empties the array.
TEST(NSMutableArrayTest, RemoveObjectUsesValueEqualityAndRemovesEveryMatch) {
    auto a = NSMutableArray::arrayWithObjects({rt::make<NSString>("x").get(), NSNumber::numberWithInt(1).get(),
                                               rt::make<NSString>("x").get(), NSNumber::numberWithDouble(1.0).get()});
    // A freshly made string is found at the first equal element, not by pointer.
    EXPECT_EQ(a->indexOfObject(rt::make<NSString>("x").get()), 0u);
    a->removeObject(rt::make<NSString>("x").get());
    ASSERT_EQ(a->count(), 2u);
    a->removeObject(NSNumber::numberWithBool(YES).get());  // YES == 1 == 1.0
    EXPECT_EQ(a->count(), 0u);
}

// Each call must throw before touching storage; the final check confirms the array is still {1,
// 2}.
TEST(NSMutableArrayTest, MisuseThrowsAndLeavesTheArrayAlone) {
    auto a = tokens({1, 2});
    EXPECT_THROW(a->objectAtIndex(2), std::out_of_range);
    // Inserting at index count() is allowed (see the editing test), but index 3 on a two-element
    // array is one past that.
    EXPECT_THROW(a->insertObjectAtIndex(rt::make<Token>(3).get(), 3), std::out_of_range);
    EXPECT_THROW(a->removeObjectAtIndex(5), std::out_of_range);
    EXPECT_THROW(a->replaceObjectAtIndexWithObject(2, rt::make<Token>(3).get()), std::out_of_range);
    EXPECT_THROW(a->addObject(nullptr), std::invalid_argument);
    EXPECT_THROW(a->insertObjectAtIndex(nullptr, 0), std::invalid_argument);
    EXPECT_THROW(a->replaceObjectAtIndexWithObject(0, nullptr), std::invalid_argument);
    EXPECT_EQ(values(a.get()), (std::vector<int>{1, 2}));
}

// The cases cover mixed, none, all and empty input. Each is run through both the in-place filter
// and the copying filter, and the copying filter must leave its receiver's count unchanged.
TEST(NSMutableArrayTest, FilterKeepsAcceptedElementsInOrder) {
    struct Case {
        const char* name;
        std::initializer_list<int> input;
        std::vector<int> kept;
    };
    const Case cases[] = {
        {"mixed", {1, 2, 3, 4, 5, 6}, {2, 4, 6}},
        {"none accepted", {1, 3, 5}, {}},
        {"all accepted", {8, 2, 4}, {8, 2, 4}},
        {"empty", {}, {}},
    };
    // The second predicate argument is unused here; only the element decides.
    auto even = NSPredicate::predicateWithBlock(
        [](rt::Object* o, rt::Object*) -> BOOL { return rt::cast<Token>(o)->value % 2 == 0; });
    for (const auto& c : cases) {
        auto a = tokens(c.input);
        a->filterUsingPredicate(even.get());
        EXPECT_EQ(values(a.get()), c.kept) << c.name;
        auto b = tokens(c.input);
        EXPECT_EQ(values(b->filteredArrayUsingPredicate(even.get()).get()), c.kept) << c.name;
        EXPECT_EQ(b->count(), c.input.size()) << c.name << ": the non-mutating filter changed its receiver";
    }
}

// The predicate records count() on every call. Four calls that each see 4 show that all verdicts
// are collected before any element is removed, so indexOfObject still reports original positions.
TEST(NSMutableArrayTest, FilterPredicateSeesTheWholeArrayAndReleasesDropped) {
    int64_t before = Token::classObject()->liveInstances();
    auto a = tokens({1, 2, 3, 4});
    NSMutableArray* raw = a.get();
    std::vector<NSUInteger> countsSeen;
    auto keepFirstHalf = NSPredicate::predicateWithBlock([&](rt::Object* o, rt::Object*) -> BOOL {
        countsSeen.push_back(raw->count());
        return raw->indexOfObject(o) < 2;
    });
    a->filterUsingPredicate(keepFirstHalf.get());
    EXPECT_EQ(values(a.get()), (std::vector<int>{1, 2}));
    EXPECT_EQ(countsSeen, (std::vector<NSUInteger>{4, 4, 4, 4}));
    // The two rejected tokens were released by the filter; only the two kept ones remain alive.
    EXPECT_EQ(Token::classObject()->liveInstances(), before + 2);
    // Dropping the last Ref to the array must release the remaining tokens as well.
    a = nullptr;
    EXPECT_EQ(Token::classObject()->liveInstances(), before);
}

// The predicate returns NO for 1 and 2 and then throws on 3. An unchanged array shows that the
// rejected elements were not removed before the throw.
TEST(NSMutableArrayTest, ThrowingPredicateLeavesTheArrayUnchanged) {
    auto a = tokens({1, 2, 3});
    auto throwsOnThree = NSPredicate::predicateWithBlock([](rt::Object* o, rt::Object*) -> BOOL {
        if (rt::cast<Token>(o)->value == 3) throw std::runtime_error("boom");
        return NO;
    });
    EXPECT_THROW(a->filterUsingPredicate(throwsOnThree.get()), std::runtime_error);
    EXPECT_EQ(values(a.get()), (std::vector<int>{1, 2, 3}));
}

// Expected retain counts: the Ref makes 1, two addObject calls make 3, and the dictionary makes 4.
// The copy adds one per slot, giving 6. Emptying the array and the dictionary removes 3, leaving
// 3: the Ref plus the copy's two.
TEST(NSArrayTest, ContainersRetainTheirElementsAndReleaseThemOnce) {
    int64_t before = Token::classObject()->liveInstances();
    {
        auto t = rt::make<Token>(1);
        auto a = NSMutableArray::array();
        a->addObject(t.get());
        a->addObject(t.get());
        auto d = NSMutableDictionary::dictionary();
        d->setObjectForKey(t.get(), "k");
        EXPECT_EQ(t->retainCount(), 4u);
        auto copy = NSArray::arrayWithArray(a.get());
        EXPECT_EQ(t->retainCount(), 6u);
        a->removeAllObjects();
        d->removeObjectForKey("k");
        EXPECT_EQ(t->retainCount(), 3u);
    }
    // Leaving the scope releases the Ref and the copy, so no Token outlives the block.
    EXPECT_EQ(Token::classObject()->liveInstances(), before);
}

// Only the token before the null is taken; token 2 is made and then released unused.
TEST(NSArrayTest, ObjectListStopsAtTheFirstNull) {
    auto a = NSArray::arrayWithObjects({rt::make<Token>(1).get(), nullptr, rt::make<Token>(2).get()});
    EXPECT_EQ(values(a.get()), (std::vector<int>{1}));
}

// Keys can be given as C strings or as NSString and are matched by content; a null key simply
// finds nothing.
TEST(NSDictionaryTest, KeyedOperations) {
    auto yes = NSNumber::numberWithBool(YES);
    auto d = NSMutableDictionary::dictionaryWithObjectsAndKeys(
        {{yes.get(), "showMsg"}, {rt::make<NSString>("v").get(), "other"}});
    EXPECT_EQ(d->count(), 2u);
    EXPECT_EQ(d->objectForKey("showMsg"), yes.get());
    EXPECT_EQ(d->objectForKey(rt::make<NSString>("showMsg").get()), yes.get());
    EXPECT_EQ(d->objectForKey("absent"), nullptr);
    EXPECT_EQ(d->objectForKey(static_cast<NSString*>(nullptr)), nullptr);

    // Setting an existing key replaces its value, so the count stays at 2.
    d->setObjectForKey(NSNumber::numberWithBool(NO).get(), "showMsg");  // replaces
    EXPECT_EQ(d->count(), 2u);
    EXPECT_FALSE(rt::cast<NSNumber>(d->objectForKey("showMsg"))->boolValue());
    EXPECT_THROW(d->setObjectForKey(nullptr, "x"), std::invalid_argument);

    // The expected key order is byte order, not the order in which the keys were added.
    auto keys = d->allKeys();
    std::vector<std::string> names;
    for (const auto& k : *keys) names.push_back(rt::cast<NSString>(k.get())->str());
    EXPECT_EQ(names, (std::vector<std::string>{"other", "showMsg"}));

    d->removeObjectForKey("other");
    d->removeObjectForKey("never there");
    EXPECT_EQ(d->count(), 1u);
}

// "a" is set to 1 and then to 2, so the later value wins. The null at "b" ends the list, so "c" is
// never added and the count is 1.
TEST(NSDictionaryTest, ObjectsAndKeysStopAtNullAndLaterKeysWin) {
    auto d = NSDictionary::dictionaryWithObjectsAndKeys({{NSNumber::numberWithInt(1).get(), "a"},
                                                         {NSNumber::numberWithInt(2).get(), "a"},
                                                         {nullptr, "b"},
                                                         {NSNumber::numberWithInt(3).get(), "c"}});
    EXPECT_EQ(d->count(), 1u);
    EXPECT_EQ(rt::cast<NSNumber>(d->objectForKey("a"))->intValue(), 2);
}

// The expected values are in UTF-16 units. In "café bar", é counts as one unit, so "bar" starts at
// 5. The emoji is two units plus a space, so "note" starts at 3. An empty or longer needle gives
// NSNotFound with length 0.
TEST(NSStringTest, RangesCountUTF16Units) {
    struct Case {
        const char* haystack;
        const char* needle;
        NSRange expected;
    };
    const Case cases[] = {
        {"com.apple.springboard", "apple", {4, 5}},
        {"com.apple.springboard", "com", {0, 3}},
        {"abc", "abcd", {NSNotFound, 0}},
        {"abc", "", {NSNotFound, 0}},
        {"", "a", {NSNotFound, 0}},
        {"caf\xC3\xA9 bar", "bar", {5, 3}},         // é is one unit
        {"\xF0\x9F\x8E\xB5 note", "note", {3, 4}},  // a character outside the BMP is two
    };
    for (const auto& c : cases) {
        auto s = rt::make<NSString>(c.haystack);
        EXPECT_EQ(s->rangeOfString(c.needle), c.expected) << c.haystack << " / " << c.needle;
    }
    // 2 units for the emoji, plus 1 for a and 1 for é, make 4.
    EXPECT_EQ(rt::make<NSString>("\xF0\x9F\x8E\xB5" "a\xC3\xA9")->length(), 4u);
    EXPECT_EQ(NSNotFound, 2147483647u);
}

TEST(NSStringTest, PrefixesAndEquality) {
    auto s = rt::make<NSString>("Newsstand");
    EXPECT_TRUE(s->hasPrefix("News"));
    EXPECT_TRUE(s->hasPrefix(rt::make<NSString>("Newsstand").get()));
    EXPECT_FALSE(s->hasPrefix("Newsstands"));
    EXPECT_FALSE(s->hasPrefix(""));  // as the platform: the empty string is never a prefix
    EXPECT_FALSE(s->hasPrefix(static_cast<NSString*>(nullptr)));
    EXPECT_TRUE(s->isEqualToString(rt::make<NSString>("Newsstand").get()));
    EXPECT_FALSE(s->isEqualToString(static_cast<NSString*>(nullptr)));
    EXPECT_EQ(NSString::stringWithUTF8String(nullptr), nullptr);
}

// Traces from the table: leading spaces and zeros are skipped, so "  7" reads as 7 and "-0003" as
// -3. "00" and "0" are NO. "x1" stops at its first character, giving NO and 0. "99999999999" is
// YES and clamps to the int maximum.
TEST(NSStringTest, ReadsAsNumbers) {
    struct Case {
        const char* text;
        BOOL boolean;
        int integer;
    };
    const Case cases[] = {
        {"YES", YES, 0}, {"true", YES, 0},   {"  7", YES, 7},    {"-0003", YES, -3}, {"0", NO, 0},
        {"NO", NO, 0},   {"false", NO, 0},   {"", NO, 0},        {"00", NO, 0},      {"x1", NO, 0},
        {"99999999999", YES, 2147483647},
    };
    for (const auto& c : cases) {
        auto s = rt::make<NSString>(c.text);
        EXPECT_EQ(s->boolValue(), c.boolean) << '"' << c.text << '"';
        EXPECT_EQ(s->intValue(), c.integer) << '"' << c.text << '"';
    }
}

TEST(NSNumberTest, KindsAndConversions) {
    struct Case {
        const char* name;
        rt::Ref<NSNumber> n;
        bool isBool;
        BOOL b;
        int i;
        double d;
    };
    const Case cases[] = {
        {"YES", NSNumber::numberWithBool(YES), true, YES, 1, 1.0},
        {"NO", NSNumber::numberWithBool(NO), true, NO, 0, 0.0},
        {"BOOL 2 is YES", NSNumber::numberWithBool(2), true, YES, 1, 1.0},
        {"int 0", NSNumber::numberWithInt(0), false, NO, 0, 0.0},
        {"int -5", NSNumber::numberWithInt(-5), false, YES, -5, -5.0},
        {"real 0.4", NSNumber::numberWithDouble(0.4), false, YES, 0, 0.4},
        {"real -2.9", NSNumber::numberWithDouble(-2.9), false, YES, -2, -2.9},
        {"real 1e300 clamps", NSNumber::numberWithDouble(1e300), false, YES, 2147483647, 1e300},
        {"long long clamps", NSNumber::numberWithLongLong(1LL << 40), false, YES, 2147483647, 1099511627776.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.n->isBoolean(), c.isBool) << c.name;
        EXPECT_EQ(c.n->boolValue(), c.b) << c.name;
        EXPECT_EQ(c.n->intValue(), c.i) << c.name;
        EXPECT_DOUBLE_EQ(c.n->doubleValue(), c.d) << c.name;
    }
    EXPECT_EQ(NSNumber::numberWithDouble(std::nan(""))->intValue(), 0);
}

TEST(EqualityTest, ValuesCompareByContentOthersByIdentity) {
    // Builds a new nested dictionary on each call, so equality is tested between distinct objects
    // with equal content.
    auto nested = [] {
        return NSDictionary::dictionaryWithObjectsAndKeys(
            {{NSArray::arrayWithObjects({rt::make<NSString>("a").get(), NSNumber::numberWithInt(1).get()}).get(), "k"},
             {NSData::dataWithBytesLength("\x01\x02", 2).get(), "d"}});
    };
    EXPECT_TRUE(foundation::isEqual(nested().get(), nested().get()));
    auto other = NSMutableDictionary::dictionaryWithDictionary(nested().get());
    // `other` differs from `nested` only in the second data byte, which must be enough to make
    // them unequal.
    other->setObjectForKey(NSData::dataWithBytesLength("\x01\x03", 2).get(), "d");
    EXPECT_FALSE(foundation::isEqual(nested().get(), other.get()));
    // A string and a number never compare equal, even when both print as 1.
    EXPECT_FALSE(foundation::isEqual(rt::make<NSString>("1").get(), NSNumber::numberWithInt(1).get()));
    EXPECT_FALSE(foundation::isEqual(rt::make<Token>(1).get(), rt::make<Token>(1).get()));
    EXPECT_TRUE(foundation::isEqual(nullptr, nullptr));
    EXPECT_FALSE(foundation::isEqual(nullptr, rt::make<NSString>("").get()));
}

}  // namespace
