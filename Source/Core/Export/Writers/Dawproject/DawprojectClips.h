#pragma once

// The clips of one track's lane in a DAWproject document: note clips with
// their notes, and audio clips with their warp points and either a reference
// to the sample on disk or a copy of it in the archive. Every note or audio
// section that cannot be written is one omission; the notes and audio clips
// written are counted in the result.

#include "Core/Export/ExportTimeline.h"
#include "Core/Export/ProjectWriteResult.h"
#include "Core/Export/Writers/Dawproject/DawprojectArchive.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace sarnik
{

/** Every note clip of the track: one per MIDI section that holds notes, then
    the notes outside any section; unmuted and muted notes never share a clip.
    The notes themselves go into lists, in the clips' place. */
void writeDawprojectNoteClips (juce::XmlElement& clips, const ExportTrack& track, std::int32_t& ids,
                               ProjectWriteResult& result, XmlListTexts& lists);

/** One clip of the notes at clipStart; nothing for no notes. With a length the
    clip's duration follows its time; without one the clip is open. */
void writeDawprojectNoteClip (juce::XmlElement& clips, std::int32_t& ids, ProjectWriteResult& result,
                              XmlListTexts& lists, const std::vector<const ExportNote*>& notes, double clipStart,
                              std::optional<double> length, bool muted, const std::string& name,
                              const std::string& color);

/** One audio clip of the section, or one omission. formats opens the sample. */
void writeDawprojectAudioClip (juce::XmlElement& clips, const ExportAudioSection& section, bool trackMuted,
                               bool externalSamples, DawprojectArchive& archive, juce::AudioFormatManager& formats,
                               std::int32_t& ids, ProjectWriteResult& result);

} // namespace sarnik
