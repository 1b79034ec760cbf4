#pragma once

// The parsed form of one FL Studio project: what the project reader takes out
// of the event stream and every converter of the FL conversion reads. Filled
// from empty by one run of the reader and kept for one conversion. Indexes are
// positions in these lists (channel 0, 1, 2 ... in the order of their events),
// never the numbers stored in the file.

#include "Core/Readers/FlStudio/FlAutomationData.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sarnik
{

struct FlpChannel
{
    /** The position in FlpProject::channels. */
    std::int32_t index = 0;
    std::string name;
    std::string sampleFile;
    std::string pluginName;
    /** 0 sampler, 2 generator, 3 layer, 4 audio clip, 5 automation. */
    std::optional<std::int32_t> type;
    /** 0 to 12800; 6400 is centre pan, 12800 unity volume. */
    std::optional<std::int32_t> volume;
    std::optional<std::int32_t> pan;
    /** The mixer insert the channel plays into. */
    std::optional<std::int32_t> insert;
    /** The channel's switch (event 0x00): false when it is turned off. */
    std::optional<bool> enabled;
    /** An automation clip's points (its first 0xEA); none when it has none
        or they cannot be read. */
    std::optional<std::vector<FlAutomationPoint>> automationPoints;
};

struct FlpNote
{
    /** Ticks from the pattern start. */
    std::uint32_t position = 0;
    std::uint32_t length = 0;
    std::int32_t channel = 0;
    /** 0 to 255. */
    std::int32_t key = 0;
    std::int32_t velocity = 0;
    std::optional<std::int32_t> releaseVelocity;
};

struct FlpCurvePoint
{
    /** Ticks from the pattern start. */
    std::uint32_t position = 0;
    std::uint32_t kind = 0;
    std::uint32_t param = 0;
    std::uint32_t channel = 0;
    std::uint32_t flags = 0;
    std::int32_t value = 0;
};

struct FlpPattern
{
    /** The value of the pattern's event 0x41. */
    std::int32_t number = 0;
    std::string name;
    std::vector<FlpNote> notes;
    std::vector<FlpCurvePoint> curvePoints;
};

/** A playlist item that places a pattern. */
struct FlpPatternItem
{
    std::uint32_t position = 0;
    std::uint32_t length = 0;
    std::int32_t pattern = 0;
    bool muted = false;
    /** The playlist track as stored, counted from the bottom; -1 when the item has none. */
    std::int32_t trackFromBottom = -1;
};

/** A playlist item that places a channel's clip (audio or automation). */
struct FlpClipItem
{
    std::uint32_t position = 0;
    std::uint32_t length = 0;
    std::int32_t channel = 0;
    bool muted = false;
    /** The playlist track as stored, counted from the bottom; -1 when the item has none. */
    std::int32_t trackFromBottom = -1;
    /** Milliseconds into the clip's source as stored; -1 and -1 mean none. */
    float startOffset = -1.0f;
    float endOffset = -1.0f;
};

struct FlpMarker
{
    std::uint32_t position = 0;
    std::string name;
    /** A time-signature marker, with the values of its 0x21 and 0x22 events. */
    bool signature = false;
    std::optional<std::int32_t> numerator;
    std::optional<std::int32_t> denominatorValue;
    /** The action the marker starts (flMarkerActionName); 0 for a plain marker. */
    std::uint32_t action = 0;
};

/** The English name of an FL marker action, by the top byte of its position:
    1 marker loop, 2 marker skip, 3 marker pause, 4 loop, 5 start, 9 punch in,
    10 punch out; null for any other (0 plain, 8 time signature). */
const char* flMarkerActionName (std::uint32_t action);

struct FlpInsert
{
    std::string name;
    /** 0 to 16000; 12800 is unity. */
    std::optional<std::int32_t> volume;
    /** -6400 to 6400; 0 is centre. */
    std::optional<std::int32_t> pan;
    /** The inserts this one sends to, in payload order. */
    std::vector<std::int32_t> routes;
    bool volumeAutomated = false;
    bool panAutomated = false;
};

/** A step-sequencer event of FL Studio 1 to 11 with the pattern and channel
    that were current when it occurred (-1 when none was). */
struct FlpStepEvent
{
    std::uint8_t id = 0;
    std::int32_t pattern = -1;
    std::int32_t channel = -1;
    std::uint32_t value = 0;
};

/** Reason texts with their counts, in the order of first occurrence. */
using ReasonTally = std::vector<std::pair<std::string, std::int32_t>>;

struct FlpProject
{
    std::vector<FlpChannel> channels;
    /** In the order in which their numbers first occur. */
    std::vector<FlpPattern> patterns;
    std::vector<FlpPatternItem> patternItems;
    std::vector<FlpClipItem> clipItems;
    std::vector<FlpMarker> markers;
    /** The project tempo, both set together. */
    std::optional<std::string> tempoText;
    std::optional<double> tempo;
    std::optional<std::int32_t> numerator;
    std::optional<std::int32_t> denominator;
    std::vector<FlpStepEvent> stepEvents;
    /** FL Studio 1.x and 2.0 to 2.4 without channel types: every untyped channel is a sampler. */
    bool earlySamplers = false;
    std::vector<FlpInsert> inserts;
    std::vector<std::int32_t> automatedChannels;
    /** The channels whose automation clips drive the project tempo. */
    std::vector<std::int32_t> tempoChannels;
    /** The song's texts: title (0xC2), artist (0xCF), genre (0xCE) and comments (0xC3). */
    std::string title;
    std::string artist;
    std::string genre;
    std::string comments;
    /** Not every automation clip has a link it could be matched by: no insert levels are written. */
    bool automationLinksIncomplete = false;
    /** A link could not be read: what it drives is not known, the tempo among it. */
    bool automationLinksUnreadable = false;
};

/** Adds 1 to the entry with exactly that text, or appends it with 1. */
void tallyReason (ReasonTally& tally, const std::string& text);

/** The pattern of that number, appended (empty) when there is none yet. */
FlpPattern& findOrAddFlpPattern (std::int32_t number, FlpProject& project);

} // namespace sarnik
