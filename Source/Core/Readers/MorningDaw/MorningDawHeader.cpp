/*
 * Parses the bytes as JSON and gives the tree back when the root passes three checks in turn; both
 * bool tests are built on that function, so they accept the same projects it does.
 */
#include "Core/Readers/MorningDaw/MorningDawHeader.h"

#include "Core/Platform/WholeFile.h"

namespace sarnik
{

std::optional<JsonDocument> readMorningDawHeader (const void* bytes, std::size_t length)
{
    auto parsed = parseJson (static_cast<const char*> (bytes), length);
    if (! parsed.value.has_value() || parsed.value->kind() != JsonValue::kindObject)
        return std::nullopt;

    const auto format = jsonString (parsed.value->member ("format"));
    if (! format.has_value() || *format != "mdproject")
        return std::nullopt;

    if (! jsonInt (parsed.value->member ("version")).has_value())
        return std::nullopt;

    // The move is spelled out because returning a member of a local does not move by itself.
    return std::move (parsed.value);
}

bool isMorningDawProject (const void* bytes, std::size_t length)
{
    return readMorningDawHeader (bytes, length).has_value();
}

bool isMorningDawFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (readWholeFile (file, bytes).failure != WholeFileFailure::none)
        return false;
    return isMorningDawProject (bytes.getData(), bytes.getSize());
}

} // namespace sarnik
