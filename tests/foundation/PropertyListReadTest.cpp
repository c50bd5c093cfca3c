/*
 * Tests for the property list reader and writers. A shared XML sample is read directly, then
 * re-read after both writers encode it; hand-built binary inputs from the fixture's `Binary`
 * builder cover cases the writers never emit. Each refusal case checks that nothing comes back and
 * that the error text holds a given phrase. The remaining tests cover the default depth, object
 * and size caps, caller-supplied `PlistLimits`, and what the writers refuse.
 */
#include "PlistFixtures.h"
#include "foundation/Foundation.h"
#include "foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <chrono>

using foundation::PlistFormat;
using foundation::readPropertyList;

namespace {

// One sample holding every value type, plus an XML comment and character references.
// `expectSample` checks it wherever it is read back, so any edit here must be mirrored there. The
// base64 `AAEC/w==` decodes to the bytes 0, 1, 2, 255, and `&#233;` becomes the UTF-8 pair C3 A9.
const char* kXML = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<!-- a comment -->
	<key>showMsg</key>
	<true/>
	<key>count</key>
	<integer>-42</integer>
	<key>ratio</key>
	<real>0.5</real>
	<key>name</key>
	<string>Caf&#233; &amp; &lt;bar&gt;</string>
	<key>blob</key>
	<data>AAEC/w==</data>
	<key>when</key>
	<date>2001-01-01T00:01:00Z</date>
	<key>list</key>
	<array><string>a</string><false/><dict/></array>
</dict>
</plist>
)";

// Returns null when the key is missing or holds something other than a number. Callers that
// dereference the result assume the key is present.
NSNumber* number(NSDictionary* d, const char* key) { return rt::cast<NSNumber>(d->objectForKey(key)); }

