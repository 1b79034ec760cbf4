// What the export panel says an export carries along, per target and per
// source, and the keys under which targets keep their instrument choices.

#include "Core/Export/Runs/ExportOptionTexts.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
/** "kind title" per row, joined by " | ". */
juce::String kindsAndTitles (const std::vector<ExportOptionRow>& rows)
{
    // One string per list lets a single comparison check kinds, titles, row count and row order
    // together. A row of kind 1 titled "Plugins" reads "1 Plugins".
    juce::StringArray parts;
    for (const auto& row : rows)
        parts.add (juce::String (row.kind) + " " + row.title);
    return parts.joinIntoString (" | ");
}

// Finds the first row whose title begins with the given text, so a test can ask for "Instruments"
// or "Tempo with 2" without spelling out the rest. The result refers into the given vector.
// Passing a temporary list works only while the row is used within the same statement, so keep the
// list in a variable to use a row longer.
const ExportOptionRow& rowTitled (const std::vector<ExportOptionRow>& rows, const juce::String& start)
{
    for (const auto& row : rows)
        if (row.title.startsWith (start))
            return row;
    // Static, so the returned reference stays valid after the call. Kind -1 appears in no expected
    // row.
    static const ExportOptionRow none {-1, "none", {}};
    return none;
}
} // namespace

TEST (ExportOptionTexts, MidiAndAudioGivesItsFiveRowsWhateverTheOtherFacts)
{
    // Tempo mode 2, three changes and a project that does not fit FL Studio are facts that other
    // targets react to. Target 0 must ignore them for all six pairs of source and project count.
    for (const bool several : {false, true})
        for (const auto* source : {"", "ableton", "fl"})
            EXPECT_EQ (kindsAndTitles (exportOptionTexts (0, source, 2, 3, false, several)),
                       "0 MIDI notes | 0 Audio as WAV | 2 Plugins | 2 Instruments | 2 Mixer settings");
}

TEST (ExportOptionTexts, EachTargetGetsItsNineRowsWithItsTempoPluginAndVolumeRules)
{
    // The fields before rows follow the argument order of exportOptionTexts. A count of -1 means
    // that the number of tempo changes is unknown. In the expected rows kind 0 is complete, 1
    // comes with limits and 2 is not carried.
    struct Case
    {
        int target;
        const char* source;
        int tempoMode;
        int count;
        bool fitsFl;
        bool several;
        const char* rows;
    };
    const Case cases[] {
        // Several projects to Logic Pro: everything with limits but the fixed rows.
        {3, "", 0, -1, true, true,
         "0 Tracks | 0 MIDI notes | 0 Audio clips | 0 Markers | 1 Tempo: unknown tempo changes use the starting tempo | "
         "1 Plugins | 1 Instruments | 1 Volume and pan | 2 Mixer settings"},
        // A REAPER project with three known changes to FL Studio that does not fit it.
        {4, "reaper", 1, 3, false, false,
         "0 Tracks | 0 MIDI notes | 0 Audio clips | 0 Markers | 1 Tempo with 3 changes, time signature | 1 Plugins | "
         "1 Instruments | 1 Volume and pan | 2 Mixer settings"},
        // Changes of unknown number that fit: complete.
        {4, "cubase", 1, -1, true, false,
         "0 Tracks | 0 MIDI notes | 0 Audio clips | 0 Markers | 0 Tempo with changes, time signature | 1 Plugins | "
         "1 Instruments | 1 Volume and pan | 2 Mixer settings"},
        {5, "dawproject", 2, -1, true, false,
         "0 Tracks | 0 MIDI notes | 0 Audio clips | 0 Markers | 1 Tempo: start tempo only | 1 Plugins | 1 Instruments | "
         "1 Volume and pan | 2 Mixer settings"},
        // A tracker module to REAPER: no plugin states, no mixer values.
        {2, "modules", 0, -1, true, false,
         "0 Tracks | 0 MIDI notes | 0 Audio clips | 0 Markers | 0 Tempo, time signature | 2 Plugins | 2 Instruments | "
         "2 Volume and pan | 2 Mixer settings"},
        {3, "reaper", 0, -1, true, false,
         "0 Tracks | 0 MIDI notes | 0 Audio clips | 0 Markers | 0 Tempo, time signature | 2 Plugins | 2 Instruments | "
         "1 Volume and pan | 2 Mixer settings"},
    };
    // The target and source are printed on failure because several cases share a target.
    for (const auto& c : cases)
        EXPECT_EQ (kindsAndTitles (exportOptionTexts (c.target, c.source, c.tempoMode, c.count, c.fitsFl, c.several)),
                   c.rows)
            << c.target << " " << c.source;
}

TEST (ExportOptionTexts, DetailsFollowTheTargetAndWhatTheSourceCarries)
{
    const auto flPlain = exportOptionTexts (4, "modules", 1, 2, false, false);
    EXPECT_EQ (rowTitled (flPlain, "Instruments").detail,
               "Drum samples become Sampler channels. Other instruments become 3x Osc.");
    // The change count is part of the title, so this prefix also proves that the 2 passed above
    // reached the row.
    EXPECT_TRUE (rowTitled (flPlain, "Tempo with 2").detail.startsWith ("Tempo changes from 60 to 180 BPM"));
    // Modules carry no volume or pan, in line with formatCarriesVolumeAndPan below, so there is
    // nothing to explain.
    EXPECT_EQ (rowTitled (flPlain, "Volume and pan").detail, juce::String());

    // With several projects the source is empty, yet the volume text still appears: the several
    // flag decides here, not the source name.
    const auto flSeveral = exportOptionTexts (4, "", 0, -1, true, true);
    EXPECT_TRUE (rowTitled (flSeveral, "Instruments").detail.contains ("Audio Unit, VST3 and CLAP instruments"));
    EXPECT_EQ (rowTitled (flSeveral, "Volume and pan").detail,
               "Each track's volume and pan come along. Automated faders keep their default position.");

    EXPECT_EQ (rowTitled (exportOptionTexts (5, "ableton", 0, -1, true, false), "Instruments").detail,
               "Instrument for tracks without their own plugin");
    // Same facts as the check before, only the target differs, so the fallback instrument text
    // depends on the target.
    EXPECT_EQ (rowTitled (exportOptionTexts (1, "ableton", 0, -1, true, false), "Instruments").detail, juce::String());
    EXPECT_TRUE (rowTitled (exportOptionTexts (3, "ableton", 0, -1, true, false), "Plugins").detail.startsWith ("Audio Unit effects"));
}

TEST (ExportOptionTexts, InstrumentKeysAndVolumeCarryingFormats)
{
    // Targets 0 and 5 have no key, and numbers outside the range, such as -1 and 9, give the same
    // empty key instead of failing.
    const std::pair<int, const char*> keys[] {{0, ""}, {1, "ableton"}, {2, "reaper"}, {3, "logic"},
                                              {4, "flstudio"}, {5, ""}, {-1, ""}, {9, ""}};
    for (const auto& [target, key] : keys)
        EXPECT_EQ (instrumentTargetKey (target), key) << target;
    for (const auto* yes : {"reaper", "maschine", "garageband", "flstudio"})
        EXPECT_TRUE (formatCarriesVolumeAndPan (yes)) << yes;
    // Names must match exactly: "Reaper" fails on its capital letter, and "fl" does not stand in
    // for "flstudio".
    for (const auto* no : {"", "modules", "Reaper", "fl"})
        EXPECT_FALSE (formatCarriesVolumeAndPan (no)) << no;
}

} // namespace sarnik
