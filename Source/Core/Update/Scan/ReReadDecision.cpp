#include "Core/Update/Scan/ReReadDecision.h"

#include "Core/Model/CalcVersions.h"
#include "Core/Platform/PathRules.h"

#include <algorithm>

namespace sarnik
{

std::vector<KnownProjectState> loadKnownProjectStates (SarnikDatabase& reader, juce::String& error)
{
    std::vector<KnownProjectState> states;
    for (auto& stored : loadStoredProjectStates (reader, error))
    {
        KnownProjectState state;
        static_cast<StoredProjectState&> (state) = std::move (stored);
        state.calcsCurrent = hasCurrentCalcs (state.calcList, state.sourceFormat);
        states.push_back (std::move (state));
    }
    return states;
}

bool hasCurrentCalcs (const juce::String& storedList, const juce::String& sourceFormat)
{
    const auto list = storedList.toStdString();
    std::set<std::string> tokens;
    for (std::size_t start = 0;;)
    {
        const auto comma = list.find (',', start);
        tokens.insert (list.substr (start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }

    for (const auto& calc : calcsForFormat (sourceFormat.toStdString()))
    {
        const auto version = "@" + std::to_string (calc.version);
        if (tokens.count (calc.name + version) > 0)
            continue;
        // A project whose tempo course its reader cannot give records the curve under this name.
        if (calc.name == tempoCourseCalcName && tokens.count ("tempo-verlauf-unbekannt" + version) > 0)
            continue;
        return false;
    }
    return true;
}

std::string scopePathText (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

ProjectScopeMap buildScopeMap (const std::vector<KnownProjectState>& states, ReadScope scope, const juce::File& root,
                               const std::vector<juce::File>& files)
{
    std::set<std::string> listed;
    for (const auto& file : files)
        listed.insert (scopePathText (file));

    const auto rootText = scopePathText (root);
    const auto style = platform::currentPathStyle();

    ProjectScopeMap map;
    for (const auto& state : states)
    {
        const auto text = scopePathText (state.path);
        bool covered = false;
        switch (scope)
        {
        case ReadScope::folder:
            covered = platform::isInsideFolder (state.path.getFullPathName(), root.getFullPathName(), style,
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
            map.emplace (text, state);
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

ReReadDecision decideReRead (const ProjectScopeMap& scope, const std::string& pathText, juce::int64 probeModified,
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

std::vector<juce::int64> findMissingProjects (const ProjectScopeMap& scope, const std::set<std::string>& seenPaths,
                                              const std::vector<juce::String>& unlistedFolders)
{
    std::vector<juce::int64> missing;
    int stillOnDisk = 0;
    const auto style = platform::currentPathStyle();

    for (const auto& [path, state] : scope)
    {
        if (!state.available || state.removed || seenPaths.count (path) > 0)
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
