/*
 * Builds the texts that describe a plugin or a filter choice. pluginDetailText puts a plugin's
 * tooltip together line by line from the small helpers, leaving out lines that would have no
 * content. The count line of a filter choice comes from PluginFacetLines, which keeps its
 * translated templates between calls and renews them when the interface language changes.
 */
#include "App/ProjectDetail/PluginDetailText.h"
#include "App/Shell/InterfaceNumbers.h"
#include "App/Shell/UiLanguage.h"

namespace sarnik
{
namespace
{
juce::String utf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}
} // namespace

// The table sets the order, not the set, which would put "au" first. Formats outside the table are
// dropped, so the result can be empty even for a filled set; callers check for that.
juce::String pluginFormatsText (const std::set<std::string>& formats)
{
    static const std::pair<const char*, const char*> labels[] = {
        {"vst3", "VST3"}, {"vst2", "VST2"}, {"au", "AU"}, {"clap", "CLAP"}};
    juce::StringArray shown;
    for (const auto& [key, label] : labels)
        if (formats.count (key) != 0)
            shown.add (label);
    return shown.joinIntoString (", ");
}

juce::String pluginMainVendor (const std::map<std::string, std::int32_t>& vendorCounts)
{
    // Without any vendor there is no most frequent one to ask for.
    return vendorCounts.empty() ? TRANS ("unknown") : mostFrequentName (vendorCounts);
}

juce::String pluginRoleText (const std::set<std::string>& roles)
{
    juce::StringArray words;
    if (roles.count ("instrument") != 0)
        words.add (TRANS ("Instrument"));
    if (roles.count ("audioFX") != 0)
        words.add (TRANS ("Effect"));
    if (roles.count ("noteFX") != 0)
        words.add (TRANS ("MIDI effect"));
    // Reached with no words also when the set holds only roles other than these three.
    return words.isEmpty() ? TRANS ("unknown") : words.joinIntoString (", ");
}

// Two names at most, then the number left out: five names give "A, B +3".
juce::String shortNameList (const std::vector<std::string>& names)
{
    juce::StringArray shown;
    for (std::size_t i = 0; i < names.size() && i < 2; ++i)
        shown.add (utf8 (names[i]));
    auto text = shown.joinIntoString (", ");
    if (names.size() > 2)
        text << " +" << juce::String ((int) names.size() - 2);
    return text;
}

juce::String similarNamesText (const std::vector<std::string>& names)
{
    return shortNameList (names);
}

juce::String joinedNames (const std::set<std::string>& names)
{
    juce::StringArray all;
    for (const auto& name : names)
        all.add (utf8 (name));
    return all.joinIntoString (", ");
}

std::int32_t pluginInstallSummary (const PluginFilterGroup& plugin)
{
    return plugin.installState();
}

juce::String pluginDetailText (const PluginFilterGroup& plugin)
{
    juce::StringArray lines;
    lines.add (utf8 (plugin.name));
    lines.add (TRANS ("Vendor: NAME").replace ("NAME", pluginMainVendor (plugin.vendorCounts)));
    if (const auto formats = pluginFormatsText (plugin.formats); formats.isNotEmpty())
        lines.add (TRANS ("Used as: FORMATS").replace ("FORMATS", formats));
    // 0 is a DAW's own device, 1 installed, 2 not installed; other values read as not checked.
    switch (pluginInstallSummary (plugin))
    {
    case 0:
        lines.add (TRANS ("Installed here: FORMATS").replace ("FORMATS", TRANS ("DAW device")));
        break;
    case 1:
        // The plugin can count as installed while no format with a label is known; then a plain
        // "yes" is shown.
        if (const auto installed = pluginFormatsText (plugin.installedFormats); installed.isNotEmpty())
            lines.add (TRANS ("Installed here: FORMATS").replace ("FORMATS", installed));
        else
            lines.add (TRANS ("Installed here: yes"));
        break;
    case 2:
    {
        auto line = TRANS ("Installed here: no");
        if (const auto similar = similarNamesText (plugin.similarNames); similar.isNotEmpty())
            line << " (" << TRANS ("Similar name installed: NAMES").replace ("NAMES", similar) << ")";
        lines.add (line);
        break;
    }
    default:
        lines.add (TRANS ("Installed here: not checked"));
        break;
    }
    lines.add (TRANS ("Role: ROLE").replace ("ROLE", pluginRoleText (plugin.roles)));
    if (!plugin.dawNames.empty())
        lines.add (TRANS ("DAWs: NAMES").replace ("NAMES", joinedNames (plugin.dawNames)));
    return lines.joinIntoString ("\n");
}

juce::String pluginFacetDetailText (const juce::String& description, int total, int count)
{
    // The temporary object translates its templates anew on each call; for many lines, keep one
    // PluginFacetLines and call it directly.
    return PluginFacetLines().detailText (description, total, count);
}

juce::String PluginFacetLines::detailText (const juce::String& description, int total, int count)
{
    // The first call has nothing stored yet, hence the made flag beside the language comparison.
    if (const auto code = currentUiLanguage(); !made || code != language)
    {
        language = code;
        one = TRANS ("COUNT of 1 project matches your filters");
        many = TRANS ("COUNT of TOTAL projects match your filters");
        made = true;
    }
    // The total chooses the wording, not the count: 3 of 40 uses the plural template, and 0 of 1
    // the singular, which has no TOTAL to replace.
    return description + "\n"
           + (total == 1 ? one : many).replace ("TOTAL", interfaceCountText (total)).replace ("COUNT", interfaceCountText (count));
}

} // namespace sarnik
