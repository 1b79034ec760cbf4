/*
 * Turns stored setting texts back into typed interface state. The small readers depend on nothing
 * but their arguments and answer bad input with a default, an empty result or nothing, so a
 * damaged value can't stop the start. restoreUiState and readInterfaceOptions fetch the texts
 * through a SettingsStore and pass them to those readers. Header, filter and sort texts go through
 * unparsed; the sort needs the studio's mode, which readStudioSort takes as a second argument. The
 * one side effect is a flag that restoreUiState writes after reading it.
 */
#include "App/Shell/UiStateSettings.h"
#include "Core/Formats/JsonReader.h"

namespace sarnik
{
// Out of range and unreadable differ: with 160, 1000 and 250, the text "90" is clamped to 160,
// while "" or "90px" gives 250. A minus sign after the first digit ends the number, so "12-5"
// reads as 12.
int readNumberSetting (const juce::String& text, int lowest, int highest, int defaultValue)
{
    if (text.isEmpty() || !text.containsOnly ("-0123456789"))
        return defaultValue;

    // A decimal integer up to the first character that is no digit; long texts saturate.
    auto p = text.getCharPointer();
    const bool negative = *p == '-';
    if (negative)
        ++p;
    juce::int64 value = 0;
    while (*p >= '0' && *p <= '9')
    {
        // The cap of 2^40 is applied at each digit, so the next value * 10 + 9 stays far inside 64
        // bits however long the text is. It also lies above any int, so a capped value still
        // clamps to the highest bound.
        value = juce::jmin<juce::int64> (value * 10 + (*p - '0'), (juce::int64)1 << 40);
        ++p;
    }
    if (negative)
        value = -value;
    // Clamping happens in 64 bits and before the cast; with int bounds the narrowing then can't
    // change the value.
    return (int)juce::jlimit<juce::int64> (lowest, highest, value);
}

bool readSwitchSetting (const juce::String& text)
{
    return text != "0";
}

juce::StringArray readLineList (const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (text);
    juce::StringArray kept;
    // Only the test uses the trimmed copy; a kept line retains its leading and trailing spaces.
    for (const auto& line : lines)
        if (line.trim().isNotEmpty())
            kept.add (line);
    return kept;
}

juce::StringArray readCommaList (const juce::String& text)
{
    juce::StringArray pieces;
    pieces.addTokens (text, ",", "");
    // With false only truly empty pieces go: "a,,b" gives two pieces, but a piece of spaces stays.
    pieces.removeEmptyStrings (false);
    return pieces;
}

// Starts from the default set and lets valid pairs change it: "recent=0,all=1,recent=1" leaves
// "all", "favorites" and "folders", since the second "recent" comes too late.
std::set<juce::String> readSectionState (const juce::String& text)
{
    std::set<juce::String> open{"recent", "favorites", "folders"};
    std::set<juce::String> seen;
    juce::StringArray pairs;
    pairs.addTokens (text, ",", "");
    for (const auto& pair : pairs)
    {
        const auto key = pair.upToFirstOccurrenceOf ("=", false, false);
        // Everything after the first "=" is the value, so "recent=0=1" yields "0=1" and is refused
        // below.
        const auto value = pair.fromFirstOccurrenceOf ("=", false, false);
        const bool known = key == "all" || key == "recent" || key == "favorites" || key == "folders";
        if (!known || !pair.containsChar ('=') || (value != "0" && value != "1") || seen.count (key) > 0)
            continue;
        // A key is marked only once its pair has passed the checks, so in "recent=x,recent=0" the
        // bad pair doesn't use up the key and the second one counts.
        seen.insert (key);
        if (value == "1")
            open.insert (key);
        else
            open.erase (key);
    }
    return open;
}

std::set<juce::String> readExpandedFolders (const juce::String& text)
{
    // The program's own reader: the framework's parser recurses without a depth
    // limit and misreads long digit runs, and this text comes from the library file.
    std::set<juce::String> folders;
    if (text.isEmpty())
        return folders;
    const auto utf8 = text.toStdString();
    const auto parsed = parseJson (utf8.data(), utf8.size());
    // The value is absent when parsing failed, so it must be tested before its kind is asked for.
    if (!parsed.value || parsed.value->kind() != JsonValue::kindArray)
        return folders;
    for (const auto& element : parsed.value->items())
        if (const auto name = jsonString (&element))
            folders.insert (juce::String::fromUTF8 (name->data(), (int) name->size()));
    return folders;
}

// Nothing is trimmed or clamped: "12,-40" is accepted, while "12", "1,2,3" and "12, 40" with its
// space give none.
std::optional<WindowPosition> readWindowPosition (const juce::String& text)
{
    juce::StringArray pieces;
    pieces.addTokens (text, ",", "");
    if (pieces.size() != 2)
        return std::nullopt;
    for (const auto& piece : pieces)
        if (piece.isEmpty() || !piece.containsOnly ("-0123456789"))
            return std::nullopt;
    return WindowPosition{pieces[0].getIntValue(), pieces[1].getIntValue()};
}

int readStudioSort (const juce::String& text, int studioMode)
{
    // The upper bound of 99 is deliberately wider than the valid choices: "7" arrives as 7 and
    // falls back to 0 below, whereas a bound of 6 would turn it into choice 6.
    const int value = readNumberSetting (text, 0, 99, 0);
    if (value > 6 || value == 4)
        return 0;
    if (studioMode == 2 && (value == 2 || value == 3))
        return 0;
    return value;
}

RestoredUiState restoreUiState (SettingsStore& settings)
{
    RestoredUiState state;
    state.sectionOrder = readCommaList (settings.read ("library_section_order"));
    state.openSections = readSectionState (settings.read ("library_section_state"));
    state.expandedFolders = readExpandedFolders (settings.read ("library_expanded_folders"));
    state.recentSearches = readLineList (settings.read ("recent_searches"));
    state.studioRecentSearches = readLineList (settings.read ("studio_recent_searches"));
    state.mainTab = readNumberSetting (settings.read ("main_tab"), 0, 3, 0);
    state.libraryTreeWidth = readNumberSetting (settings.read ("library_tree_width"), 160, 1000, 250);
    state.dawFilter = readCommaList (settings.read ("library_daw_filter"));
    state.studioFilterWidth = readNumberSetting (settings.read ("filter_studio_filter_width"), 190, 500, 250);
    state.studioFiltersOpen = readSwitchSetting (settings.read ("filter_studio_filter_open"));
    state.musicDnaSideWidth = readNumberSetting (settings.read ("music_dna_filter_width"), 190, 420, 250);
    state.studioFilters = settings.read ("filter_studio_filters");
    state.studioSort = settings.read ("filter_studio_sort");
    state.studioGrouped = readSwitchSetting (settings.read ("filter_studio_grouped"));
    state.studioSections = settings.read ("filter_studio_sections");
    state.arrangementDetailOpen = readSwitchSetting (settings.read ("arrangement_detail_open"));
    state.studioDockWidth = readNumberSetting (settings.read ("filter_studio_dock_width"), 260, 520, 300);
    state.pluginSheetWidth = readNumberSetting (settings.read ("plugin_overview_sheet_width"), 0, 4000, 0);
    state.pluginLookWindowPos = readWindowPosition (settings.read ("plugin_look_window_pos"));
    state.pluginTableHeader = settings.read ("plugin_overview_table_header");
    // Compared with "1" instead of using readSwitchSetting, because a missing key has to read as
    // false here.
    state.pluginStatusMoved = settings.read ("plugin_overview_status_moved") == "1";
    // Must follow the read above: the first restore reports false and leaves "1" behind for later
    // ones. Written first, it could hide that first time.
    settings.write ("plugin_overview_status_moved", "1");
    state.pluginFilters = settings.read ("plugin_overview_filters");
    state.pluginSheetOpen = readSwitchSetting (settings.read ("plugin_overview_sheet_open"));
    state.projectTableHeader = settings.read ("project_table_header");
    state.samplesTableHeader = settings.read ("samples_table_header");
    state.clipsTableHeader = settings.read ("clips_table_header");
    state.findingsTableHeader = settings.read ("findings_table_header");
    state.lastProjectUid = settings.read ("last_project_uid");
    return state;
}

InterfaceOptions readInterfaceOptions (SettingsStore& settings)
{
    InterfaceOptions options;
    options.tooltips = readSwitchSetting (settings.read ("tooltips"));
    options.searchWhileTyping = readSwitchSetting (settings.read ("searchWhileTyping"));
    options.motionNotes = readSwitchSetting (settings.read ("motionNotes"));
    options.motionWaves = readSwitchSetting (settings.read ("motionWaves"));
    return options;
}
} // namespace sarnik
