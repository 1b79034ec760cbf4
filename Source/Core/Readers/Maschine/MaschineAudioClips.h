#pragma once

// The audio events of Maschine pattern slots as audio clips: which events are
// usable, each clip's length, the clip with its warps and audio, and the
// counts of what could not be placed.

#include "Core/Formats/XmlNode.h"
#include "Core/Media/AudioHeaderReader.h"
#include "Core/Model/ImportFindings.h"
#include "Core/Readers/Common/FileReferences.h"
#include "Core/Readers/Maschine/MaschineRecords.h"

#include <functional>

namespace sarnik::maschine
{

/** A sample path as the project names it, answered with whether the file was found and its header. */
using MaschineSampleLookup = std::function<AudioHeaderLookup (const std::string& path)>;

/** The audio events of one slot of a pattern that become clips, in list order. */
std::vector<const AudioEventRecord*> maschinePlaceableAudioEvents (const MaschineProject& project,
                                                                   const MaschinePattern& pattern,
                                                                   const MaschineSlot& slot);

class MaschineAudioClips
{
public:
    MaschineAudioClips (const MaschineProject& project, MaschineSampleLookup lookup);

    /** Beats; the event must be usable. */
    double clipLength (const AudioEventRecord& event, const MaschinePattern& pattern) const;
    XmlNode makeClip (const AudioEventRecord& event, double time, double duration, const std::string& name,
                      const std::string& trackId, const std::string& slotId);
    void addFindings (std::vector<ImportFinding>& findings) const;

    std::vector<SampleReference> sampleReferences;
    std::int64_t notRead = 0;
    std::int64_t withoutSoundSource = 0;
    std::int64_t besideNotes = 0;

private:
    const MaschineProject& project;
    MaschineSampleLookup lookup;
};

} // namespace sarnik::maschine
