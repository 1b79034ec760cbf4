/*
 * Unpacks the gzip bytes and parses the result as XML, stopping at the first step that fails. Each
 * step puts its own prefix before the reason, so the error text tells which one it was.
 */
#include "Core/Readers/Ableton/AbletonSetLoader.h"

#include "Core/Document/Gzip.h"
#include "Core/Document/XmlLoader.h"

namespace sarnik
{

std::optional<XmlNode> loadAbletonSetDocument (const void* bytes, std::size_t size, juce::String& error,
                                               std::vector<ImportFinding>& findings, bool& oldFormat)
{
    // The binary sets of Live 5 to 7 are not read yet; they fail as non-gzip data.
    (void)findings;
    (void)oldFormat;

    // Gives an empty input a valid address to pass on; the size stays 0, so the byte is not part
    // of the data.
    static const char noBytes = 0;
    auto unpacked = gunzipLimited (size > 0 ? bytes : &noBytes, size);
    if (!unpacked.bytes.has_value())
    {
        error = juce::String::fromUTF8 (("Nicht entpackbar: " + unpacked.error).c_str());
        return std::nullopt;
    }

    auto loaded = parseXmlBytes (unpacked.bytes->data(), unpacked.bytes->size());
    if (loaded.root.has_value())
        return std::move (loaded.root);

    const auto reason = loaded.errors.empty() ? std::string ("unbekannter Grund") : loaded.errors.front();
    error = juce::String::fromUTF8 (("Kein lesbares XML: " + reason).c_str());
    return std::nullopt;
}

} // namespace sarnik
