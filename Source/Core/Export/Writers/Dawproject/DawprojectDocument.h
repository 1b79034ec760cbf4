#pragma once

// The element tree of a DAWproject export's project.xml: transport, the mixer
// structure with groups, the main output, returns, routing and sends, markers,
// tempo and metre automation and one lane per track with the automation of its
// mixer. Every element that carries an id gets its own, "id" and a number from
// one counter shared by the whole document (devices included), so the ids
// follow the order the elements are made in; the arrangement and its marker
// and tempo lists take theirs last. Whatever cannot be written becomes one
// omission in the result; nothing here fails the export.

#include "Core/Export/ExportTimeline.h"
#include "Core/Export/ProjectWriteResult.h"
#include "Core/Export/Writers/Dawproject/DawprojectArchive.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <string_view>

namespace sarnik
{

/** "id" and the counter's value; the counter moves on. */
juce::String takeDawprojectId (std::int32_t& ids);

/** The shortest plain decimal that reads back as the same double; empty for a
    value that is not finite. */
juce::String formatDawprojectNumber (double value);

/** A UTF-8 byte string as a framework string; control characters that XML
    cannot hold become spaces. */
juce::String dawprojectText (const std::string& text);

/** The root Project element. Embedded samples and plugin states are added to
    the archive while it is built; omissions, notices and counts go to the result. */
std::unique_ptr<juce::XmlElement> writeDawprojectDocument (const ExportTimeline& timeline, bool externalSamples,
                                                           DawprojectArchive& archive, ProjectWriteResult& result);

/** metadata.xml's root: MetaData with the timeline's title, artist and comment, each only when it has one. */
std::unique_ptr<juce::XmlElement> writeDawprojectMetadata (const ExportTimeline& timeline, const std::string& fileTitle);

/** Appends a Track with its Channel to the parent; gives the Track. */
juce::XmlElement& addDawprojectTrack (juce::XmlElement& parent, const ExportTrack& track, std::int32_t& ids);

/** Appends a Pan or Volume parameter to the channel: id, max, min "0", unit,
    value ("0" when the value cannot be written). */
void addDawprojectParameter (juce::XmlElement& channel, std::int32_t& ids, const char* elementName, const char* unit,
                             const char* maximum, double value);

/** One of the track's space-separated content words is exactly this word. */
bool hasContentWord (const ExportTrack& track, std::string_view word);

} // namespace sarnik
