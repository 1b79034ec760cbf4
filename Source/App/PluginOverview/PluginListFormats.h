#pragma once

// The plugins tab's rows as a fixed-width text list, a CSV table and a web
// page, each with the same eleven columns, in the order given: the last tells
// why an installed file could not be read. Pure.

#include "App/PluginOverview/PluginOverviewModel.h"
#include "App/Shell/UiLanguage.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace sarnik
{

/** The eleven cells of a row: translated words and readable dates, or with csvMode the fixed English
    words, ISO dates and raw kind keys. */
std::vector<juce::String> pluginListCells (const PluginOverviewRow& row, bool csvMode);

/** The eleven header texts, translated. */
std::vector<juce::String> pluginListHeaders();

/** Title, count line, then the table padded to its widest cells; no line end after the last line. */
juce::String pluginListPage (const std::vector<PluginOverviewRow>& rows, int shownCount, int totalCount);

/** UTF-8 signature, the English header line, one CRLF-separated line per row, every cell quoted. A cell
    that a spreadsheet would run as a formula gets a leading apostrophe. */
juce::String pluginListCsv (const std::vector<PluginOverviewRow>& rows);

/** The page in the language code; every text escaped, no script. */
juce::String pluginListHtml (const std::vector<PluginOverviewRow>& rows, int shownCount, int totalCount,
                             const juce::String& languageCode = currentUiLanguage());

/** "16 Dec 2026" in local time, the month through the translation table. */
juce::String pluginListDate (std::int64_t millis);

} // namespace sarnik
