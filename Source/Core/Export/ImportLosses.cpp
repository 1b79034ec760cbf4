/*
 * Turns the findings stored with a project into export omissions. The stored JSON text is first
 * parsed into findings, then each finding's code is looked up in a fixed table, and a match
 * becomes one omission named after the table's item. Codes outside the table yield nothing.
 */
#include "Core/Export/ImportLosses.h"

#include "Core/Formats/JsonReader.h"

#include <string_view>

namespace sarnik
{
namespace
{
struct ImportLoss
{
    std::string_view code;
    const char* item;
};

// The findings of readers for parts the model has no place for at all.
constexpr ImportLoss losses[] = {
    {"automation_nicht_uebernommen", "Automation"},
    {"mpc3_automation_nicht_gelesen", "Automation"},
    {"reason_bahnen_nicht_gelesen", "Automation clips"},
    {"ableton_kanalkurven_nicht_uebernommen", "Channel curves"},
    {"bitwig_kanalkurven_nicht_uebernommen", "Channel curves"},
    {"protools_kanalkurven_nicht_uebernommen", "Channel curves"},
    {"studioone_kanalkurven_nicht_uebernommen", "Channel curves"},
};
} // namespace

std::vector<ImportFinding> storedImportFindings (const Project& project)
{
    std::vector<ImportFinding> findings;
    const auto& text = project.importFindings;
    const auto parsed = parseJson (text.data(), text.size());
    // Text that does not parse, or that holds something other than an array, counts as no findings
    // and not as an error.
    if (! parsed.value.has_value() || parsed.value->kind() != JsonValue::kindArray)
        return findings;
    // An entry without a string code is skipped; a missing detail becomes an empty text.
    for (const auto& finding : parsed.value->items())
        if (const auto code = jsonString (finding.member ("code")))
            findings.push_back ({std::string (*code), std::string (jsonString (finding.member ("detail")).value_or ("")),
                                 jsonInt (finding.member ("count"))});
    return findings;
}

ExportOmissions importLossOmissions (const Project& project)
{
    ExportOmissions omissions;
    for (const auto& finding : storedImportFindings (project))
    {
        for (const auto& loss : losses)
        {
            if (finding.code != loss.code)
                continue;
            // A count of 3 gives "Automation (3)"; a missing count, 0 or 1 gives plain
            // "Automation".
            const auto count = finding.count.value_or (0);
            std::string item (loss.item);
            if (count > 1)
                item += " (" + std::to_string (count) + ")";
            omissions.push_back ({item, "Left out when the project was imported", {}});
        }
    }
    return omissions;
}

} // namespace sarnik
