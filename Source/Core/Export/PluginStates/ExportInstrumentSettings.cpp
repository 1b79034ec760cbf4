/*
 * Keeps the instrument picked for exports as JSON text in the app settings, under a key per plugin
 * family, and loads that plugin's stored state from a preset file. Reading and writing both go
 * through exportInstrumentChoiceFits, so a choice that does not suit the family is neither stored
 * nor returned. The state file is not tied to a family: loadExportInstrumentState compares the id
 * inside it with the requested one and returns the whole file or nothing.
 */
#include "Core/Export/PluginStates/ExportInstrumentSettings.h"

#include "Core/Formats/JsonVar.h"
#include "Core/Platform/WholeFile.h"
#include "Core/Plugins/PresetFiles.h"

namespace sarnik
{
namespace
{
// A failed read and an empty file both give an empty vector, which the callers treat as no state.
std::vector<std::uint8_t> readStateFile (const juce::File& file)
{
    juce::MemoryBlock block;
    if (readWholeFile (file, block, exportInstrumentStateLimit).failure != WholeFileFailure::none)
        return {};
    const auto* data = static_cast<const std::uint8_t*> (block.getData());
    return std::vector<std::uint8_t> (data, data + block.getSize());
}

bool startsWith (const std::string& text, const char* prefix, bool ignoreCase)
{
    // A text shorter than the prefix gives a shorter head, which cannot be equal.
    const juce::String head (text.substr (0, std::char_traits<char>::length (prefix)));
    return ignoreCase ? head.equalsIgnoreCase (prefix) : head == prefix;
}
} // namespace

juce::String exportInstrumentChoiceKey (const juce::String& family)
{
    return family == "au" ? "export_instrument_choice_au" : "export_instrument_choice";
}

bool exportInstrumentChoiceFits (const ExportInstrumentChoice& choice, const juce::String& family)
{
    const auto format = juce::String::fromUTF8 (choice.format.c_str());
    return (format == family || (family == "vst3" && format == "clap")) && ! choice.pluginId.empty();
}

ExportInstrumentChoice readExportInstrumentChoice (AppConfig& settings, const juce::String& family)
{
    // Read back from the library file: the framework's parser recurses without a limit.
    const auto value = readJsonVar (settings.read (exportInstrumentChoiceKey (family)));
    if (! value.isObject())
        return {};
    ExportInstrumentChoice choice;
    // All four members are required. The empty choice is returned instead of the local one, which
    // may be half filled by now.
    if (! jsonTextProperty (value, "format", choice.format) || ! jsonTextProperty (value, "pluginId", choice.pluginId)
        || ! jsonTextProperty (value, "name", choice.name) || ! jsonTextProperty (value, "vendor", choice.vendor))
        return {};
    // Tested again after reading, so an "au" choice found under the "vst3" key is dropped.
    return exportInstrumentChoiceFits (choice, family) ? choice : ExportInstrumentChoice {};
}

void writeExportInstrumentChoice (AppConfig& settings, const ExportInstrumentChoice& choice, const juce::String& family)
{
    const auto key = exportInstrumentChoiceKey (family);
    // A choice that does not fit overwrites the setting, so the earlier pick does not come back on
    // the next read.
    if (exportInstrumentChoiceFits (choice, family))
        settings.write (key, juce::JSON::toString (exportInstrumentChoiceJson (choice), true));
    else
        settings.write (key, {});
}

juce::var exportInstrumentChoiceJson (const ExportInstrumentChoice& choice)
{
    // The returned var shares ownership of the object by reference count, so nothing here deletes
    // it.
    auto* object = new juce::DynamicObject();
    object->setProperty ("format", juce::String::fromUTF8 (choice.format.c_str()));
    object->setProperty ("pluginId", juce::String::fromUTF8 (choice.pluginId.c_str()));
    object->setProperty ("name", juce::String::fromUTF8 (choice.name.c_str()));
    object->setProperty ("vendor", juce::String::fromUTF8 (choice.vendor.c_str()));
    return juce::var (object);
}

bool jsonTextProperty (const juce::var& object, const char* member, std::string& text)
{
    const auto* dynamic = object.getDynamicObject();
    if (dynamic == nullptr || ! dynamic->hasProperty (member))
        return false;
    const auto& value = dynamic->getProperty (member);
    // A number or another type is refused, not converted, and text stays unchanged on every
    // failure.
    if (! value.isString())
        return false;
    text = value.toString().toStdString();
    return true;
}

ExportInstrumentChoice keepChoiceIfInstalled (const ExportInstrumentChoice& choice, bool installed)
{
    if (installed)
        return choice;
    // The placeholder's plugin id stays empty, so exportInstrumentChoiceFits refuses it.
    ExportInstrumentChoice placeholder;
    placeholder.name = choice.name;
    placeholder.notInstalled = true;
    return placeholder;
}

juce::File exportInstrumentStateFile (const juce::File& dataFolder)
{
    // The name is the same for a CLAP state; the loader goes by the plugin id, not by the
    // extension.
    return dataFolder.getChildFile ("export_instrument_state.vstpreset");
}

std::vector<std::uint8_t> loadExportInstrumentState (const juce::File& stateFile, const std::string& pluginId)
{
    if (startsWith (pluginId, "clap:", false))
    {
        auto bytes = readStateFile (stateFile);
        std::string id;
        std::size_t offset = 0;
        // The first 5 characters are "clap:". An offset at the end of the file means a header
        // without any state.
        if (bytes.empty() || ! readClapPresetHeader (bytes.data(), bytes.size(), id, offset)
            || id != pluginId.substr (5) || offset >= bytes.size())
            return {};
        return bytes;
    }
    // 37 is the 5 characters of "vst3:" plus 32 for the class id. An id of another shape is
    // refused before the file is opened.
    if (pluginId.size() != 37 || ! startsWith (pluginId, "vst3:", true))
        return {};
    auto bytes = readStateFile (stateFile);
    Vst3State state;
    if (bytes.empty() || ! readVstPresetFile (bytes.data(), bytes.size(), state)
        || ! juce::String (state.classId).equalsIgnoreCase (juce::String (pluginId.substr (5))))
        return {};
    return bytes;
}

} // namespace sarnik
