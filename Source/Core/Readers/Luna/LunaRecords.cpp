/*
 * Small stateless helpers for counting findings, writing numbers and checking source uids.
 */
#include "Core/Readers/Luna/LunaRecords.h"

#include "Core/Formats/NumberText.h"

namespace sarnik
{

void countLunaFinding (LunaFindingCounter& counter, const std::string& code, std::int64_t count)
{
    // The guard also keeps codes with nothing to report from gaining a zero entry.
    if (count > 0)
        counter[code] += count;
}

std::string lunaNumberText (double value)
{
    return formatNumberText (value, true).value_or (std::string());
}

bool isLunaSourceUid (const std::string& text)
{
    if (text.size() != 32)
        return false;
    // Upper-case hex digits are refused.
    for (const char c : text)
        if (! ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

} // namespace sarnik
