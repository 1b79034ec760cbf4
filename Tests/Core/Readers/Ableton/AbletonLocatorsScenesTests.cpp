/*
 * Checks how locators become markers and scenes become scene elements, each read directly from a
 * small LiveSet rather than through a whole conversion. Locators are returned sorted by time and
 * report omissions as findings. Scenes are written into a vector passed by the caller, with an
 * error text as the return value that is empty on success. A separate pass over the scenes reports
 * those with a tempo or time signature of their own.
 */
#include "Core/Readers/Ableton/AbletonLocators.h"
#include "Core/Readers/Ableton/AbletonScenes.h"

#include "Core/Readers/Ableton/AbletonTestSets.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using test::attr;
using test::parseSet;

// The list sits in a Locators element inside another Locators element. Findings are collected in
// the caller's vector.
std::vector<XmlNode> locators (const std::string& inner, std::vector<ImportFinding>& findings)
{
    return readAbletonLocators (parseSet ("<LiveSet><Locators><Locators>" + inner + "</Locators></Locators></LiveSet>"),
                                findings);
}

// Time is passed as text, so that values which are no numbers can be tried too.
std::string locator (const std::string& time, const std::string& name)
{
    return "<Locator><Time Value=\"" + time + "\"/><Name Value=\"" + name + "\"/></Locator>";
}

TEST (AbletonLocators, SortedNumbersFirstThenTextsStably)
{
    std::vector<ImportFinding> findings;
    // 8 and 8.0 are equal as numbers, so a stays before e, and each time keeps its written form.
    // The texts come after the numbers and are sorted among themselves: ab moves before abc
    // although it was read later.
    const auto markers = locators (locator ("8", "a") + locator ("2.5", "b") + locator ("abc", "c") +
                                       locator ("10", "d") + locator ("8.0", "e") + locator ("ab", "f"),
                                   findings);
    std::vector<std::string> order;
    for (const auto& marker : markers)
        order.push_back (attr (marker, "time") + "/" + attr (marker, "name"));
    EXPECT_EQ (order, (std::vector<std::string>{"2.5/b", "8/a", "8.0/e", "10/d", "ab/f", "abc/c"}));
    EXPECT_TRUE (findings.empty());
}

TEST (AbletonLocators, LocatorWithoutTimeIsLeftOutWithAFinding)
{
    std::vector<ImportFinding> findings;
    // Positions count from 0, so the third locator is number 2. A Time element without a value is
    // treated like a missing one, while an empty Name merely leaves out the name: the last marker
    // carries its time alone.
    const auto markers = locators (locator ("1", "a") + locator ("2", "b") + "<Locator><Name Value=\"x\"/></Locator>" +
                                       "<Locator><Time/><Name/></Locator><Locator><Time Value=\"4\"/><Name/></Locator>",
                                   findings);
    ASSERT_EQ (markers.size(), 3u);
    EXPECT_EQ (markers[2].attributes, (XmlAttributes{{"time", "4"}}));
    ASSERT_EQ (findings.size(), 2u);
    EXPECT_EQ (findings[0].code, "marker_ohne_position");
    EXPECT_EQ (findings[0].detail, "Locator 2 ohne Position ausgelassen");
    EXPECT_EQ (findings[0].count, 1);
    EXPECT_EQ (findings[1].detail, "Locator 3 ohne Position ausgelassen");
}

TEST (AbletonLocators, MissingLocatorListsGiveNothing)
{
    std::vector<ImportFinding> findings;
    EXPECT_TRUE (readAbletonLocators (parseSet ("<LiveSet/>"), findings).empty());
    EXPECT_TRUE (readAbletonLocators (parseSet ("<LiveSet><Locators/></LiveSet>"), findings).empty());
    EXPECT_TRUE (findings.empty());
}

