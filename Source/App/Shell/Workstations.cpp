#include "App/Shell/Workstations.h"

#include "Core/Model/WorkstationTable.h"

namespace sarnik
{
juce::String dawBadgeText (const juce::String& workstationId)
{
    const auto* row = findWorkstation (workstationId.toStdString());
    return row != nullptr ? juce::String (row->badge) : juce::String();
}

juce::uint32 dawColour (const juce::String& workstationId)
{
    const auto* row = findWorkstation (workstationId.toStdString());
    return row != nullptr ? row->colour : 0u;
}

bool dawBadgeHasLightText (const juce::String& workstationId)
{
    const auto* row = findWorkstation (workstationId.toStdString());
    return row != nullptr && row->has (workstationFlag::lightBadgeText);
}

juce::String workstationVersionText (const juce::String& workstationId, const juce::String& storedVersion)
{
    if (workstationId == "renoise" && storedVersion.isNotEmpty() && storedVersion.containsOnly ("0123456789"))
        return TRANS ("file format VERSION").replace ("VERSION", storedVersion);
    return storedVersion;
}
} // namespace sarnik
