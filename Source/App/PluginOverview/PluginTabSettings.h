#pragma once

// What the main content keeps for the plugins tab between runs and hands-offs:
// the two lists of recent searches (the tab's and the sheet's), and the match of
// a plugin's group key against the filter studio's plugin filter entries.

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <vector>

namespace sarnik
{
/** Newest first; a list never holds more. */
constexpr int pluginRecentSearchLimit = 20;

/** A stored "\n" list (lines may also end at "\r\n" or a lone "\r"): trimmed, non-empty lines,
    each once ignoring case, at most pluginRecentSearchLimit. */
juce::StringArray readPluginRecentSearches (const juce::String& stored);

/** Puts the trimmed text first, dropping entries equal to it ignoring case and the oldest beyond
    the limit; false (the list untouched) for a blank text. */
bool addPluginRecentSearch (juce::StringArray& list, const juce::String& text);

/** The identity keys of a group key: the key is cut at its last "#" unless that is its last
    character, then every non-empty stretch followed by "|" is a part; in byte order, each once. */
std::vector<std::string> pluginKeyParts (const std::string& key);

/** The one entry id (of ids in id order) that holds every part of the key, each part being found
    in that entry alone; none when a part is in no entry or in two, or parts lead apart. The key
    must have parts (pluginKeyParts not empty). */
std::optional<std::string> studioEntryForPluginKey (const std::string& key, const std::vector<std::string>& entryIds);
} // namespace sarnik
