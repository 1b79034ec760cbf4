#include "Core/Export/Runs/ExportPluginNotes.h"

namespace sarnik
{

ExportOmissions exportPluginNotes (const Project&, const ExportTimeline&)
{
    return {};
}

} // namespace sarnik
