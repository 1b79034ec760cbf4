/*
 * Renders a request's notes through a plugin in a child process and turns the outcome into a wav
 * file or a message for the user. The short preview lands in the cache under a key built from the
 * request, folded into a loop when asked; the whole track goes to a target the caller names and
 * reports progress. Both paths refuse what cannot play, read the track's stored state, check
 * folder and space, write temporary inputs, run the child, judge the wav's level and only then
 * move it into place. Cancellation is checked between these steps and returns without an error.
 * The program and time limit overrides are shared between threads behind one mutex.
 */
#include "App/Previews/PreviewRender.h"

#include "App/Previews/PreviewCache.h"
#include "App/ProjectDetail/PluginKindTexts.h"
#include "Core/Export/PluginStates/TrackInstrumentState.h"
#include "Core/Platform/FreeSpace.h"
#include "Core/Plugins/ChildRunner.h"
#include "Core/Plugins/ClapDescriptorReader.h"
#include "Core/Plugins/PluginJobAnswers.h"
#include "Core/Plugins/PluginTableFacts.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <mutex>

namespace sarnik
{
namespace
{
// The messages are shown as they are: translated when a render ends, not when the program starts.
juce::String noRoomMessage()
{
    return juce::translate ("Not enough free space for the preview");
}

juce::String notPreparedMessage()
{
    return juce::translate ("The preview could not be prepared");
}

juce::String noSoundMessage()
{
    return juce::translate ("No sound came out. The plugin may be in demo mode, need a login, or lack content.");
}

juce::String notInstalledMessage()
{
    return juce::translate ("Plugin not installed");
}

juce::String effectMessage()
{
    return silentPluginReason (PluginKind::effect);
}

// Goes into a result's note and not its error, because the render still succeeds and the listener
// only needs to know why it sounds generic.
juce::String defaultSoundMessage()
{
    return juce::translate ("No preset data was stored for this track. The plugin plays with its default settings.");
}

juce::String noInstrumentMessage()
{
    return silentPluginReason (PluginKind::neither);
}

juce::String invalidSoundMessage()
{
    return juce::translate ("The plugin's output was not valid sound");
}

/** Why the render cannot start though the request names a plugin: its file is gone,
    or the plugin tables know it as an effect. Empty when it may start. */
juce::String refusalOf (const PreviewRequest& request, const char* what)
{
    const auto& file = request.pluginFile;
    // A bundle folder without its binary is as good as no plugin.
    if (file == juce::File() || ! file.exists() || (file.isDirectory() && ! pluginBinaryForKey (file).existsAsFile()))
    {
        juce::Logger::writeToLog (juce::String ("Preview | ") + what + " | plugin file missing | "
                                  + file.getFullPathName());
        return notInstalledMessage();
    }
    // An empty role lets the render start, so a plugin the tables say nothing about is tried and
    // the child's exit code decides.
    if (const auto role = tablesKnownNonInstrument (request.dataFolder, request.plugin.format, request.plugin.pluginId,
                                                    file);
        ! role.empty())
    {
        juce::Logger::writeToLog (juce::String ("Preview | ") + what + " | " + (role == "effect" ? "an effect" : "no instrument")
                                  + ", not rendered | " + file.getFullPathName());
        return role == "effect" ? effectMessage() : noInstrumentMessage();
    }
    return {};
}

/** What the plugin is that its child would not play as an instrument, as the tables say; a
    CLAP file they do not know yet (no scan has described it) is described first, so the
    refusal names what the plugin declares itself and not a guess. */
juce::String noInstrumentRefusal (const PreviewRequest& request)
{
    const auto& plugin = request.plugin;
    auto role = tablesKnownNonInstrument (request.dataFolder, plugin.format, plugin.pluginId, request.pluginFile);
    // Only a CLAP file with a data folder is described here; for the other formats an empty role
    // falls through to the effect message at the end.
    if (role.empty() && plugin.format == "clap" && request.dataFolder != juce::File())
    {
        ClapDescriptorReader reader (request.dataFolder.getChildFile ("clap_descriptors.tsv"));
        reader.setJobProgram (renderProgram());
        reader.describeAndWait ({ request.pluginFile });
        // The lookup is repeated because the empty answer above dates from before the description.
        role = tablesKnownNonInstrument (request.dataFolder, plugin.format, plugin.pluginId, request.pluginFile);
    }
    // What the child would not play and the tables cannot name takes sound in: an effect.
    return role == "other" ? noInstrumentMessage() : effectMessage();
}

/** What a render that did not end well says: the plugin's kind when its child would not play it. */
juce::String failedRenderMessage (const PreviewRequest& request, const ChildRunResult& run)
{
    // This one exit code is worth a look in the tables; renderOutcomeMessage would answer it with
    // the plain effect text.
    if (run.outcome == ChildRunOutcome::failed && run.exitCode == renderEffectExitCode)
        return noInstrumentRefusal (request);
    return renderOutcomeMessage (run);
}

/** The child's own output in the log when its render went wrong. */
void logChildOutput (const char* what, const ChildRunResult& run)
{
    if (const auto excerpt = outputExcerpt (run.output); ! excerpt.empty())
        juce::Logger::writeToLog (juce::String ("Preview | ") + what + " | child output | "
                                  + juce::String::fromUTF8 (excerpt.c_str()));
}

// In decibels relative to full scale. A 16-bit file whose loudest sample is a single step peaks
// near -90.3 and counts as silent, while two steps, near -84.3, pass.
constexpr double silenceLevel = -90.0;
// The fold holds the whole render in memory; a preview lasts seconds, so a file
// that would need more than this is no preview.
constexpr juce::int64 maxFoldBytes = juce::int64 (512) * 1024 * 1024;

// Guards the two overrides below, which are read by render threads while another thread may set
// them.
std::mutex seamLock;
juce::File programOverride;
// Milliseconds; 0 means no override, so previewTimeLimitMs applies.
int timeLimitOverride = 0;

/** The files of one render, all named after one random id. */
struct RenderTemporaries
{
    // Progress stays an empty File when it is not wanted, and remove() skips it on that account.
    juce::File preset, notes, output, progress;

