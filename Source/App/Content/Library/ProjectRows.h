#pragma once

// The rows of the project list: one display row per project record, whose
// texts are finished and translated, beside a compact sort key of the same
// facts as values. The set keeps two index lists over its rows, the order of
// every row under the current sort and the visible rows (those that pass the
// filter, in that order), and the plugin and MIDI counts that arrive later from
// background jobs. Sorting and filtering move only the index lists.
//
// Invariants: the rows and the sort keys have the same length; the order list
// holds every row index once; the visible list is the order list without the
// rows outside the filter, except right after load, when it holds every row.

#include "Core/Analysis/Sound/WaveSummary.h"
#include "Core/Database/ProjectListQueries.h"
#include "Core/Model/MiniArrangement.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace sarnik
{
/** One row of the project table and the library tree. */
struct ProjectRow
{
    /** The project's uid. */
    juce::String key;
    juce::String format;
    /** The shown name, with "(no longer there) " before it when the file is missing. */
    juce::String name;
    juce::String displayName;
    /** For rows that share their name: the folders that tell them apart. */
    juce::String folderLabel;
    /** The path, or the controller's path relative to a library folder. */
    juce::String shownPath;
    juce::String path;
    juce::String masterText;
    juce::String tempoText;
    juce::String timeSigText;
    /** The value alone of a tempo or time signature that varies ("120.761" of "120.761 varies"),
        shown with an ellipsis where the whole text does not fit; empty when it does not vary. */
    juce::String tempoValue;
    juce::String timeSigValue;
    juce::String dateText;
    juce::String dateTip;
    juce::String applicationText;
    juce::String versionText;
    juce::String keyText;
    juce::String keyTip;
    juce::String contentText;
    juce::String contentDetail;
    juce::String pluginCountText;
    juce::String pluginMissingText;
    juce::String pluginTip;
    bool pluginCountKnown = false;
    juce::String sampleCountText;
    juce::String midiCountText;
    bool hasMissingSamples = false;
    bool available = true;
    bool removed = false;
    bool favorite = false;
    bool tempoUnknown = false;
    bool tempoAutomated = false;
    std::int64_t lastOpenedAt = 0;
    bool hasMaster = false;
    bool noMaster = false;
    bool hasPreview = false;
    juce::String previewTip;
    juce::String previewLabel;
    /** The arrangement drawn for the preview; none until it is loaded. */
    std::shared_ptr<const MiniArrangementView> previewPicture;
    /** The master file's waveform; empty until it is read, or when there is none. */
    std::vector<PeakRecord> masterColumns;
    juce::String masterWaveNote;
    std::int64_t sourceModified = 0;
    std::int32_t olderVersions = 0;
    bool isOlderVersion = false;
    bool versionsShown = false;
    std::int64_t versionGroup = 0;

    /** Every text empty, available true, everything else false or zero. */
    void clear() { *this = ProjectRow(); }
};

/** The facts of a row as values, for sorting. */
/** A text made ready for the natural comparison of names: its code points with their
    character classes, looked up once instead of at every comparison of a sort. */
struct NaturalText
{
    struct Char
    {
        juce::juce_wchar code = 0;
        std::uint8_t classes = 0;
    };
    /** Ends in a code point 0. */
    std::vector<Char> chars;
};

NaturalText naturalTextOf (const juce::String& text);

/** The same order as juce::String::compareNatural with case, of the texts made ready. */
int compareNaturalText (const NaturalText& a, const NaturalText& b);

struct ProjectSortKey
{
    std::int64_t id = 0;
    juce::String path;
    /** The name without the "(no longer there) " prefix. */
    juce::String name;
    /** The name in upper case: compared with case, it sorts as the name without case. */
    NaturalText foldedName;
    juce::String applicationName;
    juce::String applicationVersion;
    /** The declared key, else the computed one. */
    juce::String key;
    std::optional<double> tempo;
    std::optional<double> timeSigNum;
    std::optional<double> timeSigDen;
    std::int64_t sourceModified = 0;
    bool pluginCountKnown = false;
    std::int32_t pluginCount = 0;
    std::int32_t missingPlugins = 0;
    std::int64_t sampleTotal = 0;
    std::optional<std::int32_t> midiCount;
    bool tempoAutomated = false;
    bool timeSigAutomated = false;
};

/** The plugin count of one project, as the plugin overview made it. */
struct ProjectPluginCount
{
    bool known = false;
    /** The installed plugins are known, so missing ones can be told. */
    bool missingKnown = false;
    std::uint32_t count = 0;
    std::int32_t missing = 0;
    juce::String note;
};

/** The column ids of the project table. */
namespace projectColumns
{
inline constexpr int master = 1, name = 2, key = 3, tempo = 4, timeSig = 5, edited = 6, daw = 7, version = 8,
                     content = 9, plugins = 10, samples = 11, midi = 12;
}

/** True for the columns the rows sort by: 2 to 8 and 10 to 12. */
bool isSortableProjectColumn (int columnId);

/** True for the 18 formats whose import records plugins (exact keys). */
bool formatHasPluginData (const juce::String& formatKey);

/** "VALUE varies", translated, with the value filled in. */
juce::String varyingValueText (const juce::String& value);

/** The names of the folders that hold the path's file, nearest first, without the root and
    without names equal to the project's name. */
juce::StringArray projectFolderNames (const juce::String& path, const juce::String& name);

class ProjectRowSet
{
public:
    void load (const std::vector<ProjectRecord>& records);
    void setPluginCounts (std::map<std::int64_t, ProjectPluginCount> counts);
    void setMidiCounts (std::optional<std::map<std::int64_t, std::int32_t>> counts);
    /** Drops both count tables without rewriting the rows, for a load that replaces them. */
    void forgetCounts();
    void sortBy (int columnId, bool forwards);
    void setFilter (std::optional<std::set<std::int64_t>> ids);

    bool hasFilter() const { return filter.has_value(); }
    int visibleCount() const { return (int) visible.size(); }
    int size() const { return (int) rows.size(); }
    std::vector<ProjectRow> filteredRows() const;
    std::vector<ProjectRow> sortedRows() const;
    std::optional<ProjectRow> findByKey (const juce::String& key) const;
    /** The project id of the first row with the key; none when no row has it. */
    std::optional<std::int64_t> idOfKey (const juce::String& key) const;
    std::map<juce::String, int> formatCounts (const std::set<juce::String>& keys) const;
    void setFavorite (const juce::String& key, bool favorite);
    void setLastOpened (const juce::String& key, std::int64_t time);

    /** The rows and keys in load order, for the tests and the library panel. */
    const std::vector<ProjectRow>& loadedRows() const { return rows; }
    /** Indices into loadedRows: all rows in sort order, and those that pass the filter. */
    const std::vector<std::int32_t>& orderIndex() const { return order; }
    const std::vector<std::int32_t>& visibleIndex() const { return visible; }
    const std::vector<ProjectSortKey>& sortKeys() const { return keys; }

private:
    void applyPluginCount (size_t index);
    void applyMidiCounts();
    void rebuildVisible();
    void assignFolderLabels();
    void labelGroup (const std::vector<size_t>& members);

    std::vector<ProjectRow> rows;
    std::vector<ProjectSortKey> keys;
    std::vector<std::int32_t> visible;
    std::vector<std::int32_t> order;
    std::optional<std::set<std::int64_t>> filter;
    std::map<std::int64_t, ProjectPluginCount> pluginCounts;
    std::optional<std::map<std::int64_t, std::int32_t>> midiCounts;
};
} // namespace sarnik
