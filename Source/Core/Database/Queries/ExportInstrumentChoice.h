#pragma once

// The instrument that an export plays a track with: the plugin's format,
// identity, name and vendor. The export's own members (its state and the
// texts it derives) join these when the export instrument choice is built.

#include <string>

namespace sarnik
{

struct ExportInstrumentChoice
{
    std::string format;
    std::string pluginId;
    std::string name;
    std::string vendor;
};

} // namespace sarnik
