/*
 * Translates workstation ids and stored program details into what the views show. The three badge
 * functions share one lookup in the workstation table and fall back to empty, 0 or false for an
 * unknown id. The two text functions reword only recognised forms and return anything else as
 * stored.
 */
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
    // Digits only: "37" becomes "file format 37", but "3.4" stays. The number goes in after
    // translation, so a language can place it freely.
    if (workstationId == "renoise" && storedVersion.isNotEmpty() && storedVersion.containsOnly ("0123456789"))
        return TRANS ("file format VERSION").replace ("VERSION", storedVersion);
    return storedVersion;
}

juce::String applicationNameText (const juce::String& storedName)
{
    static const char* const described[] = {"Generic ProTracker or compatible", "FastTracker 2 or compatible",
                                            "Generic MOD-compatible Tracker"};
    for (const auto* text : described)
        if (storedName == text)
            return juce::translate (text);
    // Other programs a module may name as compatible: "Scream Tracker 3.20 or compatible".
    const juce::String compatible (" or compatible");
    // The length check leaves a bare " or compatible" unchanged, so NAME is never replaced by
    // nothing.
    if (storedName.endsWith (compatible) && storedName.length() > compatible.length())
        return TRANS ("NAME or compatible").replace ("NAME", storedName.dropLastCharacters (compatible.length()));
    return storedName;
}
} // namespace sarnik
