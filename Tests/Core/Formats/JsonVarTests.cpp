// JSON from outside the process as the framework's values: every kind as the
// framework's own parser gives it, and texts nested past any limit as no value.

#include "Core/Formats/JsonVar.h"

#include <gtest/gtest.h>

namespace
{
juce::String written (const juce::var& value)
{
    return juce::JSON::toString (value, true);
}
} // namespace

TEST (JsonVar, valuesComeAsTheFrameworksOwn)
{
    struct Case
    {
        const char* json;
        const char* written;
    };
    const Case cases[] = {
        { R"({"a":1,"b":[true,false,null,"x\u00e9"],"c":{"d":-2.5}})", R"({"a": 1, "b": [true, false, null, "x\u00e9"], "c": {"d": -2.5}})" },
        { R"({"a":1,"a":2})", R"({"a": 2})" }, // the last of a repeated key
        { R"({"":1,"b":2})", R"({"b": 2})" },  // the framework has no name for an empty key
        { "[1e2, 0.5e-1]", "[100.0, 0.05]" },
        { "[1e400]", "[0.0]" }, // too large for a double
        { "\"text\"", "\"text\"" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (written (sarnik::readJsonVar (juce::String::fromUTF8 (c.json))), juce::String::fromUTF8 (c.written)) << c.json;

    // Whole numbers are an int while they fit one and wrap to their low 64 bits beyond.
    const auto numbers = sarnik::readJsonVar (juce::String ("[2147483647, 2147483648, -2147483648, 18446744073709551617]"));
    ASSERT_EQ (numbers.size(), 4);
    EXPECT_TRUE (numbers[0].isInt());
    EXPECT_TRUE (numbers[1].isInt64());
    EXPECT_EQ ((juce::int64) numbers[1], 2147483648LL);
    EXPECT_TRUE (numbers[2].isInt64());
    EXPECT_EQ ((juce::int64) numbers[2], -2147483648LL);
    EXPECT_EQ ((juce::int64) numbers[3], 1);
}

TEST (JsonVar, textsThatAreNoJsonOrNestTooDeepAreNoValue)
{
    const std::string texts[] = {
        std::string (1 << 20, '['), // a million levels: the framework's parser runs out of stack
        [] {
            std::string text;
            for (int i = 0; i < 200000; ++i)
                text += "{\"a\":";
            return text;
        }(),
        "{broken",
        "{\"a\":1} trailing",
        "",
    };
    for (const auto& text : texts)
    {
        EXPECT_TRUE (sarnik::readJsonVar (text.data(), text.size()).isVoid()) << text.substr (0, 20);
        EXPECT_TRUE (sarnik::readJsonVar (juce::String::fromUTF8 (text.data(), (int) text.size())).isVoid());
    }
    EXPECT_TRUE (sarnik::readJsonVar (nullptr, 0).isVoid());
}
