#include "PluginJobs/JobFiles.h"

#include "PluginJobs/ClapModule.h"

namespace sarnik
{
juce::String answerField (const juce::String& text)
{
    return text.replaceCharacter ('\t', ' ').replaceCharacter ('\r', ' ').replaceCharacter ('\n', ' ');
}

bool writeAnswerLines (const juce::File& answer, const juce::StringArray& lines)
{
    juce::String text;
    for (const auto& line : lines)
        text << line << "\r\n";
    return answer.replaceWithText (text, false, false, nullptr);
}

juce::File temporaryFileFor (const juce::File& output)
{
    return output.getSiblingFile (output.getFileName() + ".neu");
}

bool putTemporaryInPlace (const juce::File& temporary, const juce::File& output)
{
    const bool placed = output.exists() ? temporary.replaceFileIn (output) : temporary.moveFileTo (output);
    if (!placed)
        temporary.deleteFile();
    return placed;
}

bool writeThroughTemporary (const juce::File& output, const void* bytes, std::size_t size)
{
    const auto temporary = temporaryFileFor (output);
    temporary.deleteFile();
    if (!temporary.replaceWithData (bytes, size))
    {
        temporary.deleteFile();
        return false;
    }
    return putTemporaryInPlace (temporary, output);
}

int describeClapMode (const juce::File& plugin, const juce::File& answer)
{
    ClapModule module;
    loadClapModule (module, plugin);
    if (!module.isLoaded())
        return 1;
    const auto* factory = module.factory();
    if (factory->get_plugin_count == nullptr || factory->get_plugin_descriptor == nullptr)
        return 1;
    juce::StringArray lines;
    for (std::uint32_t i = 0; i < factory->get_plugin_count (factory); ++i)
    {
        juce::PluginDescription description;
        clapDescriptorToDescription (description, factory->get_plugin_descriptor (factory, i), plugin);
        if (description.descriptiveName.isEmpty())
            continue;
        const auto vendor = description.manufacturerName.isEmpty() ? juce::String ("-")
                                                                   : answerField (description.manufacturerName);
        lines.add (answerField (description.descriptiveName) + "\t" + answerField (description.name) + "\t" + vendor
                   + "\t" + (description.isInstrument ? "1" : "0"));
    }
    if (lines.isEmpty())
        return 1;
    return writeAnswerLines (answer, lines) ? 0 : 1;
}
} // namespace sarnik
