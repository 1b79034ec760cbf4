/*
 * Turns a project header into the ordered items at the head of the project view. headTextsOf puts
 * the texts in fixed positions and buildHeadItems reads them by index, leaving out items whose
 * text is empty. Tempo and path are reshaped for display on the way.
 */
#include "App/ProjectView/HeadItems.h"

#include "App/Shell/InterfaceNumbers.h"

namespace sarnik
{

ProjectHeadTexts headTextsOf (const ProjectHeader& header)
{
    // The order is a contract with buildHeadItems: 1 is the tempo, 4 and 5 the application's name
    // and version, 6 the path, 7 the missing samples. A text inserted in between would shift the
    // rest.
    return {header.name,          header.tempoText,          header.timeSignatureText,
            header.sourceFormat,  header.applicationName,    header.applicationVersion,
            header.path,          header.missingSamplesText, header.missingPluginsSummary};
}

juce::String headTempoText (const juce::String& tempo)
{
    // A tempo that varies reads "120 varies": the unit goes with the number, before the word.
    const auto varies = TRANS ("VALUE varies");
    // The translated pattern is split around VALUE because a language may put words on either
    // side. In English, "120 varies" gives an empty head, the tail " varies" and the value "120",
    // which ends as "120 BPM varies".
    const auto at = varies.indexOf ("VALUE");
    juce::String value = tempo;
    bool changing = false;
    if (at >= 0)
    {
        const auto head = varies.substring (0, at);
        const auto tail = varies.substring (at + 5);
        // Demands at least one character between head and tail, so the two cannot overlap in a
        // short text.
        if (tempo.length() > head.length() + tail.length() && tempo.startsWith (head) && tempo.endsWith (tail))
        {
            value = tempo.substring (head.length(), tempo.length() - tail.length());
            changing = true;
        }
    }
    const auto withUnit = TRANS ("VALUE BPM").replace ("VALUE", interfaceNumberOf (value));
    return changing ? varies.replace ("VALUE", withUnit) : withUnit;
}

std::vector<HeadItem> buildHeadItems (const ProjectHeadTexts& texts, bool sampleFoldersSet)
{
    using Kind = HeadItem::Kind;
    std::vector<HeadItem> items;
    if (texts[1].isNotEmpty())
        items.push_back ({Kind::fact, headTempoText (texts[1])});
    if (texts[2].isNotEmpty())
        items.push_back ({Kind::fact, texts[2]});
    if (texts[4].isNotEmpty())
        items.push_back ({Kind::fact, texts[5].isNotEmpty() ? texts[4] + " " + texts[5] : texts[4]});
    if (texts[7].isNotEmpty())
    {
        items.push_back ({Kind::warning, texts[7]});
        // The folders link appears only together with the missing samples warning.
        items.push_back ({Kind::foldersLink, sampleFoldersSet ? TRANS ("Sample folders...") : TRANS ("Add sample folders...")});
    }
    if (texts[8].isNotEmpty())
        items.push_back ({Kind::warning, texts[8]});
    if (texts[6].isNotEmpty())
        items.push_back ({Kind::location, headLocationText (texts[6])});
    return items;
}

juce::String headLocationText (const juce::String& projectPath)
{
    // Paths from another system keep their own separator, so both are split on.
    const auto lastSeparator = [] (const juce::String& path) {
        // Gives -1 when there is no separator; nameOf then starts at 0 and returns the whole text.
        return juce::jmax (path.lastIndexOfChar ('\\'), path.lastIndexOfChar ('/'));
    };
    const auto parentOf = [&] (const juce::String& path) {
        const int at = lastSeparator (path);
        return at < 0 ? juce::String() : path.substring (0, at);
    };
    const auto nameOf = [&] (const juce::String& path) { return path.substring (lastSeparator (path) + 1); };

    const auto folder = parentOf (projectPath);
    const auto folderName = nameOf (folder);
    const auto aboveName = nameOf (parentOf (folder));
    if (aboveName.isNotEmpty() && folderName.isNotEmpty())
    {
        // Copies the separator from the path itself: "/music/songs/demo.x" gives "music/songs",
        // while "songs/demo.x" has no folder above and gives just "songs" below.
        const int at = lastSeparator (folder);
        return aboveName + folder.substring (at, at + 1) + folderName;
    }
    if (folderName.isNotEmpty())
        return folderName;
    // Reached when the folder has no name; for a bare file name the result is empty.
    return folder;
}

juce::String missingSamplesTooltip (const std::vector<juce::String>& missingNames, const juce::String& missingText)
{
    if (missingNames.empty())
        return missingText;
    constexpr std::size_t shown = 10;
    juce::StringArray lines;
    for (std::size_t i = 0; i < missingNames.size() && i < shown; ++i)
        lines.add (missingNames[i]);
    // Twelve names give ten lines and then "and 2 more"; exactly ten give no extra line.
    if (missingNames.size() > shown)
        lines.add (interfaceCountedText (TRANS ("and COUNT more"), (int)(missingNames.size() - shown)));
    return lines.joinIntoString ("\n");
}

} // namespace sarnik
