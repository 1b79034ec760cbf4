/*
 * Checks how import findings become JSON text. jsonEscape turns a text into a quoted literal,
 * findingJson appends one object to an array that the caller opens and closes, and findingsToJson
 * puts a list of records in front of an array already stored as text. The two writers treat
 * negative counts differently, so they are not interchangeable. Some results are read back with
 * parseJson to show that the text is valid JSON as well as the expected bytes.
 */
#include "Core/Model/ImportFindings.h"

#include "Core/Formats/JsonReader.h"

#include <gtest/gtest.h>

using sarnik::findingJson;
using sarnik::findingsToJson;
using sarnik::ImportFinding;
using sarnik::jsonEscape;

TEST (ImportFindings, escapeWritesTheShortFormsAndLowercaseCodes)
{
    struct Case
    {
        std::string text;
        std::string literal;
    };

    // The text with control codes needs its length of 4, since it starts with a zero byte that
    // would otherwise end it. The umlaut text is joined from two parts because the f of fin is a
    // hex digit and would be read as part of the escape before it.
    const std::vector<Case> cases {
        { "", "\"\"" },
        { "plain", "\"plain\"" },
        { "say \"hi\"", "\"say \\\"hi\\\"\"" },
        { "C:\\Samples\\kick.wav", "\"C:\\\\Samples\\\\kick.wav\"" },
        { "\t\n\r\b\f", "\"\\t\\n\\r\\b\\f\"" },
        { std::string ("\x00\x01\x0b\x1f", 4), "\"\\u0000\\u0001\\u000b\\u001f\"" },
        // The slash, DEL, UTF-8 and bytes that are no UTF-8 at all pass unchanged.
        { "a/b\x7f", "\"a/b\x7f\"" },
        { std::string ("Gr\xc3\xa4") + "fin", std::string ("\"Gr\xc3\xa4") + "fin\"" },
        { "\xff\xfe\x80", "\"\xff\xfe\x80\"" },
        { " ~", "\" ~\"" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (jsonEscape (c.text), c.literal);

    // Every byte comes back from a strict JSON reader as it went in.
    std::string allBytes;
    // Together with the zero byte added after the loop this gives all 128 values from 0x00 to
    // 0x7f. The zero goes last, so a length lost at a terminator would show as a missing byte.
    for (int b = 1; b < 0x80; ++b)
        allBytes.push_back ((char) b);
    allBytes.push_back ('\0');
    const auto literal = jsonEscape (allBytes);
    const auto parsed = sarnik::parseJson (literal.data(), literal.size());
    // Stops here on a failed parse, because the next lines dereference the value.
    ASSERT_TRUE (parsed.value.has_value()) << parsed.error;
    ASSERT_TRUE (sarnik::jsonString (&*parsed.value).has_value());
    EXPECT_EQ (*sarnik::jsonString (&*parsed.value), allBytes);
}

TEST (ImportFindings, appendedFindingsShareOneArrayInOrder)
{
    std::string json ("[");
    // The flag belongs to the caller and decides about the comma: the first call writes none and
    // clears it, and later calls put a comma in front of their object.
    bool first = true;

    // A missing detail is written as an empty text, and a negative count means that there is none,
    // so the count member is left out. A count of 0 is written, as the third call shows.
    findingJson (json, first, "liedangaben_nicht_lesbar", std::nullopt, -1);
    EXPECT_FALSE (first);
    EXPECT_EQ (json, "[{\"code\":\"liedangaben_nicht_lesbar\",\"detail\":\"\"}");

    findingJson (json, first, "dawproject_teil_ausgelassen", "3", 3);
    findingJson (json, first, "x", "Tab\there \"q\" \\ \x01 \x1f", 0);
    findingJson (json, first, "x", std::optional<std::string> (std::string ("neg")), -5);
    json += "]";

    EXPECT_EQ (json, "[{\"code\":\"liedangaben_nicht_lesbar\",\"detail\":\"\"},"
                     "{\"code\":\"dawproject_teil_ausgelassen\",\"detail\":\"3\",\"count\":3},"
                     "{\"code\":\"x\",\"detail\":\"Tab\\there \\\"q\\\" \\\\ \\u0001 \\u001f\",\"count\":0},"
                     "{\"code\":\"x\",\"detail\":\"neg\"}]");

    const auto parsed = sarnik::parseJson (json.data(), json.size());
    ASSERT_TRUE (parsed.value.has_value()) << parsed.error;
    EXPECT_EQ (parsed.value->items().size(), 4u);
}

TEST (ImportFindings, recordsGoInFrontOfTheExistingText)
{
    const ImportFinding plain { "a_b", "", std::nullopt };

    struct Case
    {
        std::vector<ImportFinding> findings;
        std::string existing;
        std::string expected;
    };

    // Without findings the existing text comes back untouched, even if it is no JSON. Otherwise
    // its first and last characters are cut off and the rest follows the new objects: (7) leaves
    // 7, which is joined with a comma, while [1 leaves nothing, so no comma is written.
    const std::vector<Case> cases {
        { {}, "[]", "[]" },
        { {}, "", "" },
        { {}, "not json {", "not json {" },
        { { plain }, "[]", "[{\"code\":\"a_b\",\"detail\":\"\"}]" },
        { { plain }, "", "[{\"code\":\"a_b\",\"detail\":\"\"}]" },
        { { plain },
         "[{\"code\":\"x\",\"detail\":\"\"}]",
         "[{\"code\":\"a_b\",\"detail\":\"\"},{\"code\":\"x\",\"detail\":\"\"}]" },
        // Nothing is merged or sorted; a present 0 and a negative count are both written.
        { { { "z", "d", 0 }, { "z", "d", -5 }, { "a", "\"", 9000000000 } },
         "[]",
         "[{\"code\":\"z\",\"detail\":\"d\",\"count\":0},{\"code\":\"z\",\"detail\":\"d\",\"count\":-5},"
         "{\"code\":\"a\",\"detail\":\"\\\"\",\"count\":9000000000}]" },
        // The existing brackets are dropped unseen.
        { { plain }, "(7)", "[{\"code\":\"a_b\",\"detail\":\"\"},7]" },
        { { plain }, "[1", "[{\"code\":\"a_b\",\"detail\":\"\"}]" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (findingsToJson (c.findings, c.existing), c.expected) << c.existing;
}

TEST (ImportFindings, extremeCountsKeepTheirDigits)
{
    // Both limits have 19 digits, more than a double can hold exactly, so a count that passed
    // through floating point would come out changed.
    const auto json = findingsToJson ({ { "c", "", INT64_MIN }, { "c", "", INT64_MAX } }, "[]");
    EXPECT_EQ (json, "[{\"code\":\"c\",\"detail\":\"\",\"count\":-9223372036854775808},"
                     "{\"code\":\"c\",\"detail\":\"\",\"count\":9223372036854775807}]");

    std::string appended ("[");
    bool first = true;
    findingJson (appended, first, "c", std::nullopt, INT64_MAX);
    EXPECT_EQ (appended, "[{\"code\":\"c\",\"detail\":\"\",\"count\":9223372036854775807}");
}
