/*
 * Joins stored plugin devices with project formats into one count and one text per project. The
 * formats drive the loop, so a project without stored devices still gets a 0, while one whose
 * format holds no plugin data gets no entry.
 */
#include "App/Content/Library/ProjectPluginCounts.h"
#include "App/Shell/InterfaceNumbers.h"

namespace sarnik
{

std::map<std::int64_t, ProjectPluginCount>
    projectPluginCounts (const std::map<std::int64_t, std::vector<StoredPluginDevice>>& devices,
                         const std::map<std::int64_t, juce::String>& formats, const InstalledPluginList* installed)
{
    std::map<std::int64_t, ProjectPluginCount> counts;
    for (const auto& [id, format] : formats)
    {
        if (!formatHasPluginData (format))
            continue;
        ProjectPluginCount count;
        count.known = true;
        // Kept apart from the number, so that a missing count of 0 without an installed list is
        // not read as everything being installed.
        count.missingKnown = installed != nullptr;
        if (const auto found = devices.find (id); found != devices.end())
        {
            count.count = (std::uint32_t) found->second.size();
            if (installed != nullptr)
                for (const auto& device : found->second)
                    if (!installed->isInstalled (device))
                        ++count.missing;
        }
        count.note = count.count == 1 ? TRANS ("1 plugin device")
                                      : interfaceCountedText (TRANS ("COUNT plugin devices"), count.count);
        // Three devices with one absent read "3 plugin devices, 1 not installed"; with none absent
        // the second part is dropped.
        if (count.missingKnown && count.missing > 0)
            count.note << ", " << interfaceCountedText (TRANS ("COUNT not installed"), count.missing);
        counts[id] = std::move (count);
    }
    return counts;
}

} // namespace sarnik
