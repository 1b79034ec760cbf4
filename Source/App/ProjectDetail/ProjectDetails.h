#pragma once

// The model behind the detail panel of one project: head texts, tabs, the
// arrangement with its per-clip records, and the rows of the samples, MIDI,
// sessions, instruments, plugins and import-notes tabs. build() refills every
// member from a freshly loaded ProjectDetailData; the views, players and the
// export read it on the message thread. Nothing here fails: missing or bad
// data becomes texts.

#include "Core/Database/Queries/ProjectDetail/DetailData.h"
#include "App/ProjectDetail/DetailRows.h"
#include "App/ProjectDetail/InstalledPlugins.h"
#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Analysis/Sound/WaveSummary.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace sarnik
{

/** Whether the calculations the arrangement and clip rows depend on are recorded. */
struct CalcFlags
{
    bool usedTicks = false;
    bool soundingNotes = false;
    bool noteCount = false;
    bool pitchRange = false;
    bool key = false;
};

class ProjectDetails
{
public:
    /** Replaces everything from the loaded data. */
    void build (const ProjectDetailData& data);

    // The steps of build, in their order.
    void buildSamples (const std::vector<DetailSample>& samples);
    void buildInstruments();
    void buildImportNotes (const std::string& findings);
    void buildClipRows (const ProjectDetailData& data, std::optional<std::int64_t> barLength, const KnownText& songKey);
    void buildScenesAndClips (const ProjectDetailData& data);
    void buildArrangement (const ProjectDetailData& data, std::optional<std::int64_t> barLength, const CalcFlags& calcs);
    /** One line per second up to the arrangement's end, labelled in minutes and seconds. */
    void buildSecondsGrid (const ProjectDetailData& data, bool approximate);

    ProjectHeader header;
    std::vector<DetailTab> tabs;
    ProjectArrangement arrangement;
    std::vector<LaneClipRef> laneClipRefs;
    std::vector<std::int64_t> laneTrackIds;
    std::vector<std::string> laneTrackDawIds;
    std::vector<SampleRow> sampleRows;
    /** Row i was built from record i. */
    std::vector<DetailSample> sampleRecords;
    std::vector<ClipRow> clipRows;
    SessionGrid sessionGrid;
    std::vector<SceneTrackClip> sceneTrackClips;
    std::vector<DetailScene> scenes;
    std::vector<InstrumentRow> instrumentRows;
    std::vector<ImportNoteRow> importNotes;
    PluginPart plugins;
    std::vector<ClipTexts> clipTextEntries;
    std::vector<ClipNotes> clipNotes;
    std::vector<ClipUsedNotes> clipUsedNotes;

    /** The name of the first clip row of the clip, or "clip". */
    juce::String clipName (std::int64_t clipId) const;
    /** Every row of the clip gets the text, or "Drag MIDI clip" when it is empty. */
    void setClipDragLabel (std::int64_t clipId, const juce::String& text);
    std::optional<ClipTexts> clipTexts (std::int64_t clipId) const;
    /** Copies the clip's notes and length; false when the clip has none. */
    bool findClipNotes (std::int64_t clipId, std::vector<SoundingNote>& notes, std::int64_t& length) const;
    std::optional<ExpressionNotes> soundingNotesOf (std::int64_t clipId) const;
    /** The clip's name and its track's name for the player that plays it. */
    std::pair<juce::String, juce::String> clipLabels (std::int64_t clipId) const;

    /** The record of the first row with exactly this key, or null. */
    const DetailSample* sampleByKey (const juce::String& key) const;
    /** Dragging the sample out failed: every row with the key explains why. */
    void markSampleDragFailed (const juce::String& key, const std::string& reasonCode);
    /** The keys of the rows still waiting for their wave, in row order. */
    juce::StringArray samplesNeedingWave() const;
    /** Fills the first row of the key that still needs a wave; false when none does. */
    bool fillSampleDetail (const juce::String& key, const WaveSummary& summary, const std::string& playCode = {},
                           const std::string& dragCode = {});
    std::optional<PlayRange> playRangeOf (std::int64_t clipId) const;
    void applyWaveSlices (const std::map<std::int64_t, std::vector<WaveSlice>>& slices);

    // The plugins tab's rows and the head's line of missing plugins.

    /** The data's devices; rows without install states, no summary. */
    void setDevices (const ProjectDetailData& data);
    /** What the project file kept for each device (storedPluginStates); the rows say it. Before
        any list of installed plugins is applied. */
    void setStoredStates (std::vector<StoredState> states);
    /** Rows, counts and the tracks' listening against a list of installed plugins. */
    void refreshDeviceRows (const InstalledPluginList& installed);
    void setMissingSummaryShown (bool shown);
    /** "COUNT plugins missing: NAMES" once a scanned list was applied and the summary is allowed. */
    void updateMissingSummary();

    /** "Instruments (COUNT)", tab id 6. */
    DetailTab instrumentsTab() const;

    /** The project's title, or its file's name without extension; for log lines. */
    juce::String titleText;

    /** A clip's notes laid out over a length: its bars, velocities as
        fractions of 127, in one store for the whole build, and what the
        pictures and their tooltips say of the layout. */
    struct NotesLayout
    {
        bool ok = false;
        NoteBars bars;
        /** At least 12 when ok. */
        std::int32_t rows = 0;
        std::int64_t unreadableNotes = 0;
        std::int64_t silentNotes = 0;
        std::string reason;
    };

private:
    /** The layout of shared notes over a length, made once per build: a clip's
        row and its placement show the same notes over the same length. */
    const NotesLayout& layoutOf (const SharedNotes& notes, std::int64_t length);

    struct LayoutKey
    {
        const void* notes;
        std::int64_t length;
        bool operator== (const LayoutKey& other) const { return notes == other.notes && length == other.length; }
    };
    struct LayoutKeyHash
    {
        std::size_t operator() (const LayoutKey& key) const noexcept
        {
            return std::hash<const void*>() (key.notes) ^ (std::hash<std::int64_t>() (key.length) * 31u);
        }
    };
    std::unordered_map<LayoutKey, NotesLayout, LayoutKeyHash> layouts;
    /** The bars of the build's layouts; the clip rows show parts of it. */
    NoteBars::Store layoutBars;
};

/** The instruments of one track for the MIDI tab: each name once, in their order, a name
    the track has several times with its count ("3 × Sampler"). */
juce::String instrumentNamesText (const std::vector<const ProjectDevice*>& instruments);

/** The listening status of every clip row from its track's instruments; the
    list is null before the installed plugins are known. */
void listeningStatus (const std::vector<DetailDevice>& devices, const InstalledPluginList* installed,
                      const std::string& sourceFormat, std::vector<ClipRow>& rows);

/** Whether a seconds ruler is exact for the project. */
bool secondsGridAllowed (const ProjectDetailData& data);

/** "M:SS", or "H:MM:SS" from 3600 seconds on. */
juce::String secondsLabel (std::int64_t seconds);

/** The ticks k * step (rounded half away from zero) from 0 while below the
    length: "kein_tempo" for a step that is not finite or not above 0,
    "keine_laenge" for a length not above 0, "zu_viele_sekunden" beyond
    200,000 steps. */
ListOutcome<std::int64_t> barLineTimes (double step, std::int64_t length);

/** The caption of a scene: its name, or "Scene NUMBER" with its position + 1. */
juce::String sceneCaption (const DetailScene& scene);

} // namespace sarnik
