#pragma once

// A parsed Reason song as the DAWproject-form document: which chunks are
// tracks, lanes and clips, which lanes carry the tempo and the time
// signature, what the tracks are called, and the findings for what cannot be
// taken over. The song's devices come along, each with the chunk that holds
// its state.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Model/ProjectDevice.h"
#include "Core/Readers/Reason/ReasonFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sarnik
{

struct ReasonConversion
{
    XmlNode document;
    bool ok = false;
    std::vector<ImportFinding> findings;
    std::vector<ProjectDevice> devices;
    /** The DEVI chunk of each device, in the devices' order. */
    std::vector<std::size_t> deviceStateChunks;
    /** "note value cannot be written" or "tempo cannot be written". */
    std::string error;
};

ReasonConversion convertReasonSong (const ReasonSong& song);

/** Thousandths of a beat per minute as the Tempo value text. */
std::optional<std::string> reasonTempoText (std::uint32_t tempo);

/** A numerator of at least 1 over a power of two. */
bool isValidTimeSignature (std::uint32_t numerator, std::uint32_t denominator);

} // namespace sarnik
