// The Live set every export starts from: one audio and one MIDI track whose
// clips serve as prototypes, the master with its tempo and time signature
// envelopes, the pre-hear track, eight scenes and no return tracks or devices.
// Written by hand after the names and nesting of sets saved by Live 10.1.7
// and 10.1.9; see TEMPLATE-NOTICE.md beside this file. The set itself is
// AbletonExportTemplate.xml beside this file, compiled in as it is.

#include "Core/Export/Writers/Ableton/AbletonTemplates.h"

const char* sarnikLiveTemplateData (const char* fileName, int& size);

namespace sarnik
{

std::string_view abletonExportTemplate()
{
    int size = 0;
    const auto* data = sarnikLiveTemplateData ("AbletonExportTemplate.xml", size);
    return {data, static_cast<std::size_t> (size)};
}

} // namespace sarnik
