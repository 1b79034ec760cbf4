#include "Core/Database/SarnikDatabase.h"

#include <gtest/gtest.h>

using sarnik::SarnikDatabase;

TEST (SarnikDatabase, sqlPrefixCutsByCodePoints)
{
    const juce::String umlauts = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa4"), 70);
    EXPECT_EQ (SarnikDatabase::sqlPrefix (umlauts.toRawUTF8()).length(), 60);
    EXPECT_EQ (SarnikDatabase::sqlPrefix ("SELECT 1"), juce::String ("SELECT 1"));
}
