#pragma once

// One parsed Adobe Audition multitrack session, filled alike from a ".sesx"
// file (XML) and from a binary ".ses" file of Audition or Cool Edit, so that
// both become the same document. Positions and lengths count samples at the
// session's rate; texts are the file's bytes (UTF-8).
//
// The effect records keep an order others rely on: the effects of audio
// track 0 in the order of their slot elements, then those of track 1 and so
// on, then the session effects; auditionSessionDevices makes one device per
// record in exactly this order.

#include "Core/Model/ProjectDevice.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sarnik
{

struct AuditionEffect
{
    /** The owning audio track; absent for clip and session effects. */
    std::optional<std::int64_t> trackIndex;
    /** 0 to 15. */
    std::optional<std::int32_t> slot;
    std::optional<bool> powered;
    /** Never empty in a stored effect. */
    std::string name;
    /** "builtin", "vst3", "au", "unknown" or empty. */
    std::string kind;
    std::string pluginId;
    /** The preset chunk of a VST3 or AU effect as the file holds it. */
    std::string state;
};

struct AuditionClip
{
    std::optional<std::int64_t> start, end;
    std::optional<std::int64_t> sourceIn, sourceOut;
    std::string fileId;
    std::string name;
    bool looped = false;
    bool stretched = false;
    bool muted = false;
};

struct AuditionTrack
{
    std::string id;
    std::string outputId;
    /** Present when the file has a name element, even an empty one. */
    std::optional<std::string> name;
    /** Linear gain as stored. */
    std::optional<double> volume;
    /** Balance as stored, -100 to 100. */
    std::optional<double> pan;
    std::vector<AuditionClip> clips;
    std::vector<AuditionEffect> effects;
    /** The track's mute button is on. */
    bool muted = false;
};

struct AuditionBus
{
    std::string id;
    std::string name;
    /** "submix" or "master". */
    std::string kind;
    std::string outputId;
    std::optional<double> volume, pan;
    bool muted = false;
};

struct AuditionFile
{
    std::string id;
    std::string absolutePath;
    std::string relativePath;
};

struct AuditionMarker
{
    double seconds = 0.0;
    std::string name;
};

struct AuditionMarkerSet
{
    bool readable = true;
    std::vector<AuditionMarker> markers;
    std::int64_t rangeCount = 0;
    std::int64_t unknownUnitCount = 0;
};

struct AuditionSession
{
    /** Above 0 in every read session. */
    std::int64_t sampleRate = 0;
    std::string application;
    std::string appVersion;
    std::string xmpPacket;
    AuditionMarkerSet markers;
    /** Finding code to count, of the binary reader. */
    std::map<std::string, std::int64_t> findings;
    /** The attributes of the time format, in document order. */
    std::vector<std::pair<std::string, std::string>> timeFormat;
    std::vector<AuditionTrack> audioTracks;
    std::vector<AuditionBus> buses;
    std::vector<AuditionEffect> sessionEffects;
    std::int64_t clipEffectCount = 0;
    std::vector<AuditionFile> files;
};

struct AuditionParseResult
{
    AuditionSession session;
    bool ok = false;
    /** "not an Audition session" or "Audition session not readable" when not ok. */
    std::string error;
};

/** One audioFX device per effect record, in the records' order. */
std::vector<ProjectDevice> auditionSessionDevices (const AuditionSession& session);

} // namespace sarnik
