#include "Core/Plugins/AbletonDeviceChain.h"

#include "Core/Formats/NumberText.h"
#include "Core/Formats/XmlLookup.h"
#include "Core/Plugins/AbletonDeviceNames.h"

namespace sarnik
{
namespace
{
bool isWalkedRack (const std::string& elementName)
{
    return elementName == "DrumGroupDevice" || elementName == "InstrumentGroupDevice" ||
           elementName == "AudioEffectGroupDevice";
}

/** An on/off switch (a rack's On, a chain's Speaker) that reads false: its
    Manual, or in Live 8 the one event at the start of its own automation. */
bool isSwitchedOff (const XmlNode* parameter)
{
    if (const auto* manual = xmlFirstChild (parameter, "Manual"))
        return xmlValueAttribute (manual) == "false";
    const auto events = xmlChildrenNamed (xmlChildAtPath (parameter, {"ArrangerAutomation", "Events"}), {});
    if (events.size() != 1)
        return false;
    const auto* time = findAttribute (*events.front(), "Time");
    return time != nullptr && parseNumberText (*time) == std::optional (-63072000.0) &&
           xmlValueAttribute (events.front()) == "false";
}

/** The chain's shown name; Live 8 writes only the name the user gave. */
std::string chainName (const XmlNode& branch)
{
    if (const auto* shown = xmlChildAtPath (&branch, {"Name", "EffectiveName"}))
        return xmlValueAttribute (shown);
    return xmlValueAttribute (xmlChildAtPath (&branch, {"Name", "UserName"}));
}

void walkDevices (const XmlNode* devices, const std::string& rackPath, bool switchedOff, std::int32_t& slot,
                  std::vector<AbletonChainDevice>& entries)
{
    if (devices == nullptr)
        return;

    for (const auto& child : devices->children)
    {
        if (!isWalkedRack (child.name))
        {
            entries.push_back ({&child, slot++, rackPath, switchedOff});
            continue;
        }

        const bool rackOff = switchedOff || isSwitchedOff (xmlFirstChild (&child, "On"));
        const auto rackName = abletonDeviceDisplayName (child);

        // A Drum Rack's return chains hold devices of their own after its pads.
        for (const char* list : {"Branches", "ReturnBranches"})
            for (const auto* branch : xmlChildrenNamed (xmlFirstChild (&child, list), {}))
            {
                const auto step = rackName + ": " + chainName (*branch);
                const auto branchPath = rackPath.empty() ? step : rackPath + " > " + step;
                // The chain activator silences the chain's devices like the rack's own switch.
                const bool chainOff = rackOff || isSwitchedOff (xmlChildAtPath (branch, {"MixerDevice", "Speaker"}));
                walkDevices (abletonDevicesElement (xmlFirstChild (branch, "DeviceChain")), branchPath, chainOff, slot,
                             entries);
            }
    }
}
} // namespace

const XmlNode* abletonDevicesElement (const XmlNode* element)
{
    if (element == nullptr)
        return nullptr;
    if (const auto* devices = findChild (*element, "Devices"))
        return devices;
    for (const auto& child : element->children)
        if (const auto* devices = findChild (child, "Devices"))
            return devices;
    return nullptr;
}

const XmlNode* abletonDeviceChain (const XmlNode* track)
{
    const auto* chain = xmlChildAtPath (track, {"DeviceChain", "DeviceChain"});
    if (chain == nullptr)
        chain = xmlFirstChild (track, "DeviceChain");
    return abletonDevicesElement (chain);
}

std::vector<AbletonChainDevice> collectAbletonDevices (const XmlNode* devices)
{
    std::vector<AbletonChainDevice> entries;
    std::int32_t slot = 0;
    walkDevices (devices, {}, false, slot, entries);
    return entries;
}

} // namespace sarnik
