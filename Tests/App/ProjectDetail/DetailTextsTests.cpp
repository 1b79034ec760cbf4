// The texts that explain a project's values: stored reasons in user words,
// lengths in bars, beats and ticks, names of unnamed clips, start ticks,
// colours, note names, and the sample facts with where each comes from.

#include "App/ProjectDetail/CalcTexts.h"
#include "App/ProjectDetail/DetailTexts.h"
#include "App/ProjectDetail/SampleTexts.h"

#include "Core/Analysis/Music/NameKeyTempo.h"
#include "Core/Analysis/Music/WrappedAudio.h"

#include "App/Shell/GermanInterface.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;

// Gives the lengths and starts below a known value. The origin is the same throughout, since the
// expected texts do not mention it.
KnownCount known (std::int64_t value)
{
    return KnownCount::of (value, ValueOrigin::computed);
}
} // namespace

// A stored reason is translated when its whole form matches, not when a known word occurs
// somewhere in it; other text passes through unchanged.
TEST (CalcTexts, storedReasonsReadAsUserTexts)
{
    // The pairs probe the edges of that matching. "fehler" needs its colon here, capitals matter
    // ("Too short" stays as it is), and "Rechenweg" in a file name does not count. The path after
    // "Datei nicht lesbar: " is carried over as it stands, even when it is empty.
    const std::pair<const char*, const char*> cases[] = {
        {"Rechenweg audio-header@4 nicht vermerkt", "Calculation is not recorded"},
        {"Rechenweg fingerabdruck@1 nicht vermerkt", "Calculation is not recorded"},
        // Only a reason of its own form says a calculation is not recorded.
        {"fehler: Rechenweg x", "the calculation failed"},
        {"Rechenweg", "Rechenweg"},
        {"Datei Rechenweg.wav nicht lesbar", "Datei Rechenweg.wav nicht lesbar"},
        {"too short", "shorter than 4 seconds"},
        {"Too short", "Too short"},
        {"keine Analysezeile", "not analysed"},
        {"nicht_unterstuetzt: Clip ohne duration und ohne playStop", "not supported: the clip length cannot be determined"},
        {"Datei nicht lesbar: /a/b.wav", "file not readable: /a/b.wav"},
        {"Datei nicht lesbar: ", "file not readable: "},
        {"fehler", "fehler"},
        {"", ""},
    };
    for (const auto& [reason, text] : cases)
        EXPECT_EQ (calcReasonText (reason), juce::String::fromUTF8 (text)) << reason;

    // The first argument, the calculation's name and version, decides how a reason reads:
    // "mehrdeutig" has a text for the key calculation but stays raw for the note count. A bare
    // "fehler" is translated here, unlike in calcReasonText, which leaves it alone.
    EXPECT_EQ (keyCalcReasonText ("tonart-c@2", "fehler"), "the key could not be computed");
    EXPECT_EQ (keyCalcReasonText ("tonart-c@2", "mehrdeutig"), "all notes share a single pitch class");
    EXPECT_EQ (keyCalcReasonText ("notenzahl@1", "mehrdeutig"), "mehrdeutig");
    EXPECT_EQ (keyCalcReasonText ("notenzahl@1", "fehler"), "the calculation failed");
}

