/*
 * Checks, from one table, how the kind and program number of an automatic instrument choice become
 * the label and tooltip shown for it.
 */
#include "App/Playback/TrackPreviewSettings.h"

#include <gtest/gtest.h>

using namespace sarnik;

TEST (TrackPreviewSettings, AutoInstrumentTextsNameWhatThePreparationChose)
{
    // Kind 1 takes its name from the program, so 54 gives "Synth Choir". Kind 0 has no tooltip,
    // and kind 3 words its tooltip differently from its label "Mixed".
    const struct
    {
        std::int32_t kind, program;
        const char* label;
        const char* tooltip;
    } cases[] = {
        {0, 0, "Auto", ""},
        {1, 0, "Acoustic Grand Piano", "Auto: Acoustic Grand Piano, chosen from the track name and notes"},
        // The same name as the instrument choice shows for this program.
        {1, 54, "Synth Choir", "Auto: Synth Choir, chosen from the track name and notes"},
        {2, 0, "Drums", "Auto: Drums, chosen from the track name and notes"},
        {3, 0, "Mixed", "Auto: several instruments, chosen from the track name and notes"},
    };
    for (const auto& c : cases)
    {
        const auto [label, tooltip] = autoInstrumentTexts ({c.kind, c.program});
        EXPECT_EQ (label, c.label) << c.kind << " " << c.program;
        EXPECT_EQ (tooltip, c.tooltip) << c.kind << " " << c.program;
    }
}
