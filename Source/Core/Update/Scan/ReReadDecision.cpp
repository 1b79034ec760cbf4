#include "Core/Update/Scan/ReReadDecision.h"

#include "Core/Model/CalcVersions.h"
#include "Core/Platform/PathRules.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>

namespace sarnik
{

namespace
{
/** The calculations that a format's projects must hold at their current
    versions, each a slot to fill; "tempo-verlauf-unbekannt" of the tempo
    course's version fills the tempo course's slot. */
class RequiredCalcs
{
public:
    explicit RequiredCalcs (const std::string& format)
    {
        for (const auto& calc : calcsForFormat (format))
        {
            add (calc.name, calc.version);
            // A project whose tempo course its reader cannot give records the curve under this name.
            if (calc.name == tempoCourseCalcName)
                add ("tempo-verlauf-unbekannt", calc.version, slots.at (calc.name).index);
        }
    }

    std::size_t size() const { return slotCount; }

    /** The slot that a stored calculation fills, or none. */
    std::optional<std::size_t> slotOf (std::string_view name, const std::string& versionText) const
    {
        const auto found = slots.find (name);
        if (found == slots.end() || found->second.versionText != versionText)
            return std::nullopt;
        return found->second.index;
    }

    std::optional<std::size_t> slotOf (const StoredCalc& calc) const
    {
        const auto found = slots.find (calc.name);
        if (found == slots.end())
            return std::nullopt;
        const bool same = calc.version ? *calc.version == found->second.version
                                       : calc.versionText == found->second.versionText;
        return same ? std::optional<std::size_t> (found->second.index) : std::nullopt;
    }

    /** Every slot is filled, and no calculation is asked for at two versions. */
    bool filledBy (const std::uint8_t* filled) const
    {
        return ! conflicting && std::all_of (filled, filled + slotCount, [] (std::uint8_t f) { return f != 0; });
    }

private:
    struct Slot
    {
        std::size_t index = 0;
        std::int64_t version = 0;
        std::string versionText;
    };

    void add (const std::string& name, std::int32_t version, std::optional<std::size_t> sharedSlot = std::nullopt)
    {
        const auto [at, added] = slots.emplace (name, Slot { sharedSlot.value_or (slotCount), version,
                                                             std::to_string (version) });
        if (! added)
            conflicting = conflicting || at->second.version != version;
        else if (! sharedSlot)
            ++slotCount;
    }

