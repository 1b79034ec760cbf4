#pragma once

// The instruments that come with an export target: their identity is
// "stock:", the workstation key, ":" and the device key. The lists are fixed
// and read-only, so any thread may use them.

#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

struct StockDevice
{
    /** Lower case; the last part of the identity. */
    std::string key;
    std::string name;
    std::string vendor;
};

/** The workstation's stock instruments in offered order; empty for any other
    key ("flstudio" and the empty key too). The same list object on every call. */
const std::vector<StockDevice>& stockDevices (std::string_view workstation);

/** "stock:" + workstation + ":" + device. */
std::string stockDeviceId (std::string_view workstation, std::string_view device);

/** True when the identity names one of the workstation's stock devices; the
    device key then goes to `key`, which is left alone otherwise. */
bool isStockDeviceId (std::string_view identity, std::string_view workstation, std::string& key);

} // namespace sarnik
