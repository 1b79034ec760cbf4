#pragma once

// The audio clips of a LUNA session, in two passes: the clips with their
// timeline and source ranges and the sources they play, then, once the import
// has looked the files up inside the package, each clip's Audio element, or
// the removal of what the file cannot back.

#include "Core/Model/AudioHeader.h"
#include "Core/Readers/Luna/LunaRecords.h"
#include "Core/Readers/Luna/LunaSession.h"

#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** What the import found for one audio source. */
struct LunaAudioResolution
{
    /** Full path with "/" separators; empty when outside the package, missing or unreadable. */
    std::string path;
    std::optional<AudioHeader> header;
};

/** Appends the audio clips of an audio track to its Clips element and
    records which source each plays. */
void convertLunaAudioClips (const LunaSession& session, const LunaTrack& track, const std::string& trackId,
                            bool tempoMapUsable, XmlNode& clips, LunaConversion& conversion,
                            LunaFindingCounter& counter);

/** Completes the referenced clips from one resolution per source; an error
    text (and nothing changed) when the two lists differ in length. */
std::string convertLunaAudio (const std::vector<LunaAudioSource>& sources,
                              const std::vector<LunaAudioResolution>& resolutions, XmlNode& document,
                              std::vector<ImportFinding>& findings);

/** The clip a reference names, or null. */
XmlNode* findLunaClip (XmlNode& document, const LunaClipReference& reference);

/** Removes contentTimeUnit, playStart and playStop, keeping the other attributes in order. */
void dropClipContentRange (XmlAttributes& attributes);

} // namespace sarnik
