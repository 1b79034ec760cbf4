#pragma once

// The clips of a Reason song: the clip header, note events and automation
// points of a clip chunk, the note clip as a DAWproject-form Clip, and audio
// clips placed on the recordings stored inside the song. Song times are ticks
// of 1/15360 beat.

#include "Core/Formats/XmlNode.h"
#include "Core/Readers/Reason/ReasonFile.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

constexpr double reasonTicksPerBeat = 15360.0;

struct ReasonClipHeader
{
    std::uint32_t start = 0;
    std::uint32_t length = 0;
    std::string name;
    bool muted = false;
    std::uint32_t loopEnd = 0;
    bool loopStartSet = false;
};

struct ReasonNoteEvent
{
    std::uint32_t position = 0;
    std::uint32_t duration = 0;
    std::uint32_t key = 0;
    std::uint32_t velocity = 0;
    std::uint32_t status = 0;
};

struct ReasonAutomationPoint
{
    std::uint32_t position = 0;
    std::uint32_t value = 0;
    bool otherKind = false;
};

struct ReasonNoteTally
{
    std::uint64_t muted = 0;
    std::uint64_t otherStatus = 0;
    std::uint64_t beyondEnd = 0;
};

std::optional<ReasonClipHeader> readReasonClipHeader (const std::uint8_t* payload, std::size_t size);
std::optional<std::vector<ReasonNoteEvent>> readReasonNoteEvents (const std::uint8_t* payload, std::size_t size);
std::optional<std::vector<ReasonAutomationPoint>> readReasonAutomationPoints (const std::uint8_t* payload,
                                                                              std::size_t size);

/** The Clip with its Notes; nothing when a number cannot be written. The
    tally is raised also then. */
std::optional<XmlNode> convertReasonNoteClip (const ReasonClipHeader& header,
                                              const std::vector<ReasonNoteEvent>& events, ReasonNoteTally& tally);

struct ReasonRecording
{
    std::uint32_t id = 0;
    /** 0 when the id was found more than once. */
    std::uint32_t stream = 0;
    /** In 1/1000 BPM; 0 when unknown. */
    std::uint32_t tempo = 0;
    std::string name;
};

using ReasonRecordings = std::map<std::uint32_t, ReasonRecording>;

struct ReasonClipAudio
{
    const ReasonRecording* recording = nullptr;
    const EmbeddedAudioInfo* stream = nullptr;
    double playStart = 0;
    double clipLength = 0;
    bool valid = false;
};

std::string readReasonSizedText (const std::uint8_t* payload, std::size_t size, std::size_t lengthAt,
                                 std::size_t textAt);
std::string stripImportedSuffix (const std::string& text);

ReasonRecordings readReasonTrackRecordings (const ReasonSong& song, std::size_t track);
std::vector<std::string> reasonClipRecordingNames (const ReasonSong& song, std::size_t clip);
ReasonClipAudio placeReasonClipAudio (const ReasonSong& song, std::size_t clip, const ReasonClipHeader& header,
                                      const ReasonRecordings& recordings);
bool addReasonClipAudio (XmlNode& clip, const ReasonClipAudio& audio);

/** The audio Clip, with its sound when the recording is placed; otherwise the
    clip's recording names go to `names` and placed stays false. Nothing for
    a clip without a readable header. */
std::optional<XmlNode> convertReasonAudioClip (const ReasonSong& song, std::size_t clip,
                                               const ReasonRecordings& recordings, std::vector<std::string>& names,
                                               bool& placed);

} // namespace sarnik
