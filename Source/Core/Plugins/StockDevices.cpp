/*
 * Finds the stock instruments of a workstation key in fixed lists, and builds and recognises their
 * identity strings. Recognition builds each identity anew and compares, so the spelling is settled
 * in one function.
 */
#include "Core/Plugins/StockDevices.h"

namespace sarnik
{

const std::vector<StockDevice>& stockDevices (std::string_view workstation)
{
    static const std::vector<StockDevice> reaper {{"reasynth", "ReaSynth", "Cockos"}};
    static const std::vector<StockDevice> ableton {
        {"wavetable", "Wavetable", "Ableton"}, {"operator", "Operator", "Ableton"}, {"analog", "Analog", "Ableton"}};
    static const std::vector<StockDevice> logic {{"es2", "ES2", "Apple"}, {"retrosynth", "Retro Synth", "Apple"}};
    // Static like the others, so that the reference returned for an unknown key outlives the call.
    static const std::vector<StockDevice> none;
    if (workstation == "reaper")
        return reaper;
    if (workstation == "ableton")
        return ableton;
    if (workstation == "logic")
        return logic;
    return none;
}

std::string stockDeviceId (std::string_view workstation, std::string_view device)
{
    std::string id = "stock:";
    id += workstation;
    id += ':';
    id += device;
    return id;
}

bool isStockDeviceId (std::string_view identity, std::string_view workstation, std::string& key)
{
    // For "reaper" the one match is "stock:reaper:reasynth"; an unknown workstation has nothing to
    // match.
    for (const auto& device : stockDevices (workstation))
        if (identity == stockDeviceId (workstation, device.key))
        {
            key = device.key;
            return true;
        }
    return false;
}

} // namespace sarnik
