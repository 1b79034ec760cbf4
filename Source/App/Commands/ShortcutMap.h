#pragma once

// The current keys of every command, its stored form and the rules of changing a
// key. The stored "shortcuts" text is the framework's key-mapping document: a
// KEYMAPPINGS element based on the defaults, with one MAPPING per key added to a
// command and one UNMAPPING per default key taken away (commandId in hexadecimal,
// description, key). A key belongs to at most one command.

#include "App/Commands/CommandTable.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace sarnik
{
class AppConfig;

class ShortcutMap
{
public:
    /** Starts with every default key. */
    ShortcutMap();

    void resetToDefaults();
    /** The command's keys in key-cap order; empty for an unknown id. */
    std::vector<CommandKey> keysOf (int commandId) const;
    /** The command holding the key, 0 when none. */
    int commandFor (const CommandKey& key) const;
    /** Appends the key unless the command has it. */
    void addKey (int commandId, const CommandKey& key);
    /** Removes the key at that index of the command's keys; nothing outside. */
    void removeKeyAt (int commandId, int index);
    void clearKeys (int commandId);
    /** Takes the key from whichever command holds it. */
    void removeKeyEverywhere (const CommandKey& key);
    /** The command's keys are not exactly its default keys. */
    bool differsFromDefaults (int commandId) const;

    /** Column at or past the count appends the key, a column inside replaces that key. */
    void setKeyAt (int commandId, int column, const CommandKey& key);
    /** Clears the listed commands, then gives back each default key in order unless
        another command holds it by then. */
    void resetCommands (const std::vector<int>& commandIds);

    /** Keys the shortcut window keeps for the program or the system: Tab, Ctrl+Q/W/H/M
        alone, Ctrl with +, -, = or 0, Alt+F4, Ctrl+Alt without Shift. */
    static bool isRefusedKey (const CommandKey& key);

    /** The document of the differences from the defaults, as one line. */
    juce::String toXmlText() const;
    /** Restores from a key-mapping document, starting from the defaults; false (and the
        defaults) for a text that is not one. */
    bool restoreFromXmlText (const juce::String& text);

private:
    struct Entry
    {
        int id;
        std::vector<CommandKey> keys;
    };
    Entry* find (int commandId);
    const Entry* find (int commandId) const;

    std::vector<Entry> entries;
};

/** Defaults, then the setting "shortcuts" when it is set; a text that is not readable
    leaves the defaults and logs one line. */
void loadShortcuts (ShortcutMap& map, AppConfig& settings);
/** Writes "shortcuts" = the differences from the defaults. */
void saveShortcuts (const ShortcutMap& map, AppConfig& settings);
/** "shortcuts_autoplay" is "1". */
bool shortcutsAutoplay (AppConfig& settings);
void setShortcutsAutoplay (AppConfig& settings, bool on);
} // namespace sarnik
