/*
 * Takes a newly created plugin instance's state before any preset reaches it and writes it out as
 * a preset file. Both modes return 0 only once the output is in place and 1 on every failure they
 * detect. The VST3 mode goes through the framework's format manager and splits the saved XML into
 * two parts; the CLAP mode drives the module and instance directly and passes the saved bytes on
 * whole.
 */
#include "PluginJobs/DefaultStateJobs.h"

#include "Core/Plugins/PresetFiles.h"
#include "PluginJobs/ClapInstance.h"
#include "PluginJobs/JobFiles.h"
#include "PluginJobs/RenderJob.h"
#include "PluginJobs/Vst3Queries.h"

namespace sarnik
{
namespace
{
/** The child's text as the framework's MemoryBlock base-64 form; false when it does not decode. */
bool decodeChild (const juce::XmlElement& xml, const char* name, std::vector<std::uint8_t>& bytes)
{
    const auto* child = xml.getChildByName (name);
    // A missing child is no error and leaves the bytes as they were, so the caller must check for
    // a part it cannot do without.
    if (child == nullptr)
        return true;
    juce::MemoryBlock block;
    if (!block.fromBase64Encoding (child->getAllSubText()))
        return false;
    const auto* data = static_cast<const std::uint8_t*> (block.getData());
    bytes.assign (data, data + block.getSize());
    return true;
}
} // namespace

int writeVst3DefaultStateMode (const juce::File& plugin, const juce::File& output)
{
    juce::MessageManager::getInstance();
    // The extension must match in case too: "Synth.VST3" gives 1.
    if (!plugin.exists() || plugin.getFileExtension() != ".vst3")
        return 1;
    juce::AudioPluginFormatManager manager;
    const auto type = firstVst3Type (manager, plugin);
    if (type == nullptr)
        return 1;
    Vst3State state;
    state.classId = vst3ClassId (plugin);
    if (state.classId.empty())
        return 1;
    juce::String error;
    auto instance = manager.createPluginInstance (*type, renderSampleRate, renderBlockSize, error);
    if (instance == nullptr)
        return 1;
    juce::MemoryBlock saved;
    instance->getStateInformation (saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
    // The component part is required, the controller part is not: without an IEditController child
    // the preset is still written, with hasControllerState false.
    if (xml == nullptr || !decodeChild (*xml, "IComponent", state.componentState)
        || !decodeChild (*xml, "IEditController", state.controllerState) || state.componentState.empty())
        return 1;
    state.hasControllerState = !state.controllerState.empty();
    std::vector<std::uint8_t> bytes;
    if (!state.writeVstPreset (bytes))
        return 1;
    const bool written = writeThroughTemporary (output, bytes.data(), bytes.size());
    instance.reset();
    return written ? 0 : 1;
}

int writeClapDefaultStateMode (const juce::File& plugin, const juce::String& pluginId, const juce::File& output)
{
    ClapModule module;
    loadClapModule (module, plugin);
    const auto id = pluginId.toStdString();
    const auto* descriptor = module.findDescriptor (id);
    if (descriptor == nullptr)
        return 1;
    // The descriptor points into the loaded library, so the module moves into the instance along
    // with it; the local module is not to be used afterwards.
    ClapInstance instance (std::move (module), descriptor, renderSampleRate, renderBlockSize);
    if (!instance.isUsable())
        return 1;
    instance.prepareToPlay (renderSampleRate, renderBlockSize);
    juce::MemoryBlock saved;
    instance.getStateInformation (saved);
    instance.releaseResources();
    if (saved.getSize() == 0)
        return 1;
    const auto* data = static_cast<const std::uint8_t*> (saved.getData());
    std::vector<std::uint8_t> bytes;
    if (!writeClapPreset (id, std::vector<std::uint8_t> (data, data + saved.getSize()), bytes))
        return 1;
    return writeThroughTemporary (output, bytes.data(), bytes.size()) ? 0 : 1;
}
} // namespace sarnik
