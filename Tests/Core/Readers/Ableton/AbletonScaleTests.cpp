/*
 * Runs a table of scale descriptions through the Ableton scale reader and compares the key, or the
 * reason why there is none. Each row is wrapped into a live set text, parsed and read with an
 * empty list of findings, so a finding can only stem from its own row.
 */
#include "Core/Readers/Ableton/AbletonScale.h"

#include "Core/Readers/Ableton/AbletonTestSets.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
struct ScaleCase
{
    std::string scale;
    std::string inKey;
    bool known;
    std::string text;
    std::string findingDetail;
};

TEST (AbletonScale, KeysAndReasons)
{
    // RootNote goes with a scale name, Root with a scale number, where 0 is major and 1 is minor.
    // Roots count semitones from C, so 2 is D and 9 is A. C major written with RootNote is
    // believed only when InKey is true, because an untouched set holds the same values. "02", "+2"
    // and 12 are refused. "Minor" beside Root is taken as an unknown number and reported.
    const std::vector<ScaleCase> cases{
        {R"(<RootNote Value="2"/><Name Value="Minor"/>)", "", true, "D minor", ""},
        {R"(<Root Value="9"/><Name Value="1"/>)", "", true, "A minor", ""},
        {R"(<RootNote Value="0"/><Name Value="Major"/>)", "", false, "C-Dur ist Abletons Grundwert", ""},
        {R"(<RootNote Value="0"/><Name Value="Major"/>)", "false", false, "C-Dur ist Abletons Grundwert", ""},
        {R"(<RootNote Value="0"/><Name Value="Major"/>)", "true", true, "C major", ""},
        {R"(<Root Value="0"/><Name Value="1"/>)", "false", true, "C minor", ""},
        {R"(<Root Value="7"/><Name Value="0"/>)", "", true, "G major", ""},
        {R"(<RootNote Value="02"/><Name Value="Major"/>)", "", false, "Tonart im Set unlesbar", ""},
        {R"(<RootNote Value="+2"/><Name Value="Major"/>)", "", false, "Tonart im Set unlesbar", ""},
        {R"(<RootNote Value="12"/><Name Value="Major"/>)", "", false, "Tonart im Set unlesbar", ""},
        {R"(<RootNote Value="2"/>)", "", false, "Tonart im Set unlesbar", ""},
        {R"(<Root Value="4"/><Name Value="Minor"/>)", "", false, "Leiter weder Dur noch Moll", "E, scale number Minor"},
        {R"(<RootNote Value="4"/><Name Value="Dorian"/>)", "", false, "Leiter weder Dur noch Moll", "E Dorian"},
        {R"(<RootNote Value="4"/><Name Value=""/>)", "", false, "keine Leiter gewaehlt", ""},
    };
    for (const auto& c : cases)
    {
        // An empty text leaves InKey out altogether, which is a different input from "false".
        const auto inKey = c.inKey.empty() ? std::string() : "<InKey Value=\"" + c.inKey + "\"/>";
        const auto root =
            test::parseSet (test::liveSetText ("<ScaleInformation>" + c.scale + "</ScaleInformation>" + inKey));
        std::vector<ImportFinding> findings;
        const auto key = readAbletonScale (root, findings);
        EXPECT_EQ (key.known, c.known) << c.scale;
        EXPECT_EQ (c.known ? key.value : key.reason, c.text) << c.scale;
        EXPECT_EQ (key.origin, 0) << c.scale;
        // Only a scale that was read but is neither major nor minor is reported; unreadable,
        // default and empty scales give a reason without a finding.
        if (c.findingDetail.empty())
            EXPECT_TRUE (findings.empty()) << c.scale;
        else
        {
            ASSERT_EQ (findings.size(), 1u) << c.scale;
            EXPECT_EQ (findings[0].code, "ableton_leiter_nicht_dur_moll");
            EXPECT_EQ (findings[0].detail, c.findingDetail);
            EXPECT_EQ (findings[0].count, 1);
        }
    }

    std::vector<ImportFinding> findings;
    EXPECT_EQ (readAbletonScale (test::parseSet (test::liveSetText ("")), findings).reason, "keine Tonart im Set");
}

} // namespace
} // namespace sarnik