TEST (AbletonScenes, NewAndOldListsWithPositionalIds)
{
    std::vector<XmlNode> scenes;
    // An empty SceneNames list beside a filled Scenes list is no conflict. The ids follow the
    // position, so the source's Id="9" becomes als_scene_0, and the colour number 14 is written as
    // a hex colour.
    ASSERT_EQ (readAbletonScenes (parseSet (R"(<LiveSet><SceneNames/><Scenes><Scene Id="9"><Name Value="Intro"/>)"
                                            R"(<Color Value="14"/></Scene><Scene><Name Value="Drop"/></Scene>)"
                                            R"(<Scene/></Scenes></LiveSet>)"),
                                  scenes),
               "");
    ASSERT_EQ (scenes.size(), 3u);
    EXPECT_EQ (scenes[0].attributes, (XmlAttributes{{"id", "als_scene_0"}, {"name", "Intro"}, {"color", "#ff3636"}}));
    EXPECT_EQ (scenes[1].attributes, (XmlAttributes{{"id", "als_scene_1"}, {"name", "Drop"}}));
    EXPECT_EQ (scenes[2].attributes, (XmlAttributes{{"id", "als_scene_2"}}));
    // A scene gets its Lanes element even when there is nothing to put in it.
    ASSERT_EQ (scenes[0].children.size(), 1u);
    EXPECT_EQ (scenes[0].children[0].name, "Lanes");
    EXPECT_TRUE (scenes[0].children[0].children.empty());

    std::vector<XmlNode> old;
    // In the old list the name is the Value of the scene itself; a Name child, here "no", is
    // ignored.
    ASSERT_EQ (readAbletonScenes (parseSet (R"(<LiveSet><SceneNames><Scene Value="A"><Name Value="no"/></Scene>)"
                                            R"(<Scene Value="B"/></SceneNames></LiveSet>)"),
                                  old),
               "");
    ASSERT_EQ (old.size(), 2u);
    EXPECT_EQ (attr (old[0], "name"), "A");
    EXPECT_EQ (attr (old[1], "name"), "B");
}

TEST (AbletonScenes, BothListsFilledIsRefusedNeitherGivesNone)
{
    std::vector<XmlNode> scenes;
    // With entries in both lists there is no telling which one is valid, so the call refuses; a
    // set with neither is accepted and has no scenes.
    EXPECT_EQ (readAbletonScenes (
                   parseSet ("<LiveSet><SceneNames><Scene/></SceneNames><Scenes><Scene/></Scenes></LiveSet>"), scenes),
               "both scene paths are present");
    EXPECT_EQ (readAbletonScenes (parseSet ("<LiveSet/>"), scenes), "");
    EXPECT_TRUE (scenes.empty());
}

TEST (AbletonScenes, ScenesThatSwitchTempoOrTimeSignatureAreReported)
{
    // Live 11 and later write a tempo and a time signature into every scene;
    // only those switched on change anything when the scene launches.
    const auto scene = [] (const char* tempoOn, const char* signatureOn)
    {
        return std::string ("<Scene><Name Value=\"\"/><Tempo Value=\"90\"/><IsTempoEnabled Value=\"") + tempoOn +
               "\"/><TimeSignatureId Value=\"200\"/><IsTimeSignatureEnabled Value=\"" + signatureOn +
               "\"/></Scene>";
    };
    struct Case
    {
        std::string scenes;
        std::vector<std::string> findings;
    };
    // "1" counts as switched on just like "true", so the second row has two scenes with a tempo
    // and one with a time signature. The tempo of 90 stands in the switched-off scenes too and
    // must not be counted. With nothing to report no finding is added, not even one with count 0.
    const std::vector<Case> cases{
        {scene ("false", "false") + scene ("false", "false"), {}},
        {scene ("true", "false") + scene ("1", "true") + scene ("false", "false"),
         {"szenentempo_nicht_uebernommen Szenen mit eigenem Tempo: 2 2",
          "szenentaktart_nicht_uebernommen Szenen mit eigener Taktart: 1 1"}},
        {"<Scene/>", {}},
    };
    for (const auto& c : cases)
    {
        std::vector<ImportFinding> findings;
        addSceneTempoFindings (parseSet ("<LiveSet><Scenes>" + c.scenes + "</Scenes></LiveSet>"), findings);
        std::vector<std::string> lines;
        // A missing count shows as -1, which no expected line contains.
        for (const auto& finding : findings)
            lines.push_back (finding.code + " " + finding.detail + " " + std::to_string (finding.count.value_or (-1)));
        EXPECT_EQ (lines, c.findings) << c.scenes;
    }
}

} // namespace
} // namespace sarnik
