#pragma once

// How the remembered interface state is read back: the value forms of the
// settings (number with clamp, switch, list, header text), the defaults of a
// missing or bad value, and the keys the main content restores.

#include <juce_core/juce_core.h>

#include <map>
#include <optional>
#include <set>

namespace sarnik
{
/** A number only when not empty and only of "-0123456789"; then clamped; otherwise the default. */
int readNumberSetting (const juce::String& text, int lowest, int highest, int defaultValue);

/** Any value but "0" is on, so a missing key is on. */
bool readSwitchSetting (const juce::String& text);

/** Lines of a "\n" list, empty and blank lines dropped ("recent_searches"). */
juce::StringArray readLineList (const juce::String& text);

/** Pieces of a "," list, empty ones dropped ("library_section_order", "library_daw_filter"). */
juce::StringArray readCommaList (const juce::String& text);

/** The open sections from "library_section_state": the default opens "recent", "favorites"
    and "folders"; the first pair of a known key with "0" or "1" decides, later pairs of it
    and unknown pairs are ignored. */
std::set<juce::String> readSectionState (const juce::String& text);

/** The folder texts of the JSON array "library_expanded_folders"; other elements and
    unreadable text are ignored. */
std::set<juce::String> readExpandedFolders (const juce::String& text);

struct WindowPosition
{
    int x = 0;
    int y = 0;
    bool operator== (const WindowPosition&) const = default;
};

/** "x,y" of "plugin_look_window_pos": exactly two non-empty pieces of "-0123456789". */
std::optional<WindowPosition> readWindowPosition (const juce::String& text);

/** The stored "filter_studio_sort" (0 to 99) as a sort choice of the studio's mode: above 6
    and 4 give 0, in mode 2 also 2 and 3. */
int readStudioSort (const juce::String& text, int studioMode);

/** Where a key's value is read and written. */
class SettingsStore
{
public:
    virtual ~SettingsStore() = default;
    /** The empty text for a missing key. */
    virtual juce::String read (const juce::String& key) = 0;
    /** Queued as a writer job. */
    virtual void write (const juce::String& key, const juce::String& value) = 0;
};

/** The interface state the main content restores, read in the order of its table. */
struct RestoredUiState
{
    juce::StringArray sectionOrder;
    std::set<juce::String> openSections;
    std::set<juce::String> expandedFolders;
    juce::StringArray recentSearches;
    juce::StringArray studioRecentSearches;
    int mainTab = 0;
    int libraryTreeWidth = 250;
    juce::StringArray dawFilter;
    int studioFilterWidth = 250;
    bool studioFiltersOpen = true;
    int musicDnaSideWidth = 250;
    juce::String studioFilters;
    juce::String studioSort;
    bool studioGrouped = true;
    juce::String studioSections;
    bool arrangementDetailOpen = true;
    int studioDockWidth = 300;
    int pluginSheetWidth = 0;
    std::optional<WindowPosition> pluginLookWindowPos;
    juce::String pluginTableHeader;
    bool pluginStatusMoved = false;
    juce::String pluginFilters;
    bool pluginSheetOpen = true;
    juce::String projectTableHeader;
    juce::String samplesTableHeader;
    juce::String clipsTableHeader;
    juce::String findingsTableHeader;
    juce::String lastProjectUid;
};

/** Reads every key of the restore in its order and writes "plugin_overview_status_moved" "1". */
RestoredUiState restoreUiState (SettingsStore& settings);

/** The four interface options; each on unless stored as "0". */
struct InterfaceOptions
{
    bool tooltips = true;
    bool searchWhileTyping = true;
    bool motionNotes = true;
    bool motionWaves = true;
};

InterfaceOptions readInterfaceOptions (SettingsStore& settings);
} // namespace sarnik
