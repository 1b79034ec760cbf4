/*
 * Plays a list of notes through a VST3 or CLAP plugin, block by block, and writes the sound as a
 * WAV. Both render modes take the same path: start the watchdog, make the message manager, read
 * notes and preset, choose a plugin class, create the instance and give it the preset's state.
 * They then hand the instance to renderPluginToWav, which gets each block's MIDI from
 * buildBlockMidi and moves the finished temporary file onto the output. Every failure comes back
 * as an exit code that the mode returns unchanged.
 */
#include "PluginJobs/RenderJob.h"

#include "PluginJobs/ClapInstance.h"
#include "PluginJobs/JobFiles.h"
#include "PluginJobs/Vst3Queries.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace sarnik
{
namespace
{
// An empty File means that no progress was asked for. The result of the write is ignored, so a
// progress file that cannot be written does not stop the render.
void writeProgress (const juce::File& progress, double fraction)
{
    if (progress == juce::File())
        return;
    char text[40];
    const int length = std::snprintf (text, sizeof (text), "%.6g\r\n", fraction);
    writeThroughTemporary (progress, text, (std::size_t) std::max (length, 0));
}

juce::AudioPluginFormat* formatNamed (juce::AudioPluginFormatManager& manager, const juce::String& name)
{
    for (int i = 0; i < manager.getNumFormats(); ++i)
        if (manager.getFormat (i)->getName() == name)
            return manager.getFormat (i);
    return nullptr;
}

bool loadFileBytes (const juce::File& file, juce::MemoryBlock& bytes)
{
    return file.existsAsFile() && file.loadFileAsData (bytes);
}

// Looks only at the first `channels` channels; the render passes just those that reach the WAV.
bool isFinite (const juce::AudioBuffer<float>& buffer, int channels, int count)
{
    for (int channel = 0; channel < channels; ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);
        for (int i = 0; i < count; ++i)
            if (!std::isfinite (samples[i]))
                return false;
    }
    return true;
}
} // namespace


juce::Optional<juce::AudioPlayHead::PositionInfo> RenderPlayHead::getPosition() const
{
    PositionInfo info;
    info.setIsPlaying (true);
    info.setBpm (120.0);
    info.setTimeInSamples (timeInSamples);
    return info;
}

std::unique_ptr<JobWatchdog> startRenderWatchdog (double seconds)
{
    // Bounded, so that no seconds argument overflows the count of milliseconds.
    const auto limit = std::chrono::duration<double> (std::min (2.0 * seconds + 60.0, 1.0e9));
    return std::make_unique<JobWatchdog> (std::chrono::duration_cast<std::chrono::milliseconds> (limit),
                                          watchdogExitCode);
}

// The block is half open, so an event on a border belongs to the later block alone. A note at
// 0.015 s lies at sample 661.5: the block at 512 takes it, with offset 149 after the fraction is
// cut. A start or end before 0 is moved to 0.
void buildBlockMidi (const std::vector<RenderNote>& notes, std::int64_t position, int count, juce::MidiBuffer& midi)
{
    struct Event
    {
        int offset;
        // Order at one sample: 0 for the off of a note that did not start there, 1 for an on, 2
        // for a note's own off.
        int rank;
        juce::MidiMessage message;
    };
    // Kept between calls so that later blocks reuse its storage; hence the clear.
    thread_local std::vector<Event> events;
    events.clear();
    midi.clear();
    const double blockStart = static_cast<double> (position) / renderSampleRate;
    const double blockEnd = static_cast<double> (position + count) / renderSampleRate;
    for (const auto& note : notes)
    {
        const double on = std::max (note.start, 0.0);
        const double off = std::max (note.start + note.length, 0.0);
        // Stays -1 when the note does not start in this block, which no off offset can equal, as
        // those are 0 or more.
        int onOffset = -1;
        if (blockStart <= on && on < blockEnd)
        {
            onOffset = static_cast<int> ((on - blockStart) * renderSampleRate);
            events.push_back ({onOffset, 1, juce::MidiMessage::noteOn (1, note.key, static_cast<juce::uint8> (note.velocity))});
        }
        if (blockStart <= off && off < blockEnd)
        {
            // The off goes out as a note-on with velocity 0, which MIDI reads as a note-off.
            const int offOffset = static_cast<int> ((off - blockStart) * renderSampleRate);
            // Another note's off never silences a same-key on at that sample; a note's own
            // off at its own on's sample follows that on.
            events.push_back ({offOffset, offOffset == onOffset ? 2 : 0,
                               juce::MidiMessage::noteOn (1, note.key, static_cast<juce::uint8> (0))});
        }
    }
    // If one note ends at sample 100 and another on the same key starts there, the off (0) comes
    // before the on (1) and the new note sounds. Equal events keep the order of the notes, and
    // addEvent keeps this order within a sample.
    std::stable_sort (events.begin(), events.end(), [] (const Event& a, const Event& b) {
        return a.offset != b.offset ? a.offset < b.offset : a.rank < b.rank;
    });
    for (const auto& event : events)
        midi.addEvent (event.message, event.offset);
}

