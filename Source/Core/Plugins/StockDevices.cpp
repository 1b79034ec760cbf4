#include "Core/Plugins/StockDevices.h"

namespace sarnik
{
namespace
{
struct StockDevice
{
    const char* workstation;
    const char* key;
};

constexpr StockDevice stockDevices[] {
    { "ableton", "wavetable" }, { "ableton", "operator" }, { "ableton", "analog" },
    { "logic", "es2" },         { "logic", "retrosynth" },
};
} // namespace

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
    for (const auto& device : stockDevices)
        if (workstation == device.workstation && identity == stockDeviceId (device.workstation, device.key))
        {
            key = device.key;
            return true;
        }
    return false;
}

} // namespace sarnik
