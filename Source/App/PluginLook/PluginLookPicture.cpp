/*
 * Finds the picture of a plugin's window for one track, or has a separate program make it. The
 * request is hashed into a file name, and a PNG of that name in the cache folder is returned
 * straight away. Otherwise the track's stored plugin state is read and written to a temporary
 * preset, and a child process is given the preset and an output path. Its PNG is then moved to the
 * cache name. A marker file beside the PNG remembers that default settings were shown, so a later
 * hit gives the same note. Cancellation is checked between the steps and gives an empty result.
 */
#include "App/PluginLook/PluginLookPicture.h"

#include "App/Previews/PreviewRender.h"
#include "Core/Platform/FileTimes.h"
#include "Core/Plugins/LookExitCodes.h"
#include "Core/Plugins/PluginJobAnswers.h"

namespace sarnik
{
namespace
{
juce::String couldNotBeMade()
{
    return TRANS ("The picture could not be made.");
}

juce::String defaultSettingsNote()
{
    return TRANS ("No preset data was stored for this track. The plugin shows its default settings.");
}

/** The run's temporaries: the preset, the PNG and the picture program's own ".neu" beside it. */
struct LookTempFiles
{
    juce::File preset;
    juce::File output;

    // Runs on every return after the names are chosen, so failed and cancelled runs clean up as
    // well.
    ~LookTempFiles() { removeLookTempFiles(); }

    void removeLookTempFiles() const
    {
        preset.deleteFile();
        output.deleteFile();
        temporaryFileFor (output).deleteFile();
    }
};

juce::String presetExtension (const std::string& format)
{
    if (format == "clap")
        return ".clap-preset";
    if (format == "au")
        return ".plist";
    return ".vstpreset";
}
} // namespace

juce::File lookCacheFolder (const juce::File& dataFolder)
{
    return dataFolder.getChildFile ("look_cache");
}

juce::File lookProgramFile()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("SarnikLook");
}

CacheKeyParts lookPictureKeyParts (const LookRequest& request)
{
    CacheKeyParts parts;
    parts.projectPart = request.project.sourceChecksum;
    parts.itemPart = request.item.trackKey;
    // A track without a known slot gets a word instead of a number, so it cannot share a picture
    // with slot 0, whose part is "0".
    parts.valuePart = request.item.slot ? std::to_string (*request.item.slot) : std::string ("unknown");
    parts.pluginId = request.item.instrument.pluginId;
    const auto binary = pluginBinaryForKey (request.pluginFile);
    // Size and time of the binary are part of the key, so a plugin that was updated in place gets
    // a new picture. Without a binary both fields keep their defaults.
    if (binary.existsAsFile())
    {
        parts.moduleSize = binary.getSize();
        parts.moduleTime = platform::modificationTimeMs (binary);
    }
    parts.kind = 2;
    // Tempo and bars are the same for every picture, so they never split the cache.
    parts.tempo = 0.0;
    parts.bars = 0;
    parts.content = "plugin-window";
    return parts;
}

juce::File lookPictureKey (const LookRequest& request)
{
    return request.cacheFolder.getChildFile (juce::String (hashCacheKey (lookPictureKeyParts (request))) + ".png");
}

juce::String lookPluginArgument (const LookRequest& request)
{
    // The caller treats an empty argument as a plugin that cannot be loaded. A request without a
    // plugin file ends the same way, because its path is empty too.
    if (request.item.instrument.format == "au")
        return {};
    return request.pluginFile.getFullPathName();
}

juce::String lookOutcomeText (const ChildRunResult& run)
{
    switch (run.outcome)
    {
        case ChildRunOutcome::timedOut: return TRANS ("The plugin did not respond. It may need a login or a licence.");
        case ChildRunOutcome::crashed: return TRANS ("The plugin crashed");
        case ChildRunOutcome::outOfMemory: return TRANS ("The plugin used more memory than allowed");
        case ChildRunOutcome::endlessOutput: return endlessOutputMessage (run);
        // The exit code is only consulted for this outcome. A code not listed here leaves the
        // inner switch and gets the general text.
        case ChildRunOutcome::failed:
            switch (run.exitCode)
            {
                case lookExitFailed: return TRANS ("The plugin could not be loaded");
                case lookExitNoContent: return TRANS ("The plugin did not draw its window.");
                case lookExitNoEditor: return TRANS ("The plugin has no editor");
                case lookExitEditorRefused: return TRANS ("The plugin refused to open its editor");
                case lookExitEditorLate: return TRANS ("The plugin's editor did not open in time");
                case lookExitOutOfTime: return TRANS ("The plugin did not respond. It may need a login or a licence.");
                default: break;
            }
            return couldNotBeMade();
        // A run that is done comes here only when its PNG could not be moved into the cache. The
        // caller returns before this for a cancelled run.
        case ChildRunOutcome::done:
        case ChildRunOutcome::notStarted:
        case ChildRunOutcome::cancelled: break;
    }
    return couldNotBeMade();
}

