#pragma once

// The two places where the Live set points from one element to another: the
// output of a track to another track's audio input, and an audio clip's
// sample, referenced relative to the folder of the written set.

#include "Core/Export/ExportTempoMap.h"
#include "Core/Export/ProjectWriteResult.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace sarnik
{

/** The Live track elements written for one export track: none, one, or an audio and a MIDI track. */
using WrittenLiveTracks = std::vector<std::vector<juce::XmlElement*>>;

/** Routes every track whose destination is another exported track (not the
    main track, not its own group) to that track's Live audio track; a refused
    destination is reported and the track keeps the routing it was given. */
void writeAbletonOutputRouting (const ExportTimeline& timeline, const ExportTrackTree& tree,
                                const WrittenLiveTracks& written, ProjectWriteResult& result);

/** Sets the three `AudioOutputRouting` values of source to target's track input. */
void setAudioOutputTarget (juce::XmlElement& source, const juce::XmlElement& target);

/** The `Dir` steps from the set's folder to the sample's folder: "" for one
    level up, then folder names; empty when the two share no folder. */
std::vector<juce::String> liveRelativePathElements (const juce::File& setFolder, const juce::File& sample);

/** Fills the `FileRef` with a path relative to the set's folder; false, leaving
    the element as it was, when the sample cannot be reached relatively. */
bool writeAbletonSampleRef (juce::XmlElement& fileRef, const juce::File& setFolder, const juce::File& sample);

} // namespace sarnik
