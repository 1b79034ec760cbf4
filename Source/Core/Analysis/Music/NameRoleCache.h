#pragma once

// The name work of the role labels (and the drum words that refuse a key)
// kept per distinct name text. The clips of a project share their track and
// folder names, and the scan of a name gives the same answer every time, so an
// import does it once per name and context.

#include "Core/Analysis/Music/RoleLabels.h"

#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace sarnik
{

class NameRoleCache
{
public:
    /** nameSetsDrumContext of the text. */
    bool setsDrumContext (const std::string& name);

    /** hasDrumWord of the text alone: a word of it is a drum word or one with a plural "s". */
    bool hasDrumWordIn (const std::string& name);

    /** nameRoleLists of the text in that context. The reference stays valid as
        long as the cache does (entries are never removed). */
    const NameRoles& roles (const std::string& name, bool drumContext);

    /** The number of distinct names seen. */
    std::size_t size() const noexcept { return entries.size(); }

private:
    struct Entry
    {
        std::vector<std::string> words;
        bool reverb = false;
        bool drumWords = false;
        /** hasDrumWord of the name alone, as the key detection asks it. */
        bool keyDrumWord = false;
        std::array<std::optional<NameRoles>, 2> roles;
    };

    Entry& entryFor (const std::string& name);

    std::unordered_map<std::string, Entry> entries;
};

} // namespace sarnik
