/*
 * Turns a stored workstation key into its display name; a flag in the table row, not the key,
 * decides whether translation is skipped.
 */
#include "App/Content/Library/DawNames.h"

#include "Core/Model/WorkstationTable.h"

namespace sarnik
{
juce::String dawDisplayName (const juce::String& key)
{
    const auto* row = findWorkstation (key.toStdString());
    if (row == nullptr)
        return key;
    return row->has (workstationFlag::untranslatedName) ? juce::String (row->displayName)
                                                        : juce::translate (row->displayName);
}
} // namespace sarnik
