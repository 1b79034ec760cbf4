/*
 * Builds the plugin text of a project row from its ProjectPluginInfo: first a line with the count
 * or the reason there is none, then the missing names, then the installed plugins with similar
 * names.
 */
#include "App/PluginOverview/PluginCountTexts.h"

#include "App/Content/Library/ProjectRows.h"
#include "App/Shell/InterfaceNumbers.h"

namespace sarnik
{
namespace
{
juce::String utf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}
} // namespace

juce::String missingNamesText (const ProjectPluginInfo& info, int limit)
{
    const int n = (int) info.missingNames.size();
    juce::StringArray shown;
    for (int i = 0; i < n && i < limit; ++i)
        shown.add (utf8 (info.missingNames[(std::size_t) i]));
    const auto joined = shown.joinIntoString (", ");
    // With a limit of 5 and 7 missing names, five are written out and COUNT becomes 2.
    if (n > limit)
        return TRANS ("NAMES, + COUNT").replace ("NAMES", joined).replace ("COUNT", interfaceCountText (n - limit));
    return joined;
}

juce::String projectPluginCountText (const ProjectPluginInfo& info, const juce::String& sourceFormat,
                                     const InstalledPluginList* installed)
{
    if (!info.hasData)
        return formatHasPluginData (sourceFormat) ? TRANS ("Plugin count is not known")
                                                  : TRANS ("No plugin data for this format");
    if (info.count == 0)
        return TRANS ("No plugins in this project");
    // The number of missing plugins goes into the first line only when info.complete is set; the
    // names below are listed either way.
    const bool tellMissing = info.complete && info.missingCount > 0;
    juce::String text;
    if (info.count == 1)
        text = tellMissing ? TRANS ("1 plugin, 1 missing") : TRANS ("1 plugin");
    else
        text = tellMissing ? interfaceCountedText (TRANS ("COUNT plugins, MISSING missing"), info.count)
                                 .replace ("MISSING", interfaceCountText (info.missingCount))
                           : interfaceCountedText (TRANS ("COUNT plugins"), info.count);
    if (info.missingCount > 0)
        text << "\n" << missingNamesText (info, 5);
    // Each missing key with a match gets its own line, and the limit of five names does not apply
    // here. A null list leaves these lines out.
    if (installed != nullptr)
        for (const auto& [nameKey, vendor] : info.missingKeys)
            if (const auto similar = similarInstalledNames (*installed, nameKey, vendor); !similar.empty())
                text << "\n" << TRANS ("Similar name installed: NAMES").replace ("NAMES", shortNameList (similar));
    return text;
}

} // namespace sarnik
