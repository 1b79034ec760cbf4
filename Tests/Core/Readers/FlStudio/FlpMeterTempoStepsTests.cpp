// Tempo and metre as the FL reader takes them (the first plausible tempo, the
// denominator by version) and the step grids of FL Studio 1 to 11 turned into
// notes, with the reasons for steps that cannot be taken.

#include "Core/Readers/FlStudio/FlpMeterTempo.h"
#include "Core/Readers/FlStudio/FlpStepSequencer.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// The minor number keeps its default. The text is set separately because it is what the findings
// quote.
FlpVersion version (std::uint32_t major, const char* text)
{
    FlpVersion v;
    v.major = major;
    v.text = text;
    return v;
}

TEST (FlpTempo, theFirstPlausibleTempoWinsAndTheOthersAreFindings)
{
    const struct
    {
        // Id and value in file order. 0x9C (156 in the findings) counts thousandths of a BPM, 0x42
        // (66) whole BPM: 128500 gives 128.5, and 9999 gives 9.999, just below the lower limit. 10
        // and 522 themselves are allowed.
        std::vector<std::pair<std::uint8_t, std::uint32_t>> events;
        std::optional<std::string> text;
        // A further plausible tempo is reported even if it repeats the first. An implausible one
        // is reported too, but does not keep a later plausible one from being taken.
        std::vector<std::pair<std::string, std::string>> findings;
    } cases[] = {
        {{{0x9C, 120000}}, "120", {}},
        {{{0x9C, 128500}}, "128.5", {}},
        {{{0x42, 10}}, "10", {}},
        {{{0x9C, 522000}}, "522", {}},
        {{{0x9C, 9999}},
         std::nullopt,
         {{"tempo_unplausibel",
           "Ereignis 156 traegt 9999, das sind 9.999000 Schlaege je Minute; erlaubt sind 10 bis 522"}}},
        {{{0x42, 523}},
         std::nullopt,
         {{"tempo_unplausibel",
           "Ereignis 66 traegt 523, das sind 523.000000 Schlaege je Minute; erlaubt sind 10 bis 522"}}},
        {{{0x9C, 120000}, {0x9C, 140000}, {0x42, 120}},
         "120",
         {{"tempo_mehrfach", "schon 120, jetzt 140"}, {"tempo_mehrfach", "schon 120, jetzt 120"}}},
        {{{0x42, 5}, {0x9C, 90000}},
         "90",
         {{"tempo_unplausibel",
           "Ereignis 66 traegt 5, das sind 5.000000 Schlaege je Minute; erlaubt sind 10 bis 522"}}},
    };
    for (const auto& test : cases)
    {
        // One project serves all events of a case, since the tempo already stored in it is what
        // marks the next one as a repeat.
        FlpProject project;
        std::vector<ImportFinding> findings;
        for (const auto& [id, value] : test.events)
            checkFlTempo (id, value, project, findings);
        EXPECT_EQ (project.tempoText, test.text);
        EXPECT_EQ (project.tempo.has_value(), test.text.has_value());
        ASSERT_EQ (findings.size(), test.findings.size());
        for (std::size_t i = 0; i < findings.size(); ++i)
        {
            EXPECT_EQ (findings[i].code, test.findings[i].first);
            EXPECT_EQ (findings[i].detail, test.findings[i].second);
            EXPECT_EQ (findings[i].count, 1);
        }
    }
}

