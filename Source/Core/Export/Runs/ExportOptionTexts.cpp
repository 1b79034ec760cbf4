/*
 * Picks, from the target number, the source format and the tempo facts, the rows that say what an
 * export carries along. exportOptionTexts assembles them in display order. It takes fixed texts
 * from row, which translates them, and the tempo line from tempoRow, the one row whose title can
 * hold a number. The kinds are written as the plain numbers of ExportOptionRow::Kind: 0 complete,
 * 1 with limits, 2 not included. Nothing is remembered between calls except a constant list of
 * format keys.
 */
#include "Core/Export/Runs/ExportOptionTexts.h"

#include "Core/Platform/ReadableNumbers.h"
#include "Core/Plugins/PluginStateTransfer.h"

namespace sarnik
{

namespace
{
constexpr int midiAndAudio = 0;
constexpr int logicTarget = 3;
constexpr int flStudioTarget = 4;
constexpr int dawprojectTarget = 5;

// title and detail are English source texts that serve as translation keys, so a changed wording
// here needs the same change in the translations. An empty detail stays empty without a lookup.
ExportOptionRow row (std::int32_t kind, const char* title, const char* detail = "")
{
    return {kind, juce::translate (title), juce::String (detail).isEmpty() ? juce::String() : juce::translate (detail)};
}

// The cases with several projects come first, because count and fitsFlStudio describe a single
// project and mean nothing for a group.
ExportOptionRow tempoRow (int targetId, int tempoMode, int count, bool fitsFlStudio, bool several)
{
    // Must stay ahead of the next test, which takes every other mode of several projects, 0 and 2
    // included. For one project, mode 1 means known changes and is handled further down.
    if (several && tempoMode == 1)
        return row (1, "Tempo: start tempo only",
                    "Every project gets its starting tempo; its tempo changes are left out.");
    if (several)
        return row (1, "Tempo: unknown tempo changes use the starting tempo",
                    "Known tempo changes come along. Projects whose tempo changes Sarnik cannot read get their starting "
                    "tempo; the export report names each one.");
    if (tempoMode == 0)
        return row (0, "Tempo, time signature");
    if (tempoMode == 2)
        return row (1, "Tempo: start tempo only", "Sarnik cannot read this project's tempo changes precisely.");
    // A count of -1 gives the title without a number and 1 the singular; any other count, 0 too,
    // fills COUNT. The number goes in after translation, so each language can place it where it
    // likes.
    const auto title = count < 0    ? TRANS ("Tempo with changes, time signature")
                       : count == 1 ? TRANS ("Tempo with 1 change, time signature")
                                    : TRANS ("Tempo with COUNT changes, time signature").replace ("COUNT", readableCount (count));
    // title is already translated here, so this row and the last one are built directly; row would
    // look the finished text up a second time.
    if (targetId == flStudioTarget && ! fitsFlStudio)
        return {1, title,
                TRANS ("Tempo changes from 60 to 180 BPM and time signature changes come along. Outside that range FL "
                       "Studio keeps the start tempo.")};
    return {0, title, {}};
}
} // namespace

// These are the panel's target numbers, not the values of ExportFormat: REAPER is 2 here but 1
// there, while Logic and FL Studio are 3 and 4 in both.
juce::String instrumentTargetKey (int targetId)
{
    switch (targetId)
    {
    case 1: return "ableton";
    case 2: return "reaper";
    case 3: return "logic";
    case 4: return "flstudio";
    default: return {};
    }
}

bool formatCarriesVolumeAndPan (const juce::String& sourceFormat)
{
    // Built on the first call and kept. The comparison is case-sensitive, so a source format has
    // to arrive in lower case: "reaper" is found, "REAPER" is not.
    static const juce::StringArray keys {"reaper",    "dawproject", "ableton", "bitwig",    "logic",     "garageband",
                                         "cubase",    "nuendo",     "flstudio", "audition", "studioone", "renoise",
                                         "tracktion", "protools",   "acid",    "reason",    "mixcraft",  "sonar",
                                         "mpc",       "maschine"};
    return keys.contains (sourceFormat);
}

std::vector<ExportOptionRow> exportOptionTexts (int targetId, const juce::String& sourceFormat, int tempoMode,
                                                int tempoChangeCount, bool fitsFlStudio, bool severalProjects)
{
    // This target has fixed rows that depend on no source or tempo fact, so it returns before
    // those are looked at.
    if (targetId == midiAndAudio)
        return {row (0, "MIDI notes"), row (0, "Audio as WAV"), row (2, "Plugins"), row (2, "Instruments"),
                row (2, "Mixer settings")};

    // Several projects have no single source format, so the rows then promise plugins with limits
    // instead of ruling them out.
    const bool p = severalProjects || canTransferPluginStates (sourceFormat);
    // Already a row kind, 1 or 2, where p is a flag. A "reaper" source gives 2, since the Logic
    // rows offer only Audio Units from Ableton and DAWproject.
    const std::int32_t l = severalProjects || sourceFormat == "ableton" || sourceFormat == "dawproject" ? 1 : 2;

    std::vector<ExportOptionRow> rows {row (0, "Tracks"), row (0, "MIDI notes"), row (0, "Audio clips"), row (0, "Markers")};
    rows.push_back (tempoRow (targetId, tempoMode, tempoChangeCount, fitsFlStudio, severalProjects));
    if (targetId == flStudioTarget)
    {
        rows.push_back (row (p ? 1 : 2, "Plugins",
                             "Instruments and effects come along with their settings where Sarnik can read them: Audio "
                             "Unit from Ableton and DAWproject, VST3 from Ableton, Bitwig, DAWproject and REAPER, CLAP "
                             "instruments from Bitwig, REAPER and user choices, without controller data. A track with "
                             "effects gets its own mixer track. CLAP effects and VST2 plugins are omitted."));
        // The kind stays 1 even when p is false, because drum samples still become Sampler
        // channels; only the detail changes.
        rows.push_back (row (1, "Instruments",
                             p ? "Drum samples become Sampler channels. Audio Unit, VST3 and CLAP instruments come along "
                                 "with their settings, as far as the source allows. Other instruments become 3x Osc."
                               : "Drum samples become Sampler channels. Other instruments become 3x Osc."));
    }
    else if (targetId == logicTarget)
    {
        rows.push_back (row (l, "Plugins",
                             "Audio Unit effects from Ableton and DAWproject come along with their settings. VST, CLAP "
                             "and MIDI effects are omitted."));
        rows.push_back (row (l, "Instruments",
                             "Audio Unit instruments from Ableton and DAWproject come along with their settings. VST and "
                             "CLAP instruments are omitted."));
    }
    else
    {
        rows.push_back (row (p ? 1 : 2, "Plugins",
                             "Plugins whose settings Sarnik can read come along. DAW-specific effects are omitted. The "
                             "export report lists each missing plugin."));
        rows.push_back (targetId == dawprojectTarget ? row (1, "Instruments", "Instrument for tracks without their own plugin")
                                                     : row (2, "Instruments"));
    }
    if (severalProjects || formatCarriesVolumeAndPan (sourceFormat))
        rows.push_back (row (1, "Volume and pan",
                             "Each track's volume and pan come along. Automated faders keep their default position."));
    else
        rows.push_back (row (2, "Volume and pan"));
    rows.push_back (row (2, "Mixer settings"));
    return rows;
}

} // namespace sarnik
