#pragma once

// The serialization archive inside a Maschine project: size-prefixed numbers,
// floats and texts, and the byte searches the readers use in place of
// rebuilding the saved object graph. Positions are archive offsets, counted
// from the archive's first byte. The throwing readers fail with Unreadable;
// the "try" readers and the searches that say so only return a flag.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik::maschine
{

/** The failure of every Maschine reader: a short English text. */
struct Unreadable : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

/** a + b, or none where the sum leaves the 64-bit range: archive numbers
    reach 2^63-1, and a sum that cannot be formed matches nothing. */
inline std::optional<std::int64_t> checkedAdd (std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    if (__builtin_add_overflow (a, b, &sum))
        return std::nullopt;
    return sum;
}

/** a - b, or none where the difference leaves the 64-bit range. */
inline std::optional<std::int64_t> checkedSubtract (std::int64_t a, std::int64_t b)
{
    std::int64_t difference = 0;
    if (__builtin_sub_overflow (a, b, &difference))
        return std::nullopt;
    return difference;
}

/** True when value equals base + offset, the sum formed without overflow. */
inline bool isSum (std::int64_t value, std::int64_t base, std::int64_t offset)
{
    const auto sum = checkedAdd (base, offset);
    return sum.has_value() && *sum == value;
}

struct ArchiveView
{
    const std::uint8_t* data = nullptr;
    std::uint64_t size = 0;
};

/** A decoded item with the position after it. */
struct NumberAt
{
    bool ok = false;
    std::int64_t value = 0;
    std::uint64_t end = 0;
};

struct TextAt
{
    bool ok = false;
    std::string_view text;
    std::uint64_t end = 0;
};

/** The number at `position`: a size byte (the count of bytes, negative for a
    negative number) and the magnitude in that many bytes, least significant
    first. Met at almost every byte of a search, so it is inline. */
inline NumberAt tryNumberAt (ArchiveView view, std::uint64_t position)
{
    NumberAt result;
    if (position >= view.size)
        return result;
    const auto sizeByte = (std::int8_t)view.data[position];
    if (sizeByte == -128)
        return result;
    const int count = sizeByte < 0 ? -sizeByte : sizeByte;
    if (count > 8 || view.size - position - 1 < (std::uint64_t)count)
        return result;
    std::uint64_t magnitude = 0;
    for (int i = 0; i < count; ++i)
        magnitude |= (std::uint64_t)view.data[position + 1 + (std::uint64_t)i] << (8 * i);
    if (magnitude > 0x7fffffffffffffffULL)
        return result;
    result.ok = true;
    result.value = sizeByte < 0 ? -(std::int64_t)magnitude : (std::int64_t)magnitude;
    result.end = position + 1 + (std::uint64_t)count;
    return result;
}

class ArchiveCursor
{
public:
    ArchiveCursor (ArchiveView view, std::uint64_t position) : view (view), pos (position) {}

    std::int64_t readNumber()
    {
        const auto number = tryNumberAt (view, pos);
        if (!number.ok)
            failNumber();
        pos = number.end;
        return number.value;
    }
    void expectNumber (std::int64_t value);
    std::uint8_t readByte();
    float readFloat();
    std::string_view readText();
    std::vector<std::int64_t> readNumbers (int count);
    void skipNumbers (int count);

    std::uint64_t position() const { return pos; }
    ArchiveView archive() const { return view; }

private:
    [[noreturn]] void failNumber() const;

    ArchiveView view;
    std::uint64_t pos = 0;
};

TextAt tryTextAt (ArchiveView view, std::uint64_t position, std::int64_t maximumLength);
std::string encodeArchiveNumber (std::int64_t value);
/** The size of encodeArchiveNumber (value), without forming the bytes. */
inline std::size_t encodedArchiveNumberSize (std::int64_t value)
{
    const std::uint64_t magnitude = value < 0 ? (std::uint64_t)0 - (std::uint64_t)value : (std::uint64_t)value;
    std::size_t size = 1;
    for (auto rest = magnitude; rest != 0; rest >>= 8)
        ++size;
    return size;
}
std::vector<std::uint64_t> findAllBytes (ArchiveView view, std::string_view pattern, std::uint64_t from,
                                         std::uint64_t to);
/** A run of exactly n numbers that ends at `end`. */
std::optional<std::vector<std::int64_t>> readNumberChainBefore (ArchiveView view, std::uint64_t end, int n);

struct ObjectHeader
{
    bool found = false;
    std::int64_t classNumber = 0;
    std::int64_t objectNumber = 0;
    std::int64_t kind = 0;
};

ObjectHeader findObjectHeaderBefore (ArchiveView view, std::uint64_t textPosition);

struct ObjectName
{
    bool ok = false;
    std::string name;
    std::uint64_t end = 0;
    std::int64_t objectNumber = 0;
};

ObjectName readObjectName (ArchiveView view, std::uint64_t position, std::uint32_t archiveVersion);

bool looksLikeSamplePath (std::string_view text);
/** The text is longer than a sample file ending (".wav", ".aiff" and the like, any case) and ends with one. */
bool hasSampleFileEnding (std::string_view text);

struct NamedClassHeader
{
    bool found = false;
    std::int64_t classNumber = 0;
    std::uint64_t position = 0;
};

NamedClassHeader findNamedClassHeader (ArchiveView view, std::string_view className);
std::int64_t findClassHeaderBefore (ArchiveView view, std::uint64_t position);

struct ArchiveHead
{
    std::uint32_t version = 0;
    double tempo = 0.0;
    std::int32_t numerator = 0;
    std::int32_t denominator = 0;
};

ArchiveHead readMaschineArchive (ArchiveView view);

/** Archive versions 17 and later write the longer layouts. */
inline bool isLateVersion (std::uint32_t version)
{
    return version >= 17;
}

/** A name as text the library can keep: valid UTF-8 stays, other bytes are
    read as Windows-1252. */
std::string maschineNameText (std::string_view bytes);

} // namespace sarnik::maschine
