/*
 * Makes any track, stack or region name fit for Logic by walking it one UTF-8 sequence at a time.
 */
#include "Core/Export/Logic/LogicExportRecords.h"

namespace sarnik
{

std::string logicTrackName (const std::string& text)
{
    constexpr std::size_t limit = 48;
    std::string out;
    std::size_t at = 0;
    while (at < text.size())
    {
        const auto lead = (std::uint8_t) text[at];
        std::size_t length = 0;
        if (lead < 0x80)
            length = 1;
        else if ((lead & 0xE0) == 0xC0)
            length = 2;
        else if ((lead & 0xF0) == 0xE0)
            length = 3;
        else if ((lead & 0xF8) == 0xF0)
            length = 4;
        bool valid = length > 0 && text.size() - at >= length;
        for (std::size_t i = 1; valid && i < length; ++i)
            valid = ((std::uint8_t) text[at + i] & 0xC0) == 0x80;
        std::string piece;
        if (! valid)
        {
            // Only the lead byte is consumed, so the bytes behind it are examined afresh: C3 41
            // yields "_A".
            piece = "_";
            length = 1;
        }
        else if (length == 1 && (lead < 0x20 || lead == 0x7F))
        {
            ++at;
            continue;
        }
        else
        {
            piece = text.substr (at, length);
        }
        // The first piece that does not fit ends the name: at 47 bytes a 2-byte character stops
        // it, even if a shorter one follows.
        if (out.size() + piece.size() > limit)
            break;
        out += piece;
        at += length;
    }
    return out.empty() ? std::string ("Track") : out;
}

} // namespace sarnik
