#pragma once

// The rows and records of a project's detail panel: the cells with their
// "where from / why unknown" tooltips, the clip, sample, instrument, session
// and import-note rows, the arrangement with its lanes, placed and unplaced
// clips, bar lines and sections, and the per-clip records the players and the
// drag-out read. Texts are display texts, already translated.

#include "Core/Database/Queries/ProjectDetail/DetailData.h"
#include "App/ProjectDetail/Pictures.h"
#include "App/ProjectDetail/DeviceSummary.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace sarnik
{

/** One cell of a detail row. */
struct DetailFact
{
    juce::String value;
    juce::String tooltip;
    /** The row's own stored or computed value, not a placeholder text. */
    bool known = true;
    /** The column sorts by it when present, else by the text. */
    std::optional<double> sortValue;
    /** The text sorted by in place of the shown one when not empty: the stored English key
        names, so that a translated key column keeps their order. */
    juce::String sortText;
};

/** The order of two cells of a column: known before unknown, then by the sort values when both
    have one, else by the texts (the sort texts where set) in natural order ignoring case;
    reversed when not forwards. */
inline int compareDetailFacts (const DetailFact& a, const DetailFact& b, bool forwards)
{
    if (a.known != b.known)
        return a.known ? -1 : 1;
    int order = 0;
    if (a.sortValue.has_value() && b.sortValue.has_value())
        order = *a.sortValue < *b.sortValue ? -1 : (*a.sortValue > *b.sortValue ? 1 : 0);
    else
        order = (a.sortText.isNotEmpty() ? a.sortText : a.value)
                    .compareNatural (b.sortText.isNotEmpty() ? b.sortText : b.value, false);
    return forwards ? order : -order;
}

struct ClipRow
{
    juce::String name;
    DetailFact pictureFact;
    DetailFact nameFact;
    DetailFact trackFact;
    DetailFact instrumentFact;
    DetailFact keyFact;
    DetailFact lengthFact;
    DetailFact usedFact;
    NotePicture picture;
    std::int64_t clipId = 0;
    std::int64_t trackId = 0;
    /** The track's instrument plugin can play the clip. */
    bool pluginPlayable = false;
    bool busy = false;
    juce::String instrumentName;
    juce::String listenLabel;
    juce::String listenTooltip;
    juce::String statusText;
    /** What the plugin preview's sound is other than the project's; empty: nothing. */
    juce::String noteText;
    bool canPlay = false;
    juce::String playText;
    bool canDrag = false;
    juce::String dragText;
};

struct SampleRow
{
    juce::String name;
    DetailFact fileFact;
    DetailFact lengthFact;
    DetailFact tempoFact;
    DetailFact keyFact;
    DetailFact placeFact;
    DetailFact usesFact;
    std::vector<WaveColumn> waveColumns;
    std::shared_ptr<const WavePicture> wavePicture;
    DetailFact waveFact;
    bool canPlay = false;
    bool canDrag = false;
    DetailFact playFact;
    DetailFact dragFact;
    /** The sample id in decimal, or "missing:" and the path of a missing sample. */
    juce::String key;
    bool missing = false;
    juce::String statusText;
    bool ambiguous = false;
    bool lookupKnown = false;
    juce::String noLookupText;
    std::int32_t matchCount = 0;
    bool hasChoice = false;
    bool chosen = false;

    /** No wave columns yet and an empty wave value: the wave summary is still awaited. */
    bool needsWave() const noexcept { return waveColumns.empty() && waveFact.value.isEmpty(); }
};

struct InstrumentSampleRow
{
    std::int64_t sampleId = 0;
    juce::String keyRangeText;
    juce::String nameText;
    juce::String tooltip;
    std::vector<WaveColumn> waveColumns;
    DetailFact waveFact;
    bool canPlay = false;
    bool canDrag = false;
    bool missing = false;
    std::uint32_t useCount = 0;
};

struct InstrumentRow
{
    juce::String trackText;
    juce::String kindText;
    juce::String sampleCountText;
    std::vector<InstrumentSampleRow> samples;
};

struct SessionColumn
{
    juce::String caption;
    std::uint32_t colour = 0;
    std::int64_t trackId = 0;
    std::string trackDawId;
};

struct SessionCell
{
    std::int32_t columnIndex = 0;
    std::int32_t sceneIndex = 0;
    DetailFact nameFact;
    std::uint32_t colour = 0;
    bool sharedSlot = false;
    std::int64_t clipId = 0;
    std::int64_t sampleId = 0;
    bool canPlay = false;
    juce::String playTooltip;
    bool canDrag = false;
    juce::String dragTooltip;
    NotePicture notePicture;
    std::shared_ptr<const WavePicture> wavePicture;
    bool missing = false;
    std::optional<PlayRange> playRange;
};

struct SessionGrid
{
    std::vector<juce::String> sceneCaptions;
    std::vector<std::int64_t> sceneIds;
    std::vector<bool> scenePlayable;
    std::vector<SessionColumn> columns;
    std::vector<SessionCell> cells;
    std::int32_t trailingEmptyScenes = 0;
    juce::String emptyText;
};

/** The first clip of one track in one scene: what the scene player plays. */
struct SceneTrackClip
{
    std::int64_t sceneId = 0;
    std::int64_t trackId = 0;
    std::int64_t clipId = 0;
    std::int64_t usedTicks = 0;
    std::string trackDawId;
    juce::String trackName;
    OptionalText clipName;
    OptionalText enableText;
    std::int64_t sampleId = 0;
    bool missing = false;
    NotesOutcome usedNotes;
    std::optional<ExpressionNotes> usedExpressions;
    bool muted = false;
};

struct ImportNoteRow
{
    juce::String text;
    juce::String detail;
    bool catalogued = false;
    bool loss = false;
};

inline constexpr std::uint32_t neutralClipColour = 0xFF7A8494;
inline constexpr std::uint32_t sectionColour = 0xFFA85C00;

struct ArrangementLane
{
    juce::String name;
    std::int32_t depth = 0;
    std::uint32_t colour = neutralClipColour;
    /** Muted in the project, itself or through an ancestor. */
    bool muted = false;
    /** 0 clips of its own and none audio, 1 at least one audio clip, 2 no clips of its own. */
    std::int32_t kind = 0;
    std::int32_t parentLane = -1;
    /** The playback settings the players change and store per track; these are their start values. */
    bool playMuted = false;
    bool playSolo = false;
    float volume = 1.0f;
    bool playFlag = false;
    /** Every clip of the lane has usable sounding notes. */
    bool notesComplete = false;
    /** The instrument's label; empty shows the view's translated "Auto". */
    juce::String instrument;
    juce::String playText;
};

/** A clip drawn in a lane. */
struct ArrangementPlacement
{
    std::int64_t clipId = 0;
    std::int32_t lane = 0;
    std::int64_t start = 0;
    std::int64_t length = 0;
    juce::String name;
    bool generatedName = false;
    std::uint32_t colour = neutralClipColour;
    std::int64_t sampleId = 0;
    bool canPlay = false;
    juce::String playText;
    bool canDrag = false;
    juce::String dragText;
    NotePicture notes;
    std::shared_ptr<const WavePicture> wavePicture;
    std::vector<WaveSlice> waveSlices;
    bool disabled = false;
    bool sampleMissing = false;
    std::optional<PlayRange> playRange;
};

struct UnplacedClip
{
    juce::String trackName;
    juce::String clipName;
    juce::String reason;
};

struct BarLine
{
    std::int64_t tick = 0;
    juce::String number;
    juce::String time;
    bool isBar = true;
};

struct ArrangementSection
{
    std::int64_t startTick = 0;
    std::int64_t endTick = 0;
    juce::String name;
    std::uint32_t colour = sectionColour;
};

struct ProjectArrangement
{
    std::vector<ArrangementLane> lanes;
    /** By lane, then start tick. */
    std::vector<ArrangementPlacement> placements;
    std::vector<UnplacedClip> unplaced;
    std::vector<BarLine> barLines;
    std::vector<ArrangementSection> sections;
    std::int64_t endTick = 0;
    bool hasEnd = false;
    /** Second lines were added instead of bars. */
    bool timeGrid = false;
    bool fixedTempo = false;
    std::int64_t ticksPerBeat = 0;
    juce::String barGridText;
    juce::String sectionsText;
    /** Why the view is empty when the project's tracks hold no clips at all; empty otherwise. */
    juce::String emptyText;
};

/** A clip of a lane that the arrangement players play. */
struct LaneClipRef
{
    std::int32_t lane = 0;
    std::int64_t clipId = 0;
    OptionalText name;
    OptionalText time;
    OptionalText timeUnit;
    bool disabled = false;
};

/** The six texts of a clip's pop-up. */
struct ClipTexts
{
    std::int64_t clipId = 0;
    juce::String clipName;
    juce::String trackName;
    juce::String lengthText;
    juce::String noteCountText;
    juce::String pitchRangeText;
    juce::String keyText;
};

struct ClipNotes
{
    std::int64_t length = 0;
    SharedNotes notes;
    std::int64_t clipId = 0;
};

struct ClipUsedNotes
{
    std::int64_t clipId = 0;
    ExpressionNotes usedExpressions;
};

struct ProjectHeader
{
    juce::String name;
    juce::String tempoText;
    juce::String timeSignatureText;
    juce::String sourceFormat;
    juce::String applicationName;
    juce::String applicationVersion;
    juce::String path;
    juce::String missingSamplesText;
    juce::String missingPluginsSummary;
};

struct DetailTab
{
    juce::String caption;
    /** 0 arrangement, 1 samples, 2 MIDI, 3 sessions, 4 plugins, 5 import notes, 6 instruments. */
    std::int32_t tabId = 0;
};

/** The project's devices as the plugins tab and the listening status read them. */
struct PluginPart
{
    std::vector<DetailDevice> devices;
    std::string sourceFormat;
    /** The count of the "Plugins (COUNT)" tab. */
    std::uint32_t pluginCount = 0;
    /** Plugins known to be missing; none are known before the installed plugins are. */
    std::uint32_t missingCount = 0;
    bool isNuendo = false;
    /** What the project file kept for each device, index for index; empty when not read. */
    std::vector<StoredState> storedStates;
    /** The plugins tab's rows and counts against the last list applied. */
    ProjectDeviceRows deviceRows;
    /** The main content lets the head name missing plugins. */
    bool showMissingSummary = false;
    /** The last list applied came from a scan that found plugins. */
    bool listHasScan = false;
};

} // namespace sarnik