TEST (FlpMeter, theDenominatorIsReadAsTheVersionStoresIt)
{
    const struct
    {
        std::uint32_t major;
        // From version 12 on the denominator is 16 divided by the value: 2 gives 8, 1 gives 16 and
        // 16 gives 1. In version 11 a 2 could also mean the denominator itself, so none is set; a
        // 4 means 4 either way and is taken.
        std::uint32_t value;
        std::optional<std::int32_t> denominator;
        const char* code;
        const char* detail;
    } cases[] = {
        {20, 4, 4, nullptr, nullptr},
        {11, 4, 4, nullptr, nullptr},
        {20, 2, 8, nullptr, nullptr},
        {12, 1, 16, nullptr, nullptr},
        {20, 16, 1, nullptr, nullptr},
        {20, 8, 2, nullptr, nullptr},
        {11, 2, std::nullopt, "taktart_nenner_mehrdeutig", "Wert 2 in FL 11.0 heisst entweder Nenner 2 oder Nenner 8"},
        {20, 0, std::nullopt, "taktart_nenner_unplausibel", "Wert 0 ist keine Zweierpotenz von 1 bis 16"},
        {20, 3, std::nullopt, "taktart_nenner_unplausibel", "Wert 3 ist keine Zweierpotenz von 1 bis 16"},
        {20, 32, std::nullopt, "taktart_nenner_unplausibel", "Wert 32 ist keine Zweierpotenz von 1 bis 16"},
    };
    for (const auto& test : cases)
    {
        FlpProject project;
        std::vector<ImportFinding> findings;
        // The version text has to fit the major number, because the finding for an ambiguous value
        // quotes it.
        checkFlMeter (test.value, version (test.major, test.major == 11 ? "11.0" : "20.0"), project, findings);
        EXPECT_EQ (project.denominator, test.denominator) << test.major << " " << test.value;
        ASSERT_EQ (findings.size(), test.code != nullptr ? 1u : 0u);
        if (test.code != nullptr)
        {
            EXPECT_EQ (findings[0].code, test.code);
            EXPECT_EQ (findings[0].detail, test.detail);
        }
    }
}

// Packs a step event as the file stores it, with the step number in the low byte and its setting
// in the high byte: step 4 with 128 becomes 128 * 256 + 4 = 32772.
FlpStepEvent step (std::uint8_t id, std::int32_t pattern, std::int32_t channel, std::uint8_t stepNumber,
                   std::uint8_t high)
{
    return {id, pattern, channel, (std::uint32_t) (stepNumber | (high << 8))};
}

TEST (FlpSteps, markedStepsBecomeNotesLastingToTheNextStep)
{
    FlpProject project;
    findOrAddFlpPattern (1, project);
    findOrAddFlpPattern (2, project);
    // 0x5B marks a step, 0x48 sets its velocity and 0x4D its key. Marks 1 and 65 both switch a
    // step on; 64 leaves step 9 without a note or a finding. Of the two keys for step 8 the later
    // one, 74, wins, and the repeated mark on step 4 is counted as a duplicate. The marks stand
    // out of order on purpose.
    project.stepEvents = {
        step (0x5B, 1, 0, 8, 1),   step (0x5B, 1, 0, 0, 65), step (0x5B, 1, 0, 4, 1),
        step (0x48, 1, 0, 4, 128), step (0x4D, 1, 0, 8, 72), step (0x4D, 1, 0, 8, 74),
        step (0x5B, 2, 3, 2, 1),   step (0x5B, 1, 0, 4, 1),  step (0x5B, 1, 0, 9, 64),
    };
    std::vector<ImportFinding> findings;
    readFlStepSequencer (project, 96, findings);

    const auto& first = project.patterns[0].notes;
    ASSERT_EQ (first.size(), 3u);
    // At 96 ticks to a beat a step is 96 / 4 = 24 ticks, so steps 0, 4 and 8 lie at 0, 96 and 192.
    // The first two notes reach to the next one; the last is one step long. Key 60 and velocity
    // 100 apply where no event sets them.
    const std::uint32_t positions[] = {0, 96, 192}, lengths[] = {96, 96, 24};
    const std::int32_t keys[] = {60, 60, 74}, velocities[] = {100, 128, 100};
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (first[i].position, positions[i]);
        EXPECT_EQ (first[i].length, lengths[i]);
        EXPECT_EQ (first[i].key, keys[i]);
        EXPECT_EQ (first[i].velocity, velocities[i]);
        EXPECT_EQ (first[i].channel, 0);
        EXPECT_FALSE (first[i].releaseVelocity.has_value());
    }
    ASSERT_EQ (project.patterns[1].notes.size(), 1u);
    // Step 2 at 24 ticks a step. Pattern 1 has settings for other steps, and none of them carry
    // over.
    EXPECT_EQ (project.patterns[1].notes[0].position, 48u);
    EXPECT_EQ (project.patterns[1].notes[0].channel, 3);

    ASSERT_EQ (findings.size(), 1u);
    EXPECT_EQ (findings[0].code, "fl_schritte_nicht_gelesen");
    EXPECT_EQ (findings[0].detail, "Schritt doppelt: 1 Schritte");
    EXPECT_EQ (findings[0].count, 1);
}

