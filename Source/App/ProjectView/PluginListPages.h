#pragma once

// A project's plugins as a web page or a tab-separated text file: written
// into the "Sarnik" folder of the system's temporary folder under a new name
// each time, then opened with the system's default program. Every text that
// comes from a project is escaped in the page. Message thread.

#include "App/ProjectView/DeviceRows.h"
#include "App/ProjectView/SystemOpener.h"

#include <juce_core/juce_core.h>

namespace sarnik
{

/** The subtitle, the sort note and the time of the last check, joined by " · "; each only when present. */
juce::String projectPluginMeta (const PluginListExport& list);

/** The header line and one tab-separated line per row; no line end after the last. */
juce::String projectPluginText (const PluginListExport& list);

/** The whole page in the language code: title, meta line, four tiles and the table. */
juce::String projectPluginHtml (const PluginListExport& list, const juce::String& languageCode);

/** Whether the folder is ours: another user's "Sarnik" in a shared temporary folder could
    swap a written file for one of theirs before it is opened. */
bool folderIsOurs (const juce::File& folder);

/** The folder the lists are written into: "Sarnik" in the system's temporary folder. */
juce::File projectPluginFolder();

/** Writes the list into a new file "NAME plugins.html" (or ".txt", NAME numbered when it exists) in
    the folder, which is created when missing; the written file, or an empty file on failure. */
juce::File writeProjectPluginFile (const PluginListExport& list, bool asHtml,
                                   const juce::File& folder = projectPluginFolder());

/** Writes the page and opens it; a file that cannot be written is logged. */
void openProjectPluginPage (const PluginListExport& list, SystemOpener& opener,
                            const juce::File& folder = projectPluginFolder());

/** Writes the text file and opens it; a file that cannot be written is logged. */
void openProjectPluginText (const PluginListExport& list, SystemOpener& opener,
                            const juce::File& folder = projectPluginFolder());

} // namespace sarnik
