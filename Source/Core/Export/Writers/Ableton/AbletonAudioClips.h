#pragma once

// The arrangement audio clips of one Live audio track. Every clip is written
// unwarped, so a section is taken over only when its length at the start
// tempo equals its sample range; sections Live 10 cannot play as they are are
// reported one by one.

#include "Core/Export/ProjectWriteResult.h"

#include <juce_core/juce_core.h>

namespace sarnik
{

/** Empty when Live 10 can play the file; otherwise why not. */
std::string checkLiveSample (const juce::File& sample);

/** Finite start, end, sample start and sample end; 0 <= start < end and
    0 <= sample start < sample end. */
bool isAudioSectionRangeValid (const ExportAudioSection& section);

/** Replaces the track's prototype clip by one clip per usable section; false
    only when the track lacks `DeviceChain/MainSequencer/Sample/ArrangerAutomation/Events`
    or an `AudioClip` in it. */
bool writeAbletonAudioClips (juce::XmlElement& track, const std::vector<ExportAudioSection>& sections,
                             const juce::File& exportFolder, bool trackMuted, double startTempo, int numerator,
                             int denominator, ProjectWriteResult& result);

} // namespace sarnik
