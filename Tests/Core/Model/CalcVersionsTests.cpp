/*
 * Pins down a table of named, versioned calculations: how its entries print, which project formats
 * each name applies to, which list a format ends up with, and how a version is raised for a while.
 * calcAppliesToFormat answers for one name and one format, and calcsForFormat combines such
 * answers with the table, so the expected sizes depend on both. A new table entry therefore shifts
 * the comma count and either the shared count of 54 or the formatSpecific list. The last test
 * changes what the table reports for as long as a RaisedCalcVersion lives, so its inner block must
 * stay.
 */
#include "Core/Model/CalcVersions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace sarnik;

namespace
{
// Compares the name only, so an entry is found whatever its version is; tests that care about the
// version compare whole CalcVersion values instead.
bool contains (const std::vector<CalcVersion>& calcs, const std::string& name)
{
    return std::any_of (calcs.begin(), calcs.end(), [&] (const CalcVersion& calc) { return calc.name == name; });
}

/** The calculations that belong to a few formats only. */
const std::vector<std::string> formatSpecific{
    "sonar-audio-versatz", "ableton-startmarke",
    "ableton-ungedehnt",   "bitwig-schleife",
    "bitwig-clap-geraete", "sonar-audio-stuecke",
    "spur-pegel",          "fl-testfassung",
    "fl-taktart-nenner",   "spur-ausgang",
    "cubase16-panorama",   "taktversatz",
    "sonar-plugin-art",    "protools-plugins",
    "protools-pegel",      "acid-plugins",
    "mixcraft-pegel-alt",  "reason-plugins",
    "reason-audio",        "logic-panorama",
    "acid-oneshot",        "digitalperformer-audio-plugins",
    "reaper-pluginnamen",  "reaper-schleifenstart",
};
} // namespace

TEST (CalcVersions, textFormsAreNameAtVersionJoinedByCommas)
{
    // The single form takes one entry and the list form joins several without a trailing comma,
    // which is why an empty list gives an empty text.
    EXPECT_EQ (calcVersionText ({"tonart-c", 2}), "tonart-c@2");
    EXPECT_EQ (calcVersionText ({"project-devices", 14}), "project-devices@14");
    EXPECT_EQ (calcVersionsText ({}), "");
    EXPECT_EQ (calcVersionsText ({{"wie-benutzt", 1}, {"tonart-c", 2}}), "wie-benutzt@1,tonart-c@2");

    const auto whole = currentCalcVersionsText();
    // rfind with position 0 can match only at the very start, so this is a prefix test. The
    // closing comma in the prefix keeps fingerabdruck@1 from also matching a version such as 10.
    EXPECT_EQ (whole.rfind ("notenzahl@1,tonumfang@1,tonart-c@3,fingerabdruck@1,", 0), 0u);
    EXPECT_TRUE (whole.ends_with (",digitalperformer-audio-plugins@2,reaper-pluginnamen@1,reaper-schleifenstart@1"));
    // 77 commas separate 78 entries, the same number the table test in ProjectModelTests.cpp
    // expects.
    EXPECT_EQ (std::count (whole.begin(), whole.end(), ','), 77);
}

