/*
 * Writes a timeline's markers into template blocks: the positions as 48-byte events that replace
 * one sequence's payload, the names as RTF texts in blocks of their own. writeLogicMarkers finds
 * its target blocks, encodes the events, copies the first and last position into the song block
 * and finally inserts the texts. An event and its text are tied together by the same number, 4 for
 * the first marker kept, 8 for the second. If a target is missing or no marker is kept, the blocks
 * stay as they were.
 */
#include "Core/Export/Logic/LogicMarkers.h"

#include "Core/Export/Logic/LogicByteStores.h"

#include <cmath>
#include <cstring>

namespace sarnik
{
namespace
{
using logicstore::put32;

constexpr std::uint8_t endRecord[16] { 0xF1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0 };
// Text numbers are multiples of 4 written as 16 bits: 16383 * 4 = 65532 still fits, one marker
// more would not.
constexpr std::size_t maxMarkers = 16383;

const char* const rtfFrame = "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2822\n"
                             "\\cocoatextscaling0\\cocoaplatform0{\\fonttbl\\f0\\fnil\\fcharset0 HelveticaNeue;}\n"
                             "{\\colortbl;\\red255\\green255\\blue255;\\red255\\green255\\blue255;}\n"
                             "{\\*\\expandedcolortbl;;\\cssrgb\\c100000\\c100000\\c100000\\c67000;}\n"
                             "\\pard\\tx560\\tx1120\\tx1680\\tx2240\\tx2800\\tx3360\\tx3920\\tx4480\\tx5040\\tx5600"
                             "\\tx6160\\tx6720\\pardirnatural\\partightenfactor0\n"
                             "\n"
                             "\\f0\\fs24 \\cf2 ";

std::uint32_t groupOf (const LogicTemplateBlock& block)
{
    return leU32At (block.header, 6);
}

std::uint32_t objectOf (const LogicTemplateBlock& block)
{
    return leU32At (block.header, 10);
}


// RTF takes the unit as a signed 16-bit decimal, so 0xD83D (55357) is written as -10179. The
// question mark is what a reader without Unicode support shows instead.
void appendUnit (std::string& output, std::uint32_t unit)
{
    const auto value = unit >= 32768 ? (std::int32_t) unit - 65536 : (std::int32_t) unit;
    output += "\\u" + std::to_string (value) + "?";
}
} // namespace

// An index equal to the block count means not found, and among several matches the last one wins.
// The text anchor is a qSxT block without RTF at offset 98, where makeLogicTextPayload puts it.
LogicMarkerTargets findLogicMarkerTargets (const LogicTemplateBlocks& base)
{
    const auto none = base.blocks.size();
    LogicMarkerTargets targets { none, none, none, none };
    for (std::size_t i = 0; i < base.blocks.size(); ++i)
    {
        const auto& block = base.blocks[i];
        const auto& payload = block.payload;
        if (block.tag == "qSvE" && groupOf (block) == 22 && objectOf (block) == 0 && payload.size() == 80)
            targets.listTemplate = i;
        else if (block.tag == "qSvE" && groupOf (block) == 22 && objectOf (block) == 4 && payload.size() >= 16)
            targets.sequence = i;
        else if (block.tag == "qSxT" && payload.size() >= 80
                 && (payload.size() < 98 || payload.size() - 98 < 6 || std::memcmp (payload.data() + 98, "{\\rtf1", 6) != 0))
            targets.textAnchor = i;
        else if (block.tag == "gnoS" && payload.size() > 475)
            targets.song = i;
    }
    return targets;
}

LogicBytes encodeLogicMarkerEvents (const std::vector<ExportMarker>& markers, std::vector<ExportMarker>& kept,
                                    std::int32_t& dropped)
{
    LogicBytes events;
    for (const auto& marker : markers)
    {
        const double beats = marker.position;
        bool control = false;
        for (const auto c : marker.name)
            control = control || (std::uint8_t) c < 32 || c == 127;
        // The upper limit is where the 32-bit position field ends: 4473884.265625 * 960 + 38400 =
        // 4294967295. A refused marker uses up no number, since k counts only those kept.
        if (! std::isfinite (beats) || beats < 0 || beats > 4473884.265625 || control || kept.size() >= maxMarkers)
        {
            ++dropped;
            continue;
        }
        const auto k = (std::uint32_t) kept.size();
        kept.push_back (marker);
        LogicBytes event (48, 0);
        event[0] = 0x12;
        put32 (event, 4, (std::uint32_t) std::llround (beats * 960.0) + 38400u);
        put32 (event, 16, (k + 1) * 4);
        event[23] = 0x88;
        event[28] = 1;
        event[39] = 0x88;
        events.insert (events.end(), event.begin(), event.end());
    }
    return events;
}

// Code points 160 to 255 equal their bytes in code page 1252 and are written as hex, 0xE9 as \'e9;
// 128 to 159 differ there and go out as Unicode units. Control characters below 32 and 127 add
// nothing.
void appendRtfCodePoint (std::string& output, std::uint32_t c)
{
    if (c == '\\' || c == '{' || c == '}')
    {
        output += '\\';
        output += char (c);
    }
    else if (c >= 32 && c <= 126)
    {
        output += char (c);
    }
    else if (c >= 160 && c <= 255)
    {
        static const char* const hex = "0123456789abcdef";
        output += "\\'";
        output += hex[c >> 4];
        output += hex[c & 15];
    }
    else if ((c >= 128 && c <= 159) || (c >= 256 && c <= 65535))
    {
        appendUnit (output, c);
    }
    else if (c > 65535 && c <= 0x10FFFF)
    {
        // Leaving it out would lose the character although the marker counts as written.
        const auto v = c - 0x10000;
        appendUnit (output, 0xD800 + (v >> 10));
        appendUnit (output, 0xDC00 + (v & 0x3FF));
    }
}

std::string writeLogicMarkerRtf (const std::string& text)
{
    std::string output = rtfFrame;
    std::size_t at = 0;
    while (at < text.size())
    {
        const auto lead = (std::uint8_t) text[at++];
        std::uint32_t c = lead;
        int more = 0;
        if (lead >= 0xF0)
        {
            c = lead & 7;
            more = 3;
        }
        else if (lead >= 0xE0)
        {
            c = lead & 15;
            more = 2;
        }
        else if (lead >= 0xC0)
        {
            c = lead & 31;
            more = 1;
        }
        // Each further byte adds six bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
        for (; more > 0 && at < text.size(); --more)
            c = (c << 6) | ((std::uint8_t) text[at++] & 0x3F);
        appendRtfCodePoint (output, c);
    }
    return output + "}";
}

// The RTF starts behind a 98-byte header that holds the total at 0 and 20 and the text's start at
// 16: 500 bytes of RTF give 598, 598 and 98.
LogicBytes makeLogicTextPayload (const std::string& name)
{
    const auto rtf = writeLogicMarkerRtf (name);
    const auto total = (std::uint32_t) (98 + rtf.size());
    LogicBytes payload (total, 0);
    put32 (payload, 0, total);
    put32 (payload, 16, 98);
    put32 (payload, 20, total);
    put32 (payload, 24, 19);
    const std::uint8_t mark[6] { 0x1B, 0x1B, 0x2F, 0x2F, 0x52, 0x52 };
    std::memcpy (payload.data() + 28, mark, 6);
    std::memcpy (payload.data() + 98, rtf.data(), rtf.size());
    return payload;
}

LogicTemplateBlock makeLogicTextBlock (std::uint32_t number, const std::string& name)
{
    LogicTemplateBlock block;
    block.tag = "qSxT";
    block.header = { 'q', 'S', 'x', 'T', 1, 0, 0x20, 0, 0, 0, std::uint8_t (number), std::uint8_t (number >> 8), 0, 0,
                     0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 2, 0, 0xE4, 1, 0, 0, 0, 0, 0, 0 };
    block.payload = makeLogicTextPayload (name);
    return block;
}

// Returns how many markers were left out; written receives the number that went in.
std::int32_t writeLogicMarkers (LogicTemplateBlocks& base, const std::vector<ExportMarker>& markers,
                                std::int32_t& written)
{
    written = 0;
    if (markers.empty())
        return 0;
    const auto targets = findLogicMarkerTargets (base);
    const auto none = base.blocks.size();
    if (targets.listTemplate == none || targets.sequence == none || targets.textAnchor == none || targets.song == none)
        return (std::int32_t) markers.size();
    std::vector<ExportMarker> kept;
    std::int32_t dropped = 0;
    auto events = encodeLogicMarkerEvents (markers, kept, dropped);
    if (events.empty())
        return dropped;

    auto& song = base.blocks[targets.song].payload;
    // Has to run before the end record is appended, since the last event is found 48 bytes before
    // the end. First and last mean list order; nothing is sorted here.
    std::memcpy (song.data() + 464, events.data() + 4, 4);
    std::memcpy (song.data() + 472, events.data() + events.size() - 48 + 4, 4);
    events.insert (events.end(), std::begin (endRecord), std::end (endRecord));
    base.blocks[targets.sequence].payload = std::move (events);

    std::vector<LogicTemplateBlock> texts;
    texts.reserve (kept.size());
    for (std::size_t k = 0; k < kept.size(); ++k)
        texts.push_back (makeLogicTextBlock ((std::uint32_t) (k + 1) * 4, kept[k].name));
    // Inserted last because this shifts the blocks behind the anchor, so target indices found
    // earlier may no longer fit.
    base.blocks.insert (base.blocks.begin() + (std::ptrdiff_t) targets.textAnchor + 1, texts.begin(), texts.end());
    written = (std::int32_t) texts.size();
    return dropped;
}

} // namespace sarnik
