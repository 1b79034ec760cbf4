// The filter studio's settings text: what is written for the empty and a full
// choice, and which values are read back (ranges, integral numbers, non-empty
// texts, type names of the table) while everything else keeps its field.

#include "App/FilterStudio/StudioFilters.h"
#include "App/FilterStudio/StudioTypes.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;

// Compares the fields the settings text carries; kind and includeWithoutNotes are left out because
// they are not stored. A new stored field has to be added here too, or the round trips pass
// without looking at it.
bool sameStoredFields (const StudioFilters& a, const StudioFilters& b)
{
    return a.key == b.key && a.program == b.program && a.length == b.length && a.pitch == b.pitch &&
           a.tempo == b.tempo && a.plugin == b.plugin && a.pluginRole == b.pluginRole &&
           a.pluginMissing == b.pluginMissing && a.tempoBand == b.tempoBand && a.several == b.several &&
           a.hideUnnamed == b.hideUnnamed && a.instrumentTypes == b.instrumentTypes && a.roleTypes == b.roleTypes &&
           a.drumPartTypes == b.drumPartTypes && a.noType == b.noType && a.shotTypes == b.shotTypes;
}
} // namespace

TEST (StudioFilters, theEmptyFiltersAreWrittenInKeyOrderAndReadBack)
{
    // Choices that are not set, such as key, length and tempo, leave no entry, while the mode, the
    // flags and the type list are written even at their empty values. The comparison is of the
    // exact text, so the order of the entries counts.
    EXPECT_EQ (studioFiltersToJson ({}, 0), "{\"mode\": 0, \"pluginRole\": 0, \"pluginMissing\": false, \"several\": "
                                            "false, \"hideUnnamed\": false, \"types\": [], \"noType\": false}");

    StudioFilters read;
    // Differs from the text on purpose: the written false has to replace it. If false were left
    // out of the text, this true would survive.
    read.several = true;
    int mode = 0;
    studioFiltersFromJson (studioFiltersToJson ({}, 1), read, mode);
    EXPECT_EQ (mode, 1);
    EXPECT_TRUE (sameStoredFields (read, {}));
}

TEST (StudioFilters, everyStoredFieldSurvivesTheText)
{
    // Each stored field gets a value other than its default, so one that is lost on the way shows
    // up as a difference.
    StudioFilters filters;
    filters.key = "A minor";
    filters.program = "Ableton Live 11 Suite";
    filters.length = 6;
    // Zero is a real choice here and has to be told from a pitch that is not set.
    filters.pitch = 0;
    filters.tempo = 120.5;
    filters.plugin = "Sérum";
    filters.pluginRole = 2;
    filters.pluginMissing = true;
    filters.tempoBand = 4;
    filters.several = true;
    filters.hideUnnamed = true;
    filters.instrumentTypes = studioTypeBit ("drums") | studioTypeBit ("fx");
    filters.roleTypes = studioTypeBit ("arp");
    filters.drumPartTypes = studioTypeBit ("kick");
    filters.shotTypes = studioTypeBit ("loop");
    filters.noType = true;
    // Never stored.
    filters.kind = "notes";
    filters.includeWithoutNotes = true;

    const auto text = studioFiltersToJson (filters, 2);
    // The four sets share one array, written in the order instrument, role, drum part, shot.
    // Reading sorts each name back into its set.
    EXPECT_TRUE (text.contains ("\"types\": [\"drums\", \"fx\", \"arp\", \"kick\", \"loop\"]")) << text;
    EXPECT_FALSE (text.contains ("\n"));

    StudioFilters read;
    int mode = 0;
    studioFiltersFromJson (text, read, mode);
    EXPECT_EQ (mode, 2);
    EXPECT_TRUE (sameStoredFields (read, filters)) << text;
    EXPECT_FALSE (read.kind.has_value());
    EXPECT_FALSE (read.includeWithoutNotes);
}

TEST (StudioFilters, valuesThatFailTheirTestKeepTheirField)
{
    struct Case
    {
        const char* json;
        int mode;
        std::optional<std::int32_t> length;
        std::optional<double> tempo;
        std::optional<std::string> key;
        std::int32_t pluginRole;
    };
    // Each case names what the fields hold afterwards; 1, 5, 99.0 and "C major" are the values set
    // before reading, so they mean that the entry was refused. Mode goes up to 2, length to 6 and
    // pluginRole to 2. A number written 2.0 counts as 2, but 2.5 and the text "2" do not. A tempo
    // has to be a number above 0, and a key a text that is not empty.
    const Case cases[] = {
        {R"({"mode": 3})", 1, 5, 99.0, std::string ("C major"), 1},
        {R"({"mode": 2.0})", 2, 5, 99.0, std::string ("C major"), 1},
        {R"({"mode": "2", "length": 2.5})", 1, 5, 99.0, std::string ("C major"), 1},
        {R"({"length": 7, "pluginRole": 3})", 1, 5, 99.0, std::string ("C major"), 1},
        {R"({"length": 6, "pluginRole": 0})", 1, 6, 99.0, std::string ("C major"), 0},
        {R"({"length": -1})", 1, 5, 99.0, std::string ("C major"), 1},
        {R"({"tempo": 0})", 1, 5, 99.0, std::string ("C major"), 1},
        {R"({"tempo": -120})", 1, 5, 99.0, std::string ("C major"), 1},
        {R"({"tempo": "120"})", 1, 5, 99.0, std::string ("C major"), 1},
        {R"({"tempo": 120.5})", 1, 5, 120.5, std::string ("C major"), 1},
        {R"({"tempo": 128})", 1, 5, 128.0, std::string ("C major"), 1},
        {R"({"key": ""})", 1, 5, 99.0, std::string ("C major"), 1},
        {R"({"key": 4})", 1, 5, 99.0, std::string ("C major"), 1},
        {R"({"key": "D minor"})", 1, 5, 99.0, std::string ("D minor"), 1},
    };
    for (const auto& c : cases)
    {
        StudioFilters filters;
        filters.length = 5;
        filters.tempo = 99.0;
        filters.key = "C major";
        filters.pluginRole = 1;
        filters.kind = "audio";
        int mode = 1;
        studioFiltersFromJson (c.json, filters, mode);
        EXPECT_EQ (mode, c.mode) << c.json;
        EXPECT_EQ (filters.length, c.length) << c.json;
        EXPECT_EQ (filters.tempo, c.tempo) << c.json;
        EXPECT_EQ (filters.key, c.key) << c.json;
        EXPECT_EQ (filters.pluginRole, c.pluginRole) << c.json;
        EXPECT_EQ (filters.kind, "audio") << "never read: " << c.json;
    }
}

