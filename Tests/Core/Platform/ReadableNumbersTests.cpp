// Numbers in the core's texts for people: plain until the interface gives its
// forms, and read back from a text in any language's grouping.

#include "Core/Platform/ReadableNumbers.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// The brackets cannot come from the plain form, so they prove that the set function was called.
juce::String bracketed (std::int64_t count)
{
    return "[" + juce::String (count) + "]";
}

juce::String starred (double value, int decimals)
{
    return "*" + juce::String (value, decimals);
}
} // namespace

TEST (ReadableNumbers, ThePlainFormStandsUntilAFormIsSetAndAfterItIsTakenBack)
{
    // The forms are shared by the whole process, so the test starts from the plain ones and leaves
    // them plain for the tests after it.
    setReadableNumberForms ({});
    EXPECT_EQ (readableCount (51395), "51395");
    EXPECT_EQ (readableFixed (0.7912, 2), "0.79");
    setReadableNumberForms ({&bracketed, &starred});
    EXPECT_EQ (readableCount (-3), "[-3]");
    EXPECT_EQ (readableFixed (10.66, 1), "*10.7");
    setReadableNumberForms ({});
    EXPECT_EQ (readableCount (1007), "1007");
    EXPECT_EQ (readableFixed (3.0, 1), "3.0");
}

TEST (ReadableNumbers, ACountIsReadBackInTheGroupingOfAnyLanguage)
{
    const auto u8 = [] (const char* text) { return juce::String::fromUTF8 (text); };
    // A separator must be followed by exactly three digits, the first group holds one to three,
    // and one text keeps to one separator. So "1.007" is 1007, "1.5" is no count and "1,234.567"
    // mixes two. Fifteen digits are read, sixteen are refused.
    const struct
    {
        juce::String text;
        std::int64_t value;
    } cases[] = {
        {"0", 0},
        {"1007", 1007},
        {"1,007", 1007},
        {"1.007", 1007},
        {u8 ("51\xc2\xa0" "395"), 51395},
        {u8 ("1\xe2\x80\xaf" "234\xe2\x80\xaf" "567"), 1234567},
        {"1'234", 1234},
        {"999999999999999", 999999999999999},
        // No count: the value of each is -1.
        {"", -1},
        {"-1", -1},
        {"12 ", -1},
        {"1 2", -1},
        {"1,00", -1},
        {"1,0000", -1},
        {"1234,567", -1},
        {"1,234.567", -1},
        {",123", -1},
        {"123,", -1},
        {"1,,234", -1},
        {"1.5", -1},
        {"1000000000000000", -1},
    };
    // No value becomes -1, which cannot be mistaken for a count, as no readable row is negative.
    for (const auto& c : cases)
        EXPECT_EQ (readableCountValue (c.text).value_or (-1), c.value) << c.text;
}
} // namespace sarnik
