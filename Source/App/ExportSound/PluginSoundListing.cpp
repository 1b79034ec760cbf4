/*
 * Turns a chosen plugin key into the rows of the sound list. A request empties the list, copies
 * everything the read needs and hands a job to the background hook; the job queries the database
 * and posts a merged result back, which becomes rows, notes and preview requests. A counter raised
 * by each request lets a late result be dropped, and a shared cell holding the listing's address
 * tells a posted result whether the listing still lives. Rows follow the overview's entries, not
 * the database result, so a project without an instrument track keeps its line.
 */
#include "App/ExportSound/PluginSoundListing.h"
#include "App/PluginSounds/PluginSoundList.h"

#include "App/Content/Library/DawNames.h"
#include "App/ProjectDetail/PluginKindTexts.h"
#include "App/ExportSound/TrackSoundRows.h"
#include "Core/Database/Queries/DeviceUsageQueries.h"
#include "Core/Database/Queries/Instruments/InstrumentProjectQueries.h"
#include "Core/Platform/MessageDispatch.h"

#include <algorithm>
#include <set>

namespace sarnik
{

// The match is exact and case-sensitive: "vst3" gives a label, "VST3" gives an empty string.
juce::String soundFormatLabel (const std::string& format)
{
    if (format == "vst3")
        return "VST3";
    if (format == "vst2")
        return "VST2";
    if (format == "clap")
        return "CLAP";
    if (format == "au")
        return "AU";
    return {};
}

// Failures travel in the result's error text. The entries and the installed list pass through
// unchanged, so applyPluginSounds works from the copies taken with the request, not from what the
// tab holds by then.
SoundListResult readPluginSounds (const SoundListRead& read)
{
    const auto started = juce::Time::getMillisecondCounterHiRes();
    SoundListResult result;
    result.generation = read.generation;
    result.entries = read.entries;
    result.installed = read.installed;

    SarnikDatabase db;
    // An empty error means success from here on, so a failed open without a message of its own
    // still needs a text.
    if (!db.open (read.databaseFile, SarnikDatabase::readerConnection))
        result.error = db.lastError().isNotEmpty() ? db.lastError() : juce::String ("database not open");
    else
    {
        std::vector<ExportInstrumentChoice> identities;
        result.error = queryPluginUsage (db, read.deviceIds, identities);
        for (const auto& identity : identities)
        {
            // Fires only when queryPluginUsage itself failed; a failed project read leaves the
            // loop further down.
            if (result.error.isNotEmpty())
                break;
            std::vector<PreviewProject> found;
            result.error = projectsUsingInstrument (found, db, identity, 0);
            if (result.error.isNotEmpty())
                break;
            for (auto& project : found)
            {
                // Two identities of the plugin can lead to the same project. If the first gives
                // project 7 with tracks 1 and 2 and the second gives it with tracks 2 and 3, the
                // merged project lists 1, 2, 3.
                auto same = std::find_if (result.projects.begin(), result.projects.end(),
                                          [&] (const PreviewProject& p) { return p.projectId == project.projectId; });
                if (same == result.projects.end())
                {
                    result.projects.push_back (std::move (project));
                    // Needed because "same" is the end iterator here and the project has just been
                    // moved from; the merge below may use neither.
                    continue;
                }
                std::set<std::int64_t> listed;
                for (const auto& item : same->items)
                    listed.insert (item.trackId);
                // The insert reports true only for a new track id, so the item read first wins and
                // keeps its instrument.
                for (auto& item : project.items)
                    if (listed.insert (item.trackId).second)
                        same->items.push_back (std::move (item));
            }
        }
    }
    db.close();
    if (result.error.isNotEmpty())
    {
        // What was merged before the failure is not shown.
        result.projects.clear();
        juce::Logger::writeToLog ("Plugin sound list | read failed | " + result.error);
    }
    else
        juce::Logger::writeToLog ("Plugin sound list | read | projects " + juce::String ((int) result.projects.size())
                                  + " | ms "
                                  + juce::String ((juce::int64) (juce::Time::getMillisecondCounterHiRes() - started)));
    return result;
}

// Jobs take weak references to this cell rather than to the listing, so the listing itself need
// not be owned by a shared pointer.
PluginSoundListing::PluginSoundListing (juce::File database, Hooks h)
    : databaseFile (std::move (database)), hooks (std::move (h)), self (std::make_shared<PluginSoundListing*> (this))
{
}

// Must run on the message thread: the posted function tests the cell and then calls through it
// without a lock.
PluginSoundListing::~PluginSoundListing()
{
    *self = nullptr;
}

void PluginSoundListing::showPluginSounds (const juce::String& key)
{
    if (hooks.stopEverything)
        hooks.stopEverything();
    // Raised before the empty-key return, so clearing the list also invalidates a read still under
    // way.
    const auto request = ++generation;
    projects.clear();
    if (hooks.setProjects)
        hooks.setProjects ({});
    if (key.isEmpty())
    {
        if (hooks.setStatus)
            hooks.setStatus ({});
        return;
    }
    if (hooks.setNote)
        hooks.setNote ({});
    if (hooks.setStatus)
        hooks.setStatus (TRANS ("Reading tracks..."));
    // No value means the plugin has no instrument to hear, and a missing hook counts the same. A
    // present but empty vector still goes on to the read.
    const auto devices = hooks.instrumentDeviceIds ? hooks.instrumentDeviceIds (key) : std::nullopt;
    if (!devices.has_value())
    {
        // Which projects use the plugin holds for every plugin; only listening needs an instrument.
        const auto rows = soundProjectRowsOf (hooks.projectEntries ? hooks.projectEntries (key)
                                                                   : std::vector<SoundListProjectEntry>(),
                                              {});
        const auto note = TRANS ("Listening works with VST3 and CLAP instruments only.");
        // With no rows to stand beside, the explanation becomes the list's status message;
        // otherwise it is the note that goes with the rows.
        if (rows.empty())
        {
            if (hooks.setStatus)
                hooks.setStatus (note);
            return;
        }
        if (hooks.setStatus)
            hooks.setStatus ({});
        if (hooks.setProjects)
            hooks.setProjects (rows);
        if (hooks.setNote)
            hooks.setNote (note);
        return;
    }
    // The hooks are asked here, on the message thread, and their answers copied, so the job never
    // calls into the tab.
    SoundListRead read;
    read.generation = request;
    read.deviceIds = *devices;
    read.databaseFile = databaseFile;
    if (hooks.projectEntries)
        read.entries = hooks.projectEntries (key);
    // Without a list the optional stays empty; applyPluginSounds then finds no plugin file and
    // marks the tracks as unmatched.
    if (hooks.installedPlugins)
        if (const auto* installed = hooks.installedPlugins())
            read.installed = *installed;
    std::weak_ptr<PluginSoundListing*> owner = self;
    auto job = [owner, read = std::move (read)]
    {
        auto result = readPluginSounds (read);
        // The lambda is mutable so that the captured result can be moved on; in a const one the
        // move would silently copy.
        platform::postToMessageThread ([owner, result = std::move (result)]() mutable
                                       {
                                           const auto living = owner.lock();
                                           if (living != nullptr && *living != nullptr)
                                               (*living)->applyPluginSounds (std::move (result));
                                       });
    };
    if (hooks.runInBackground)
        hooks.runInBackground (std::move (job));
}

// Runs on the message thread. If request 5 was made while read 4 was running, result 4 differs
// from the counter and is dropped without touching the list.
void PluginSoundListing::applyPluginSounds (SoundListResult result)
{
    if (result.generation != generation)
        return;
    if (result.error.isNotEmpty())
    {
        if (hooks.setStatus)
            hooks.setStatus (TRANS ("The track list could not be read. Details are in the log."));
        return;
    }
    // Stored before the rows go out, so readProjects already knows the tracks when the list shows
    // them.
    projects = std::move (result.projects);
    auto rows = soundProjectRowsOf (result.entries, projects);
    if (rows.empty())
    {
        if (hooks.setStatus)
            hooks.setStatus (TRANS ("None of these projects has a track Sarnik can play."));
        return;
    }
    // The rows were built without knowledge of the installed plugins; this pass adds what depends
    // on them.
    for (auto& row : rows)
    {
        const auto project = std::find_if (projects.begin(), projects.end(),
                                           [&] (const PreviewProject& p) { return p.projectId == row.projectId; });
        // Normal for an entry whose project has no instrument track in the read.
        if (project == projects.end())
            continue;
        for (auto& track : row.tracks)
        {
            const auto item = std::find_if (project->items.begin(), project->items.end(),
                                            [&] (const PreviewItem& i) { return i.trackId == track.trackId; });
            if (item == project->items.end())
                continue;
            const auto& plugin = item->instrument;
            track.formatLabel = soundFormatLabel (plugin.format);
            const auto file = result.installed.has_value() ? result.installed->fileOf (plugin) : juce::File();
            // An empty file means no installed list or no match in it. Clearing previewKind takes
            // back the 1 or 2 that buildSoundProjectRows gave.
            if (file == juce::File())
            {
                track.matched = false;
                track.previewKind = 0;
                // Installed, but as what makes no sound alone: installing it again would not help.
                const auto silent = silentPluginReason (result.installed.has_value() ? result.installed->kindOf (plugin)
                                                                                      : PluginKind::unknown);
                track.matchNote = silent.isNotEmpty() ? silent : TRANS ("Install this plugin to hear it.");
            }
            // The two flags differ on purpose: an installed "au" track can be listenable but gets
            // no picture, while an installed "vst3" track that is not matched gets a picture but
            // cannot be heard.
            track.listenable = (plugin.format == "vst3" || plugin.format == "clap" || plugin.format == "au")
                               && track.matched;
            // The picture program loads installed VST3 and CLAP plugins; the tile says why
            // when the track's own device cannot be told apart.
            track.picturePossible = (plugin.format == "vst3" || plugin.format == "clap") && file != juce::File();
        }
    }
    if (hooks.setStatus)
        hooks.setStatus ({});
    // Projects that use the plugin without an instrument track to hear: say what listening needs.
    if (hooks.setNote && std::none_of (rows.begin(), rows.end(), [] (const SoundProjectRow& r) { return r.hasTracks; }))
        hooks.setNote (TRANS ("Listening works with VST3 and CLAP instruments only."));
    // The rows go out before the ready marks below, which address them by track id. The hook takes
    // its own copy, so the rows remain usable for the warm-up.
    if (hooks.setProjects)
        hooks.setProjects (rows);
    if (hooks.queuePictures)
        hooks.queuePictures (projects);
    if (hooks.warmTracks)
        hooks.warmTracks (rows);
    if (hooks.setRendered && hooks.finishedRender)
        for (const auto& project : projects)
            for (const auto& item : project.items)
            {
                // A render counts only while its file is really on disk.
                const auto file = hooks.finishedRender (item.trackId, item.instrument.pluginId);
                if (file != juce::File() && file.existsAsFile())
                    hooks.setRendered (item.trackId, true);
            }
}

// Entries 3 and 8 with read projects 8 and 9 give two rows: 3 without tracks, then 8 with its
// tracks; 9 is left out. The result is empty only when there are no entries.
std::vector<SoundProjectRow> soundProjectRowsOf (const std::vector<SoundListProjectEntry>& entries,
                                                 const std::vector<PreviewProject>& projects)
{
    const auto built = buildSoundProjectRows (projects);
    std::vector<SoundProjectRow> rows;
    for (const auto& entry : entries)
    {
        auto found = std::find_if (built.begin(), built.end(),
                                   [&] (const SoundProjectRow& r) { return r.projectId == entry.projectId; });
        SoundProjectRow row = found != built.end() ? *found : SoundProjectRow {};
        row.projectId = entry.projectId;
        // Title, format and workstation name come from the entry even when a built row was found;
        // the tracks, subtitle and tempo flag stay from the built row.
        row.title = entry.name;
        row.sourceFormat = entry.dawKey;
        row.dawName = dawDisplayName (entry.dawKey) + (entry.version.isNotEmpty() ? " " + entry.version : juce::String());
        row.hasTracks = !row.tracks.empty();
        rows.push_back (std::move (row));
    }
    return rows;
}

// The lambdas hold the list by reference, so it must outlive every call of these hooks. The other
// hooks are left as they were.
void connectSoundList (PluginSoundListing::Hooks& hooks, PluginSoundList& list)
{
    hooks.setNote = [&list] (const juce::String& text) { list.setNote (text); };
    hooks.setProjects = [&list] (std::vector<SoundProjectRow> rows) { list.setProjects (std::move (rows)); };
    hooks.setStatus = [&list] (const juce::String& text) { list.setMessage (text); };
    hooks.setRendered = [&list] (std::int64_t trackId, bool rendered) { list.setReadyToDrag (trackId, rendered); };
}

} // namespace sarnik
