#pragma once

// What the conversion of a LUNA session shares between its steps: the time
// units of the session, the result handed to the import, and the one finding
// counter that every step counts into.

#include "Core/Formats/XmlNode.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Model/Project.h"
#include "Core/Model/ProjectDevice.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** Timeline ticks to one beat (start, stop, location, tick). */
constexpr double lunaTicksPerBeat = 9.6e10;
/** Source positions and tempo-map times are nanoseconds. */
constexpr double lunaNanosPerSecond = 1e9;

/** Where an audio clip stands in the document: the track's id and the clip's
    place among the children of that track's Clips element. */
struct LunaClipReference
{
    std::string trackId;
    std::int64_t clipIndex = 0;
};

/** One audio file that clips of the session play, "audio/" + uid + ".wav" in the package. */
struct LunaAudioSource
{
    /** 32 characters of 0-9 and a-f. */
    std::string uid;
    /** Relative to the package folder. */
    std::string path;
    std::string fileName;
    /** The descriptor's rate; 0 when unknown. */
    std::int64_t expectedSampleRate = 0;
    std::vector<LunaClipReference> references;
};

struct LunaConversion
{
    /** The Project element; a finished conversion always sets it. */
    std::optional<XmlNode> document;
    std::vector<ImportFinding> findings;
    std::vector<LunaAudioSource> audioSources;
    std::vector<ProjectDevice> devices;
    std::vector<InstrumentSample> samplerSamples;
};

/** Counts by code, in plain byte order of the codes. */
using LunaFindingCounter = std::map<std::string, std::int64_t>;

/** Adds the count to the code's entry; nothing when the count is not above 0. */
void countLunaFinding (LunaFindingCounter& counter, const std::string& code, std::int64_t count = 1);

/** A number attribute text: formatNumberText with the exponent form allowed, empty when it gives none. */
std::string lunaNumberText (double value);

/** 32 characters, each 0-9 or a-f. */
bool isLunaSourceUid (const std::string& text);

} // namespace sarnik
