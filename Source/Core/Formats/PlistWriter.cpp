#include "Core/Formats/PlistWriter.h"

#include "Core/Formats/BinaryPlist.h"
#include "Core/Formats/Utf8.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace sarnik
{
namespace
{
constexpr std::size_t maxInput = 0x10000000;
constexpr std::size_t maxOutput = 0x8000000;
constexpr std::uint64_t maxData = 0x4000000;
constexpr int maxDepth = 32;

void appendBase64 (std::string& out, const std::uint8_t* bytes, std::size_t size)
{
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3)
    {
        const std::uint32_t v = ((std::uint32_t) bytes[i] << 16) | ((std::uint32_t) bytes[i + 1] << 8) | bytes[i + 2];
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    if (i < size)
    {
        std::uint32_t v = (std::uint32_t) bytes[i] << 16;
        if (i + 1 < size)
            v |= (std::uint32_t) bytes[i + 1] << 8;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += i + 1 < size ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
}

/** A character the writer takes into a string: no control character but tab,
    line feed and carriage return, and neither U+FFFE nor U+FFFF. */
bool acceptedCharacter (std::uint32_t c)
{
    if (c < 0x20)
        return c == 9 || c == 10 || c == 13;
    return c != 0xFFFE && c != 0xFFFF;
}

void appendEscaped (std::string& out, const std::string& text)
{
    for (const char c : text)
    {
        switch (c)
        {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            // A raw carriage return comes back from an XML reader as a line feed.
            case '\r': out += "&#13;"; break;
            default: out += c; break;
        }
    }
}

class Conversion
{
public:
    Conversion (const std::uint8_t* bytes, const BinaryPlistObjects& objects)
        : data (bytes), walk (objects), budget (2 * objects.objectCount() + 16)
    {
    }

    bool value (std::uint64_t number, int depth, const std::string& indent)
    {
        if (depth > maxDepth)
            return false;
        const auto offset = walk.objectOffset (number);
        if (! offset || budget == 0 || out.size() > maxOutput)
            return false;
        --budget;

        const auto marker = walk.byteAt (*offset);
        const auto low = marker & 0x0F;
        switch (marker >> 4)
        {
            case 0x0:
                if (marker != 0x08 && marker != 0x09)
                    return false;
                line (indent, marker == 0x09 ? "<true/>" : "<false/>");
                return true;
            case 0x1: return integer (*offset, low, indent);
            case 0x2: return real (*offset, low, indent);
            case 0x4: return dataObject (*offset, indent);
            case 0x5:
            case 0x6:
            {
                std::string text;
                if (! stringAt (*offset, text))
                    return false;
                out += indent;
                out += "<string>";
                appendEscaped (out, text);
                out += "</string>\n";
                return true;
            }
            case 0xA:
            case 0xD: return container (number, *offset, marker >> 4 == 0xD, depth, indent);
            default: return false;
        }
    }

    std::string out;

private:
    void line (const std::string& indent, const char* text)
    {
        out += indent;
        out += text;
        out += '\n';
    }

    bool integer (std::uint64_t offset, int low, const std::string& indent)
    {
        if (low > 3)
            return false;
        const auto width = (std::size_t) 1 << low;
        if (! walk.fitsBeforeTable (offset + 1, 1, width))
            return false;
        const auto raw = walk.bigEndian (offset + 1, width);
        // Only the eight-byte form is signed.
        const auto text = width == 8 ? std::to_string ((std::int64_t) raw) : std::to_string (raw);
        out += indent + "<integer>" + text + "</integer>\n";
        return true;
    }

    bool real (std::uint64_t offset, int low, const std::string& indent)
    {
        if (low != 2 && low != 3)
            return false;
        const std::size_t width = low == 2 ? 4 : 8;
        if (! walk.fitsBeforeTable (offset + 1, 1, width))
            return false;
        const auto raw = walk.bigEndian (offset + 1, width);
        double number = 0;
        if (width == 4)
        {
            const auto bits = (std::uint32_t) raw;
            float single = 0;
            std::memcpy (&single, &bits, 4);
            number = single;
        }
        else
        {
            std::memcpy (&number, &raw, 8);
        }
        if (! std::isfinite (number))
            return false;
        // As "%.17g" in the "C" locale, whatever the process's locale.
        char text[64];
        const auto written = std::to_chars (text, text + sizeof (text), number, std::chars_format::general, 17);
        if (written.ec != std::errc())
            return false;
        out += indent + "<real>";
        out.append (text, written.ptr);
        out += "</real>\n";
        return true;
    }

    bool dataObject (std::uint64_t offset, const std::string& indent)
    {
        const auto count = walk.countAt (offset);
        if (! count || ! walk.fitsBeforeTable (count->start, count->count, 1) || count->count > maxData
            || count->count * 4 / 3 + out.size() > maxOutput)
            return false;
        out += indent + "<data>";
        appendBase64 (out, data + count->start, (std::size_t) count->count);
        out += "</data>\n";
        return true;
    }

    /** An ASCII or UTF-16 string object, checked and as UTF-8. */
    bool stringAt (std::uint64_t offset, std::string& text)
    {
        const auto marker = walk.byteAt (offset);
        const auto count = walk.countAt (offset);
        if (! count)
            return false;
        if (marker >> 4 == 0x5)
        {
            if (! walk.fitsBeforeTable (count->start, count->count, 1))
                return false;
            for (std::uint64_t i = 0; i < count->count; ++i)
            {
                const auto c = data[count->start + i];
                if (c >= 0x80 || ! acceptedCharacter (c))
                    return false;
            }
            text.assign ((const char*) data + count->start, (std::size_t) count->count);
        }
        else if (marker >> 4 == 0x6)
        {
            if (count->count > walk.tableOffset() / 2 || ! walk.fitsBeforeTable (count->start, count->count, 2))
                return false;
            for (std::uint64_t i = 0; i < count->count; ++i)
            {
                std::uint32_t c = (std::uint32_t) walk.bigEndian (count->start + 2 * i, 2);
                if (c >= 0xDC00 && c < 0xE000)
                    return false;
                if (c >= 0xD800 && c < 0xDC00)
                {
                    if (i + 1 >= count->count)
                        return false;
                    const auto next = (std::uint32_t) walk.bigEndian (count->start + 2 * (i + 1), 2);
                    if (next < 0xDC00 || next >= 0xE000)
                        return false;
                    c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
                    ++i;
                }
                if (! acceptedCharacter (c))
                    return false;
                appendUtf8 (text, c);
            }
        }
        else
        {
            return false;
        }
        return 5 * text.size() + out.size() <= maxOutput;
    }

    bool key (std::uint64_t number, const std::string& indent)
    {
        const auto offset = walk.objectOffset (number);
        std::string text;
        if (! offset || ! stringAt (*offset, text))
            return false;
        out += indent;
        out += "<key>";
        appendEscaped (out, text);
        out += "</key>\n";
        return true;
    }

    bool container (std::uint64_t number, std::uint64_t offset, bool dictionary, int depth, const std::string& indent)
    {
        const auto count = walk.countAt (offset);
        const std::uint64_t width = walk.referenceWidth() * (dictionary ? 2 : 1);
        if (! count || ! walk.fitsBeforeTable (count->start, count->count, width))
            return false;
        // Only the containers on the way down can hold this one: a list may
        // name one container many times side by side, never inside itself.
        for (const auto open : path)
            if (open == number)
                return false;

        path.push_back (number);
        line (indent, dictionary ? "<dict>" : "<array>");
        const auto inner = indent + '\t';
        for (std::uint64_t i = 0; i < count->count; ++i)
        {
            if (dictionary && ! key (walk.reference (count->start, i), inner))
                return false;
            const auto element = walk.reference (count->start, dictionary ? count->count + i : i);
            if (! value (element, depth + 1, inner))
                return false;
        }
        line (indent, dictionary ? "</dict>" : "</array>");
        path.pop_back();
        return true;
    }

    const std::uint8_t* data;
    const BinaryPlistObjects& walk;
    std::uint64_t budget;
    /** The containers being written, outermost first. */
    std::vector<std::uint64_t> path;
};
} // namespace

bool PlistWriter (const void* bytes, std::size_t length, std::string& xml)
{
    const auto* data = static_cast<const std::uint8_t*> (bytes);
    if (data == nullptr || length < 41 || length > maxInput || std::memcmp (data, "bplist00", 8) != 0)
        return false;
    const auto walk = BinaryPlistObjects::open (data, length);
    if (! walk || walk->tableOffset() < 9)
        return false;

    Conversion conversion (data, *walk);
    conversion.out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                     "<plist version=\"1.0\">\n";
    if (! conversion.value (walk->topObject(), 0, {}))
        return false;
    conversion.out += "</plist>\n";
    xml = std::move (conversion.out);
    return true;
}

} // namespace sarnik
