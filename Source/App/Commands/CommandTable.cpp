/*
 * Holds the fixed list of commands with their names, sections and default keys, and answers
 * lookups in it. commandTable() builds the list on its first call and hands out the same one from
 * then on; commandById and isDefaultKey search it. The keys handled by the window stand in a
 * separate table without ids, so those lookups do not find them.
 */
#include "App/Commands/CommandTable.h"

#include "Core/Platform/FileBrowserLabel.h"

#include <algorithm>

namespace sarnik
{
namespace
{
// The text must name a key, since the result is dereferenced without a test; a new table entry
// needs a description that parseKeyDescription accepts.
CommandKey key (const char* description)
{
    return *parseKeyDescription (description);
}

// No key occurs twice here or in windowKeyTable(), so a press points to one entry at most; a new
// default key should keep to that. A command may have several keys, as backToList has escape and
// ctrl + cursor up.
std::vector<CommandEntry> buildTable()
{
    using namespace command;
    return {
        {playStop, "Play / stop", "Playback", {key ("spacebar")}},
        {stopAll, "Stop all", "Playback", {key ("shift + spacebar")}},
        {autoplaySwitch, "Play while moving on / off", "Playback", {key ("ctrl + shift + P")}},
        {nextRow, "Next row / down", "Navigation", {key ("cursor down")}},
        {previousRow, "Previous row / up", "Navigation", {key ("cursor up")}},
        {moveLeft, "Move left", "Navigation", {key ("cursor left")}},
        {moveRight, "Move right", "Navigation", {key ("cursor right")}},
        {openProject, "Open project", "Navigation", {key ("return")}},
        {backToList, "Back to list", "Navigation", {key ("escape"), key ("ctrl + cursor up")}},
        {selectAllProjects, "Select all projects", "Navigation", {key ("ctrl + A")}},
        {search, "Search", "Navigation", {key ("ctrl + F")}},
        {projectLibrary, "Project library", "Navigation", {key ("ctrl + 1")}},
        {plugins, "Plugins", "Navigation", {key ("ctrl + 2")}},
        {filterStudio, "Filter studio", "Navigation", {key ("ctrl + 3")}},
        {musicDna, "Music DNA", "Navigation", {key ("ctrl + 4")}},
        {previousProjectTab, "Previous tab in project", "Navigation", {key ("ctrl + shift + cursor left"), key ("shift + tab")}},
        {nextProjectTab, "Next tab in project", "Navigation", {key ("ctrl + shift + cursor right"), key ("tab")}},
        {addProjects, "Add projects", "Project", {key ("ctrl + O")}},
        {favourite, "Favorite on / off", "Project", {key ("ctrl + D")}},
        {showInFileManager, revealInFileBrowserText(), "Project", {key ("ctrl + R")}},
        {openInWorkstation, "Open in DAW", "Project", {key ("ctrl + shift + O")}},
        {exportProject, "Export", "Project", {key ("ctrl + E")}},
        {readAgain, "Read this project again", "Project", {key ("ctrl + shift + R")}},
        {copyPath, "Copy original path", "Project", {key ("ctrl + shift + C")}},
        {removeFromLibrary, "Remove from library", "Project", {key ("ctrl + backspace")}},
        {zoomIn, "Zoom in", "View", {key ("ctrl + shift + cursor up")}},
        {zoomOut, "Zoom out", "View", {key ("ctrl + shift + cursor down")}},
        {zoomToFit, "Zoom to fit", "View", {key ("ctrl + shift + F")}},
        {settings, "Settings", "App", {key ("ctrl + ,")}},
        {showShortcuts, "Show keyboard shortcuts", "App", {key ("ctrl + K")}},
    };
}
} // namespace

// These keys are written directly instead of being parsed, so they must already have the canonical
// spelling, such as the upper-case "Q", to equal a parsed key.
const std::vector<WindowKeyEntry>& windowKeyTable()
{
    static const std::vector<WindowKeyEntry> table{
        {"Larger interface", "View", {{CommandKey::ctrl, "+"}}},
        {"Smaller interface", "View", {{CommandKey::ctrl, "-"}}},
        {"Interface at 100 %", "View", {{CommandKey::ctrl, "0"}}},
        {"Quit Sarnik", "App", {{CommandKey::ctrl, "Q"}}},
    };
    return table;
}

const std::vector<CommandEntry>& commandTable()
{
    // The label from revealInFileBrowserText() is fetched during this one build and stays as it
    // was then.
    static const std::vector<CommandEntry> table = buildTable();
    return table;
}

// Gives null for an unknown id, which isCommandActive relies on to refuse it. Other pointers stay
// valid until the program ends, because the table is static and constant.
const CommandEntry* commandById (int id)
{
    for (const auto& entry : commandTable())
        if (entry.id == id)
            return &entry;
    return nullptr;
}

// Modifiers and key must both match: for backToList, escape counts but ctrl + escape does not. An
// unknown id has no default keys.
bool isDefaultKey (int commandId, const CommandKey& key)
{
    const auto* entry = commandById (commandId);
    return entry != nullptr && std::find (entry->defaultKeys.begin(), entry->defaultKeys.end(), key) != entry->defaultKeys.end();
}

const juce::StringArray& commandSectionNames()
{
    // Both tables use exactly these section texts, listed in the order in which commandTable()
    // brings them up.
    static const juce::StringArray names{"Playback", "Navigation", "Project", "View", "App"};
    return names;
}
} // namespace sarnik
