// The import notes tab: the stored findings of the import in words, counted
// findings of one code summed into one row.

#include "App/ProjectDetail/ProjectDetails.h"

#include "App/ProjectDetail/CalcTexts.h"
#include "App/ProjectDetail/FindingCatalogue.h"
#include "App/Shell/InterfaceNumbers.h"
#include "Core/Formats/JsonReader.h"
#include "Core/Update/Scan/ImportErrorTexts.h"

#include <unordered_map>

namespace sarnik
{

// Rebuilds the rows from the stored JSON text, clearing the old ones first so that a repeated call
// adds no duplicates. Rows follow the order of the array, except that a further counted finding is
// added to the first counted row of its code.
void ProjectDetails::buildImportNotes (const std::string& findings)
{
    importNotes.clear();

    const auto parsed = parseJson (findings.data(), findings.size());
    if (! parsed.value.has_value() || parsed.value->kind() != JsonValue::kindArray)
    {
        // Text that is no JSON array gives one row with its first 80 characters, so the failure is
        // visible in the tab.
        const auto stored = juce::String::fromUTF8 (findings.data(), (int) findings.size());
        if (stored.trim() != "[]")
            importNotes.push_back (
                {juce::translate ("The import notes of this project could not be read"), stored.substring (0, 80), false, true});
        return;
    }

    struct Counted
    {
        // An index and not a pointer, since push_back may move the rows. It stays valid because
        // rows are only appended.
        std::size_t row;
        std::int64_t total;
    };
    std::unordered_map<std::string, Counted> counted;

    for (const auto& element : parsed.value->items())
    {
        const auto codeText = jsonString (element.member ("code"));
        if (! codeText.has_value() || codeText->empty() || *codeText == "sampleverweis")
            continue;
        const std::string code (*codeText);

        const auto count = jsonInt (element.member ("count"));
        if (count.has_value() && *count == 0)
            continue;

        if (count.has_value())
        {
            // Counts of 3 and then 4 for one code leave a single row whose detail shows 7.
            // Findings without a count are not merged.
            if (const auto found = counted.find (code); found != counted.end())
            {
                found->second.total += *count;
                importNotes[found->second.row].detail = interfaceCountText (found->second.total);
                continue;
            }
            // This is the index of the row pushed at the end of this pass, so nothing in between
            // may skip that push or add another row.
            counted.emplace (code, Counted {importNotes.size(), *count});
        }

        const auto* entry = findingCatalogueEntry (code);
        ImportNoteRow row;
        // A code without an entry is shown as it stands and is not marked as a loss.
        row.text = entry != nullptr ? juce::translate (entry->text) : juce::String::fromUTF8 (code.data(), (int) code.size());
        if (count.has_value())
        {
            row.detail = interfaceCountText (*count);
        }
        else
        {
            const auto detail = jsonString (element.member ("detail"));
            row.detail = calcReasonText (detail.value_or (std::string_view()));
            // A reader's own German detail is for the log; the row says enough without it.
            if (looksUntranslated (row.detail))
                row.detail.clear();
        }
        row.catalogued = entry != nullptr;
        row.loss = entry != nullptr && entry->loss;
        importNotes.push_back (std::move (row));
    }
}

} // namespace sarnik
