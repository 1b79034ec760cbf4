#pragma once

// The main window's thirty keyboard commands: their fixed ids (stored with the
// user's keys, so an id never changes meaning), English names, sections and
// default keys, in the order of display.

#include "App/Commands/CommandKey.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace sarnik
{
namespace command
{
enum Id
{
    playStop = 1,
    stopAll = 2,
    autoplaySwitch = 3,
    nextRow = 4,
    previousRow = 5,
    moveLeft = 6,
    moveRight = 7,
    openProject = 8,
    backToList = 9,
    search = 10,
    projectLibrary = 11,
    filterStudio = 12,
    musicDna = 13,
    previousProjectTab = 14,
    nextProjectTab = 15,
    addProjects = 16,
    favourite = 17,
    showInFileManager = 18,
    openInWorkstation = 19,
    exportProject = 20,
    readAgain = 21,
    copyPath = 22,
    removeFromLibrary = 23,
    zoomIn = 24,
    zoomOut = 25,
    zoomToFit = 26,
    settings = 27,
    showShortcuts = 28,
    selectAllProjects = 29,
    plugins = 30
};
} // namespace command

struct CommandEntry
{
    int id = 0;
    /** English; shown translated. */
    juce::String name;
    /** One of commandSectionNames, untranslated. */
    juce::String section;
    std::vector<CommandKey> defaultKeys;
};

/** A key the main window keeps for itself: listed beside the commands, never changed. */
struct WindowKeyEntry
{
    /** English; shown translated. */
    juce::String name;
    /** One of commandSectionNames, untranslated. */
    juce::String section;
    std::vector<CommandKey> keys;
};

/** The window's own keys in display order: the interface size and quitting. */
const std::vector<WindowKeyEntry>& windowKeyTable();

/** All commands in display order; built once. */
const std::vector<CommandEntry>& commandTable();
/** The row of an id, or none. */
const CommandEntry* commandById (int id);
/** The key is one of the command's default keys. */
bool isDefaultKey (int commandId, const CommandKey& key);
/** "Playback", "Navigation", "Project", "View", "App". */
const juce::StringArray& commandSectionNames();
} // namespace sarnik
