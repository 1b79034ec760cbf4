/*
 * Finds the installed plugin that a format, id, name and vendor stand for, and tells whether it is
 * an instrument. The three find methods share findEntry, which tries the id first and then the
 * name, and returns null rather than choose between different plugins. The pointers lead into the
 * list's entries and hold only until that vector changes. Similar names come from a separate
 * index, which indexSimilarNames must build again after the entries change. In instrumentKind, 1
 * means an instrument, 2 none and 0 not known.
 */
#include "Core/Plugins/InstalledPluginList.h"

#include "Core/Plugins/PluginIdentity.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace sarnik
{
namespace
{
juce::String utf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

bool sameIgnoringCase (const std::string& a, const std::string& b)
{
    return a == b || utf8 (a).equalsIgnoreCase (utf8 (b));
}

/** Both vendors known and different. */
bool vendorsDiffer (const std::string& a, const std::string& b)
{
    // An unknown vendor fits any other, so only two known names can keep entries apart.
    return !a.empty() && !b.empty() && !sameIgnoringCase (a, b);
}

std::string_view fileNameOfPath (std::string_view path)
{
    const auto cut = path.find_last_of ("/\\");
    return cut == std::string_view::npos ? path : path.substr (cut + 1);
}

std::string_view stripMakerPrefix (std::string_view name)
{
    // Only the first ": " cuts: "Acme: Delay: Two" gives "Delay: Two", and "Acme:Delay" stays
    // whole. The result points into the argument's text, which must outlive it.
    const auto cut = name.find (": ");
    return cut == std::string_view::npos ? name : name.substr (cut + 2);
}

char lowerAscii (char c)
{
    // The bytes of non-ASCII UTF-8 characters lie outside A to Z and pass unchanged.
    return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c;
}

bool endsWithIgnoringAsciiCase (std::string_view text, std::string_view suffix)
{
    if (text.size() < suffix.size())
        return false;
    const auto tail = text.substr (text.size() - suffix.size());
    for (size_t i = 0; i < suffix.size(); ++i)
        if (lowerAscii (tail[i]) != lowerAscii (suffix[i]))
            return false;
    return true;
}
} // namespace

namespace
{
/** Among the entries that may be instruments, or with noInstruments among those that are none. */
template <typename Skip>
const InstalledPlugin* findEntry (const std::vector<InstalledPlugin>& entries, const std::string& format,
                                  const std::string& pluginId, const std::string& name, const std::string& vendor,
                                  Skip&& skip, bool noInstruments = false)
{
    const bool au = format == "au";
    const auto kindTakesPart = [noInstruments] (const InstalledPlugin& entry)
    { return noInstruments ? entry.instrumentKind == 2 : entry.instrumentKind != 2; };
    if (!pluginId.empty())
        for (const auto& entry : entries)
        {
            // In the search for instruments an "au" entry must be a known instrument, while other
            // formats also accept an unknown kind.
            const bool takesPart = au && ! noInstruments ? entry.instrumentKind == 1 : kindTakesPart (entry);
            if (takesPart && entry.format == format && entry.pluginId == pluginId && !skip (entry))
                return &entry;
        }
    // For "au" only the id counts; a name never leads to an entry.
    if (au)
        return nullptr;

    const auto key = pluginBundleName (name);
    // An empty key would fit entries whose own key is empty, so it ends the search.
    if (key.empty())
        return nullptr;
    std::vector<const InstalledPlugin*> candidates;
    // A name counts only where the entry or the request lacks an id, since two different ids are
    // two plugins whatever they are called. skip is asked last, so findExisting goes to the disk
    // only for entries that fit otherwise.
    for (const auto& entry : entries)
        if (kindTakesPart (entry) && entry.format == format && entry.nameKey == key
            && (entry.pluginId.empty() || pluginId.empty()) && !vendorsDiffer (entry.vendor, vendor) && !skip (entry))
            candidates.push_back (&entry);
    if (candidates.empty())
        return nullptr;

    // Several files of one name may be one plugin in two folders, or two plugins: only the first answers.
    const auto* first = candidates.front();
    for (const auto* other : candidates)
    {
        // Two ids decide where both are known, otherwise the file names do: "/a/X.vst3" and
        // "/b/X.vst3" agree and the first is returned, while "/a/X.vst3" and "/b/Y.vst3" give
        // null.
        const bool bothIds = !first->pluginId.empty() && !other->pluginId.empty();
        const bool agrees = bothIds ? first->pluginId == other->pluginId
                                    : fileNameOfPath (first->path) == fileNameOfPath (other->path);
        if (!agrees)
            return nullptr;
    }
    return first;
}
} // namespace

const InstalledPlugin* InstalledPluginList::find (const std::string& format, const std::string& pluginId,
                                                  const std::string& name, const std::string& vendor) const
{
    return findEntry (entries, format, pluginId, name, vendor, [] (const InstalledPlugin&) { return false; });
}

const InstalledPlugin* InstalledPluginList::findExisting (const std::string& format, const std::string& pluginId,
                                                          const std::string& name, const std::string& vendor) const
{
    // Entries whose file is gone are passed over one by one, so they neither answer nor make a
    // name ambiguous.
    return findEntry (entries, format, pluginId, name, vendor,
                      [] (const InstalledPlugin& entry) { return !existsOnDisk (entry); });
}

const InstalledPlugin* InstalledPluginList::findNoInstrument (const std::string& format, const std::string& pluginId,
                                                              const std::string& name, const std::string& vendor) const
{
    return findEntry (entries, format, pluginId, name, vendor, [] (const InstalledPlugin&) { return false; }, true);
}

PluginKind installedPluginKind (const InstalledPlugin& entry)
{
    // The declared role outranks instrumentKind, which decides only when the role is none of these
    // three words.
    if (entry.declaredRole == "instrument")
        return PluginKind::instrument;
    if (entry.declaredRole == "effect")
        return PluginKind::effect;
    if (entry.declaredRole == "other")
        return PluginKind::neither;
    return entry.instrumentKind == 1 ? PluginKind::instrument
           : entry.instrumentKind == 2 ? PluginKind::effect
                                       : PluginKind::unknown;
}

PluginKind InstalledPluginList::kindOf (const std::string& format, const std::string& pluginId,
                                        const std::string& name, const std::string& vendor) const
{
    const auto* entry = find (format, pluginId, name, vendor);
    // find leaves out entries of kind 2, so they need a search of their own; an entry that may be
    // an instrument wins over them.
    if (entry == nullptr)
        entry = findNoInstrument (format, pluginId, name, vendor);
    return entry != nullptr ? installedPluginKind (*entry) : PluginKind::unknown;
}

bool InstalledPluginList::existsOnDisk (const InstalledPlugin& entry)
{
    // juce::File expects a full path, so that is checked first. exists also accepts a folder,
    // which a plugin bundle can be.
    return juce::File::isAbsolutePath (entry.path) && juce::File (entry.path).exists();
}

bool InstalledPluginList::isInstrument (const InstalledPlugin& entry, const std::string& kindText) const
{
    // The sources are asked in a fixed order and the first that knows decides: "au" entries of the
    // same name, the entry's own kind, kindText, then the declared role. So an entry of kind 2
    // still counts as an instrument when its "au" namesake has kind 1.
    if (const auto kind = auKindByName (entry); kind != 0)
        return kind == 1;
    if (entry.instrumentKind != 0)
        return entry.instrumentKind == 1;
    // Any of these three words settles it: "midi" gives false even when the declared role is
    // "instrument".
    if (kindText == "instrument" || kindText == "midi" || kindText == "effect")
        return kindText == "instrument";
    // Never offered as an instrument on a guess: an effect would play no sound.
    return entry.declaredRole == "instrument";
}

std::int32_t InstalledPluginList::auKindByName (const InstalledPlugin& entry) const
{
    const auto wanted = utf8 (entry.name);
    std::int32_t kind = 0;
    for (const auto& au : entries)
    {
        if (au.format != "au" || au.instrumentKind == 0)
            continue;
        const auto bare = stripMakerPrefix (au.name);
        if (!juce::String::fromUTF8 (bare.data(), (int) bare.size()).equalsIgnoreCase (wanted)
            || vendorsDiffer (au.vendor, entry.vendor))
            continue;
        // Namesakes that disagree, one of kind 1 and one of kind 2, prove nothing, so the answer
        // is 0 as if there were none.
        if (kind != 0 && kind != au.instrumentKind)
            return 0;
        kind = au.instrumentKind;
    }
    return kind;
}

void InstalledPluginList::indexSimilarNames()
{
    similarNames.clear();
    for (const auto& entry : entries)
    {
        // Keys under three bytes are left out, as they would join unrelated names;
        // similarInstalledNames has the same limit, and the two must stay equal.
        auto loose = looseNameKey (entry.nameKey);
        if (loose.size() >= 3)
            similarNames[std::move (loose)].push_back ({entry.nameKey, installedDisplayName (entry), entry.vendor});
    }
}

std::vector<InstalledPlugin> usableInstalledPlugins (const InstalledPluginList& list)
{
    // The upper-case name is made once per entry, not at each comparison. Names that differ only
    // in case are then ordered by their bytes, and full equals keep the list's order through the
    // stable sort.
    std::vector<std::pair<juce::String, const InstalledPlugin*>> keyed;
    for (const auto& entry : list.entries)
        if (entry.instrumentKind != 2)
            keyed.emplace_back (utf8 (entry.name).toUpperCase(), &entry);
    std::stable_sort (keyed.begin(), keyed.end(), [] (const auto& a, const auto& b) {
        if (const int order = a.first.compare (b.first); order != 0)
            return order < 0;
        return a.second->name < b.second->name;
    });
    std::vector<InstalledPlugin> out;
    out.reserve (keyed.size());
    for (const auto& item : keyed)
        out.push_back (*item.second);
    return out;
}

std::vector<std::string> similarInstalledNames (const InstalledPluginList& list, const std::string& name,
                                                const std::string& vendor)
{
    const auto loose = looseNameKey (name);
    if (loose.size() < 3)
        return {};
    const auto found = list.similarNames.find (loose);
    if (found == list.similarNames.end())
        return {};
    const auto key = pluginBundleName (name);
    std::vector<std::string> names;
    for (const auto& item : found->second)
    {
        // The same key means the same name, not a similar one.
        if (item.nameKey == key)
            continue;
        // Vendors are compared exactly here, upper and lower case included; an unknown one on
        // either side lets the name through.
        if (!vendor.empty() && !item.vendor.empty() && vendor != item.vendor)
            continue;
        names.push_back (item.displayName);
    }
    // unique removes only neighbours that are equal, so the names have to be sorted first.
    std::sort (names.begin(), names.end());
    names.erase (std::unique (names.begin(), names.end()), names.end());
    return names;
}

std::string installedDisplayName (const InstalledPlugin& entry)
{
    std::string_view text = stripMakerPrefix (entry.name);
    static constexpr std::array<std::string_view, 5> suffixes {".vst3", ".vst", ".dll", ".clap", ".component"};
    // At most one ending goes, in any case of letters: "Acme: Delay.VST3" becomes "Delay", and
    // "A.vst.dll" becomes "A.vst". A name that is nothing but an ending stays, so the result is
    // not emptied here.
    for (const auto suffix : suffixes)
        if (text.size() > suffix.size() && endsWithIgnoringAsciiCase (text, suffix))
        {
            text.remove_suffix (suffix.size());
            break;
        }
    return std::string (text);
}

} // namespace sarnik