TEST (FlpSteps, stepsThatCannotBeTakenAreCountedPerReasonInTextOrder)
{
    FlpProject project;
    auto& withNotes = findOrAddFlpPattern (1, project);
    // This note is on channel 2. It blocks the steps of channel 2 in pattern 1, but not those of
    // the same channel in pattern 2.
    withNotes.notes.push_back ({0, 96, 2, 60, 100, std::nullopt});
    findOrAddFlpPattern (2, project);
    // Pattern 2 keeps step 0 of channel 2 and step 3 of channel 1. On channel 1, step 0 fails for
    // its mark 3, step 1 for key 128, step 2 for velocity 129 and the second mark on step 3 as a
    // duplicate. A pattern or channel of -1 means that none was open when the step was read.
    project.stepEvents = {
        step (0x5B, 1, 2, 0, 1),   step (0x5B, 1, 2, 1, 1), step (0x5B, 2, 2, 0, 1),   step (0x5B, -1, 2, 0, 1),
        step (0x5B, 2, -1, 0, 1),  step (0x5B, 2, 1, 0, 3), step (0x4D, 2, 1, 1, 128), step (0x5B, 2, 1, 1, 1),
        step (0x48, 2, 1, 2, 129), step (0x5B, 2, 1, 2, 1), step (0x5B, 2, 1, 3, 1),   step (0x5B, 2, 1, 3, 65),
    };
    std::vector<ImportFinding> findings;
    readFlStepSequencer (project, 96, findings);

    // Another pattern's note list does not matter; the two taken steps of pattern 2.
    EXPECT_EQ (project.patterns[0].notes.size(), 1u);
    EXPECT_EQ (project.patterns[1].notes.size(), 2u);
    // One finding per reason, sorted by text and not by first occurrence, with the number of steps
    // both in the text and in the count.
    const std::vector<std::pair<std::string, std::int64_t>> expected = {
        {"Anschlag ueber 128: 1 Schritte", 1}, {"Kanal hat im Muster schon Noten: 2 Schritte", 2},
        {"Kennzeichen 3: 1 Schritte", 1},      {"Schritt doppelt: 1 Schritte", 1},
        {"Tonhoehe ueber 127: 1 Schritte", 1}, {"ohne Muster oder Kanal: 2 Schritte", 2},
    };
    ASSERT_EQ (findings.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (findings[i].detail, expected[i].first);
        EXPECT_EQ (findings[i].count, expected[i].second);
    }

    FlpProject odd;
    findOrAddFlpPattern (1, odd);
    // With 98 ticks to a beat a step would be 24.5 ticks, so no step is placed. Two are counted,
    // because the mark 64 on step 2 does not switch it on.
    odd.stepEvents = {step (0x5B, 1, 0, 0, 1), step (0x5B, 1, 0, 1, 65), step (0x5B, 1, 0, 2, 64)};
    std::vector<ImportFinding> oddFindings;
    readFlStepSequencer (odd, 98, oddFindings);
    EXPECT_TRUE (odd.patterns[0].notes.empty());
    ASSERT_EQ (oddFindings.size(), 1u);
    EXPECT_EQ (oddFindings[0].detail, "PPQ nicht durch 4 teilbar: 2 Schritte");
}

} // namespace
} // namespace sarnik
