/*
 * Keeps the current keys of the commands as one entry per row of the command table and turns their
 * differences from the defaults into one line of XML and back. Changes go through addKey, which
 * takes the key from its former holder first, so a key stays with one command. Loading starts from
 * the defaults and replays the stored differences in document order; saving compares the entries
 * with the command table again. The two free functions at the end keep a separate on/off setting
 * beside it.
 */
#include "App/Commands/ShortcutMap.h"

#include "Core/Database/AppConfig.h"

#include <algorithm>

namespace sarnik
{
namespace
{
const char* const shortcutsKey = "shortcuts";
const char* const autoplayKey = "shortcuts_autoplay";

bool contains (const std::vector<CommandKey>& keys, const CommandKey& key)
{
    return std::find (keys.begin(), keys.end(), key) != keys.end();
}

juce::XmlElement* addMappingElement (juce::XmlElement& document, const char* tag, int id, const CommandKey& key)
{
    // The document owns the new child; the pointer returned is for filling in attributes and must
    // not be deleted.
    auto* element = document.createNewChildElement (tag);
    // Ids are stored in hexadecimal, so id 16 is written as "10" and restoreFromXmlText has to
    // read it back as hexadecimal.
    element->setAttribute ("commandId", juce::String::toHexString (id));
    const auto* entry = commandById (id);
    element->setAttribute ("description", entry != nullptr ? entry->name : juce::String());
    element->setAttribute ("key", keyDescription (key));
    return element;
}
} // namespace

ShortcutMap::ShortcutMap()
{
    resetToDefaults();
}

void ShortcutMap::resetToDefaults()
{
    entries.clear();
    for (const auto& command : commandTable())
        entries.push_back ({command.id, command.defaultKeys});
}

// The pointer leads into the entries vector: changing keys leaves it valid, resetToDefaults does
// not.
ShortcutMap::Entry* ShortcutMap::find (int commandId)
{
    for (auto& entry : entries)
        if (entry.id == commandId)
            return &entry;
    return nullptr;
}

const ShortcutMap::Entry* ShortcutMap::find (int commandId) const
{
    for (const auto& entry : entries)
        if (entry.id == commandId)
            return &entry;
    return nullptr;
}

std::vector<CommandKey> ShortcutMap::keysOf (int commandId) const
{
    const auto* entry = find (commandId);
    return entry != nullptr ? entry->keys : std::vector<CommandKey>{};
}

int ShortcutMap::commandFor (const CommandKey& key) const
{
    for (const auto& entry : entries)
        if (contains (entry.keys, key))
            return entry.id;
    // 0 can mean "no command" because the ids in the command table's enum start at 1.
    return 0;
}

void ShortcutMap::addKey (int commandId, const CommandKey& key)
{
    auto* entry = find (commandId);
    // Tested before anything is taken away: an unknown id, an invalid key or a key already here
    // leaves the map, and the key's place in the list, as it was.
    if (entry == nullptr || !key.isValid() || contains (entry->keys, key))
        return;
    // One key, one command: a key given to this one leaves any other.
    removeKeyEverywhere (key);
    entry->keys.push_back (key);
}

void ShortcutMap::removeKeyAt (int commandId, int index)
{
    auto* entry = find (commandId);
    if (entry != nullptr && index >= 0 && index < (int) entry->keys.size())
        entry->keys.erase (entry->keys.begin() + index);
}

void ShortcutMap::clearKeys (int commandId)
{
    if (auto* entry = find (commandId))
        entry->keys.clear();
}

void ShortcutMap::removeKeyEverywhere (const CommandKey& key)
{
    for (auto& entry : entries)
        entry.keys.erase (std::remove (entry.keys.begin(), entry.keys.end(), key), entry.keys.end());
}

bool ShortcutMap::differsFromDefaults (int commandId) const
{
    const auto* command = commandById (commandId);
    // The comparison covers order as well as content, so the same keys in another order count as
    // different. An unknown id reports no difference.
    return command != nullptr && keysOf (commandId) != command->defaultKeys;
}

void ShortcutMap::setKeyAt (int commandId, int column, const CommandKey& key)
{
    auto* entry = find (commandId);
    if (entry == nullptr || !key.isValid())
        return;
    // The change is made on a copy and then refilled through addKey, which drops doubles and takes
    // the key from other commands. With keys A and B, putting B in column 0 gives B, B in the copy
    // and a single B in the entry; putting C in column 5 gives A, B, C.
    auto keys = entry->keys;
    if (column < 0 || column >= (int) keys.size())
        keys.push_back (key);
    else
        keys[(size_t) column] = key;
    entry->keys.clear();
    for (const auto& each : keys)
        addKey (commandId, each);
}

void ShortcutMap::resetCommands (const std::vector<int>& commandIds)
{
    // The listed commands are all emptied before the first default returns. If two of them had
    // swapped keys, resetting them one after the other would find the first one's default still
    // held by the second.
    for (const int id : commandIds)
        clearKeys (id);
    for (const int id : commandIds)
        if (const auto* command = commandById (id))
            for (const auto& key : command->defaultKeys)
                if (commandFor (key) == 0)
                    addKey (id, key);
}

bool ShortcutMap::isRefusedKey (const CommandKey& key)
{
    const bool ctrl = (key.modifiers & CommandKey::ctrl) != 0;
    const bool shift = (key.modifiers & CommandKey::shift) != 0;
    const bool alt = (key.modifiers & CommandKey::alt) != 0;
    if (key.key == "tab")
        return true;
    // Equality, not a bit test: Ctrl+Q is refused here, while Ctrl+Shift+Q passes this rule.
    if (key.modifiers == CommandKey::ctrl && juce::StringArray{"Q", "W", "H", "M"}.contains (key.key))
        return true;
    if (ctrl && juce::StringArray{"+", "-", "=", "0"}.contains (key.key))
        return true;
    if (alt && key.key == "F4")
        return true;
    return ctrl && alt && !shift;
}

juce::String ShortcutMap::toXmlText() const
{
    juce::XmlElement document ("KEYMAPPINGS");
    document.setAttribute ("basedOnDefaults", true);
    for (const auto& entry : entries)
    {
        for (const auto& key : entry.keys)
            if (!isDefaultKey (entry.id, key))
                addMappingElement (document, "MAPPING", entry.id, key);
    }
    for (const auto& command : commandTable())
    {
        const auto current = keysOf (command.id);
        for (const auto& key : command.defaultKeys)
            if (!contains (current, key))
                addMappingElement (document, "UNMAPPING", command.id, key);
    }
    return document.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

bool ShortcutMap::restoreFromXmlText (const juce::String& text)
{
    // Comes before parsing, so that both failure and success start from the defaults and nothing
    // of the former keys remains.
    resetToDefaults();
    const auto document = juce::parseXML (text);
    if (document == nullptr || !document->hasTagName ("KEYMAPPINGS"))
        return false;
    // A document not based on the defaults lists its keys in full, so the defaults are emptied
    // first. A missing attribute counts as based on them.
    if (!document->getBoolAttribute ("basedOnDefaults", true))
        for (auto& entry : entries)
            entry.keys.clear();
    for (const auto* element : document->getChildIterator())
    {
        const int id = element->getStringAttribute ("commandId").getHexValue32();
        const auto key = parseKeyDescription (element->getStringAttribute ("key"));
        // An element with an unknown id or an unreadable key is skipped, and the rest of the
        // document still counts.
        if (find (id) == nullptr || !key)
            continue;
        if (element->hasTagName ("MAPPING"))
            addKey (id, *key);
        else if (element->hasTagName ("UNMAPPING"))
            if (auto* entry = find (id))
                entry->keys.erase (std::remove (entry->keys.begin(), entry->keys.end(), *key), entry->keys.end());
    }
    return true;
}

void loadShortcuts (ShortcutMap& map, AppConfig& settings)
{
    map.resetToDefaults();
    const auto text = settings.read (shortcutsKey);
    if (text.isEmpty())
        return;
    if (!map.restoreFromXmlText (text))
    {
        map.resetToDefaults();
        juce::Logger::writeToLog ("Shortcuts | saved keys not readable, defaults in use");
    }
}

void saveShortcuts (const ShortcutMap& map, AppConfig& settings)
{
    settings.write (shortcutsKey, map.toXmlText());
}

bool shortcutsAutoplay (AppConfig& settings)
{
    return settings.read (autoplayKey) == "1";
}

void setShortcutsAutoplay (AppConfig& settings, bool on)
{
    settings.write (autoplayKey, on ? "1" : "");
}
} // namespace sarnik