    RenderTemporaries (const juce::File& folder, const ExportInstrumentChoice& plugin, bool withProgress)
    {
        // A fresh id per render keeps two renders in one folder from overwriting each other's
        // files, even when both work on the same cache key.
        const auto id = juce::Uuid().toString().toLowerCase();
        preset = folder.getChildFile (id + presetFileExtension (plugin));
        notes = folder.getChildFile (id + ".notes");
        output = folder.getChildFile (id + ".wav");
        if (withProgress)
            progress = folder.getChildFile (id + ".progress");
    }

    // No destructor does this, so each return after the temporaries are made has to call it first.
    // Files that were not written, such as the preset in default-state mode, or that have already
    // been moved away do no harm, as the results of the deletions are ignored.
    void remove() const
    {
        for (const auto& file : { preset, notes, output, progress })
            if (file != juce::File())
                file.deleteFile();
        // What a render ended while it wrote leaves of its own.
        for (const auto& written : { output, progress })
            if (written != juce::File())
                temporaryFileFor (written).deleteFile();
    }
};

// Two renders may make the folder at once; the one that loses the race still has it.
bool folderExists (const juce::File& folder)
{
    return folder.createDirectory().wasOk() || folder.isDirectory();
}

// Compares with a fixed floor and not with the size of the coming render, so writing the job files
// or moving the result can still fail; those failures get the same message.
bool hasRoomOnVolume (const juce::File& folder)
{
    return platform::bytesFreeOnVolume (folder) >= minimumFreeBytes;
}

/** The stored state of the request's track, or the reader's message. */
TrackInstrumentState readRequestState (const PreviewRequest& request, const std::atomic<bool>& cancel)
{
    PluginSourceFacts source { juce::String (request.project.path), juce::String (request.project.sourceFormat),
                               juce::String (request.project.sourceChecksum) };
    PluginTrackReference track { juce::String (request.item.trackKey), request.item.slot };
    return readTrackInstrumentState (source, track, request.plugin, cancel);
}

/** Writes the preset (unless in default-state mode) and the notes file. */
bool writeJobFiles (const PreviewRequest& request, const std::vector<std::uint8_t>& state,
                    const RenderTemporaries& files)
{
    // In default-state mode no preset is written, and renderModeArguments passes a dash in its
    // place; both must therefore be given the same request.
    if (! request.defaultState && ! files.preset.replaceWithData (state.data(), state.size()))
        return false;
    return writeNotesFile (files.notes, request.sequence.notes);
}

// A file whose write bits are all clear is protected by its owner; a process with
// full rights could still delete it, so the mode is read and not the access.
bool isWriteProtected (const juce::File& file)
{
    struct stat info {};
    // A file whose mode cannot be read, for instance because it does not exist, counts as not
    // protected.
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return false;
    // Mode 0444 leaves nothing under the mask and is protected; 0644 leaves the owner's write bit
    // and is not.
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
{
    auto stream = std::make_unique<juce::FileInputStream> (file);
    if (! stream->openedOk())
        return nullptr;
    juce::WavAudioFormat format;
    // The stream is released first because the format takes it over: a reader that is made owns
    // it, and the true flag has it deleted when none can be made.
    return std::unique_ptr<juce::AudioFormatReader> (format.createReaderFor (stream.release(), true));
}

/** The frames the header claims, but no more than the file's bytes can hold:
    a broken header may claim any length. */
juce::int64 framesHeld (const juce::AudioFormatReader& reader, const juce::File& file)
{
    // Stereo at 16 bits gives 2 * 2 = 4 bytes per frame, so a file of 444 bytes is held to 111
    // frames whatever its header claims. The header's own bytes are counted too, which makes this
    // an upper bound and not an exact length. A width below 8 bits gives 0 here and is turned away
    // before the division.
    const juce::int64 bytesPerFrame = (juce::int64) reader.numChannels * (juce::int64) (reader.bitsPerSample / 8);
    if (bytesPerFrame <= 0 || reader.lengthInSamples <= 0)
        return 0;
    return std::min (reader.lengthInSamples, file.getSize() / bytesPerFrame);
}

juce::String decimal (juce::int64 value)
{
    return juce::String (value);
}
} // namespace

// An empty File takes the override away again, and renderProgram falls back to pluginJobProgram.
void setRenderProgram (const juce::File& program)
{
    const std::lock_guard<std::mutex> guard (seamLock);
    programOverride = program;
}

juce::File renderProgram()
{
    const std::lock_guard<std::mutex> guard (seamLock);
    if (programOverride != juce::File())
        return programOverride;
    return pluginJobProgram();
}

// Zero or a negative value restores the built-in limit. Only the short preview uses this limit;
// the whole track works out its own from its length.
void setPreviewTimeLimit (int milliseconds)
{
    const std::lock_guard<std::mutex> guard (seamLock);
    timeLimitOverride = std::max (milliseconds, 0);
}

int previewTimeLimit()
{
    const std::lock_guard<std::mutex> guard (seamLock);
    return timeLimitOverride > 0 ? timeLimitOverride : previewTimeLimitMs;
}

// Any format other than "au" and "clap" is treated as VST3, here as in renderModeArguments.
juce::String presetFileExtension (const ExportInstrumentChoice& plugin)
{
    if (plugin.format == "au")
        return ".plist";
    if (plugin.format == "clap")
        return ".clap-preset";
    return ".vstpreset";
}

// The arguments are positional, so their order must match what the child program expects. A VST3
// preview in its default state gives the program, --vst3-render, the plugin's path, a dash, the
// notes and the output. The length and the progress path are added together or not at all; without
// a progress file the seconds are ignored.
juce::StringArray renderModeArguments (const PreviewRequest& request, const juce::File& program,
                                       const juce::File& preset, const juce::File& notes, const juce::File& output,
                                       const juce::File& progress, double seconds)
{
    const auto& format = request.plugin.format;
    juce::StringArray arguments;
    arguments.add (program.getFullPathName());
    arguments.add (format == "au" ? "--au-render" : format == "clap" ? "--clap-render" : "--vst3-render");
    // An Audio Unit is passed by its component id, the other formats by the path of their file.
    arguments.add (format == "au" ? juce::String (request.plugin.pluginId) : request.pluginFile.getFullPathName());
    arguments.add (request.defaultState ? juce::String ("-") : preset.getFullPathName());
    arguments.add (notes.getFullPathName());
    arguments.add (output.getFullPathName());
    if (progress != juce::File())
    {
        // "%f" in the C locale, whatever the process locale says.
        char text[400];
        // The largest finite double needs 309 digits, a point and six decimals, so the buffer has
        // room for it with its sign. A length of 12.5 becomes 12.500000.
        const auto end = std::to_chars (text, text + sizeof (text), seconds, std::chars_format::fixed, 6);
        arguments.add (end.ec == std::errc() ? juce::String (text, (size_t) (end.ptr - text)) : juce::String ("0.000000"));
        arguments.add (progress.getFullPathName());
    }
    return arguments;
}

juce::String endlessOutputMessage (const ChildRunResult& run)
{
    const auto message = juce::translate ("The plugin wrote text without end and was ended.");
    const auto opening = outputOpening (run.output);
    if (opening.empty())
        return message;
    // The phrase is translated with WORDS still in it and the plugin's text is put in afterwards,
    // so the translation lookup does not depend on what the plugin wrote.
    return message + " " + juce::translate ("It began: WORDS").replace ("WORDS", juce::String::fromUTF8 (opening.c_str()));
}

juce::String renderOutcomeMessage (const ChildRunResult& run)
{
    switch (run.outcome)
    {
        // The exit code separates the reasons here; a code without a case of its own reads as a
        // plugin that did not load.
        case ChildRunOutcome::failed:
            if (run.exitCode == renderInvalidSoundExitCode)
                return invalidSoundMessage();
            if (run.exitCode == renderEffectExitCode)
                return effectMessage();
            // The job ends with 0 only once its file is in place: the plugin ended it.
            if (run.exitCode == 0)
                return juce::translate ("The plugin quit before the sound was ready");
            return juce::translate ("The plugin could not be loaded");
        case ChildRunOutcome::crashed: return juce::translate ("The plugin crashed");
        case ChildRunOutcome::outOfMemory: return juce::translate ("The plugin used more memory than allowed");
        case ChildRunOutcome::timedOut: return juce::translate ("The plugin stopped responding and was ended");
        case ChildRunOutcome::endlessOutput: return endlessOutputMessage (run);
        // The render functions deal with done and cancelled before they ask for a message, so
        // those two do not reach this from them.
        default: return notPreparedMessage();
    }
}

// Returns the peak in decibels, or nothing when the file cannot be read or holds no frames;
// callers report that differently from silence. Reading in blocks keeps the memory small even for
// a whole song: 20000 frames are taken as 8192, 8192 and 3616.
std::optional<double> wavPeakLevel (const juce::File& wav)
{
    const auto reader = openWav (wav);
    if (reader == nullptr || reader->numChannels == 0)
        return std::nullopt;
    const auto frames = framesHeld (*reader, wav);
    if (frames <= 0)
        return std::nullopt;
    constexpr int block = 8192;
    const int channels = std::min ((int) reader->numChannels, 2);
    juce::AudioBuffer<float> buffer (channels, block);
    float peak = 0.0f;
    for (juce::int64 at = 0; at < frames; at += block)
    {
        const int count = (int) std::min<juce::int64> (block, frames - at);
        if (! reader->read (&buffer, 0, count, at, true, channels > 1))
            return std::nullopt;
        for (int channel = 0; channel < channels; ++channel)
            peak = std::max (peak, buffer.getMagnitude (channel, 0, count));
    }
    // The logarithm of zero is minus infinity, so digital silence gets a finite value that still
    // lies below silenceLevel.
    if (peak <= 0.0f)
        return -120.0;
    // A peak of 0.5 gives about -6.0, and full scale gives 0.
    return 20.0 * std::log10 ((double) peak);
}

// Makes the wav exactly one loop long by adding what sounds after the loop's end onto its start,
// so tails ring on across the repeat. A render shorter than the loop is padded with silence. The
// file is replaced under its own name, and false means the caller must not use it as a loop.
bool foldPreviewLoop (const juce::File& wav, double loopSeconds)
{
    auto reader = openWav (wav);
    if (reader == nullptr || reader->numChannels == 0 || ! std::isfinite (loopSeconds) || loopSeconds <= 0.0)
        return false;
    const double loopFrames = std::round (loopSeconds * reader->sampleRate);
    const juce::int64 frames = framesHeld (*reader, wav);
    // Written as a negation so that a NaN fails as well. The INT_MAX bounds come from the audio
    // buffer, which counts its samples in int.
    if (! (loopFrames >= 1.0) || loopFrames > (double) INT_MAX || frames < 0 || frames > INT_MAX)
        return false;
    const int loop = (int) loopFrames;
    const int channels = (int) reader->numChannels;
    // The buffer must hold the whole render as well as the whole loop, whichever is longer.
    const int held = std::max (loop, (int) frames);
    // Multiplied in 64 bits, since the product can pass the int range. In stereo the limit is
    // 67108864 frames, about 23 minutes at 48 kHz.
    if ((juce::int64) held * channels * (juce::int64) sizeof (float) > maxFoldBytes)
        return false;

    juce::AudioBuffer<float> buffer (channels, held);
    // Clearing first is what turns the part a short render does not fill into silence.
    buffer.clear();
    if (frames > 0 && ! reader->read (&buffer, 0, (int) frames, 0, true, true))
        return false;
    for (int channel = 0; channel < channels; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        // With a loop of 96000 frames, sample 100000 is added to sample 4000. The remainder also
        // wraps tails longer than a full loop, and as writes stay below the loop's end, no sample
        // still to be read is changed.
        for (int i = loop; i < (int) frames; ++i)
            samples[i % loop] += samples[i];
    }
    // The tails add onto the start; where they pile up past full scale the
    // 16-bit file would clip, so the whole loop is turned down to fit.
    float peak = 0.0f;
    for (int channel = 0; channel < channels; ++channel)
        peak = std::max (peak, buffer.getMagnitude (channel, 0, loop));
    // A peak of 1.25 scales the loop by 0.8; a quieter loop keeps its level.
    if (peak > 1.0f)
        buffer.applyGain (0, loop, 1.0f / peak);

    const double sampleRate = reader->sampleRate;
    const auto folded = wav.getSiblingFile (wav.getFileName() + ".fold");
    // An output stream opened on an existing file appends to it, so a leftover has to go first.
    folded.deleteFile();
    bool written = false;
    {
        auto stream = std::make_unique<juce::FileOutputStream> (folded, 16384);
        if (stream->openedOk())
        {
            juce::WavAudioFormat format;
            std::unique_ptr<juce::AudioFormatWriter> writer (
                format.createWriterFor (stream.get(), sampleRate, (unsigned int) channels, 16, {}, 0));
            if (writer != nullptr)
            {
                // The writer owns the stream only once it has been made; when none is made, the
                // unique_ptr still frees it.
                stream.release();
                written = writer->writeFromAudioSampleBuffer (buffer, 0, loop);
                // Destroying the writer completes the wav header and closes the file, which has to
                // happen before it replaces the original.
                writer.reset();
            }
        }
    }
    // Closes the original before another file takes its place.
    reader.reset();
    if (! written || ! folded.replaceFileIn (wav))
    {
        folded.deleteFile();
        return false;
    }
    return true;
}

// Blocks until the child has ended, so it belongs on a job thread. The starting callback is called
// just before the child runs, and therefore not for a cache hit, a refusal or a failed
// preparation.
PreviewRenderResult renderPreviewInChild (const PreviewRequest& request, const std::atomic<bool>& cancel,
                                          const std::function<void()>& starting)
{
    PreviewRenderResult result;
    const auto module = pluginBinaryForKey (request.pluginFile);
    // The folded and the plain render of the same notes are different sounds, so the suffix keeps
    // them in separate cache files.
    result.cacheKey = previewCacheKey (request, module) + (request.loop ? "-loop" : "");
    // Set before anything is rendered, so a cancelled or failed result carries this path too; it
    // does not prove that the file exists.
    result.file = request.cacheFolder.getChildFile (juce::String (result.cacheKey) + ".wav");
    result.cacheHit = result.file.existsAsFile();
    // The stored state is not read on a cache hit, so the marker file is what brings the note
    // back.
    if (result.cacheHit && defaultStateMark (result.file).existsAsFile())
        result.note = defaultSoundMessage();
    if (cancel.load() || result.cacheHit)
        return result;
    if (const auto refusal = refusalOf (request, "render"); refusal.isNotEmpty())
    {
        result.error = refusal;
        return result;
    }

    TrackInstrumentState state;
    // A copy, because default-state mode may be switched on below for the job files and arguments
    // while the caller's request stays as it was.
    auto job = request;
    if (! request.defaultState)
    {
        state = readRequestState (request, cancel);
        // Comes before the message is looked at, so that whatever a cancelled read leaves is not
        // shown as an error.
        if (cancel.load())
            return result;
        if (state.message.isNotEmpty() && ! state.nothingStored)
        {
            result.error = state.message;
            return result;
        }
        // A track that kept no state for its plugin sounds as the plugin starts.
        job.defaultState = state.nothingStored;
        if (state.nothingStored)
            result.note = defaultSoundMessage();
    }

    const auto& folder = request.cacheFolder;
    if (! folderExists (folder) || ! hasRoomOnVolume (folder))
    {
        result.error = noRoomMessage();
        return result;
    }
    const RenderTemporaries files (folder, request.plugin, false);
    if (! writeJobFiles (job, state.state, files))
    {
        files.remove();
        result.error = noRoomMessage();
        return result;
    }
    if (cancel.load())
    {
        files.remove();
        return result;
    }
    if (starting)
        starting();

    const auto arguments = renderModeArguments (job, renderProgram(), files.preset, files.notes, files.output, {}, 0.0);
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto run = runChildProcess (arguments, files.output, previewTimeLimit(), &cancel, {}, {});
    const auto elapsed = (juce::int64) (juce::Time::getMillisecondCounterHiRes() - started);
    juce::Logger::writeToLog ("Preview | render | " + juce::String (request.plugin.name) + " | outcome "
                              + decimal ((int) run.outcome) + " | exit " + decimal (run.exitCode) + " | signal "
                              + decimal (run.signal) + " | ms " + decimal (elapsed));

    if (run.outcome == ChildRunOutcome::done)
    {
        // The first problem found wins. Folding comes before the level check so that the sound
        // measured is the one cached, and the move comes last so that an unjudged render does not
        // reach the cache. If another render has put the same key in place meanwhile, that file
        // stays and this one is deleted with the temporaries. The marker is created only once the
        // cache file is there.
        if (request.loop && ! foldPreviewLoop (files.output, request.sequence.loopLength))
            result.error = notPreparedMessage();
        else if (const auto level = wavPeakLevel (files.output); ! level)
            result.error = notPreparedMessage();
        else if (*level < silenceLevel)
            result.error = noSoundMessage();
        else if (! result.file.existsAsFile() && ! files.output.moveFileTo (result.file))
            result.error = noRoomMessage();
        else if (result.note.isNotEmpty())
            defaultStateMark (result.file).create();
    }
    else if (run.outcome != ChildRunOutcome::cancelled)
    {
        result.error = failedRenderMessage (request, run);
        logChildOutput ("render", run);
    }
    files.remove();
    return result;
}

// Renders anew on each call, without a cache. Unlike the preview, the result's file is set only
// after the wav has been moved into place.
PreviewRenderResult renderWholeTrackInChild (const PreviewRequest& request, const juce::File& target,
                                             const std::atomic<bool>& cancel,
                                             const std::function<void (std::optional<double>)>& progress,
                                             double seconds)
{
    PreviewRenderResult result;
    // Filled in first so that each return below carries it.
    result.cut = request.sequence.cut;
    if (cancel.load())
        return result;
    if (const auto refusal = refusalOf (request, "whole track"); refusal.isNotEmpty())
    {
        result.error = refusal;
        return result;
    }

    TrackInstrumentState state;
    auto job = request;
    if (! request.defaultState)
    {
        state = readRequestState (request, cancel);
        if (cancel.load())
            return result;
        if (state.message.isNotEmpty() && ! state.nothingStored)
        {
            result.error = state.message;
            return result;
        }
        // A track that kept no state for its plugin sounds as the plugin starts.
        job.defaultState = state.nothingStored;
        if (state.nothingStored)
            result.note = defaultSoundMessage();
    }

    const auto folder = target.getParentDirectory();
    if (! folderExists (folder) || ! hasRoomOnVolume (folder))
    {
        result.error = noRoomMessage();
        return result;
    }
    // The temporaries lie in the target's own folder, so the final move stays within that folder.
    const RenderTemporaries files (folder, request.plugin, true);
    if (! writeJobFiles (job, state.state, files))
    {
        files.remove();
        result.error = noRoomMessage();
        return result;
    }
    if (cancel.load())
    {
        files.remove();
        return result;
    }

    const auto arguments =
        renderModeArguments (job, renderProgram(), files.preset, files.notes, files.output, files.progress, seconds);
    // Twice the sound's length plus a minute, in milliseconds: 180 seconds allow 360000 + 60000 =
    // 420000, or seven minutes. The clamp keeps the cast within int, and a length that is not
    // finite gets the largest limit.
    const double limit = std::round (seconds * 2000.0 + 60000.0);
    const int limitMs = std::isfinite (limit) ? (int) std::clamp (limit, 0.0, (double) INT_MAX) : INT_MAX;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto run = runChildProcess (arguments, files.output, limitMs, &cancel, files.progress, progress);
    const auto elapsed = (juce::int64) (juce::Time::getMillisecondCounterHiRes() - started);
    // Used for the log only. The last note need not be the one that ends last, so the maximum is
    // taken over all of them.
    double songEnd = 0.0;
    for (const auto& note : request.sequence.notes)
        songEnd = std::max (songEnd, note.start + note.length);
    juce::Logger::writeToLog ("Preview | whole track | " + juce::String (request.plugin.name) + " | outcome "
                              + decimal ((int) run.outcome) + " | notes "
                              + decimal ((juce::int64) request.sequence.notes.size()) + " | song s "
                              + juce::String (songEnd, 1) + " | ms " + decimal (elapsed));

    if (run.outcome == ChildRunOutcome::done)
    {
        const auto level = wavPeakLevel (files.output);
        if (! level)
            result.error = notPreparedMessage();
        else if (*level < silenceLevel)
            result.error = noSoundMessage();
        else if (! cancel.load())
        {
            // Reached only if no cancel has come in since the child finished, so a late cancel
            // leaves an existing target untouched. A target that is protected or cannot be deleted
            // is kept and a free name beside it is used, so callers must take the path from the
            // result and not from what they passed in.
            auto destination = target;
            if (destination.exists() && (isWriteProtected (destination) || ! destination.deleteFile()))
                destination = destination.getNonexistentSibling (false);
            if (files.output.moveFileTo (destination))
                result.file = destination;
            else
                result.error = noRoomMessage();
        }
    }
    else if (run.outcome != ChildRunOutcome::cancelled)
    {
        result.error = failedRenderMessage (request, run);
        logChildOutput ("whole track", run);
    }
    files.remove();
    return result;
}

} // namespace sarnik