// A beat has 960 ticks, so a bar of 3840 ticks has four beats.
TEST (DetailTexts, lengthsReadInBarsBeatsAndTicks)
{
    struct Case
    {
        KnownCount length;
        std::optional<std::int64_t> bar;
        const char* text;
    };
    // 5040 is one bar plus 1200 ticks, and 1200 / 960 gives 1.25 beats. A rest too small to show
    // in beats is given in ticks, as with 3844, one bar and 4. Lengths below one bar stay in
    // beats. A bar length of 0 is treated like an unknown one, which avoids a division by zero.
    const Case cases[] = {
        {known (960), std::nullopt, "1 beat"},       {known (1000), std::nullopt, "1.04 beats"},
        {known (3840), 3840, "1 bar"},               {known (4800), 3840, "1 bar + 1 beat"},
        {known (480), 3840, "0.5 beats"},            {known (1920), 3840, "2 beats"},
        {known (5040), 3840, "1 bar + 1.25 beats"},  {known (3844), 3840, "1 bar + 4 ticks"},
        {known (0), 3840, "0 bars"},                 {known (7681), 3840, "2 bars + 1 tick"},
        {known (-5), 3840, "unknown, negative length"}, {KnownCount::unknown ("why"), 3840, "unknown (why)"},
        {known (960), 0, "1 beat"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (lengthText (c.length, c.bar), c.text) << c.length.value;

    // Comes after the English cases because it changes the language for the rest of the test. The
    // expected text is put together from translations, so what is really checked is the decimal
    // comma in "1,25".
    test::GermanInterface german;
    EXPECT_EQ (lengthText (known (5040), 3840), juce::translate ("1 bar") + " + " +
                                                   juce::translate ("COUNT beats").replace ("COUNT", "1,25"));
}

TEST (DetailTexts, unnamedClipsAreNamedByTheirBars)
{
    struct Case
    {
        KnownCount start;
        KnownCount length;
        std::optional<std::int64_t> bar;
        // Is added to the bar number that is shown: with -1 the clip at tick 0 is named bar 0
        // instead of bar 1.
        std::int32_t offset;
        const char* name;
    };
    // The first bar is start / bar + 1, and the last is the one holding the clip's final tick. So
    // 3840 ticks from 0 end inside bar 1, and one tick more reaches bar 2. An empty clip at 7680
    // still lies in bar 3. A negative or unknown start, an unknown bar length, or a start and
    // length whose sum overflows 64 bits gives no bar number.
    const Case cases[] = {
        {known (0), known (3840), 3840, 0, "Bass, bar 1"},
        {known (0), known (3840), 3840, -1, "Bass, bar 0"},
        {known (0), known (7680), 3840, 0, "Bass, bars 1 to 2"},
        {known (0), known (3841), 3840, 0, "Bass, bars 1 to 2"},
        {known (7680), known (0), 3840, 0, "Bass, bar 3"},
        {known (-960), known (960), 3840, 0, "Bass, unnamed clip"},
        {known (0), known (960), std::nullopt, 0, "Bass, unnamed clip"},
        {KnownCount::unknown ("x"), known (960), 3840, 0, "Bass, unnamed clip"},
        {known (std::numeric_limits<std::int64_t>::max()), known (2), 3840, 0, "Bass, unnamed clip"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (generatedClipName ("Bass", c.start, c.length, c.bar, c.offset), c.name) << c.start.value;
}

TEST (DetailTexts, startTicksNeedBeats)
{
    // 2.5 beats times 960 ticks are 2400. The unit is compared exactly, so "Beats" is refused and
    // quoted in the reason. Seconds have a reason of their own, as they cannot be turned into
    // ticks by a fixed factor.
    const std::tuple<OptionalText, OptionalText, std::optional<std::int64_t>, const char*> cases[] = {
        {std::string ("2.5"), std::string ("beats"), 2400, ""},
        {std::nullopt, std::string ("beats"), std::nullopt, "unknown, no start time"},
        {std::string ("1"), std::nullopt, std::nullopt, "unknown, no time unit"},
        {std::string ("1"), std::string ("seconds"), std::nullopt, "unknown, times are in seconds"},
        {std::string ("x"), std::string ("beats"), std::nullopt, "unknown, start time is not a number"},
        {std::string ("1"), std::string ("Beats"), std::nullopt, "unknown, unsupported time unit Beats"},
    };
    for (const auto& [time, unit, ticks, reason] : cases)
    {
        const auto start = clipStartTicks (time, unit);
        EXPECT_EQ (start.known, ticks.has_value()) << reason;
        if (ticks.has_value())
            EXPECT_EQ (start.value, *ticks);
        else
            EXPECT_EQ (start.reason, reason);
    }
}

TEST (DetailTexts, coloursAndNoteNames)
{
    struct Case
    {
        OptionalText text;
        std::optional<std::uint32_t> colour;
        bool unreadable;
    };
    // Six digits give a fully opaque colour. With eight digits the alpha stands last in the text
    // but first in the number: "#FF000080" becomes 0x80FF0000. A missing # sign, a wrong length or
    // a letter beyond f is unreadable, whereas an absent text is just no colour.
    const Case cases[] = {
        {std::string ("#ff0000"), 0xFFFF0000u, false}, {std::string ("#FF000080"), 0x80FF0000u, false},
        {std::string ("#aBc123"), 0xFFABC123u, false}, {std::string ("ff0000"), std::nullopt, true},
        {std::string ("#ff00"), std::nullopt, true},   {std::string ("#gg0000"), std::nullopt, true},
        {std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases)
    {
        bool unreadable = false;
        EXPECT_EQ (parseColourText (c.text, unreadable), c.colour) << c.text.value_or ("-");
        EXPECT_EQ (unreadable, c.unreadable) << c.text.value_or ("-");
    }
    // The octave is note / 12 - 1: 60 gives 4, and 127 gives 9 with a remainder of 7, which is G.
    // The first element names std::pair so that the type of the list can be deduced.
    for (const auto& [note, name] : {std::pair{60, "C4"}, {61, "C#4"}, {0, "C-1"}, {127, "G9"}, {38, "D2"}, {59, "B3"}})
        EXPECT_EQ (pitchName (note), name);
    // German names B "H".
    test::GermanInterface german;
    // The natural B is the one renamed here; 70 keeps the name A#4 rather than the German B.
    for (const auto& [note, name] : {std::pair{59, "H3"}, {70, "A#4"}, {60, "C4"}})
        EXPECT_EQ (pitchName (note), name);
}

TEST (SampleTexts, lengthTempoAndKeySayWhereTheyComeFrom)
{
    // Rounded to two decimals this would read 0.00 s, as if the sample were empty, so a tiny
    // length gets its own text and a true zero keeps 0.00.
    EXPECT_EQ (sampleLengthText (KnownNumber::of (0.004, ValueOrigin::computed)).value, "<0.01 s");
    EXPECT_EQ (sampleLengthText (KnownNumber::of (0.0, ValueOrigin::file)).value, "0.00 s");
    // 2.125 is exact in binary, so this is a real tie and shows that it rounds up. Sorting uses
    // the unrounded value, otherwise lengths that look the same would lose their order.
    const auto rounded = sampleLengthText (KnownNumber::of (2.125, ValueOrigin::computed));
    EXPECT_EQ (rounded.value, "2.13 s");
    EXPECT_EQ (rounded.tooltip, "2.13 s\ncomputed from the audio file");
    EXPECT_EQ (rounded.sortValue, 2.125);

    // One decimal is kept and a trailing zero dropped: 92.96 rounds to 93.0 and is shown as 93.
    for (const auto& [bpm, text] : {std::pair {120.0, "120"}, {92.54, "92.5"}, {92.96, "93"}})
        EXPECT_EQ (sampleTempoText (KnownNumber::of (bpm, ValueOrigin::filename)).value, text);
    // The same origin that means the audio file for a length means the warp markers for a tempo.
    EXPECT_EQ (sampleTempoText (KnownNumber::of (90.0, ValueOrigin::computed)).tooltip,
               "90\nfrom the warp markers in the project");

    // Wraps the keys that suit the sound as a finished result, so an empty list means that no
    // scale fits. That is different from a failed calculation, which is checked last.
    const auto fits = [] (std::vector<Key> keys) { return ListOutcome<Key>::of (std::move (keys), 1); };
    const Key cMajor {0, false}, aMinor {9, true}, dMinor {2, true}, gMajor {7, false};
    // A key from the file name is the value itself; the keys found from the sound go to the
    // tooltip and do not replace it.
    const auto named = sampleKeyText (KnownText::of ("A minor", ValueOrigin::filename), fits ({cMajor, aMinor}));
    EXPECT_EQ (named.value, "A minor");
    EXPECT_EQ (named.tooltip, "A minor\nfrom the file name\nThe sound is compatible with these keys (up to 15 % outside "
                              "the scale): C major, A minor");
    EXPECT_TRUE (sampleKeyText (KnownText::of ("A minor", ValueOrigin::filename), fits ({})).tooltip.endsWith (
        "The sound fits no major or minor scale.\nThe key in the file name is not among them."));
    // With no key in the name the fitting ones are shown, two by name and the others as a number:
    // four keys give "+2".
    EXPECT_EQ (sampleKeyText (KnownText::unknown ("nicht_im_namen"), fits ({cMajor, aMinor, dMinor, gMajor})).value,
               "C major, A minor +2");
    EXPECT_EQ (sampleKeyText (KnownText::unknown ("nicht_im_namen"), fits ({dMinor})).value, "D minor");
    EXPECT_EQ (sampleKeyText (KnownText::unknown ("nicht_im_namen"), fits ({})).value, "no scale");
    // When both sources fail, the tooltip gives the reason from the name and not that of the
    // failed calculation.
    EXPECT_EQ (sampleKeyText (KnownText::unknown ("nicht_im_namen"), ListOutcome<Key>::failed ("nicht gerechnet")).tooltip,
               "unknown\nnot in the file name");
}

TEST (SampleTexts, aSampleWithoutATempoInItsNameShowsWhyItsWarpMarkersGiveNone)
{
    // The reason the name reader writes is the one the tempo combination passes over.
    const auto fromName = tempoFromName ("Samples/kick.wav");
    // The reason is used just below, and it has a meaning only if no tempo was found in the name.
    ASSERT_FALSE (fromName.known);
    const auto combined = combineSampleTempo (KnownNumber::unknown (fromName.reason),
                                              KnownNumber::unknown ("not warped in the project"));
    // The name's reason would win if the two spellings of it drifted apart, and the more useful
    // one from the warp markers would be hidden.
    EXPECT_EQ (combined.reason, "not warped in the project");
    EXPECT_EQ (sampleTempoText (combined).tooltip, "unknown\nnot warped in the project");
    EXPECT_EQ (fileNameReasonText (notInNameReason), "not in the file name");
}

TEST (SampleTexts, placesInInstrumentsAndReasons)
{
    // The device picks the wording and whether the part is shown: the simpler ignores it, and the
    // sampler channel drops the space when it is empty, while the zone keeps it. An unknown device
    // reads as a pad.
    const std::tuple<const char*, const char*, const char*> parts[] = {
        {"fl_sampler", "", "Sampler channel"},    {"fl_sampler", "3", "Sampler channel 3"},
        {"ableton_drum_rack", "C1", "Drum Rack pad C1"}, {"ableton_simpler", "x", "Simpler"},
        {"ableton_sampler", "", "Sampler zone "}, {"renoise_sampler", "", "Instrument"},
        {"mpc_keygroup", "2", "Zone 2"},          {"newer_kind", "12", "Pad 12"},
    };
    for (const auto& [device, part, text] : parts)
        EXPECT_EQ (samplerPartText (device, part), text) << device;

    InstrumentSampleUse use;
    use.device = "ableton_drum_rack";
    use.part = "C1";
    // Equal ends give one note name, 36 being C2; raising the upper end to 48 below turns it into
    // the range C2-C3.
    use.keyLow = 36;
    use.keyHigh = 36;
    EXPECT_EQ (instrumentUseText (use), "Drum Rack pad C1, on no imported track, C2");
    // A track id without a name still means that there is a track, so the text changes from "on no
    // imported track" to "Unnamed track".
    use.trackId = 4;
    use.keyHigh = 48;
    EXPECT_EQ (instrumentUseText (use), "Drum Rack pad C1, Unnamed track, C2-C3");

    EXPECT_EQ (fileNameReasonText ("mehrere_werte"), "multiple values in the file name");
    // This reason is not about file names, but it reads the same here as in calcReasonText.
    EXPECT_EQ (fileNameReasonText ("keine Analysezeile"), "not analysed");
    EXPECT_EQ (matchMethodText ("pfadende"), "Matched by folder and name.");
    EXPECT_EQ (matchMethodText ("anything"), "Matched by name.");
}
