/*
 * Checks how a MorningDAW project is recognised at three depths: a yes or no on bytes in memory,
 * the parsed root object, and a file on disk. The cases spell out one rule: the whole text must be
 * valid JSON with an object at the root, the format text exactly once and one integer version.
 * Which version it is and what songs holds are not judged here. Two of the tests walk tables of
 * texts with their expected answers, and the file test writes its texts to a temporary folder
 * first.
 */
#include "Core/Readers/MorningDaw/MorningDawHeader.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
bool accepted (const std::string& text)
{
    return sarnik::isMorningDawProject (text.data(), text.size());
}
} // namespace

TEST (MorningDawHeader, acceptsOnlyAnObjectWithTheFormatOnceAndAnIntegerVersion)
{
    struct Case
    {
        std::string json;
        bool expected;
    };
    // The version must be written as an integer that fits 64 signed bits: 1e3 is refused though it
    // equals 1000, and 9223372036854775808 is one past the largest value. The format is compared
    // exactly, so capitals or a trailing space refuse it. A byte order mark before the brace
    // refuses the text too.
    const Case cases[] = {
        { "{\"format\": \"mdproject\", \"version\": 4}", true },
        { "{\"version\": 7, \"format\": \"mdproject\", \"songs\": []}", true }, // the version is judged later
        { "{\"format\": \"mdproject\", \"version\": -1}", true },
        { "{\"format\": \"mdproject\", \"version\": 4.0}", false }, // not an integer
        { "{\"format\": \"mdproject\", \"version\": 1e3}", false },
        { "{\"format\": \"mdproject\", \"version\": \"4\"}", false },
        { "{\"format\": \"mdproject\", \"version\": 9223372036854775808}", false },
        { "{\"format\": \"mdproject\"}", false },
        { "{\"version\": 4}", false },
        { "{\"format\": \"mdproject\", \"format\": \"mdproject\", \"version\": 4}", false }, // twice
        { "{\"format\": \"mdproject\", \"version\": 4, \"version\": 4}", false },
        { "{\"format\": \"MDPROJECT\", \"version\": 4}", false },
        { "{\"format\": \"mdproject \", \"version\": 4}", false },
        { "{\"format\": \"md\\u0070roject\", \"version\": 4}", true }, // compared after decoding
        { std::string ("{\"format\": \"mdproject\\u0000\", \"version\": 4}"), false },
        { "{\"format\": [\"mdproject\"], \"version\": 4}", false },
        { "[{\"format\": \"mdproject\", \"version\": 4}]", false }, // not an object at the root
        { "{\"format\": \"mdproject\", \"version\": 4} x", false },  // not valid JSON as a whole
        { "\xEF\xBB\xBF{\"format\": \"mdproject\", \"version\": 4}", false },
        { "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (accepted (c.json), c.expected) << c.json;

    // A null pointer with length 0 must give false as well; the empty string in the table passes a
    // pointer that is not null.
    EXPECT_FALSE (sarnik::isMorningDawProject (nullptr, 0));
}

TEST (MorningDawHeader, headerReturnsTheWholeRootObject)
{
    const std::string text = "{\"format\": \"mdproject\", \"version\": 4, \"active_song\": 1, \"songs\": [{}, {}]}";
    const auto root = sarnik::readMorningDawHeader (text.data(), text.size());
    ASSERT_TRUE (root.has_value());
    EXPECT_EQ (root->kind(), sarnik::JsonValue::kindObject);
    EXPECT_EQ (root->members().size(), 4u);
    EXPECT_EQ (sarnik::jsonInt (root->member ("version")), 4);
    ASSERT_NE (root->member ("songs"), nullptr);
    EXPECT_EQ (root->member ("songs")->items().size(), 2u);

    const std::string wrong = "{\"format\": \"mdproject\", \"version\": 4.5}";
    EXPECT_FALSE (sarnik::readMorningDawHeader (wrong.data(), wrong.size()).has_value());
}

TEST (MorningDawHeader, theFileTestReadsTheWholeFile)
{
    sarnik::test::TempFolder temp;

    struct Case
    {
        const char* name;
        std::string content;
        bool expected;
    };
    // The broken text has both header members and lacks just the closing brace, so a check that
    // read only the start of the file would accept it.
    const Case cases[] = {
        { "good.mdproject", "{\"format\": \"mdproject\", \"version\": 4, \"songs\": []}", true },
        { "float-version.mdproject", "{\"format\": \"mdproject\", \"version\": 4.0}", false },
        { "other.mdproject", "{\"format\": \"other\", \"version\": 4}", false },
        { "broken.mdproject", "{\"format\": \"mdproject\", \"version\": 4", false },
        { "empty.mdproject", "", false },
    };

    for (const auto& c : cases)
    {
        const auto file = temp.file (c.name);
        ASSERT_TRUE (file.replaceWithData (c.content.data(), c.content.size()));
        EXPECT_EQ (sarnik::isMorningDawFile (file), c.expected) << c.name;
    }

    EXPECT_FALSE (sarnik::isMorningDawFile (temp.file ("missing.mdproject")));
    EXPECT_FALSE (sarnik::isMorningDawFile (temp.folder)); // a folder is not a readable file
}