TEST (CalcVersions, formatRulesPickTheirFormatsExactly)
{
    struct Case
    {
        const char* name;
        const char* format;
        bool applies;
    };

    // Format names match exactly: a capital letter or a trailing space is enough for a rule not to
    // apply. Each row that expects false uses a name that does have a rule, since a name without
    // one applies to every format, even the empty one.
    const Case cases[] = {
        {"sonar-plugin-art", "sonar", true},
        {"sonar-plugin-art", "Sonar", false},
        {"ableton-ungedehnt", "ableton", true},
        {"ableton-ungedehnt", "ableton ", false},
        {"bitwig-clap-geraete", "bitwig", true},
        {"fl-taktart-nenner", "flstudio", true},
        {"taktversatz", "cubase", true},
        {"taktversatz", "nuendo", false},
        {"protools-pegel", "protools", true},
        {"acid-oneshot", "acid", true},
        {"mixcraft-pegel-alt", "mixcraft", true},
        {"reason-audio", "reason", true},
        {"digitalperformer-audio-plugins", "digitalperformer", true},
        {"reaper-pluginnamen", "reaper", true},
        {"reaper-pluginnamen", "tracktion", false},
        {"reaper-schleifenstart", "reaper", true},
        {"reaper-schleifenstart", "tracktion", false},
        {"logic-panorama", "logic", true},
        {"logic-panorama", "garageband", true},
        {"logic-panorama", "", false},
        {"spur-pegel", "mpc", true},
        {"spur-pegel", "digitalperformer", false},
        {"spur-ausgang", "renoise", true},
        {"spur-ausgang", "sonar", false},
        {"tempo-verlauf", "bitwig", true},
        {"tempo-verlauf", "renoise", true},
        {"tempo-verlauf", "logic", true},
        {"tempo-verlauf", "cubase", false},
        {"tempo-verlauf", "tracker", false},
        // Every other name applies everywhere, also one the table does not know.
        {"notenzahl", "", true},
        {"cubase-audio", "reaper", true},
        {"unbekannt", "x", true},
    };

    for (const auto& c : cases)
        EXPECT_EQ (calcAppliesToFormat (c.name, c.format), c.applies) << c.name << " / " << c.format;
}

// The output formats are the twenty level formats without nuendo, reason, mixcraft, sonar and
// maschine, which leaves fifteen. The last loop checks those five, so a format moved from one set
// to the other shows up here.
TEST (CalcVersions, theTrackLevelAndOutputFormatsAreTheirTwentyAndFifteen)
{
    const std::vector<std::string> levels{"reaper",     "dawproject", "ableton",   "bitwig",   "logic",
                                          "garageband", "cubase",     "nuendo",    "flstudio", "audition",
                                          "studioone",  "renoise",    "tracktion", "protools", "acid",
                                          "reason",     "mixcraft",   "sonar",     "mpc",      "maschine"};
    const std::vector<std::string> outputs{"cubase",    "dawproject", "flstudio", "audition", "tracktion",
                                           "studioone", "mpc",        "ableton",  "logic",    "garageband",
                                           "bitwig",    "reaper",     "renoise",  "acid",     "protools"};
    for (const auto& format : levels)
        EXPECT_TRUE (isTrackLevelFormat (format)) << format;
    for (const auto& format : outputs)
        EXPECT_TRUE (isTrackOutputFormat (format)) << format;

    // These belong to neither set. Two of them differ from a listed name only by a space or a
    // capital letter, so a lookup that trims or ignores case would fail.
    for (const char* other : {"digitalperformer", "logic ", "Reaper", ""})
    {
        EXPECT_FALSE (isTrackLevelFormat (other)) << other;
        EXPECT_FALSE (isTrackOutputFormat (other)) << other;
    }
    for (const char* noOutput : {"nuendo", "reason", "mixcraft", "sonar", "maschine"})
        EXPECT_FALSE (isTrackOutputFormat (noOutput)) << noOutput;
}

