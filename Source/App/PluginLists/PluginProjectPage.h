#pragma once

// The pieces of a plugin's project list as a web page: one block per project
// (title, workstation and year chips, file, tracks and a copy button for the
// path), the label lines of the plugin section, the page's own style over the
// shared report sheet, and the script that groups the blocks by workstation,
// year or folder. Every text from a project is escaped; the script builds its
// group headings as text, never as markup. Pure.

#include "App/PluginLists/PluginProjectList.h"
#include "App/Shell/UiLanguage.h"

#include <juce_core/juce_core.h>

namespace sarnik
{

/** The whole page: head, the plugin's section, one tile per workstation (most projects first),
    the group bar and the project blocks in list order, then the grouping script. */
juce::String projectsWithPluginPage (const PluginOverviewRow& row, const std::vector<PluginProjectEntry>& entries,
                                     const juce::String& languageCode = currentUiLanguage(),
                                     juce::Time today = juce::Time::getCurrentTime());

/** The block of one project: a "proj" element with its data-daw, data-year and data-folder
    (the folder two levels above the file), the body and the copy button. */
juce::String pluginProjectEntryHtml (const PluginProjectEntry& entry);

/** Appends a div holding the escaped label with a colon in a strong element, a space and
    the escaped value. */
void htmlLabelLine (juce::String& out, const juce::String& label, const juce::String& value);

/** The style element the page adds to the shared report sheet. */
juce::String pluginPageStyle();

/** The script element that groups the project blocks; grouped by workstation at load. */
juce::String pluginPageScript();

/** The base name of the page's file: the safe form of NAME + " projects", else "Plugin projects";
    writeReportPage numbers it (2, 3, ...) when taken. */
juce::String pluginProjectPageBase (const juce::String& pluginName);

} // namespace sarnik
