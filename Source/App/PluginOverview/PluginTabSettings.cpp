/*
 * Keeps the recent search lists in order and matches a plugin's group key to a filter studio
 * entry. Both list functions drop repeats ignoring case and hold to the same limit. The match
 * splits the key and the entry ids with the same function, so their parts compare byte for byte.
 */
#include "App/PluginOverview/PluginTabSettings.h"

#include <algorithm>

namespace sarnik
{
juce::StringArray readPluginRecentSearches (const juce::String& stored)
{
    juce::StringArray lines;
    // addLines splits at "\n" and "\r\n" alike; a lone "\r" ends a line too.
    lines.addLines (stored.replace ("\r\n", "\n").replaceCharacter ('\r', '\n'));
    juce::StringArray taken;
    for (const auto& line : lines)
    {
        const auto text = line.trim();
        // The first spelling met is kept, so the newer one wins in a list stored newest first.
        if (text.isEmpty() || taken.contains (text, true))
            continue;
        if (taken.size() >= pluginRecentSearchLimit)
            break;
        taken.add (text);
    }
    return taken;
}

bool addPluginRecentSearch (juce::StringArray& list, const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return false;
    // Runs backwards because a removal shifts the entries behind it.
    for (int i = list.size(); --i >= 0;)
        if (list[i].equalsIgnoreCase (trimmed))
            list.remove (i);
    list.insert (0, trimmed);
    while (list.size() > pluginRecentSearchLimit)
        list.remove (list.size() - 1);
    return true;
}

std::vector<std::string> pluginKeyParts (const std::string& key)
{
    std::string text = key;
    // "a|b|#2" is cut to "a|b|" and gives a and b. Text after the last bar is dropped, so "a|b"
    // gives a alone.
    if (const auto hash = text.rfind ('#'); hash != std::string::npos && hash + 1 < text.size())
        text.resize (hash);
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t bar = text.find ('|'); bar != std::string::npos; bar = text.find ('|', start))
    {
        if (bar > start)
            parts.push_back (text.substr (start, bar - start));
        start = bar + 1;
    }
    // The binary search in studioEntryForPluginKey relies on this order, and unique needs equal
    // parts side by side.
    std::sort (parts.begin(), parts.end());
    parts.erase (std::unique (parts.begin(), parts.end()), parts.end());
    return parts;
}

std::optional<std::string> studioEntryForPluginKey (const std::string& key, const std::vector<std::string>& entryIds)
{
    const auto parts = pluginKeyParts (key);
    if (parts.empty())
        return std::nullopt;
    std::vector<std::vector<std::string>> entryParts;
    entryParts.reserve (entryIds.size());
    for (const auto& id : entryIds)
        entryParts.push_back (pluginKeyParts (id));
    std::optional<size_t> chosen;
    for (const auto& part : parts)
    {
        std::optional<size_t> found;
        for (size_t i = 0; i < entryParts.size(); ++i)
        {
            if (!std::binary_search (entryParts[i].begin(), entryParts[i].end(), part))
                continue;
            if (found.has_value())
                return std::nullopt;
            found = i;
        }
        // One part without an entry, or one that points elsewhere than the parts before it, ends
        // the match.
        if (!found.has_value() || (chosen.has_value() && *chosen != *found))
            return std::nullopt;
        chosen = found;
    }
    return entryIds[*chosen];
}
} // namespace sarnik