int renderPluginToWav (juce::AudioProcessor& instance, const std::vector<RenderNote>& notes, const juce::File& output,
                       double seconds, const juce::File& progress)
{
    // The message manager must exist before the call; both render modes create it.
    if (!std::isfinite (seconds) || seconds <= 0.0 || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return 1;
    RenderPlayHead playHead;
    instance.enableAllBuses();
    instance.setPlayHead (&playHead);
    // The play head is a local of this function while the instance outlives it, so every return
    // from here on must go through finish, or the instance keeps a dangling pointer.
    const auto finish = [&instance] (int code) {
        instance.setPlayHead (nullptr);
        return code;
    };
    instance.prepareToPlay (renderSampleRate, renderBlockSize);
    const int outputs = instance.getTotalNumOutputChannels();
    if (outputs < 1)
        return finish (1);

    double end = 0.0;
    for (const auto& note : notes)
        end = std::max (end, note.start + note.length);
    // One second is left after the last note for the sound to die away, but never beyond
    // `seconds`. Notes ending at 3 s with a limit of 10 give 4 s, or 176400 samples: 344 full
    // blocks and a last one of 272. Without notes the length is at most 1 s.
    const double length = std::min (end + 1.0, seconds);
    const auto total = static_cast<std::int64_t> (std::ceil (length * renderSampleRate));

    const auto temporary = temporaryFileFor (output);
    std::unique_ptr<juce::AudioFormatWriter> writer;
    // Held only while the file is made. If the outputs are already abandoned, the writer stays
    // null and the render ends with 1 below.
    if (const JobFileWrite write; write.allowed())
    {
        // FileOutputStream appends to a file that exists, so a leftover would end up in front of
        // the new sound.
        temporary.deleteFile();
        auto stream = std::make_unique<juce::FileOutputStream> (temporary, 16384);
        if (stream->openedOk())
        {
            juce::WavAudioFormat wav;
            writer.reset (wav.createWriterFor (stream.get(), renderSampleRate, 2, 16, {}, 0));
            // The writer owns the stream only once it has been created; until then the unique_ptr
            // must keep it, so that a failure closes the file.
            if (writer != nullptr)
                stream.release();
        }
    }
    if (writer == nullptr)
    {
        temporary.deleteFile();
        return finish (1);
    }

    // processBlock reads its input from and writes its output to the same buffer, so it needs the
    // larger of the two channel counts.
    juce::AudioBuffer<float> work (std::max (instance.getTotalNumInputChannels(), outputs), renderBlockSize);
    juce::AudioBuffer<float> stereo (2, renderBlockSize);
    juce::MidiBuffer midi;
    writeProgress (progress, 0.0);
    auto lastProgress = std::chrono::steady_clock::now();
    for (std::int64_t position = 0; position < total; position += renderBlockSize)
    {
        const int n = static_cast<int> (std::min<std::int64_t> (renderBlockSize, total - position));
        playHead.setTimeInSamples (position);
        work.setSize (work.getNumChannels(), n, false, false, true);
        // Silences the inputs and removes the previous block's output, which setSize does not
        // clear.
        work.clear();
        buildBlockMidi (notes, position, n, midi);
        instance.processBlock (work, midi);
        if (!isFinite (work, outputs > 1 ? 2 : 1, n))
        {
            // Not a number or infinite is no sound: as 16 bits it would be full-scale noise.
            writer.reset();
            temporary.deleteFile();
            return finish (renderInvalidSoundExitCode);
        }
        stereo.setSize (2, n, false, false, true);
        stereo.copyFrom (0, 0, work, 0, 0, n);
        // A mono plugin is put on both sides; channels past the second are dropped.
        stereo.copyFrom (1, 0, work, outputs > 1 ? 1 : 0, 0, n);
        if (!writer->writeFromAudioSampleBuffer (stereo, 0, n))
        {
            writer.reset();
            temporary.deleteFile();
            return finish (1);
        }
        const auto now = std::chrono::steady_clock::now();
        if (progress != juce::File() && now - lastProgress >= std::chrono::milliseconds (250))
        {
            writeProgress (progress, static_cast<double> (position + n) / static_cast<double> (total));
            lastProgress = now;
        }
    }
    // Destroying the writer completes the WAV header and closes the file, so it must come before
    // the move.
    writer.reset();
    // Written before the output is in place: a progress of 1 does not yet mean that the WAV is
    // there.
    writeProgress (progress, 1.0);
    if (!putTemporaryInPlace (temporary, output))
        return finish (1);
    return finish (output.existsAsFile() ? 0 : 1);
}

juce::MemoryBlock vst3PluginStateXml (const Vst3State& state)
{
    juce::XmlElement xml ("VST3PluginState");
    const juce::MemoryBlock component (state.componentState.data(), state.componentState.size());
    xml.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    // An empty controller state that the preset does hold still gets its element, which keeps it
    // apart from a preset without one.
    if (state.hasControllerState || !state.controllerState.empty())
    {
        const juce::MemoryBlock controller (state.controllerState.data(), state.controllerState.size());
        xml.createNewChildElement ("IEditController")->addTextElement (controller.toBase64Encoding());
    }
    juce::MemoryBlock result;
    // Wraps the XML in JUCE's binary form, which the instance's setStateInformation unpacks again.
    juce::AudioProcessor::copyXmlToBinary (xml, result);
    return result;
}

std::unique_ptr<juce::PluginDescription> firstVst3Type (juce::AudioPluginFormatManager& manager,
                                                        const juce::File& plugin)
{
    manager.addFormat (new juce::VST3PluginFormat());
    auto* format = formatNamed (manager, "VST3");
    if (format == nullptr)
        return {};
    juce::OwnedArray<juce::PluginDescription> types;
    format->findAllTypesForFile (types, plugin.getFullPathName());
    if (types.isEmpty())
        return {};
    const juce::PluginDescription* chosen = types.getFirst();
    for (const auto* type : types)
        if (type->isInstrument)
        {
            chosen = type;
            break;
        }
    // Returns a copy, because `types` deletes its descriptions on return.
    return std::make_unique<juce::PluginDescription> (*chosen);
}

int renderVst3Mode (const juce::File& plugin, const juce::File& preset, const juce::File& notesFile,
                    const juce::File& output, bool presetIsDash, double seconds, const juce::File& progress)
{
    if (!std::isfinite (seconds) || seconds <= 0.0)
        return 1;
    // Without a progress file the limit is 60 s whatever the length; with one, 30 s of sound gets
    // 120 s. Declared before the instance, the watch is destroyed after it and so also covers a
    // plugin that hangs while it is taken down.
    const auto watchdog = startRenderWatchdog (progress != juce::File() ? seconds : 0.0);
    juce::MessageManager::getInstance();
    if (!plugin.exists() || !plugin.getFileExtension().equalsIgnoreCase (".vst3"))
        return 1;
    std::vector<RenderNote> notes;
    if (!readNotesFile (notesFile, notes))
        return 1;
    // The class comes from the factory, which creates nothing: the plugin is made once, to render.
    const auto chosen = vst3ChosenClass (plugin);
    if (chosen.classId.empty())
        return 1;
    Vst3State state;
    if (!presetIsDash)
    {
        juce::MemoryBlock bytes;
        // The preset must name the chosen class, in upper or lower case, so that no plugin is
        // given another one's state.
        if (!loadFileBytes (preset, bytes)
            || !readVstPresetFile (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize(), state)
            || !juce::String (state.classId).equalsIgnoreCase (juce::String (chosen.classId)))
            return 1;
    }
    juce::AudioPluginFormatManager manager;
    manager.addFormat (new juce::VST3PluginFormat());
    juce::String error;
    const auto description = vst3DescriptionOf (plugin, chosen);
    auto instance = manager.createPluginInstance (description, renderSampleRate, renderBlockSize, error);
    if (instance == nullptr)
        return 1;
    // A class that is no instrument and takes sound in has nothing to work on here.
    if (!description.isInstrument && instance->getTotalNumInputChannels() > 0)
        return renderEffectExitCode;
    // The state goes in before renderPluginToWav calls prepareToPlay.
    if (!presetIsDash)
    {
        const auto xml = vst3PluginStateXml (state);
        instance->setStateInformation (xml.getData(), static_cast<int> (xml.getSize()));
    }
    return renderPluginToWav (*instance, notes, output, seconds, progress);
}

int renderClapMode (const juce::File& plugin, const juce::File& preset, const juce::File& notesFile,
                    const juce::File& output, bool presetIsDash, double seconds, const juce::File& progress)
{
    if (!std::isfinite (seconds) || seconds <= 0.0)
        return 1;
    // First, as for VST3: a plugin that hangs while it loads must not outlive its parent.
    const auto watchdog = startRenderWatchdog (progress != juce::File() ? seconds : 0.0);
    juce::MessageManager::getInstance();
    if (!plugin.exists() || !plugin.getFileExtension().equalsIgnoreCase (".clap"))
        return 1;
    std::vector<RenderNote> notes;
    if (!readNotesFile (notesFile, notes))
        return 1;
    std::string presetId;
    juce::MemoryBlock presetBytes;
    std::size_t stateOffset = 0;
    // stateOffset marks where the plugin's own state begins, behind the header; those bytes are
    // used only once the instance exists.
    if (!presetIsDash
        && (!loadFileBytes (preset, presetBytes)
            || !readClapPresetHeader (static_cast<const std::uint8_t*> (presetBytes.getData()), presetBytes.getSize(),
                                      presetId, stateOffset)))
        return 1;
    ClapPluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, plugin.getFullPathName());
    const juce::PluginDescription* chosen = nullptr;
    for (const auto* type : types)
    {
        // The id from the preset is compared with descriptiveName, so that field must hold the
        // CLAP id in the descriptions this format gives.
        if (!presetIsDash && type->descriptiveName.toStdString() != presetId)
            continue;
        // An instrument replaces an effect found before it. If only effects match, one stays
        // chosen and the mode ends with renderEffectExitCode before creating an instance.
        if (chosen == nullptr || type->isInstrument)
            chosen = type;
    }
    if (chosen == nullptr)
        return 1;
    if (!chosen->isInstrument)
        return renderEffectExitCode;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*chosen, renderSampleRate, renderBlockSize, error);
    if (instance == nullptr)
        return 1;
    if (!presetIsDash)
    {
        auto* clapInstance = dynamic_cast<ClapInstance*> (instance.get());
        const auto* state = static_cast<const std::uint8_t*> (presetBytes.getData()) + stateOffset;
        // A state the plugin does not accept ends the job, rather than rendering a sound that is
        // not the preset's.
        if (clapInstance == nullptr
            || !clapInstance->setStateFromMemory (state, static_cast<int> (presetBytes.getSize() - stateOffset)))
            return 1;
    }
    return renderPluginToWav (*instance, notes, output, seconds, progress);
}
} // namespace sarnik
