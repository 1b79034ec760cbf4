#pragma once

// The files that plugin lists leave the program as: a text or table the user
// saves through the system's save chooser, which asks before it replaces a
// file, starting in the folder of the last saved list; and a page written into
// the program's temporary folder under a name no earlier page has. Message thread.

#include "App/Shell/PlatformShell.h"
#include "App/Shell/UiStateSettings.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace sarnik
{

/** The setting that keeps the folder of the last saved plugin list. */
inline constexpr const char* pluginReportFolderKey = "plugin_report_folder";

/** The stored folder when it is an existing folder, else the user's Downloads folder. */
juce::File pluginReportStartFolder (SettingsStore& settings);

/** The text with every line end (LF, CR or CR LF) as CR LF. */
juce::String withCrLf (const juce::String& text);

/** Replaces the file with the text as UTF-8 without a signature, through a temporary
    file moved into place; false when it could not be written. */
bool writeReportFile (const juce::File& file, const juce::String& text);

/** Offers fileName in the start folder through the save chooser. When a file was chosen and
    keepFolder (given the chosen file's folder) says the owner still exists, the text is
    written there with CR LF line ends; a cancel or a gone owner does nothing. A failed
    write is not reported. */
void saveReportText (NativeChoosers& choosers, const juce::File& startFolder, const juce::String& title,
                     const juce::String& fileName, juce::String text,
                     std::function<bool (const juce::File& folder)> keepFolder);

/** base + extension in the folder, else the first of base + 2, 3, ... that does not exist;
    with digitSeparator an "_" goes before the number when base ends in a digit. */
juce::File freeReportFile (const juce::File& folder, const juce::String& base, const juce::String& extension,
                           bool digitSeparator);

/** Writes the page with CR LF line ends into the folder, made when missing, under the free
    name of base + ".html"; the written file, or an empty file. When the folder cannot be made,
    folderFailureLog (when not empty) is logged and the write is still tried. */
juce::File writeReportPage (const juce::File& folder, const juce::String& base, bool digitSeparator,
                            const juce::String& html, const juce::String& folderFailureLog = {});

/** The folder pages are written into: "Sarnik" in the system's temporary folder. */
juce::File reportPageFolder();

} // namespace sarnik
