#pragma once

// The result of converting one Live set, and at the same time the working
// state that the converter's sections fill in turn: the DAWproject-form
// document, the findings, the creator text, the devices and the key. A
// conversion is handed on by moving it whole.

#include "Core/Model/Known.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Model/Project.h"
#include "Core/Formats/XmlNode.h"
#include "Core/Model/ProjectDevice.h"
#include "Core/Readers/Ableton/PendingAudioClip.h"

#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** The key reason of a set that names no scale. */
inline constexpr const char* abletonNoKeyReason = "keine Tonart im Set";

struct AbletonConversion
{
    /** The "Project" element; none on failure. */
    std::optional<XmlNode> document;
    std::vector<ImportFinding> findings;
    /** The root's "Creator" attribute, empty when absent. */
    std::string creator;
    /** One per converted audio clip, for the sample resolution. */
    std::vector<PendingAudioClip> clipSampleReferences;
    /** One per sample part of a sample instrument. */
    std::vector<PendingAudioClip> instrumentSampleReferences;
    /** One per instrument sample reference, in the same order. */
    std::vector<InstrumentSample> instrumentSampleFiles;
    std::vector<ProjectDevice> devices;
    KnownText key = KnownText::unknown (abletonNoKeyReason);
    /** Non-empty when the conversion failed. */
    std::string message;
};

/** No document, every list and text empty, the key unknown. */
inline AbletonConversion abletonEmptyConversion()
{
    return AbletonConversion();
}

/** An empty conversion that holds only the failure message. */
inline AbletonConversion abletonFailure (std::string message)
{
    AbletonConversion failed;
    failed.message = std::move (message);
    return failed;
}

} // namespace sarnik