TEST (StudioFilters, theTypesArrayReplacesAllFourSetsWithItsKnownNames)
{
    StudioFilters filters;
    // Neither "bass" nor "pad" is in the array below, so both sets have to end up empty.
    filters.instrumentTypes = studioTypeBit ("bass");
    filters.roleTypes = studioTypeBit ("pad");
    int mode = 0;
    studioFiltersFromJson (R"({"types": ["kick", "loop", "banjo", 3, "Drums"]})", filters, mode);
    // Entries that are no known name are passed over one by one without spoiling the rest:
    // "banjo", the number 3, and "Drums", which fails on its capital letter.
    EXPECT_EQ (filters.drumPartTypes, studioTypeBit ("kick"));
    EXPECT_EQ (filters.shotTypes, studioTypeBit ("loop"));
    EXPECT_EQ (filters.instrumentTypes, 0u);
    EXPECT_EQ (filters.roleTypes, 0u);

    // Without the array the sets stay as they were.
    studioFiltersFromJson (R"({"several": true})", filters, mode);
    EXPECT_EQ (filters.drumPartTypes, studioTypeBit ("kick"));
    EXPECT_TRUE (filters.several);
    studioFiltersFromJson (R"({"types": "kick"})", filters, mode);
    EXPECT_EQ (filters.drumPartTypes, studioTypeBit ("kick"));
}

TEST (StudioFilters, aTextThatIsNoObjectIsLoggedCutAndChangesNothing)
{
    // 1 + 40 * 3 + 2 = 123 characters, longer than the 80 that the log line keeps of the text.
    const juce::String longArray = "[" + juce::String::repeatedString ("1, ", 40) + "1]";
    struct Case
    {
        juce::String text;
        juce::String logged;
    };
    // Valid JSON that is an array is refused like text that breaks off. Empty text changes nothing
    // either, but is not logged.
    const Case cases[] = {
        {"[1, 2]", "Setting | filter_studio_filters unreadable | [1, 2]"},
        {"{\"mode\": ", "Setting | filter_studio_filters unreadable | {\"mode\": "},
        {longArray, "Setting | filter_studio_filters unreadable | " + longArray.substring (0, 80)},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        // A new capture for each case, so the comparison below also proves that exactly one line
        // was logged.
        sarnik::test::LogCapture log;
        StudioFilters filters;
        filters.several = true;
        int mode = 2;
        studioFiltersFromJson (c.text, filters, mode);
        EXPECT_EQ (mode, 2) << c.text;
        EXPECT_TRUE (filters.several) << c.text;
        if (c.logged.isEmpty())
            EXPECT_TRUE (log.all().isEmpty());
        else
            EXPECT_EQ (log.all(), juce::StringArray (c.logged)) << c.text;
    }
}

TEST (StudioFilters, jsonIndexTakesIntegralNumbersInRangeOnly)
{
    // The second argument is the highest index allowed, itself included: 6 passes and 7 does not.
    // Whatever is refused gives -1, which is never a valid index.
    EXPECT_EQ (jsonIndex (juce::var (3), 6), 3);
    EXPECT_EQ (jsonIndex (juce::var ((juce::int64)6), 6), 6);
    // A whole number may arrive as a double, so the value decides and not the type it is held in.
    EXPECT_EQ (jsonIndex (juce::var (2.0), 6), 2);
    EXPECT_EQ (jsonIndex (juce::var (2.5), 6), -1);
    EXPECT_EQ (jsonIndex (juce::var (7), 6), -1);
    EXPECT_EQ (jsonIndex (juce::var (-1), 6), -1);
    EXPECT_EQ (jsonIndex (juce::var ("2"), 6), -1);
    // NaN compares false with every number, so a range test written as "too small or too large"
    // would let it through.
    EXPECT_EQ (jsonIndex (juce::var (std::nan ("")), 6), -1);
    // An empty var is also what juce::var gives for a property an object does not have.
    EXPECT_EQ (jsonIndex (juce::var(), 6), -1);
}
