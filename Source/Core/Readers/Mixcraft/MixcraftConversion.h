#pragma once

// A parsed Mixcraft project as the DAWproject-form document: tempo and metre
// from the first marker entry, the later entries as markers, one Track per
// Mixcraft track with its volume and pan, and the clip lanes. Beside it the
// findings, and one audio reference per audio clip for the search of its file.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Readers/Mixcraft/MixcraftFile.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** The file one audio clip names, and where its Clip lies in the lanes. */
struct MixcraftAudioRef
{
    /** The track's Clips element among the children of the Lanes element. */
    std::uint64_t laneIndex = 0;
    /** The Clip within that Clips element. */
    std::uint64_t clipIndex = 0;
    /** As the clip stores it. */
    std::string path;
    /** The path after its last backslash; the whole path without one. */
    std::string fileName;
    /** The length of the clip's audio as the clip stores it. */
    double lengthMs = 0;
};

struct MixcraftConversion
{
    std::optional<XmlNode> document;
    /** One per code with a count, in code order. */
    std::vector<ImportFinding> findings;
    std::vector<MixcraftAudioRef> audioRefs;
};

/** Finding counts by code while a conversion runs. */
using MixcraftFindingCounts = std::map<std::string, std::int64_t>;

/** Exactly one bit set. */
bool isPowerOfTwo (std::uint32_t value);

/** A metre the document can carry: a numerator of 1 to 255 over a power of two up to 64. */
bool isUsableMixcraftMetre (std::uint32_t numerator, std::uint32_t denominator);

/** Always yields a document; what it cannot take over only raises counts. */
MixcraftConversion convertMixcraftProject (const MixcraftProject& project);

} // namespace sarnik
