/*
 * Remembers what the words of a name say, so that splitting and word tests run once per name. Both
 * queries go through one entry, which is filled when the name is first seen; the role lists are
 * added later, on the first request for each drum context.
 */
#include "Core/Analysis/NameRoleCache.h"

#include "Core/Analysis/NameWords.h"

namespace sarnik
{

NameRoleCache::Entry& NameRoleCache::entryFor (const std::string& name)
{
    auto [found, added] = entries.try_emplace (name);
    auto& entry = found->second;

    if (added)
    {
        entry.words = nameWords (name);
        entry.reverb = hasReverbWords (entry.words);
        // A reverb name never sets a drum context, even when it also holds drum words.
        entry.drumWords = !entry.reverb && hasDrumWords (entry.words);
    }

    return entry;
}

bool NameRoleCache::setsDrumContext (const std::string& name)
{
    return entryFor (name).drumWords;
}

const NameRoles& NameRoleCache::roles (const std::string& name, bool drumContext)
{
    auto& entry = entryFor (name);
    auto& roles = entry.roles[drumContext ? 1 : 0];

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
