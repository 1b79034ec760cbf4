/*
 * Chooses where reports go and writes them to disk. There are two ways in: saveReportText lets the
 * user choose a file, which may replace an existing one, while writeReportPage picks a free name
 * in a given folder. Both convert the line ends with withCrLf and end in writeReportFile, which
 * writes a temporary file beside the target and then moves it into place.
 */
#include "App/PluginLists/PluginReportFiles.h"

#include "App/ProjectView/PluginListPages.h"
#include "App/Service/DownloadsFolder.h"

namespace sarnik
{

juce::File pluginReportStartFolder (SettingsStore& settings)
{
    // The stored folder counts only if it is absolute and still exists; otherwise the downloads
    // folder is used.
    const auto stored = settings.read (pluginReportFolderKey);
    if (stored.isNotEmpty() && juce::File::isAbsolutePath (stored))
        if (const juce::File folder (stored); folder.isDirectory())
            return folder;
    return downloadsFolder();
}

juce::String withCrLf (const juce::String& text)
{
    // Everything is reduced to "\n" first. Replacing "\n" directly would turn an existing "\r\n"
    // into "\r\r\n".
    return text.replace ("\r\n", "\n").replace ("\r", "\n").replace ("\n", "\r\n");
}

bool writeReportFile (const juce::File& file, const juce::String& text)
{
    // The framework's temporary file would be made by a child-name rule that takes a name
    // starting with "~" for the home folder; the sibling is named here instead.
    const juce::File temporary (juce::File::addTrailingSeparator (file.getParentDirectory().getFullPathName()) + ".sarnik-"
                                + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + ".tmp");
    // The null line ending makes the framework keep the line ends of the text. If this write
    // fails, an existing target has not been touched yet.
    if (!temporary.replaceWithText (text, false, false, nullptr))
    {
        temporary.deleteFile();
        return false;
    }
    if (temporary.moveFileTo (file))
        return true;
    temporary.deleteFile();
    return false;
}

void saveReportText (NativeChoosers& choosers, const juce::File& startFolder, const juce::String& title,
                     const juce::String& fileName, juce::String text,
                     std::function<bool (const juce::File& folder)> keepFolder)
{
    // The system's chooser asks before an existing file is replaced.
    choosers.chooseFileToSave (title, startFolder.getChildFile (fileName),
                               [text = std::move (text), keepFolder = std::move (keepFolder)] (const juce::Array<juce::File>& chosen)
                               {
                                   if (chosen.isEmpty() || chosen.getFirst() == juce::File())
                                       return;
                                   const auto file = chosen.getFirst();
                                   // keepFolder is optional; when it returns false, nothing is
                                   // written.
                                   if (keepFolder && !keepFolder (file.getParentDirectory()))
                                       return;
                                   writeReportFile (file, withCrLf (text));
                               });
}

juce::File freeReportFile (const juce::File& folder, const juce::String& base, const juce::String& extension,
                           bool digitSeparator)
{
    // getChildFile would take a name starting with "~" for a home folder.
    const auto child = [&] (const juce::String& name)
    { return juce::File (juce::File::addTrailingSeparator (folder.getFullPathName()) + name); };
    auto file = child (base + extension);
    // Keeps the number apart from a name ending in a digit: "Synth 2" becomes "Synth 2_2", not
    // "Synth 22".
    const juce::String separator =
        digitSeparator && base.isNotEmpty() && juce::CharacterFunctions::isDigit (base.getLastCharacter()) ? "_" : "";
    // Numbering starts at 2 because the plain name counts as the first.
    for (int number = 2; file.exists(); ++number)
        file = child (base + separator + juce::String (number) + extension);
    return file;
}

juce::File writeReportPage (const juce::File& folder, const juce::String& base, bool digitSeparator,
                            const juce::String& html, const juce::String& folderFailureLog)
{
    // A failure is only logged; without the folder the write below fails and the result is an
    // empty File.
    if (!folder.createDirectory().wasOk() && !folder.isDirectory() && folderFailureLog.isNotEmpty())
        juce::Logger::writeToLog (folderFailureLog);
    // An existing folder that folderIsOurs rejects gets no page, and the caller receives an empty
    // File.
    if (folder.isDirectory() && !folderIsOurs (folder))
        return {};
    const auto file = freeReportFile (folder, base, ".html", digitSeparator);
    return writeReportFile (file, withCrLf (html)) ? file : juce::File();
}

juce::File reportPageFolder()
{
    return projectPluginFolder();
}

} // namespace sarnik