// An `ASSERT` failure here returns only from this helper, not from the calling test. The date is
// expected as 60 seconds because the sample's date lies one minute past the reference instant. The
// array's third element is an empty dictionary, so an empty container inside an array is covered
// too.
void expectSample(rt::Object* root, bool withDate = true) {
    auto* d = rt::cast<NSDictionary>(root);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(number(d, "showMsg"), nullptr);
    EXPECT_TRUE(number(d, "showMsg")->isBoolean());
    EXPECT_TRUE(number(d, "showMsg")->boolValue());
    EXPECT_EQ(number(d, "count")->longLongValue(), -42);
    EXPECT_FALSE(number(d, "count")->isBoolean());
    EXPECT_DOUBLE_EQ(number(d, "ratio")->doubleValue(), 0.5);
    EXPECT_EQ(rt::cast<NSString>(d->objectForKey("name"))->str(), "Caf\xC3\xA9 & <bar>");
    auto* blob = rt::cast<NSData>(d->objectForKey("blob"));
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(blob->vector(), (std::vector<uint8_t>{0, 1, 2, 255}));
    if (withDate) {
        auto* when = rt::cast<NSDate>(d->objectForKey("when"));
        ASSERT_NE(when, nullptr);
        EXPECT_DOUBLE_EQ(when->timeIntervalSinceReferenceDate(), 60.0);
    }
    auto* list = rt::cast<NSArray>(d->objectForKey("list"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3u);
    EXPECT_EQ(rt::cast<NSString>(list->objectAtIndex(0))->str(), "a");
    EXPECT_FALSE(rt::cast<NSNumber>(list->objectAtIndex(1))->boolValue());
    EXPECT_EQ(rt::cast<NSDictionary>(list->objectAtIndex(2))->count(), 0u);
}

TEST(PropertyListRead, XML) {
    std::string error;
    PlistFormat format;
    // `{}` passes the default limits, and the last argument receives the format the reader
    // detected.
    auto root = readPropertyList(std::string_view(kXML), &error, {}, &format);
    ASSERT_TRUE(root) << error;
    EXPECT_EQ(format, PlistFormat::XML);
    expectSample(root.get());
}

TEST(PropertyListRead, BinaryAndXMLWrittenByUsReadBackTheSame) {
    auto original = readPropertyList(std::string_view(kXML));
    ASSERT_TRUE(original);
    // Each writer is a function pointer. Comparing it against `toBinary` picks the format the
    // reader should report for the re-read.
    for (auto writer : {&foundation::toBinary, &foundation::toXML}) {
        std::string error;
        std::string bytes = writer(original.get(), &error);
        ASSERT_FALSE(bytes.empty()) << error;
        PlistFormat format;
        auto again = readPropertyList(bytes, &error, {}, &format);
        ASSERT_TRUE(again) << error;
        EXPECT_EQ(format, writer == &foundation::toBinary ? PlistFormat::Binary : PlistFormat::XML);
        expectSample(again.get());
        EXPECT_TRUE(foundation::isEqual(original.get(), again.get())) << foundation::describe(again.get());
    }
}

TEST(PropertyListRead, MalformedUTF8BecomesReplacementCharacters) {
    // Each format carries a key and a value with bytes that are not UTF-8: a stray continuation
    // byte, a truncated sequence, an overlong '/', an encoded surrogate. Both must come out as
    // text the writers can write and the reader read back.
    const std::string bad = std::string("a\x80" "b\xC3") + "\xC0\xAF" + "\xED\xA0\x80" + "z";
    // Each bad byte run becomes one U+FFFD per byte. The stray, truncated, overlong and surrogate
    // runs are 1, 1, 2 and 3 bytes long, giving the seven replacement characters between `a` and
    // `z`.
    const std::string fixed = "a\uFFFDb\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDz";
    plisttest::Binary binary;
    // Object 0 is the dictionary, with its key at reference 1 and its value at reference 2. Both
    // are stored with the ASCII string marker even though they hold non-ASCII bytes.
    binary.objects = {plisttest::Binary::dict({1}, {2}), plisttest::Binary::ascii("k" + bad),
                      plisttest::Binary::ascii(bad)};
    const struct {
        const char* format;
        std::string bytes;
    } cases[] = {
        {"XML", "<plist><dict><key>k" + bad + "</key><string>" + bad + "</string></dict></plist>"},
        {"binary", binary.build()},
        {"text", "{ \"k" + bad + "\" = \"" + bad + "\"; }"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        std::string error;
        auto root = readPropertyList(c.bytes, &error);
        ASSERT_TRUE(root) << error;
        auto* d = rt::cast<NSDictionary>(root.get());
        ASSERT_NE(d, nullptr);
        // Looking up by the repaired key shows that keys are repaired as well as values.
        auto* value = rt::cast<NSString>(d->objectForKey("k" + fixed));
        ASSERT_NE(value, nullptr) << foundation::describe(root.get());
        EXPECT_EQ(value->str(), fixed);
        for (auto writer : {&foundation::toBinary, &foundation::toXML}) {
            // If a writer fails it returns an empty string. The reader would then refuse that as
            // empty, so this assertion also catches writer failures.
            auto again = readPropertyList(writer(root.get(), &error), &error);
            ASSERT_TRUE(again) << error;
            EXPECT_TRUE(foundation::isEqual(root.get(), again.get())) << foundation::describe(again.get());
        }
    }
}

TEST(PropertyListRead, HandAssembledBinary) {
    // {"showMsg": true, "n": 300} with a shared key string used once.
    plisttest::Binary b;
    // Object 0 is the dictionary, objects 1 and 2 are its keys, and objects 3 and 4 are its
    // values.
    b.objects = {plisttest::Binary::dict({1, 2}, {3, 4}), plisttest::Binary::ascii("showMsg"),
                 plisttest::Binary::ascii("n"), std::string(1, '\x09'), std::string{'\x11', '\x01', '\x2C'}};
    std::string error;
    auto root = readPropertyList(b.build(), &error);
    ASSERT_TRUE(root) << error;
    auto* d = rt::cast<NSDictionary>(root.get());
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(number(d, "showMsg")->isBoolean() && number(d, "showMsg")->boolValue());
    EXPECT_EQ(number(d, "n")->intValue(), 300);
}

TEST(PropertyListRead, TextFormat) {
    // Each escape in the quoted key maps to one expected character: `\t` to a tab, `\"` to a
    // quote, `\U00e9` to the UTF-8 é, the octal `\101` to `A`, and `\\` to a backslash. The
    // array's trailing comma is allowed, so it counts two elements.
    const char* text = R"(// the old format, as library filters are written
{
    Filter = { Bundles = ( "com.apple.springboard", com.apple.mobilesafari, ); };
    /* a block
       comment */ "quoted key" = "tab\there \"q\" \U00e9 \101 \\";
    empty = ();
    blob = <0001 02ff>;
    'single' = 'x y';
    $path = /var/mobile:1.5-beta_2;
}
)";
    std::string error;
    PlistFormat format;
    auto root = readPropertyList(std::string_view(text), &error, {}, &format);
    ASSERT_TRUE(root) << error;
    EXPECT_EQ(format, PlistFormat::OpenStep);
    auto* d = rt::cast<NSDictionary>(root.get());
    ASSERT_NE(d, nullptr);
    auto* filter = rt::cast<NSDictionary>(d->objectForKey("Filter"));
    ASSERT_NE(filter, nullptr);
    auto* bundles = rt::cast<NSArray>(filter->objectForKey("Bundles"));
    ASSERT_NE(bundles, nullptr);
    ASSERT_EQ(bundles->count(), 2u);
    EXPECT_EQ(rt::cast<NSString>(bundles->objectAtIndex(1))->str(), "com.apple.mobilesafari");
    EXPECT_EQ(rt::cast<NSString>(d->objectForKey("quoted key"))->str(), "tab\there \"q\" \xC3\xA9 A \\");
    EXPECT_EQ(rt::cast<NSArray>(d->objectForKey("empty"))->count(), 0u);
    EXPECT_EQ(rt::cast<NSData>(d->objectForKey("blob"))->vector(), (std::vector<uint8_t>{0, 1, 2, 255}));
    EXPECT_EQ(rt::cast<NSString>(d->objectForKey("single"))->str(), "x y");
    // An unquoted string may hold '/', ':', '.', '-', '_' and '$'.
    EXPECT_EQ(rt::cast<NSString>(d->objectForKey("$path"))->str(), "/var/mobile:1.5-beta_2");
}

TEST(PropertyListRead, TextFormatRootsOtherThanADictionary) {
    struct Case {
        const char* text;
        std::string expected;  // as foundation::describe renders it
    };
    // The data literal ignores the space inside it. Text values such as `1` stay strings, and a
    // leading UTF-8 byte order mark is skipped.
    const Case cases[] = {
        {"(a, \"b\", <00>)", "(\"a\", \"b\", <00>)"},
        {"  plain  ", "\"plain\""},
        {"<dead beef>", "<deadbeef>"},
        {"a = 1; b = (x);", "{\"a\" = \"1\"; \"b\" = (\"x\")}"},  // a strings-file: no braces
        {"\xEF\xBB\xBF{}", "{}"},
    };
    for (const auto& c : cases) {
        std::string error;
        auto root = readPropertyList(std::string_view(c.text), &error);
        ASSERT_TRUE(root) << c.text << ": " << error;
        EXPECT_EQ(foundation::describe(root.get()), c.expected) << c.text;
    }
}

// Every malformed input is refused with a message, never accepted in part and never a crash.
TEST(PropertyListRead, MalformedInputIsRefusedWithAReason) {
    // A valid binary list to corrupt. The trailer's last 32 bytes hold the offset size at 26 bytes
    // from the end and the reference size at 25 bytes from the end.
    std::string binary = foundation::toBinary(readPropertyList(std::string_view(kXML)).get());
    ASSERT_FALSE(binary.empty());
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;  // a part of the message
    };
    std::string badTrailer = binary;
    badTrailer[badTrailer.size() - 26] = 9;  // offset size 9
    std::string badRef = binary;
    badRef[badRef.size() - 25] = 0;  // reference size 0
    plisttest::Binary outOfRange;
    // The array refers to object 5, but only objects 0 and 1 exist.
    outOfRange.objects = {plisttest::Binary::array({1, 5}), plisttest::Binary::integer(1)};
    plisttest::Binary cycle;
    // Each array refers to the other, so expanding them would never end.
    cycle.objects = {plisttest::Binary::array({1}), plisttest::Binary::array({0})};
    plisttest::Binary nonStringKey;
    // The dictionary uses the integer object 1 as both its key and its value.
    nonStringKey.objects = {plisttest::Binary::dict({1}, {1}), plisttest::Binary::integer(1)};
    plisttest::Binary nulKey;  // the UTF-16 key "a\0"
    nulKey.objects = {plisttest::Binary::dict({1}, {2}), std::string("\x62\x00\x61\x00\x00", 5), "\x09"};
    plisttest::Binary topOutOfRange;
    topOutOfRange.objects = {plisttest::Binary::integer(1)};
    // The top index is 1, but only object 0 exists.
    topOutOfRange.top = 1;
    plisttest::Binary longString;
    longString.objects = {std::string("\x5F\x13\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 10) + "abc"};
    plisttest::Binary setType;
    setType.objects = {std::string("\xC1\x00", 2)};

    // `reason` is matched as a substring, so rewording a reader message means updating the phrase
    // here.
    const Case cases[] = {
        {"empty", "", "empty"},
        {"blank text", "   \n// only a comment\n", "empty"},
        {"XML cut short", std::string(kXML).substr(0, 200), "XML"},
        {"XML with an unclosed comment", "<plist><!-- <dict/>", "unterminated"},
        {"XML garbage", "<plist version=\"1.0\"><dict><key>a</key><bogus/></dict></plist>", "XML"},
        {"XML entity expansion",
         "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
         "<plist><string>&b;&b;&b;</string></plist>",
         "XML"},
        {"binary cut short", binary.substr(0, binary.size() - 10), "binary"},
        {"binary header only", "bplist00", "binary"},
        {"binary other version", "bplist15" + binary.substr(8), "version"},
        {"binary bad offset size", badTrailer, "offset size"},
        {"binary bad reference size", badRef, "reference size"},
        {"binary reference out of range", outOfRange.build(), "out of range"},
        {"binary cycle", cycle.build(), "contains itself"},
        {"binary non-string key", nonStringKey.build(), "key is not a string"},
        {"binary key with a NUL character", nulKey.build(), "NUL character"},
        {"binary top out of range", topOutOfRange.build(), "top object"},
        {"binary huge string length", longString.build(), "runs past"},
        {"binary set", setType.build(), "unsupported"},
        {"text unclosed dictionary", "{ a = b;", "expected '}'"},
        {"text missing semicolon", "{ a = b }", "expected ';'"},
        {"text missing equals", "{ a b; }", "expected '='"},
        {"text unclosed array", "(a, b", "expected ')'"},
        {"text array without comma", "(a b)", "expected ','"},
        {"text unterminated string", "{ a = \"b; }", "unterminated string"},
        {"text unterminated comment", "{ a = b; } /* ", "unterminated comment"},
        {"text odd data", "<abc>", "odd number"},
        {"text bad data", "<zz>", "bad character"},
        {"text trailing junk", "{ a = b; } c", "after the property list"},
        {"text dictionary as key", "{ {a=b;} = c; }", "expected a key"},
        {"text stray character", "{ a = @; }", "unexpected character"},
    };
    for (const auto& c : cases) {
        std::string error;
        auto root = readPropertyList(c.bytes, &error);
        // `describe` receives the null root in the failure message.
        EXPECT_FALSE(root) << c.name << " was accepted: " << foundation::describe(root.get());
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": message was \"" << error << '"';
    }
}

TEST(PropertyListRead, EveryTruncationOfABinaryListIsRefused) {
    std::string binary = foundation::toBinary(readPropertyList(std::string_view(kXML)).get());
    // Shorter prefixes ("b", "bp", ...) are legitimate text lists holding one string.
    for (size_t n = 6; n < binary.size(); ++n)
        EXPECT_FALSE(readPropertyList(std::string_view(binary).substr(0, n))) << "prefix of " << n << " bytes";
}

TEST(PropertyListRead, TextErrorsNameTheLine) {
    std::string error;
    EXPECT_FALSE(readPropertyList(std::string_view("{\n  a = b;\n  c = d\n}\n"), &error));
    EXPECT_NE(error.find("line 4"), std::string::npos) << error;
    EXPECT_FALSE(readPropertyList(std::string_view("{\n\n <!-- x\n"), &error));
    EXPECT_NE(error.find("line 3"), std::string::npos) << error;
}

// Inputs of a few hundred bytes that would take gigabytes or blow the stack if handed to a parser
// without limits. Each must be refused, and quickly.
TEST(PropertyListRead, ResourceBombsAreRefusedQuickly) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // The size case is 16 << 20 plus one, that is 16,777,217 bytes, one past the size cap.
    const Case cases[] = {
        {"binary expansion to 2^40 objects", plisttest::expansionBomb(40), "objects once expanded"},
        {"binary expansion just over the cap", plisttest::expansionBomb(20), "objects once expanded"},
        {"binary chain 300 deep", plisttest::binaryChain(300), "deeper than 256"},
        {"binary chain 300000 deep", plisttest::binaryChain(300000), "deeper than 256"},
        {"XML 300000 nested arrays", plisttest::nestedXML(300000), "deeper than 256"},
        {"text 300000 nested arrays", plisttest::nestedText(300000), "deeper than 256"},
        {"over the size cap", std::string((16u << 20) + 1, ' '), "exceeds the limit"},
    };
    for (const auto& c : cases) {
        auto start = std::chrono::steady_clock::now();
        std::string error;
        EXPECT_FALSE(readPropertyList(c.bytes, &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        // Generous: the refusals take milliseconds; expanding any of these would take minutes.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.name;
    }
    // The bomb stays under 300 bytes, so the danger lies in expanding shared references, not in
    // reading the input.
    EXPECT_LT(plisttest::expansionBomb(40).size(), 300u);
}

TEST(PropertyListRead, SharedReferencesWithinTheLimitsAreExpanded) {
    // 2^10 leaves reached through shared arrays: well under the cap, so accepted as a full tree.
    std::string error;
    // The bomb is built from shared arrays that reach 2^10 leaves, so it expands well within the
    // object cap.
    auto root = readPropertyList(plisttest::expansionBomb(10), &error);
    ASSERT_TRUE(root) << error;
    NSArray* level = rt::cast<NSArray>(root.get());
    // Following index 1 down nine levels reaches the innermost array. There, index 0 holds the
    // leaf value the fixture placed.
    for (int i = 0; i < 9; ++i) level = rt::cast<NSArray>(level->objectAtIndex(1));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(rt::cast<NSNumber>(level->objectAtIndex(0))->intValue(), 7);
    // Exactly at the depth limit is fine in every format; one more level is not.
    for (unsigned levels : {256u, 257u}) {
        bool fits = levels == 256;
        // The chain is built with one less than the level count so that all three formats reach
        // the same depth.
        EXPECT_EQ(bool(readPropertyList(plisttest::binaryChain(levels - 1))), fits) << levels;
        EXPECT_EQ(bool(readPropertyList(plisttest::nestedXML(levels))), fits) << levels;
        EXPECT_EQ(bool(readPropertyList(plisttest::nestedText(levels))), fits) << levels;
    }
}

TEST(PropertyListRead, LimitsAreTheCallers) {
    foundation::PlistLimits tight;
    // Objects are counted including containers. `(a, b, c)` is four objects, over the limit of 3,
    // while `(a, b)` is exactly three. The XML array of three `<true/>` is also four.
    tight.maxObjects = 3;
    std::string error;
    EXPECT_FALSE(readPropertyList(std::string_view("(a, b, c)"), &error, tight));
    EXPECT_TRUE(readPropertyList(std::string_view("(a, b)"), &error, tight)) << error;
    EXPECT_FALSE(readPropertyList(std::string_view("<plist><array><true/><true/><true/></array></plist>"), &error, tight));
    EXPECT_NE(error.find("objects"), std::string::npos) << error;

    foundation::PlistLimits fewKeys;
    fewKeys.maxXMLDictionaryKeys = 2;
    const char* twoKeys = "<plist><dict><key>a</key><true/><key>b</key><dict><key>c</key><true/></dict></dict></plist>";
    // The outer dictionary has two keys and the inner one has one, so neither exceeds 2.
    EXPECT_TRUE(readPropertyList(std::string_view(twoKeys), &error, fewKeys)) << error;  // counted per dictionary
    EXPECT_FALSE(readPropertyList(std::string_view("<plist><dict><key>a</key><true/><key>b</key><true/>"
                                                   "<key>c</key><true/></dict></plist>"),
                                  &error, fewKeys));
    EXPECT_NE(error.find("more than 2 keys"), std::string::npos) << error;
}

TEST(PropertyListWrite, RefusesWhatAPropertyListCannotHold) {
    // A class no property list format can represent. The writer's error names the class.
    class Opaque : public rt::Object {
        RT_OBJECT(Opaque, rt::Object)
    };
    std::string error;
    auto withOpaque = NSArray::arrayWithObjects({rt::make<Opaque>().get()});
    EXPECT_EQ(foundation::toXML(withOpaque.get(), &error), "");
    EXPECT_NE(error.find("Opaque"), std::string::npos) << error;

    auto self = NSMutableArray::array();
    self->addObject(self.get());  // contains itself: refused as too deep, not a stack overflow
    EXPECT_EQ(foundation::toXML(self.get(), &error), "");
    EXPECT_NE(error.find("deeper"), std::string::npos) << error;
    self->removeAllObjects();  // break the cycle so the array can be freed

    // A null root gives empty output rather than a crash.
    EXPECT_EQ(foundation::toXML(nullptr, &error), "");
}

}  // namespace
