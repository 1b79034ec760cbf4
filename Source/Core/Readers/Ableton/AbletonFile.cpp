#include "Core/Readers/Ableton/AbletonFile.h"

#include "Core/Formats/Gzip.h"
#include "Core/Formats/XmlLoader.h"
#include "Core/Platform/MemoryBudget.h"
#include "Core/Readers/Ableton/AbletonBinaryConversion.h"
#include "Core/Readers/Ableton/BinarySetReader.h"

namespace sarnik
{

std::optional<XmlNode> loadAbletonSetDocument (const void* bytes, std::size_t size, juce::String& error,
                                               std::vector<ImportFinding>& findings, bool& oldFormat)
{
    static const char noBytes = 0;
    if (isAbletonBinarySet (size > 0 ? bytes : &noBytes, size))
    {
        // Flagged before converting: the caller treats even a failed old set as one.
        oldFormat = true;
        auto converted = convertAbletonBinarySet (bytes, size);
        if (!converted.document.has_value())
        {
            error =
                juce::String::fromUTF8 (("Ableton nicht umwandelbar: altes Binaerformat: " + converted.error).c_str());
            return std::nullopt;
        }
        findings = std::move (converted.findings);
        return std::move (converted.document);
    }

    // The text the stream is claimed to unpack to and the trees it parses into, held before
    // either is had: sets read side by side that do not fit together wait here, not once
    // they have grown.
    const auto textClaim = gunzipSizeClaim (bytes, size);
    const MemoryBudget::Claim claim (MemoryBudget::current(), textClaim + xmlParseClaim (textClaim));
    auto unpacked = gunzipLimited (size > 0 ? bytes : &noBytes, size, textClaim);
    if (!unpacked.bytes.has_value())
    {
        error = juce::String::fromUTF8 (("Nicht entpackbar: " + unpacked.error).c_str());
        return std::nullopt;
    }

    auto loaded = parseOwnedXmlBytes (*unpacked.bytes);
    if (loaded.root.has_value())
        return std::move (loaded.root);

    const auto reason = loaded.errors.empty() ? std::string ("unbekannter Grund") : loaded.errors.front();
    error = juce::String::fromUTF8 (("Kein lesbares XML: " + reason).c_str());
    return std::nullopt;
}

} // namespace sarnik
