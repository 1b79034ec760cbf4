/*
 * Decides which bytes count as a usable tracker module. The probe gives a cheap answer from the
 * head alone, while the full check loads the module and then tests its type against a fixed list.
 * A refusal leaves the module empty and sets a message, so callers test the module first.
 */
#include "Core/Readers/Tracker/TrackerRecognition.h"

#include "Core/Formats/ByteCursor.h"
#include "Core/Model/WorkstationTable.h"
#include "Core/Readers/Tracker/TrackerFile.h"

#include <libopenmpt/libopenmpt.hpp>

#include <array>
#include <exception>

namespace sarnik
{

bool isTrackerExtension (const std::string& extension)
{
    // The table entry is used without a test, so the format key "tracker" has to stay in the
    // workstation table.
    return listsExtension (findProjectFormat ("tracker")->extensions, extension);
}

std::string trackerReadType (const std::string& libraryType)
{
    return libraryType == "mptm" ? std::string ("it") : libraryType;
}

std::size_t trackerProbeSize()
{
    return 2048;
}

bool probeTrackerHeader (const void* head, std::size_t count, std::uint64_t fileSize)
{
    try
    {
        static const std::uint8_t none = 0;
        const auto* data = head != nullptr ? static_cast<const std::uint8_t*> (head) : &none;
        const auto answer = openmpt::probe_file_header (openmpt::probe_file_header_flags_default2, data,
                                                        head != nullptr ? count : 0, fileSize);
        return answer != openmpt::probe_file_header_result_failure;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

bool isOldMedHead (const void* head, std::size_t count)
{
    if (head == nullptr || count < 4)
        return false;
    const auto* bytes = static_cast<const std::uint8_t*> (head);
    // The fourth byte is compared as a number, not as a digit: the value 3 matches, the character
    // '3' (51) does not.
    return bytes[0] == 'M' && bytes[1] == 'E' && bytes[2] == 'D' && bytes[3] >= 2 && bytes[3] <= 4;
}

TrackerModuleCheck checkTrackerModule (const void* bytes, std::size_t size)
{
    TrackerModuleCheck check;
    auto module = loadTrackerModule (bytes, size);
    if (! module)
    {
        // The old MED head is looked at only once loading has failed; it chooses the text and
        // never refuses a module that loads.
        check.message = isOldMedHead (bytes, size) ? "altes MED-Format"
                                                   : "Kein Tracker-St\xC3\xBC"
                                                     "ck";
        return check;
    }
    static const std::array<const char*, 8> accepted { "mod", "stk", "s3m", "xm", "it", "mtm", "med", "mt2" };
    bool known = false;
    for (const auto* type : accepted)
        known = known || module->type == type;
    if (! known)
    {
        check.message = "Tracker-Format nicht unterst\xC3\xBCtzt: " + module->type;
        return check;
    }
    // The field takes bytes 114 and 115, so 116 bytes are the least that hold it. The bytes 72 03
    // read as 882 and keep the tempo; 5000 clears only the flag, and the tempo value itself stays
    // behind unused by its own rule.
    if (module->type == "mt2" && size >= 116)
    {
        // The header's samples per tick: a tempo of 1 or 5000 and above means nothing.
        const auto samplesPerTick = ByteCursor (bytes, size).at (114).u16le();
        if (samplesPerTick <= 1 || samplesPerTick >= 5000)
            module->hasTempo = false;
    }
    check.module = std::move (module);
    return check;
}

} // namespace sarnik
