#pragma once

// The instruments that come with an export target: their identity is
// "stock:", the workstation key, ":" and the device key.

#include <string>
#include <string_view>

namespace sarnik
{

/** "stock:" + workstation + ":" + device. */
std::string stockDeviceId (std::string_view workstation, std::string_view device);

/** True when the identity names one of the workstation's stock devices; the
    device key then goes to `key`, which is left alone otherwise. */
bool isStockDeviceId (std::string_view identity, std::string_view workstation, std::string& key);

} // namespace sarnik
