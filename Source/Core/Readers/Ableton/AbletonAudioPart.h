#pragma once

// The audio part of the Live import, run once the samples are resolved: each
// audio clip whose file has a readable header with a finite length gets its
// "Audio" element (inside "Warps" where the clip was warped by markers or
// played at another pitch), each file's header is checked against what Live
// recorded, and one sample-check row is kept per distinct outcome. The rows of
// the instrument samples join the same list; they add nothing to the document.

#include "Core/Model/ImportFindings.h"
#include "Core/Model/Project.h"
#include "Core/Formats/XmlNode.h"
#include "Core/Readers/Ableton/AbletonClipTiming.h"
#include "Core/Readers/Ableton/AbletonSamplePaths.h"
#include "Core/Readers/Ableton/PendingAudioClip.h"

#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** The outcome of comparing a resolved sample's header with the set's record. */
struct HeaderCheck
{
    std::string state;
    std::string detail;
    /** The length in seconds; none without a header or without a finite length. */
    std::optional<std::string> duration;
};

/** Adds the audio content to the clips of the references, appends the sample
    rows and four summary findings. An error text when the two lists differ in
    length or a clip with a playable sample cannot be found in the document. */
std::string convertAbletonAudio (const std::vector<PendingAudioClip>& references,
                                 const std::vector<SampleResolution>& results, XmlNode& document,
                                 std::vector<ImportFinding>& findings, std::vector<SampleRefRow>& rows);

/** Appends the rows of the instrument samples whose identity is not in the list yet. */
void addInstrumentSampleRows (const std::vector<PendingAudioClip>& references,
                              const std::vector<SampleResolution>& results, std::vector<SampleRefRow>& rows);

HeaderCheck checkSampleHeader (const PendingAudioClip& reference, const SampleResolution& result);

SampleRefRow makeSampleRefRow (const PendingAudioClip& reference, const SampleResolution& result,
                               const HeaderCheck& check);

/** Every field in order, present texts as length + ":" + text, absent ones as "-". */
std::string sampleRefRowKey (const SampleRefRow& row);

/** The Clip element the reference's top element and index path lead to in
    the "Project" element; null when the path leaves the tree or ends elsewhere. */
XmlNode* findTargetClip (XmlNode& document, const PendingAudioClip& reference);

/** "name: count" joined by "; ", or "keine" for an empty list. */
std::string formatNameCounts (const std::vector<NameCount>& names);

} // namespace sarnik
