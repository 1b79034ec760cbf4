#include "Look/LookProgram.h"

#include "Core/Platform/ProcessSpawn.h"
#include "Core/Plugins/PresetFiles.h"
#include "Look/ClapLookEditor.h"
#include "Look/PictureLoop.h"
#include "PluginJobs/ClapInstance.h"
#include "PluginJobs/ClapMessageLoop.h"
#include "PluginJobs/JobEntry.h"
#include "PluginJobs/JobFiles.h"
#include "PluginJobs/JobWatchdog.h"
#include "PluginJobs/RenderJob.h"
#include "PluginJobs/Vst3Queries.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace sarnik
{
namespace
{
/** The program prints nothing and keeps no log: the host's lines go nowhere. */
class SilentLogger final : public juce::Logger
{
    void logMessage (const juce::String&) override {}
};

constexpr double lookSampleRate = 44100.0;
constexpr int lookBlockSize = 512;

bool readWholeFile (const juce::File& file, juce::MemoryBlock& bytes)
{
    return file.existsAsFile() && file.loadFileAsData (bytes);
}

juce::File fileOfArgument (const juce::String& text)
{
    // A relative path counts from the working folder.
    return juce::File::getCurrentWorkingDirectory().getChildFile (text);
}
} // namespace

juce::StringArray commandLineArguments (int argc, const char* const* argv)
{
    juce::StringArray arguments;
    for (int i = 0; i < argc && argv != nullptr; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i] != nullptr ? argv[i] : ""));
    return arguments;
}

void installCrashHandling()
{
    installPluginJobCrashFilter();
}

std::unique_ptr<juce::AudioPluginInstance> loadVst3ForLook (const juce::File& plugin,
                                                            const std::optional<juce::File>& preset)
{
    Vst3State state;
    if (preset.has_value())
    {
        juce::MemoryBlock bytes;
        if (!readWholeFile (*preset, bytes)
            || !readVstPresetFile (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize(), state)
            || !juce::String (state.classId).equalsIgnoreCase (juce::String (vst3ClassId (plugin))))
            return {};
    }
    juce::AudioPluginFormatManager manager;
    const auto type = firstVst3Type (manager, plugin);
    if (type == nullptr)
        return {};
    juce::String error;
    auto instance = manager.createPluginInstance (*type, lookSampleRate, lookBlockSize, error);
    if (instance != nullptr && preset.has_value())
    {
        const auto xml = vst3PluginStateXml (state);
        instance->setStateInformation (xml.getData(), static_cast<int> (xml.getSize()));
    }
    return instance;
}

std::unique_ptr<juce::AudioPluginInstance> loadClapForLook (const juce::File& plugin,
                                                            const std::optional<juce::File>& preset)
{
    juce::MemoryBlock presetBytes;
    std::string presetId;
    std::size_t stateOffset = 0;
    if (preset.has_value()
        && (!readWholeFile (*preset, presetBytes)
            || !readClapPresetHeader (static_cast<const std::uint8_t*> (presetBytes.getData()), presetBytes.getSize(),
                                      presetId, stateOffset)))
        return {};
    ClapPluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, plugin.getFullPathName());
    // The preset's plugin, effect or not; without a preset the first instrument, else the
    // first plugin. Whether it has a window to picture, its GUI extension tells later.
    const juce::PluginDescription* chosen = nullptr;
    for (const auto* type : types)
        if (!preset.has_value() || type->descriptiveName.toStdString() == presetId)
            if (chosen == nullptr || (type->isInstrument && !chosen->isInstrument))
                chosen = type;
    if (chosen == nullptr)
        return {};
    // Made here and not by the format, which takes only what it can render: an effect's
    // editor is pictured although the jobs play no effect.
    ClapModule module;
    loadClapModule (module, plugin);
    const auto* descriptor = module.isLoaded() ? module.findDescriptor (chosen->descriptiveName.toStdString()) : nullptr;
    if (descriptor == nullptr)
        return {};
    auto instance = std::make_unique<ClapInstance> (std::move (module), descriptor, lookSampleRate, lookBlockSize);
    if (instance->clapPlugin() == nullptr)
        return {};
    if (!preset.has_value())
        return instance;
    const auto* state = static_cast<const std::uint8_t*> (presetBytes.getData()) + stateOffset;
    if (!instance->setStateFromMemory (state, static_cast<int> (presetBytes.getSize() - stateOffset)))
        return {};
    return instance;
}

int runLookProgram (const juce::StringArray& arguments)
{
    if (arguments.size() != 4)
        return lookExitArguments;
    installCrashHandling();
    SilentLogger silent;
    juce::Logger::setCurrentLogger (&silent);
    struct LoggerReset
    {
        ~LoggerReset() { juce::Logger::setCurrentLogger (nullptr); }
    } loggerReset;

    std::optional<juce::File> preset;
    if (arguments[2] != "-")
        preset = fileOfArgument (arguments[2]);
    const auto output = fileOfArgument (arguments[3]);
    const auto plugin = fileOfArgument (arguments[1]);
    if (!plugin.exists())
        return lookExitArguments;
    const auto extension = plugin.getFileExtension();
    const bool clap = extension.equalsIgnoreCase (".clap");
    if (!clap && !extension.equalsIgnoreCase (".vst3"))
        return lookExitArguments;
    // Before the plugin loads: one that hangs there must not outlive the main program, nor
    // keep the picture program for ever when it runs alone.
    setJobOutputs ({output});
    const JobWatchdog watch (std::chrono::milliseconds (pluginJobTimeLimitMs()), lookExitOutOfTime);

    ignoreX11Errors();
    // A plugin window here lives on the message loop that the picture loop runs.
    setClapHostServesMessageLoop (true);
    auto instance = clap ? loadClapForLook (plugin, preset) : loadVst3ForLook (plugin, preset);
    if (instance == nullptr)
        return lookExitFailed;
    if (!clap && !instance->hasEditor())
        return lookExitNoEditor;

    const LookEditorMaker makeEditor = [&instance, clap] (bool centred) {
        // An editor that hangs while it opens ends the run with its own code.
        const JobWatchdog watchdog (std::chrono::milliseconds (lookEditorOpenLimitMs), lookExitEditorLate);
        LookEditor made;
        if (clap)
        {
            auto* clapInstance = dynamic_cast<ClapInstance*> (instance.get());
            if (clapInstance == nullptr)
            {
                made.failure = lookExitNoEditor;
                return made;
            }
            auto editor = std::make_unique<ClapLookEditor> (*clapInstance);
            made.window = prepareHiddenWindow (*editor, centred);
            if (const auto failure = editor->attach(); failure != 0)
            {
                made.window = 0;
                made.failure = failure;
                return made;
            }
            made.editor = std::move (editor);
            return made;
        }
        made.editor.reset (instance->createEditorIfNeeded());
        if (made.editor != nullptr)
            made.window = prepareHiddenWindow (*made.editor, centred);
        else
            made.failure = lookExitEditorRefused;
        return made;
    };

    auto current = makeEditor (false);
    if (current.editor == nullptr)
        return current.failure;
    const auto result = waitForStablePicture (current, makeEditor, output);
    if (result.freshEditorFailed)
        return current.failure;
    // Quick exit: a VST3 plugin and its editor are not taken down. A CLAP one is,
    // once a picture with content was found.
    if (clap && result.exitCode != lookExitNoContent)
    {
        current.editor.reset();
        instance.reset();
    }
    std::fflush (stdout);
    // What the plugin started goes with the picture program, as it goes with a job.
    endDescendants (getpid());
    std::_Exit (result.exitCode);
}
} // namespace sarnik