TEST (CalcVersions, theCalculationsOfAFormatFollowTheTableAndAddTheTempoCourse)
{
    // Sonar gets its three own calculations and the track levels, but not the outputs, because it
    // is a level format only.
    const auto sonar = calcsForFormat ("sonar");
    for (const char* name : {"sonar-audio-versatz", "sonar-audio-stuecke", "sonar-plugin-art", "spur-pegel"})
        EXPECT_TRUE (contains (sonar, name)) << name;
    EXPECT_FALSE (contains (sonar, "spur-ausgang"));
    EXPECT_FALSE (contains (sonar, "tempo-verlauf"));

    // Nuendo does not inherit the rules of cubase; it shares only the track levels with it here.
    const auto nuendo = calcsForFormat ("nuendo");
    EXPECT_TRUE (contains (nuendo, "spur-pegel"));
    for (const char* name : {"spur-ausgang", "cubase16-panorama", "taktversatz"})
        EXPECT_FALSE (contains (nuendo, name)) << name;

    const auto reaper = calcsForFormat ("reaper");
    // The tempo course comes last, after the entries taken from the table. Its version 4 cannot
    // come from currentCalcVersion, which gives 0 for this name.
    EXPECT_EQ (reaper.back(), (CalcVersion{"tempo-verlauf", 4}));
    // 54 shared calculations, then spur-pegel, spur-ausgang and the two reaper entries, then the
    // tempo course: 59 in all.
    EXPECT_EQ (reaper.size(), 54u + 4u + 1u);
    EXPECT_TRUE (contains (reaper, "reaper-pluginnamen"));
    EXPECT_TRUE (contains (reaper, "reaper-schleifenstart"));

    // A format no rule names: the 54 calculations of all formats, in table order.
    const auto unnamed = calcsForFormat ("Ableton");
    ASSERT_EQ (unnamed.size(), 54u);
    for (const auto& name : formatSpecific)
        EXPECT_FALSE (contains (unnamed, name)) << name;

    // Rebuilds the expected list from the table by leaving out the format-specific names.
    // Comparing whole vectors also checks the versions and the order, which the count of 54 alone
    // would not.
    std::vector<CalcVersion> inTableOrder;
    for (const auto& entry : calcVersions())
        if (std::find (formatSpecific.begin(), formatSpecific.end(), entry.name) == formatSpecific.end())
            inTableOrder.push_back (entry);
    EXPECT_EQ (unnamed, inTableOrder);

    // Logic also takes track levels and outputs over, and its tempo course.
    const auto logic = calcsForFormat ("logic");
    EXPECT_TRUE (contains (logic, "logic-panorama"));
    EXPECT_EQ (logic.back(), (CalcVersion{"tempo-verlauf", 4}));
    // The three are logic-panorama, spur-pegel and spur-ausgang, and the last one is the tempo
    // course: 58 in all.
    EXPECT_EQ (logic.size(), 54u + 3u + 1u);
}

TEST (CalcVersions, aRaisedVersionIsTheTablesWhileItLastsAndIsRecordedOnce)
{
    const auto before = currentCalcVersion (audioHeaderCalc);
    // A calculation missing from the table would report 0, and the comparisons with before + 1
    // would then say nothing about a real entry.
    ASSERT_GT (before, 0);
    {
        // The raise lasts until the closing brace. Inside it, the single lookup, the joined text
        // and the list for a format must all show the same raised version.
        const RaisedCalcVersion raise (audioHeaderCalc);
        EXPECT_EQ (currentCalcVersion (audioHeaderCalc), before + 1);
        EXPECT_EQ (currentCalc (audioHeaderCalc), (CalcVersion {audioHeaderCalc, before + 1}));
        EXPECT_NE (currentCalcVersionsText().find (calcVersionText ({audioHeaderCalc, before + 1})), std::string::npos);
        const auto required = calcsForFormat ("tracker");
        EXPECT_NE (std::find (required.begin(), required.end(), CalcVersion {audioHeaderCalc, before + 1}), required.end());

        std::vector<CalcVersion> calcs;
        // Recording the same calculation twice must leave one entry, carrying the version that is
        // current at that moment.
        recordCurrentCalc (calcs, audioHeaderCalc);
        recordCurrentCalc (calcs, audioHeaderCalc);
        EXPECT_EQ (calcs, (std::vector<CalcVersion> {{audioHeaderCalc, before + 1}}));
    }
    EXPECT_EQ (currentCalcVersion (audioHeaderCalc), before);

    // Raising a name the table does not hold must not create it: the lookup still gives 0 while
    // the object is alive.
    const RaisedCalcVersion unknown ("keine-rechnung");
    EXPECT_EQ (currentCalcVersion ("keine-rechnung"), 0);
}
