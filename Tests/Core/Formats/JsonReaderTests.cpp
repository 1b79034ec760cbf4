/*
 * Feeds JSON texts to parseJson and checks the tree it returns or the exact error with its byte
 * offset. The helpers parse and value separate the two outcomes: parse hands back the raw result,
 * while value is for texts that must be valid and records a failure otherwise. The tests then walk
 * the tree through items, members and member, and read single values through jsonBool, jsonString,
 * jsonInt and jsonNumber. Limits are checked at their exact edge: nesting depth, number of values,
 * length of arrays and memory used. The memory check runs in a child process and reports back
 * through its exit code.
 */
#include "Core/Formats/JsonReader.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>

using sarnik::JsonParseResult;
using sarnik::JsonValue;

namespace
{
// The length is passed along, so a zero byte inside the text reaches the parser instead of ending
// the text.
JsonParseResult parse (const std::string& text)
{
    return sarnik::parseJson (text.data(), text.size());
}

/** The one value of a text that must parse. */
sarnik::JsonDocument value (const std::string& text)
{
    // The document is moved out of the result. For a text that did not parse, the failure is
    // recorded and an empty document comes back, so the caller has something to go on with.
    auto result = parse (text);
    EXPECT_TRUE (result.value.has_value()) << text << ": " << result.error;
    EXPECT_TRUE (result.error.empty()) << text;
    return result.value.has_value() ? std::move (*result.value) : sarnik::JsonDocument {};
}

std::string repeated (const std::string& piece, std::size_t times)
{
    std::string text;
    text.reserve (piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

/** An array of that many zeros. */
std::string zeros (std::size_t count)
{
    // The last comma is turned into the closing bracket: 3 gives "[0,0,0," and then "[0,0,0]". The
    // count must be at least 1, since with 0 the opening bracket would be overwritten.
    auto text = "[" + repeated ("0,", count);
    text.back() = ']';
    return text;
}

/** The peak resident memory of this process so far, in bytes. */
std::int64_t peakResidentBytes()
{
    // ru_maxrss counts in units of 1024 bytes on Linux. It is a high-water mark and does not fall
    // when memory is freed.
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (std::int64_t) usage.ru_maxrss * 1024;
}

/** Reads the array of zeros and says, as an exit code, whether every element came
    back while the peak memory grew by less than the bound. */
int readZerosWithinPeak (std::size_t count, std::int64_t bound)
{
    // The text is built before the first measurement, so its own size is already in the starting
    // value and the difference shows what parsing adds to the peak.
    const auto text = zeros (count);
    const auto before = peakResidentBytes();
    const auto result = parse (text);
    const auto grown = peakResidentBytes() - before;
    // Exit code 1 means wrong or missing elements and 2 means too much memory, so the two causes
    // can be told apart from outside.
    if (! result.value || result.value->items().size() != count || result.value->items().back().text() != "0")
        return 1;
    return grown < bound ? 0 : 2;
}
} // namespace

TEST (JsonReader, reportsTheFirstErrorWithItsByteOffset)
{
    struct Case
    {
        std::string json;
        std::string error;
    };
    const Case cases[] = {
        { "", "Text endet vor dem Wert an Stelle 0" },
        { "  \t\r\n", "Text endet vor dem Wert an Stelle 5" },
        { "[", "Text endet vor dem Wert an Stelle 1" },
        { "1 2", "Zeichen nach dem Wert an Stelle 2" },
        { "[1]x", "Zeichen nach dem Wert an Stelle 3" },
        { "truex", "Zeichen nach dem Wert an Stelle 4" }, // the word itself needs nothing after it
        { "\"a\"\"b\"", "Zeichen nach dem Wert an Stelle 3" },
        { " 1 \f", "Zeichen nach dem Wert an Stelle 3" }, // form feed is no whitespace
        { "012", "Zeichen nach dem Wert an Stelle 1" },   // a leading zero ends the number
        { "tru", "unbekanntes Wort an Stelle 3" },
        { "nul", "unbekanntes Wort an Stelle 3" },
        { "trUe", "unbekanntes Wort an Stelle 2" },
        { "fals", "unbekanntes Wort an Stelle 4" },
        { "[nulL]", "unbekanntes Wort an Stelle 4" },
        { "[1,]", "Zahl erwartet an Stelle 3" },
        { "[1 2]", "Komma oder ] erwartet an Stelle 3" },
        { "[1", "Komma oder ] erwartet an Stelle 2" },
        { "[\"a\":1]", "Komma oder ] erwartet an Stelle 4" },
        { "{a:1}", "Schluessel erwartet an Stelle 1" },
        { "{", "Schluessel erwartet an Stelle 1" },
        { "{\"a\":1,}", "Schluessel erwartet an Stelle 7" },
        { "{\"a\":1, 2}", "Schluessel erwartet an Stelle 8" },
        { "{\"a\" 1}", "Doppelpunkt erwartet an Stelle 5" },
        { "{\"a\"", "Doppelpunkt erwartet an Stelle 4" },
        { "{\"a\":}", "Zahl erwartet an Stelle 5" },
        { "{\"a\":1 \"b\":2}", "Komma oder } erwartet an Stelle 7" },
        { "{\"a\":1", "Komma oder } erwartet an Stelle 6" },
        { "-", "Zahl erwartet an Stelle 1" },
        { "-x", "Zahl erwartet an Stelle 1" },
        { "+1", "Zahl erwartet an Stelle 0" },
        { ".5", "Zahl erwartet an Stelle 0" },
        { "\xEF\xBB\xBF{}", "Zahl erwartet an Stelle 0" }, // a byte order mark is not skipped
        { "1.", "Ziffer nach dem Punkt erwartet an Stelle 2" },
        { "[1.e5]", "Ziffer nach dem Punkt erwartet an Stelle 3" },
        { "1e", "Ziffer im Exponenten erwartet an Stelle 2" },
        { "1e+", "Ziffer im Exponenten erwartet an Stelle 3" },
        { "1E-x", "Ziffer im Exponenten erwartet an Stelle 3" },
        { "\"abc", "Text endet im Text an Stelle 4" },
        { "\"a\tb\"", "Steuerzeichen im Text an Stelle 2" },
        { std::string ("\"\0\"", 3), "Steuerzeichen im Text an Stelle 1" },
        { "\"\xC0\x80\"", "ungueltiges UTF-8 an Stelle 1" },         // overlong two-byte lead
        { "\"x\xE0\x82\x80\"", "ungueltiges UTF-8 an Stelle 2" },    // overlong three-byte form
        { "\"\xF0\x8F\xBF\xBF\"", "ungueltiges UTF-8 an Stelle 1" }, // overlong four-byte form
        { "\"\xED\xA0\x80\"", "ungueltiges UTF-8 an Stelle 1" },     // surrogate
        { "\"\xF4\x90\x80\x80\"", "ungueltiges UTF-8 an Stelle 1" }, // above 10FFFF
        { "\"\xF5\x80\x80\x80\"", "ungueltiges UTF-8 an Stelle 1" },
        { "\"\x80\"", "ungueltiges UTF-8 an Stelle 1" },
        { "\"ab\xE2\x82\"", "ungueltiges UTF-8 an Stelle 3" },       // continuation byte missing
        { "\"\xE2\x82", "ungueltiges UTF-8 an Stelle 1" },           // cut by the end of the text
        { "\"\\", "Text endet im Escape an Stelle 2" },
        { "\"\\x\"", "ungueltiges Escape an Stelle 2" },
        { "\"\\U0041\"", "ungueltiges Escape an Stelle 2" },
        { "\"\\u12\"", "ungueltiges \\u-Escape an Stelle 5" },
        { "\"\\u12", "Text endet im Escape an Stelle 5" },
        { "\"\\uDE00\"", "einzelnes Ersatzzeichen an Stelle 7" },
        { "\"\\uD83D\"", "einzelnes Ersatzzeichen an Stelle 7" },
        { "\"\\uD83Dx\"", "einzelnes Ersatzzeichen an Stelle 7" },
        { "\"\\uD83D\\n\"", "einzelnes Ersatzzeichen an Stelle 7" },
        { "\"\\uD83D\\u0041\"", "einzelnes Ersatzzeichen an Stelle 13" },
        { "\"\\uD83D\\uD83D\"", "einzelnes Ersatzzeichen an Stelle 13" },
        { "\"\\uD83D\\uZ000\"", "ungueltiges \\u-Escape an Stelle 9" },
        { "\"\\uD83D\\uDE0", "Text endet im Escape an Stelle 12" },
        { "{\"\\q\":1}", "ungueltiges Escape an Stelle 3" }, // keys follow the same string rules
    };

    for (const auto& c : cases)
    {
        // A failed parse must give no value at all, not the part read before the error.
        const auto result = parse (c.json);
        EXPECT_FALSE (result.value.has_value()) << c.json;
        EXPECT_EQ (result.error, c.error) << c.json;
    }
}

TEST (JsonReader, takesTwoHundredFiftySixLevelsAndRefusesTheNextAtItsBracket)
{
    const auto arrays = [] (int levels) { return repeated ("[", levels) + repeated ("]", levels); };

    const auto deepest = value (arrays (256));
    int levels = 0;
    // Goes down through the first element of each array and counts the arrays on the way. The
    // innermost one is empty, which ends the walk.
    for (const JsonValue* v = &deepest; v != nullptr && v->kind() == JsonValue::kindArray;
         v = v->items().empty() ? nullptr : &v->items()[0])
        ++levels;
    EXPECT_EQ (levels, 256);

    // The brackets stand at offsets 0 to 256, so the one at 256 is the 257th.
    EXPECT_EQ (parse (arrays (257)).error, "zu tief geschachtelt an Stelle 256");

    // Objects count the same, mixed with arrays; the position is the opening bracket.
    const std::string mixed = repeated ("{\"k\":[", 128); // 256 levels, each pair 6 bytes
    // A number inside the 256th level opens no level of its own and is accepted. The empty object
    // on the next line does open one and is refused at 128 * 6 = 768.
    EXPECT_TRUE (parse (mixed + "0" + repeated ("]}", 128)).value.has_value());
    EXPECT_EQ (parse (mixed + "{}" + repeated ("]}", 128)).error, "zu tief geschachtelt an Stelle 768");

    // Far beyond the limit, without running the stack out.
    EXPECT_EQ (parse (repeated ("[", 100000)).error, "zu tief geschachtelt an Stelle 256");
    // Each opening piece has 5 bytes, so the 257th brace stands at 256 * 5 = 1280.
    EXPECT_EQ (parse (repeated ("{\"a\":", 100000)).error, "zu tief geschachtelt an Stelle 1280");
}

TEST (JsonReader, readsEveryKindAndKeepsNumbersAsTheirText)
{
    const auto doc = value (" {\"n\": null, \"t\": true, \"f\": false, \"s\": \"x\", \"a\": [], \"o\": {},"
                            " \"nums\": [0, -0, -0.50e+3, 1E5, 2.000, 123456789012345678901234567890, 1e400]} ");
    ASSERT_EQ (doc.kind(), JsonValue::kindObject);
    ASSERT_EQ (doc.members().size(), 7u);

    const char* const keys[] = { "n", "t", "f", "s", "a", "o", "nums" };
    // The kinds are written as plain numbers, in the order of keys, so renumbering the constants
    // fails here. True and false are two kinds of their own, not one kind with a value.
    const std::int32_t kinds[] = { 0, 1, 2, 4, 5, 6, 5 };
    for (std::size_t i = 0; i < 7; ++i)
    {
        EXPECT_EQ (doc.members()[i].key, keys[i]);
        EXPECT_EQ (doc.members()[i].value.kind(), kinds[i]) << keys[i];
    }

    // The texts must come back as they were spelled. The 30-digit number fits no 64-bit integer
    // and 1e400 no double, so a reader that converted numbers on the way would lose them.
    const char* const numberTexts[] = { "0", "-0", "-0.50e+3", "1E5", "2.000", "123456789012345678901234567890", "1e400" };
    const auto& nums = doc.members()[6].value.items();
    ASSERT_EQ (nums.size(), 7u);
    for (std::size_t i = 0; i < nums.size(); ++i)
    {
        EXPECT_EQ (nums[i].kind(), JsonValue::kindNumber);
        EXPECT_EQ (nums[i].text(), numberTexts[i]);
    }

    // Null and true are told by their kind alone and have an empty text.
    EXPECT_TRUE (doc.members()[0].value.text().empty());
    EXPECT_TRUE (doc.members()[1].value.text().empty());
    EXPECT_EQ (value (" 1 ").text(), "1");
    EXPECT_EQ (value ("[ 1 , [ ] , { } ]").items().size(), 3u);
}

TEST (JsonReader, siblingsAtTheSameDepthKeepTheirOwnElements)
{
    // Arrays and objects side by side and one inside the other: each keeps exactly its own elements.
    const auto doc = value ("[[1,2],[3,[4,5],{\"a\":[6],\"b\":{\"c\":7,\"d\":[]}}],{\"e\":{\"f\":[8,[9]]},\"g\":0},[]]");
    ASSERT_EQ (doc.items().size(), 4u);
    const auto& first = doc.items()[0];
    ASSERT_EQ (first.items().size(), 2u);
    EXPECT_EQ (first.items()[1].text(), "2");
    const auto& second = doc.items()[1];
    ASSERT_EQ (second.items().size(), 3u);
    EXPECT_EQ (second.items()[0].text(), "3");
    ASSERT_EQ (second.items()[1].items().size(), 2u);
    EXPECT_EQ (second.items()[1].items()[1].text(), "5");
    const auto& object = second.items()[2];
    ASSERT_EQ (object.members().size(), 2u);
    ASSERT_EQ (object.member ("a")->items().size(), 1u);
    EXPECT_EQ (object.member ("a")->items()[0].text(), "6");
    ASSERT_EQ (object.member ("b")->members().size(), 2u);
    EXPECT_EQ (object.member ("b")->member ("c")->text(), "7");
    // The kind is checked as well because items() is also empty for values that are not arrays, so
    // emptiness alone would not prove that an empty array was read.
    EXPECT_EQ (object.member ("b")->member ("d")->kind(), JsonValue::kindArray);
    EXPECT_TRUE (object.member ("b")->member ("d")->items().empty());
    const auto& third = doc.items()[2];
    ASSERT_EQ (third.members().size(), 2u);
    const auto* f = third.member ("e")->member ("f");
    ASSERT_EQ (f->items().size(), 2u);
    ASSERT_EQ (f->items()[1].items().size(), 1u);
    EXPECT_EQ (f->items()[1].items()[0].text(), "9");
    EXPECT_EQ (third.member ("g")->text(), "0");
    EXPECT_TRUE (doc.items()[3].items().empty());

    // Plain runs of a text broken by escapes and UTF-8 come out whole.
    EXPECT_EQ (value ("\"ab\\ncd\\u00e9" "ef\xc3\xa9" "gh\\\"\"").text(), "ab\ncd\xc3\xa9" "ef\xc3\xa9" "gh\"");
}

TEST (JsonReader, decodesStringEscapesIntoUtf8)
{
    struct Case
    {
        std::string json;
        std::string text;
    };
    const Case cases[] = {
        { "\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", "\"\\/\b\f\n\r\t" },
        { "\"\\u0041\\u00e4\\u00E4\\u20AC\"", "A\xC3\xA4\xC3\xA4\xE2\x82\xAC" },
        { "\"\\uD83D\\uDE00\"", "\xF0\x9F\x98\x80" },
        { "\"\\uDBFF\\uDFFF\"", "\xF4\x8F\xBF\xBF" },
        { "\"a\\u0000b\"", std::string ("a\0b", 3) }, // a zero byte is kept
        { "\"\xC3\xA4\xE2\x82\xAC\xF0\x9F\x8E\xB5\x7F\"", "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x8E\xB5\x7F" }, // copied unchanged
        { "\"\"", "" },
    };

    for (const auto& c : cases)
    {
        const auto v = value (c.json);
        EXPECT_EQ (v.kind(), JsonValue::kindString) << c.json;
        EXPECT_EQ (v.text(), c.text) << c.json;
    }

    const auto keyed = value ("{\"\\u00e4\\u0000\":1}");
    ASSERT_EQ (keyed.members().size(), 1u);
    EXPECT_EQ (keyed.members()[0].key, std::string ("\xC3\xA4\0", 3));
    // The lookup needs a view with its length of 3, since a plain literal would end before the
    // zero byte and name a different key.
    EXPECT_NE (keyed.member (std::string_view ("\xC3\xA4\0", 3)), nullptr);
}

TEST (JsonReader, keepsDuplicateKeysAndMemberRefusesThem)
{
    // All four members stay in the order of the text, including both of the name "a". Only the
    // lookup by name treats the repeated key as absent.
    const auto doc = value ("{\"a\": 1, \"b\": \"x\", \"a\": 2, \"A\": 3}");
    ASSERT_EQ (doc.members().size(), 4u);
    EXPECT_EQ (doc.members()[0].key, "a");
    EXPECT_EQ (doc.members()[0].value.text(), "1");
    EXPECT_EQ (doc.members()[2].key, "a");
    EXPECT_EQ (doc.members()[2].value.text(), "2");

    EXPECT_EQ (doc.member ("a"), nullptr); // twice: counts as absent
    ASSERT_NE (doc.member ("b"), nullptr);
    // member returns the address of the stored value itself, so the pointer is usable only as long
    // as the document lives.
    EXPECT_EQ (doc.member ("b"), &doc.members()[1].value);
    // "A" is found although "a" occurs twice, so upper and lower case are different keys.
    EXPECT_EQ (sarnik::jsonInt (doc.member ("A")), 3);
    EXPECT_EQ (doc.member ("c"), nullptr);

    // Asking a value that is no object gives null, even if an array holds a string equal to the
    // key.
    EXPECT_EQ (value ("[\"a\"]").member ("a"), nullptr); // not an object
    EXPECT_EQ (value ("\"a\"").member ("a"), nullptr);
}

TEST (JsonReader, accessorsTakeOnlyTheirOwnKind)
{
    // The checks below address these values by their position, so a new one belongs at the end.
    const auto doc = value ("[true, false, null, \"5\", 5, -0.50e+3, 1e400, 1e-400, "
                            "9223372036854775807, -9223372036854775808, 9223372036854775808, -9223372036854775809,"
                            " 1.0, 1e3, -0, 99999999999999999999]");
    const auto& v = doc.items();
    ASSERT_EQ (v.size(), 16u);

    EXPECT_EQ (sarnik::jsonBool (&v[0]), true);
    EXPECT_EQ (sarnik::jsonBool (&v[1]), false);
    EXPECT_FALSE (sarnik::jsonBool (&v[2]).has_value());
    EXPECT_FALSE (sarnik::jsonBool (&v[3]).has_value());
    // The accessors take null and answer with no value, so the result of member can be handed to
    // them without a check in between.
    EXPECT_FALSE (sarnik::jsonBool (nullptr).has_value());

    ASSERT_TRUE (sarnik::jsonString (&v[3]).has_value());
    EXPECT_EQ (*sarnik::jsonString (&v[3]), "5");
    EXPECT_FALSE (sarnik::jsonString (&v[4]).has_value());
    EXPECT_FALSE (sarnik::jsonString (&v[2]).has_value());
    EXPECT_FALSE (sarnik::jsonString (nullptr).has_value());

    struct IntCase
    {
        std::size_t index;
        std::optional<std::int64_t> expected;
    };
    // Only the spelling of a plain integer counts: 1.0 and 1e3 are whole numbers in value and
    // still refused. The two ends of the 64-bit range are accepted and their outer neighbours are
    // not, with no wrapping or clamping. -0 gives 0.
    const IntCase ints[] = {
        { 4, 5 },
        { 3, std::nullopt }, // a string
        { 0, std::nullopt },
        { 5, std::nullopt }, // fraction and exponent
        { 8, std::numeric_limits<std::int64_t>::max() },
        { 9, std::numeric_limits<std::int64_t>::min() },
        { 10, std::nullopt }, // one too many
        { 11, std::nullopt },
        { 12, std::nullopt }, // "1.0"
        { 13, std::nullopt }, // "1e3"
        { 14, 0 },
        { 15, std::nullopt },
    };
    for (const auto& c : ints)
        EXPECT_EQ (sarnik::jsonInt (&v[c.index]), c.expected) << v[c.index].text();
    EXPECT_FALSE (sarnik::jsonInt (nullptr).has_value());

    EXPECT_EQ (sarnik::jsonNumber (&v[4]), 5.0);
    EXPECT_EQ (sarnik::jsonNumber (&v[5]), -500.0);
    EXPECT_FALSE (sarnik::jsonNumber (&v[6]).has_value()); // too large for a double
    // A number too small for a double becomes 0, while one too large, just above, gives no value.
    EXPECT_EQ (sarnik::jsonNumber (&v[7]), 0.0);
    EXPECT_EQ (sarnik::jsonNumber (&v[13]), 1000.0);
    EXPECT_FALSE (sarnik::jsonNumber (&v[3]).has_value());
    EXPECT_FALSE (sarnik::jsonNumber (&v[0]).has_value());
    EXPECT_FALSE (sarnik::jsonNumber (nullptr).has_value());
}

TEST (JsonReaderDeathTest, twentyMillionElementsReadWithinABoundedAllocation)
{
    // 40 MB of text, as an unused array of a 41 KB gzip project holds it: at 16 bytes a
    // value the tree takes some 340 MB, where an object per element took gigabytes.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    // The peak of a process does not fall, so memory used by earlier tests could hide the growth;
    // a child process is started for this measurement. The bound of 600 MiB leaves room above the
    // tree.
    EXPECT_EXIT (std::_Exit (readZerosWithinPeak (20000000, std::int64_t (600) << 20)), ::testing::ExitedWithCode (0), "");
}

TEST (JsonReader, aTextOfMoreValuesThanTheBudgetIsRefusedAtTheFirstValuePastIt)
{
    // The root and maxJsonValues - 1 elements are read; one element more is refused
    // while the text is counted, before any of the tree is built.
    auto text = zeros (sarnik::maxJsonValues - 1);
    {
        // The block frees the first tree before the longer text is parsed, so two trees of full
        // size are not in memory together.
        const auto full = parse (text);
        ASSERT_TRUE (full.value.has_value()) << full.error;
        EXPECT_EQ (full.value->items().size(), sarnik::maxJsonValues - 1);
    }
    // The closing bracket becomes a comma and one more element follows: "[0,0]" would turn into
    // "[0,0,0]". The new 0 is the last byte but one, hence size - 2 in the expected offset.
    text.back() = ',';
    text += "0]";
    const auto past = parse (text);
    EXPECT_FALSE (past.value.has_value());
    EXPECT_EQ (past.error, "zu viele Werte an Stelle " + std::to_string (text.size() - 2));
}

TEST (JsonReader, arraysLongerThanTheCallerTakesAreCheckedAndReadAsEmpty)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::size_t dropped;
        /** The members' keys and their element counts, in order. */
        const char* shape;
    };
    // All cases run with a limit of 3. A list of 4 stays in the tree as an empty array and is
    // counted once. Lists inside it are not counted again, as they vanish with it. "b":4 shows 0
    // elements because a number has none.
    const Case cases[]{
        {"as long as taken", R"({"a":[1,2,3],"b":4})", 0, "a:3 b:0"},
        {"one too long", R"({"a":[1,2,3,4],"b":[5]})", 1, "a:0 b:1"},
        // Brackets, quotes and escapes inside the strings of a dropped list do not end it early.
        {"strings that look like brackets", R"({"a":["]","\"]","[[",{"x":"}"}],"b":[1,2]})", 1, "a:0 b:2"},
        {"a long list inside one that is kept", R"({"a":[[1,2,3,4],[1]],"b":[]})", 1, "a:2 b:0"},
        {"a long list inside one that is dropped counts once", R"({"a":[[1,2,3,4],2,3,4,5],"b":[1]})", 1, "a:0 b:1"},
    };
    for (const auto& c : cases)
    {
        // The third argument is the greatest number of elements an array may have and still be
        // kept.
        const auto result = sarnik::parseJson (c.text.data(), c.text.size(), 3);
        ASSERT_TRUE (result.value.has_value()) << c.what << ": " << result.error;
        EXPECT_EQ (result.droppedArrays, c.dropped) << c.what;
        // Builds one text from keys and element counts, such as "a:3 b:0", so a single comparison
        // covers names, order and lengths.
        std::string shape;
        for (const auto& member : result.value->members())
            shape += (shape.empty() ? "" : " ") + std::string (member.key) + ":" +
                     std::to_string (member.value.items().size());
        EXPECT_EQ (shape, c.shape) << c.what;
    }
    // The kept inner list of a kept list is whole; a dropped list still has to be valid JSON.
    const std::string nested = R"({"a":[[1,2,3,4],[7]]})";
    const auto kept = sarnik::parseJson (nested.data(), nested.size(), 3);
    ASSERT_TRUE (kept.value.has_value());
    // The dropped list keeps its place as an empty array, so its neighbour is still found at index
    // 1.
    EXPECT_EQ (kept.value->member ("a")->items()[1].items()[0].text(), "7");
    // The error stands behind the fourth element, where the list is already too long to be kept,
    // and must be found all the same.
    const std::string broken = R"({"a":[1,2,3,4,}])";
    EXPECT_FALSE (sarnik::parseJson (broken.data(), broken.size(), 3).value.has_value());
}
