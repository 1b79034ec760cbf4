#pragma once

// The plugins tab's list of one plugin's sounds: every library project that
// uses the plugin, with the tracks that play it as an instrument; a plugin that
// is no VST3 or CLAP instrument lists its projects without tracks. The read
// runs on a background job with its own connection and only its own copies;
// its result is used on the message thread only while it is the newest
// request and the owner still exists. The list, the tab's tables and the
// preview machinery are reached through the hooks.

#include "App/Previews/SoundRows.h"
#include "Core/Database/Queries/PreviewProjects.h"
#include "Core/Plugins/InstalledPluginList.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** A project of the plugin's overview row, as the overview lists it. */
struct SoundListProjectEntry
{
    std::int64_t projectId = 0;
    juce::String name;
    /** The workstation key, e.g. "ableton". */
    juce::String dawKey;
    juce::String version;
};

struct SoundListRead
{
    std::uint32_t generation = 0;
    std::vector<std::int64_t> deviceIds;
    juce::File databaseFile;
    std::optional<InstalledPluginList> installed;
    std::vector<SoundListProjectEntry> entries;
};

struct SoundListResult
{
    std::uint32_t generation = 0;
    juce::String error;
    std::vector<PreviewProject> projects;
    std::vector<SoundListProjectEntry> entries;
    std::optional<InstalledPluginList> installed;
};

/** The job's body: the identities of the devices, then the projects of each, merged by
    project id (a project read again only adds tracks not yet listed). Logs the outcome. */
SoundListResult readPluginSounds (const SoundListRead& read);

/** "VST3", "VST2", "CLAP", "AU" for the formats, else empty. */
juce::String soundFormatLabel (const std::string& format);

class PluginSoundList;

class PluginSoundListing
{
public:
    /** The list's own three (its projects, its message, its ready rows) are the calls of the
        sound list (connectSoundList fills them); the others reach the tab and the previews. */
    struct Hooks
    {
        std::function<void (std::vector<SoundProjectRow>)> setProjects;
        std::function<void (const juce::String&)> setStatus;
        std::function<void (const juce::String&)> setNote;
        std::function<void (std::int64_t trackId, bool rendered)> setRendered;
        /** Stops the whole-track render, the picture requests, the warm-up and the sheet's
            preview, and clears the list's preview items, in this order. */
        std::function<void()> stopEverything;
        /** The plugin's VST3 and CLAP instrument devices; none when it has none. */
        std::function<std::optional<std::vector<std::int64_t>> (const juce::String& key)> instrumentDeviceIds;
        /** The project entries of the first overview row of the key. */
        std::function<std::vector<SoundListProjectEntry> (const juce::String& key)> projectEntries;
        /** Null while the installed-plugin scan has not run. */
        std::function<const InstalledPluginList*()> installedPlugins;
        std::function<void (const std::vector<PreviewProject>&)> queuePictures;
        std::function<void (const std::vector<SoundProjectRow>&)> warmTracks;
        /** The finished whole-track render of a track and plugin; empty when none. */
        std::function<juce::File (std::int64_t trackId, const std::string& pluginId)> finishedRender;
        /** Runs the read on the main content's thread pool. */
        std::function<void (std::function<void()>)> runInBackground;
    };

    PluginSoundListing (juce::File databaseFile, Hooks hooks);
    ~PluginSoundListing();

    /** The tab asks for a plugin's sounds; an empty key only clears the list. */
    void showPluginSounds (const juce::String& key);

    /** The projects last read; the list's preview, render and drag functions look tracks up here. */
    const std::vector<PreviewProject>& readProjects() const { return projects; }
    std::uint32_t currentGeneration() const { return generation; }

private:
    void applyPluginSounds (SoundListResult result);

    juce::File databaseFile;
    Hooks hooks;
    std::uint32_t generation = 0;
    std::vector<PreviewProject> projects;
    std::shared_ptr<PluginSoundListing*> self;
};

/** The list's rows: one per project entry of the overview, in its order, with the tracks built
    for that project from the read projects, or none. */
std::vector<SoundProjectRow> soundProjectRowsOf (const std::vector<SoundListProjectEntry>& entries,
                                                 const std::vector<PreviewProject>& projects);

/** Points the list's hooks (projects, status message, note, rendered rows) at the sound list. */
void connectSoundList (PluginSoundListing::Hooks& hooks, PluginSoundList& list);

} // namespace sarnik
