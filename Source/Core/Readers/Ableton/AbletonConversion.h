#pragma once

// The conversion stage of a Live set: its result, which is at the same time
// the working state that the converter's sections fill in turn (the
// DAWproject-form document, the findings, the creator text, the devices and
// the key), and its entry, which runs the sections in a fixed order, stops at
// the first that refuses the set, and puts the children of the "Project"
// element into schema order at the end. A conversion is handed on by moving
// it whole.

#include "Core/Model/Known.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Model/Project.h"
#include "Core/Formats/XmlNode.h"
#include "Core/Model/ProjectDevice.h"
#include "Core/Readers/Ableton/PendingAudioClip.h"

#include <optional>
#include <string>
#include <string_view>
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

/** The element names a Project child may have, in their schema order. */
const std::vector<std::string>& schemaOrder();

/** Sorts the children stably into schema order; an error text, leaving the
    order alone, when a child's name has no place in it. */
std::string sortProjectChildren (std::vector<XmlNode>& children);

/** Converts a loaded Live set; `setPath` is the set file's path in slash form. */
AbletonConversion convertAbletonSet (const XmlNode& root, std::string_view setPath);

/** The same for a set whose tree is spent: the tempo points take its tempo events' storage
    over, which leaves those events without attributes. */
AbletonConversion convertAbletonSet (XmlNode&& root, std::string_view setPath);

} // namespace sarnik