    struct TextHash
    {
        using is_transparent = void;
        std::size_t operator() (std::string_view text) const { return std::hash<std::string_view>() (text); }
    };
    std::unordered_map<std::string, Slot, TextHash, std::equal_to<>> slots;
    std::size_t slotCount = 0;
    bool conflicting = false;
};
} // namespace

std::vector<KnownProjectState> loadKnownProjectStates (SarnikDatabase& reader, juce::String& error)
{
    auto stored = loadStoredProjectStates (reader, error);
    if (error.isNotEmpty())
        return {};

    // Each format's rule is made once, and each set judged once by each rule that
    // meets it: the slots it fills. A project fills the slots of its sets.
    std::map<std::string, RequiredCalcs> rules;
    std::vector<const RequiredCalcs*> ruleOf (stored.projects.size(), nullptr);
    for (std::size_t i = 0; i < stored.projects.size(); ++i)
    {
        const auto format = stored.projects[i].sourceFormat.toStdString();
        auto rule = rules.find (format);
        if (rule == rules.end())
            rule = rules.emplace (format, RequiredCalcs (format)).first;
        ruleOf[i] = &rule->second;
    }
    std::map<std::pair<const RequiredCalcs*, juce::int64>, std::vector<std::size_t>> slotsOfSet;
    const auto slotsOf = [&] (const RequiredCalcs& rule, juce::int64 setId) -> const std::vector<std::size_t>&
    {
        const auto [at, added] = slotsOfSet.try_emplace ({ &rule, setId });
        if (added)
            if (const auto set = stored.calcSets.find (setId); set != stored.calcSets.end())
                for (const auto& calc : set->second)
                    if (const auto slot = rule.slotOf (calc))
                        at->second.push_back (*slot);
        return at->second;
    };

    std::vector<KnownProjectState> states (stored.projects.size());
    std::vector<std::uint8_t> filled;
    std::size_t pair = 0;
    for (std::size_t i = 0; i < stored.projects.size(); ++i)
    {
        const auto& rule = *ruleOf[i];
        filled.assign (rule.size(), 0);
        for (; pair < stored.projectSets.size() && stored.projectSets[pair].first == i; ++pair)
            for (const auto slot : slotsOf (rule, stored.projectSets[pair].second))
                filled[slot] = 1;
        static_cast<StoredProjectState&> (states[i]) = std::move (stored.projects[i]);
        states[i].calcsCurrent = rule.filledBy (filled.data());
    }
    return states;
}

bool hasCurrentCalcs (const juce::String& storedList, const juce::String& sourceFormat)
{
    const RequiredCalcs rule (sourceFormat.toStdString());
    std::vector<std::uint8_t> filled (rule.size(), 0);
    const auto list = storedList.toStdString();
    for (std::size_t start = 0;;)
    {
        const auto comma = list.find (',', start);
        const auto token = std::string_view (list).substr (start, comma == std::string::npos ? std::string::npos
                                                                                              : comma - start);
        if (const auto at = token.rfind ('@'); at != std::string_view::npos)
            if (const auto slot = rule.slotOf (token.substr (0, at), std::string (token.substr (at + 1))))
                filled[*slot] = 1;
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return rule.filledBy (filled.data());
}

std::string scopePathText (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

ProjectScopeMap buildScopeMap (std::vector<KnownProjectState> states, ReadScope scope, const juce::File& root,
                               const std::vector<juce::File>& files)
{
    std::set<std::string> listed;
    for (const auto& file : files)
        listed.insert (scopePathText (file));

    const auto rootText = scopePathText (root);
    const auto style = platform::currentPathStyle();
    // The stored paths are mostly the root's text and more, as the walk made them.
    const auto rootPrefix = rootText.ends_with ('/') ? rootText : rootText + "/";

    ProjectScopeMap map;
    for (auto& state : states)
    {
        auto text = scopePathText (state.path);
        bool covered = false;
        switch (scope)
        {
        case ReadScope::folder:
            covered = (! rootText.empty() && text.size() > rootPrefix.size() && text.starts_with (rootPrefix)
                       && text.find_first_not_of ('/', rootPrefix.size()) != std::string::npos)
                      || platform::isInsideFolder (state.path.getFullPathName(), root.getFullPathName(), style,
                                                   platform::PathCase::ignoreCase);
            break;
        case ReadScope::singleFile:
            covered = text == rootText;
            break;
        case ReadScope::fileList:
            covered = listed.count (text) > 0;
            break;
        }
        if (covered)
            map.emplace (std::move (text), std::move (state));
    }
    return map;
}

namespace
{
/** The step of a file's time on its file system, as far as it shows: a time
    of whole seconds may come from one that keeps no finer times, any other
    time from one that keeps at least the milliseconds that are read. */
juce::int64 timeStepMs (juce::int64 modified)
{
    return modified % 1000 == 0 ? 1000 : 1;
}
} // namespace

bool mayHaveChangedUnseen (const KnownProjectState& state)
{
    // A write after the read's start leaves the time as it was only while it
    // falls in the time's own step: on a file system of whole seconds in the
    // second of the read, on a finer one hardly ever. A read after the step
    // has passed is trusted, so such a file is read once more, not at every scan.
    return state.importedAt > 0 && state.sourceModified > state.importedAt - timeStepMs (state.sourceModified);
}

bool sameFileTime (const KnownProjectState& state, juce::int64 probeModified)
{
    if (probeModified == state.sourceModified)
        return true;
    // Earlier reads took file times in whole seconds. Such a time, with the file's own time
    // inside that second, is the same time, once a read after that second trusted it.
    const auto stored = state.sourceModified;
    return stored > 0 && stored % 1000 == 0 && probeModified > stored && probeModified - stored < 1000
           && state.importedAt >= stored + 1000;
}

ReReadDecision decideReRead (const ProjectScopeMap& scope, std::string_view pathText, juce::int64 probeModified,
                             juce::int64 probeSize, bool forceReRead, bool restoreRemoved)
{
    ReReadDecision decision;
    const auto found = scope.find (pathText);
    if (found == scope.end())
        return decision;

    const auto& state = found->second;
    decision.state = &state;

    if (state.removed && !restoreRemoved)
    {
        decision.action = ReReadDecision::Action::skipRemoved;
        return decision;
    }
    decision.restore = state.removed;

    if (sameFileTime (state, probeModified) && probeSize == state.sourceSize && !mayHaveChangedUnseen (state)
        && state.calcsCurrent && !forceReRead)
    {
        decision.action = ReReadDecision::Action::skipUnchanged;
        decision.back = !state.available;
    }
    return decision;
}

std::vector<juce::int64> findMissingProjects (const ProjectScopeMap& scope, const std::unordered_set<juce::int64>& reachedIds,
                                              const std::vector<juce::String>& unlistedFolders)
{
    std::vector<juce::int64> missing;
    int stillOnDisk = 0;
    const auto style = platform::currentPathStyle();

    for (const auto& [path, state] : scope)
    {
        if (!state.available || state.removed || reachedIds.count (state.id) > 0)
            continue;
        const auto fullPath = state.path.getFullPathName();
        if (std::any_of (unlistedFolders.begin(), unlistedFolders.end(), [&] (const juce::String& folder)
                         { return platform::isInsideFolder (fullPath, folder, style); }))
            continue;
        if (state.path.exists())
            ++stillOnDisk;
        else
            missing.push_back (state.id);
    }

    if (stillOnDisk > 0)
        juce::Logger::writeToLog ("Scan | not found but still on disk | " + juce::String (stillOnDisk));
    return missing;
}

} // namespace sarnik
