/*
 * Answers questions about a name from a map entry that is filled when the name is first met. The
 * word flags are set at once, the role lists only when their drum context is first asked for.
 * Lookups change the map without a lock, so threads sharing a cache must take turns.
 */
#include "Core/Analysis/Music/NameRoleCache.h"

#include "Core/Analysis/Music/NameWords.h"

#include <algorithm>
#include <string_view>

namespace sarnik
{
namespace
{
/** hasDrumWord's test, on the words of a name split already. */
bool holdsDrumWord (const std::vector<std::string>& words)
{
    return std::any_of (words.begin(), words.end(), [] (const std::string& word) { return isDrumWord (word); });
}
} // namespace

NameRoleCache::Entry& NameRoleCache::entryFor (const std::string& name)
{
    auto [found, added] = entries.try_emplace (name);
    auto& entry = found->second;

    if (added)
    {
        entry.words = nameWords (name);
        entry.reverb = hasReverbWords (entry.words);
        entry.drumWords = !entry.reverb && hasDrumWords (entry.words);
        // Set for reverb names too, unlike drumWords.
        entry.keyDrumWord = holdsDrumWord (entry.words);
    }

    return entry;
}

bool NameRoleCache::setsDrumContext (const std::string& name)
{
    return entryFor (name).drumWords;
}

bool NameRoleCache::hasDrumWordIn (const std::string& name)
{
    return entryFor (name).keyDrumWord;
}

const NameRoles& NameRoleCache::roles (const std::string& name, bool drumContext)
{
    auto& entry = entryFor (name);
    auto& roles = entry.roles[drumContext ? 1 : 0];

    // An empty optional means not collected yet; a reverb name stores an empty result instead, so
    // the dereference below holds.
    if (!roles.has_value())
    {
        // A reverb name gives no roles at all, as nameRoleLists.
        if (entry.reverb)
            roles.emplace();
        else
            roles = collectNameRoles (entry.words, drumContext, hasDrumElementWords (entry.words, drumContext));
    }

    return *roles;
}

} // namespace sarnik
