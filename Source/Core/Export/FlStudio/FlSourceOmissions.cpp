/*
 * Turns the findings that an FL Studio import stored in the project into omissions for an export
 * report. Each finding is matched by its code and repeated as often as its count says, so the
 * report lists single things and not sums. Codes not named here are passed over.
 */
#include "Core/Export/FlStudio/FlSourceOmissions.h"

#include "Core/Export/ImportLosses.h"

#include <algorithm>

namespace sarnik
{
namespace
{
/** Adds one omission per thing left out, at most maxFlSourceOmissions. */
template <typename Add>
void repeat (std::int64_t count, Add add)
{
    // The cap bounds the report when a stored count is huge: 25000 gives 10000 entries.
    for (std::int64_t i = 0; i < std::min (count, maxFlSourceOmissions); ++i)
        add();
}
} // namespace

ExportOmissions flSourceOmissions (const Project& project)
{
    ExportOmissions omissions;
    if (project.sourceFormat != "flstudio")
        return omissions;
    for (const auto& finding : storedImportFindings (project))
    {
        const auto* code = &finding.code;
        // A finding without a count is treated as zero and adds nothing.
        const auto count = finding.count.value_or (0);
        if (count <= 0)
            continue;
        if (*code == "fl_arrangements_nicht_uebernommen")
            repeat (count, [&] {
                omissions.push_back ({"Arrangement",
                                      "Only the arrangement open when the project was saved was imported; the others "
                                      "were left out",
                                      {}});
            });
        else if (*code == "fl_automationsclips_nicht_uebernommen")
            repeat (count, [&] { omissions.push_back ({"Automation clip", "FL Studio automation clips were not imported", {}}); });
        else if (*code == "marker_art_nicht_uebernommen")
            repeat (count, [&] { omissions.push_back ({"Marker", "FL Studio markers of an unknown kind are not imported", {}}); });
        else if (*code == "fl_markerart_unbekannt")
            repeat (count, [&] { omissions.push_back ({"Marker", "FL Studio markers of an unknown kind are written as plain markers", {}}); });
        else if (*code == "fl_markeraktion_im_namen")
        {
            // The detail begins with the action's name: "Loop: 2 Marker".
            const auto& detail = finding.detail;
            // "Loop: 2 Marker" gives "Loop" and then "Loop marker", while "Marker skip: 1 Marker"
            // stays "Marker skip". A detail without a colon gives "Action marker".
            const auto colon = detail.find (':');
            auto item = colon != std::string::npos ? detail.substr (0, colon) : std::string ("Action");
            // "Marker skip" names itself a marker already.
            if (item.rfind ("Marker", 0) != 0)
                item += " marker";
            repeat (count, [&] { omissions.push_back ({item, "FL Studio marker actions are written as plain markers", {}}); });
        }
    }
    return omissions;
}

} // namespace sarnik