LookResult makePluginLookPicture (const LookRequest& request, const std::atomic<bool>& cancel,
                                  const LookRunSettings& settings)
{
    const auto cacheFile = lookPictureKey (request);
    // The hit is tested before the cancel flag, so a cached picture is returned even to a
    // cancelled job. The note comes from the marker file, since the PNG itself does not tell which
    // settings it shows.
    if (cacheFile.existsAsFile())
        return { cacheFile, {}, defaultStateMark (cacheFile).existsAsFile() ? defaultSettingsNote() : juce::String() };
    if (cancel.load())
        return {};

    if (! settings.readState)
        return { {}, couldNotBeMade() };
    const PluginSourceFacts source { juce::String (request.project.path), juce::String (request.project.sourceFormat),
                                     juce::String (request.project.sourceChecksum) };
    const PluginTrackReference track { juce::String (request.item.trackKey), request.item.slot };
    const auto state = settings.readState (source, track, request.item.instrument, cancel);
    // Checked before the message is looked at, so that a read cut short by the cancel is not shown
    // as an error.
    if (cancel.load())
        return {};
    // A message is an error only when the track should have had a state. With nothingStored set
    // the message is dropped, and the run goes on with the default settings note.
    if (state.message.isNotEmpty() && ! state.nothingStored)
        return { {}, state.message };
    // A track that kept no state for its plugin shows the plugin as it starts.
    const auto note = state.nothingStored ? defaultSettingsNote() : juce::String();

    if (! settings.program.existsAsFile() || ! request.cacheFolder.createDirectory().wasOk())
        return { {}, couldNotBeMade() };
    const auto pluginArgument = lookPluginArgument (request);
    if (pluginArgument.isEmpty())
        return { {}, TRANS ("The plugin could not be loaded") };

    // A random name keeps two jobs for the same key from writing to the same files. The files lie
    // in the cache folder itself, so the final move is a rename within one folder.
    const auto name = juce::Uuid().toString().toLowerCase().removeCharacters ("-");
    LookTempFiles temp { request.cacheFolder.getChildFile (name + presetExtension (request.item.instrument.format)),
                         request.cacheFolder.getChildFile (name + ".png") };
    // An empty state writes no preset file; the child process then gets "-" in its place.
    if (! state.state.empty() && ! temp.preset.replaceWithData (state.state.data(), state.state.size()))
        return { {}, couldNotBeMade() };
    if (cancel.load())
        return {};

    // The order is fixed: program, plugin, preset or "-", then the PNG to write.
    const juce::StringArray arguments { settings.program.getFullPathName(), pluginArgument,
                                        state.state.empty() ? juce::String ("-") : temp.preset.getFullPathName(),
                                        temp.output.getFullPathName() };
    const auto started = juce::Time::getMillisecondCounter();
    const auto run = runChildProcess (arguments, temp.output, settings.timeLimitMs, &cancel, {}, {});
    // The counter is an unsigned 32-bit number, so the difference stays right when it wraps
    // between the two readings.
    const auto elapsed = juce::Time::getMillisecondCounter() - started;
    juce::Logger::writeToLog ("Look | " + juce::String (request.item.instrument.name) + " | outcome "
                              + juce::String ((int) run.outcome) + " | exit " + juce::String (run.exitCode)
                              + " | signal " + juce::String (run.signal) + " | ms " + juce::String (elapsed));

    if (run.outcome == ChildRunOutcome::cancelled)
        return {};
    if (run.outcome == ChildRunOutcome::done)
    {
        // A job for the same key that finished first keeps its file.
        if (cacheFile.existsAsFile() || temp.output.moveFileTo (cacheFile))
        {
            // Without this marker a later cache hit would return the picture with no note.
            if (note.isNotEmpty())
                defaultStateMark (cacheFile).create();
            // When another job's file was kept, this run's PNG still lies here under its temporary
            // name. It ends in ".png" too, so it goes before the folder is pruned. The
            // destructor's second removal then finds nothing.
            temp.removeLookTempFiles();
            pruneCacheFolder (request.cacheFolder, ".png");
            return { cacheFile, {}, note };
        }
    }
    return { {}, lookOutcomeText (run) };
}

} // namespace sarnik
