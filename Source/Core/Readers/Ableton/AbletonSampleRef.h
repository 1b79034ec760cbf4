#pragma once

// Reading the sample reference of a Live audio clip or sample part (its
// SampleRef / FileRef elements) into the sample-reference fields of a
// PendingAudioClip, without judging them, and the two JSON texts the findings
// carry. Nothing here fails: what the set lacks stays absent.

#include "Core/Formats/XmlNode.h"
#include "Core/Readers/Ableton/PendingAudioClip.h"

#include <optional>
#include <string>
#include <string_view>

namespace sarnik
{

/** Fills the sample-reference fields of the record from the element's first
    SampleRef / FileRef. Without them only variant ("unbekannt"), data state,
    location and project root are set. */
void readAbletonSampleRef (const XmlNode& element, std::string location, std::string_view setPath,
                           PendingAudioClip& record);

/** {"variante":...} with the 13 keys that tell two references apart; null for absent fields. */
std::string sampleRefVariantJson (const PendingAudioClip& record);

/** The 18-key text of all hints of the reference, the detail of its "sampleverweis" finding. */
std::string sampleRefHintJson (const PendingAudioClip& record);

/** The drive-letter Windows path hidden in a FileRef's hex Data (little-endian
    UTF-16), in slash form; none for anything else. */
std::optional<std::string> decodeDataPath (std::string_view hex);

/** A copy of the element's "Value" attribute; none for a null element or a missing attribute. */
std::optional<std::string> optionalValueText (const XmlNode* element);

/** The project root of a set: the folder holding the set, or for a set saved
    into a folder named "Backup" the folder holding that one. Slash paths;
    empty for a path of one part. */
std::string abletonProjectRoot (std::string_view setPath);

} // namespace sarnik
