/*
 * Formats tick counts as beats and builds the shared ids; 48 ticks at a PPQ of 96 give the number
 * 0.5.
 */
#include "Core/Readers/FlStudio/FlConversionIds.h"

#include "Core/Formats/NumberText.h"

#include <algorithm>

namespace sarnik
{

std::optional<std::string> flBeatsText (std::uint32_t ticks, std::int32_t ppq)
{
    if (ppq <= 0)
        return std::nullopt;
    return formatNumberText ((double)ticks / (double)ppq, false);
}

const std::optional<std::string>& FlBeatsTexts::operator() (std::uint32_t ticks)
{
    if (ticks < smallTicks)
    {
        // At least doubles the index, up to smallTicks, so rising tick counts don't resize it each
        // time: a size of 101 asked for tick 101 grows to 202.
        if (ticks >= small.size())
            small.resize (std::min<std::size_t> (std::max<std::size_t> ((std::size_t)ticks + 1, small.size() * 2), smallTicks),
                          nullptr);
        auto& text = small[ticks];
        // Appending to a deque moves no existing element, so the pointers stored in the index stay
        // valid.
        if (text == nullptr)
            text = &smallTexts.emplace_back (flBeatsText (ticks, ppq));
        return *text;
    }
    auto found = texts.find (ticks);
    if (found == texts.end())
        found = texts.emplace (ticks, flBeatsText (ticks, ppq)).first;
    return found->second;
}

std::string flTrackId (std::int32_t channelIndex)
{
    return "fl_track_" + std::to_string (channelIndex);
}

std::string flInsertId (std::int32_t insert)
{
    return "fl_insert_" + std::to_string (insert);
}

} // namespace sarnik
