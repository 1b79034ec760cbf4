/*
 * Reads the JSON of a project into plain records and tallies what it has to leave out.
 * parseMorningDawProject checks the header and calls readMorningDawSong for each song, which fills
 * one record from texts, patterns, audio, markers and devices in turn. Note clips are collected in
 * a map by track slot first and become tracks afterwards; slots used by audio clips alone are
 * added last. Most readers share the song's unreadableParts counter: an absent optional value is
 * normally silent, while a present but invalid one adds to it.
 */
#include "Core/Readers/MorningDaw/MorningDawFile.h"

#include "Core/Readers/Common/ConversionFindings.h"
#include "Core/Readers/MorningDaw/MorningDawHeader.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace sarnik
{
namespace
{
const JsonValue* member (const JsonValue& object, const char* key)
{
    return object.member (key);
}

// An absent member and one of another kind both give nullopt, while an empty array gives an empty
// span. The span owns nothing, so the JSON value must outlive it.
std::optional<std::span<const JsonValue>> arrayMember (const JsonValue& object, const char* key)
{
    const auto* value = object.member (key);
    if (value == nullptr || value->kind() != JsonValue::kindArray)
        return std::nullopt;
    return value->items();
}

// Infinities and NaN become nullopt, so the range checks that follow compare ordinary numbers.
std::optional<double> finite (const JsonValue* value)
{
    const auto number = jsonNumber (value);
    if (! number || ! std::isfinite (*number))
        return std::nullopt;
    return number;
}

/** An integer member of at least 0 as a flag (above 0 is on); a count for anything else present. */
std::optional<bool> flagMember (const JsonValue& object, const char* key, std::int64_t& unreadable)
{
    const auto* value = member (object, key);
    if (value == nullptr)
        return std::nullopt;
    const auto integer = jsonInt (value);
    if (! integer || *integer < 0)
    {
        ++unreadable;
        return std::nullopt;
    }
    return *integer > 0;
}

// Absent and invalid text both come back empty; the counter alone tells them apart.
std::string textOrEmpty (const JsonValue& object, const char* key, std::size_t limit, bool lineBreaks,
                         std::int64_t& unreadable)
{
    bool invalid = false;
    auto text = morningDawMemberText (object, key, limit, lineBreaks, invalid);
    if (invalid)
        ++unreadable;
    return text.value_or (std::string());
}

// A slot outside track_mix gets the defaults without being counted. The values are checked one by
// one, so a bad pan costs only the pan and adds 1, and a good gain beside it is kept.
MorningDawTrackMix readTrackMix (const JsonValue& song, std::int64_t slot, std::int64_t& unreadable)
{
    MorningDawTrackMix mix;
    const auto list = arrayMember (song, "track_mix");
    if (! list || slot < 0 || (std::uint64_t) slot >= list->size())
        return mix;
    const auto& element = (*list)[(std::size_t) slot];
    if (const auto* gain = member (element, "gain"))
    {
        const auto value = finite (gain);
        if (value && *value >= 0.0)
            mix.gain = value;
        else
            ++unreadable;
    }
    if (const auto* pan = member (element, "pan"))
    {
        const auto value = finite (pan);
        if (value && *value >= -1.0 && *value <= 1.0)
            mix.pan = value;
        else
            ++unreadable;
    }
    mix.color = readMorningDawColor (element, "color", unreadable);
    mix.mute = flagMember (element, "mute", unreadable);
    mix.solo = flagMember (element, "solo", unreadable);
    // -1 stands for no routing to another track; any other integer sets the flag. The target
    // itself is not kept.
    if (const auto out = jsonInt (member (element, "audio_out_track")); out && *out != -1)
        mix.routedToTrack = true;
    return mix;
}

// A missing or non-string name gives an empty one and is not counted, unlike the texts read
// through textOrEmpty.
std::string trackName (const JsonValue& song, std::int64_t slot)
{
    const auto list = arrayMember (song, "track_mix");
    if (! list || slot < 0 || (std::uint64_t) slot >= list->size())
        return {};
    const auto name = jsonString (member ((*list)[(std::size_t) slot], "name"));
    return name.has_value() ? std::string (*name) : std::string();
}

// Turns 24 hex digits into three four-character codes: "617566784142434431323334" becomes
// "au:aufx:ABCD:1234". Another length, a character that is no hex digit, or a byte outside
// printable ASCII gives an empty string.
std::string auId (const std::string& text)
{
    if (text.size() != 24)
        return {};
    std::string out = "au:";
    for (int run = 0; run < 3; ++run)
    {
        if (run > 0)
            out += ':';
        for (int i = 0; i < 4; ++i)
        {
            int byte = 0;
            for (int d = 0; d < 2; ++d)
            {
                // Each run covers 8 digits and each byte 2, so run 1, byte 2, second digit is
                // index 8 + 4 + 1 = 13.
                const auto c = text[(std::size_t) (run * 8 + i * 2 + d)];
                int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
                if (digit < 0)
                    return {};
                byte = byte * 16 + digit;
            }
            if (byte < 32 || byte > 126)
                return {};
            out += (char) byte;
        }
    }
    return out;
}

// Needs a non-empty name and an integer kind, even for a plug-in that is then identified by
// clap_id. Track, role, slot and the enabled flag are not known here; the caller sets them.
std::optional<MorningDawDevice> readDevice (const JsonValue& value)
{
    const auto name = jsonString (member (value, "name"));
    const auto kind = jsonInt (member (value, "kind"));
    if (! name || name->empty() || ! kind)
        return std::nullopt;
    MorningDawDevice device;
    device.name = *name;
    const auto clap = jsonString (member (value, "clap_id"));
    if (clap.has_value() && ! clap->empty())
    {
        const std::string id (*clap);
        // The prefix of clap_id decides the format, and an id with neither prefix is taken as
        // CLAP. A malformed VST3 or AU id leaves pluginId empty but keeps the device, so its name
        // and state still reach the result.
        if (id.rfind ("vst3:", 0) == 0)
        {
            device.format = "vst3";
            // 37 is the 5 characters of "vst3:" plus 32 more. Just the length is checked, not the
            // characters.
            device.pluginId = id.size() == 37 ? id : std::string();
        }
        else if (id.rfind ("au:", 0) == 0)
        {
            device.format = "au";
            device.pluginId = auId (id.substr (3));
        }
        else
        {
            device.format = "clap";
            device.pluginId = "clap:" + id;
        }
        // The plug-in's own name replaces the device name read above, unless it is empty.
        if (const auto pluginName = jsonString (member (value, "plugin_name")); pluginName.has_value() && ! pluginName->empty())
            device.name = *pluginName;
        if (const auto vendor = jsonString (member (value, "plugin_vendor")))
            device.vendor = *vendor;
        if (const auto state = jsonString (member (value, "clap_state")))
            device.state = *state;
    }
    else
    {
        // Without a clap_id the device is a built-in one, named by its kind number: kind 3 gives
        // "builtin:morningdaw:3".
        device.format = "builtin";
        device.pluginId = "builtin:morningdaw:" + std::to_string (*kind);
    }
    return device;
}

void readEffectChain (const JsonValue* chain, std::int64_t track, std::vector<MorningDawDevice>& devices,
                      std::int64_t& unreadable)
{
    if (chain == nullptr || chain->kind() != JsonValue::kindArray)
        return;
    for (std::size_t j = 0; j < chain->items().size(); ++j)
    {
        auto device = readDevice (chain->items()[j]);
        if (! device)
        {
            ++unreadable;
            continue;
        }
        device->track = track;
        device->role = "audioFX";
        // The slot is the position in the file's chain, counting entries that could not be read:
        // if the second of three fails, the others keep slots 0 and 2. The minimum keeps the index
        // within 32 signed bits.
        device->slot = (std::int32_t) std::min<std::size_t> (j, 0x7FFFFFFF);
        // If "on" is missing or no integer, enabled stays unset, which is different from off.
        if (const auto on = jsonInt (member (chain->items()[j], "on")))
            device->enabled = *on != 0;
        devices.push_back (std::move (*device));
    }
}

// Appends instruments first, then the effect chains of the tracks, then the master chain with
// track -1. The index in track_inst and in track_dsp is the track slot.
void readDevices (const JsonValue& song, std::vector<MorningDawDevice>& devices, std::int64_t& unreadable)
{
    const auto instruments = arrayMember (song, "instruments");
    const auto assignments = arrayMember (song, "track_inst");
    if (instruments.has_value() && assignments.has_value())
    {
        const auto on = arrayMember (song, "track_instrument_dev");
        for (std::size_t i = 0; i < assignments->size(); ++i)
        {
            const auto b = jsonInt (&(*assignments)[i]);
            // Assignments count from 1, so 1 is instruments[0]. Zero, a negative or a number past
            // the end means no instrument for this track and is not counted.
            if (! b || *b < 1 || (std::uint64_t) *b > instruments->size())
                continue;
            auto device = readDevice ((*instruments)[(std::size_t) (*b - 1)]);
            if (! device)
            {
                ++unreadable;
                continue;
            }
            device->track = (std::int64_t) i;
            device->role = "instrument";
            // track_instrument_dev may be absent or shorter than the assignments; the tracks it
            // does not cover keep enabled unset.
            if (on.has_value() && on->size() > i)
                if (const auto value = jsonInt (member ((*on)[i], "on")))
                    device->enabled = *value != 0;
            devices.push_back (std::move (*device));
        }
    }
    if (const auto chains = arrayMember (song, "track_dsp"))
        for (std::size_t i = 0; i < chains->size(); ++i)
            readEffectChain (&(*chains)[i], (std::int64_t) i, devices, unreadable);
    readEffectChain (member (song, "master_dsp"), -1, devices, unreadable);
}

// All or nothing: one missing or out-of-range required value refuses the clip. The caller counts
// that refusal, so the counter passed in is used here only for an invalid name.
std::optional<MorningDawAudioClip> readAudioClip (const JsonValue& value, std::size_t assets, std::int64_t& unreadable)
{
    const auto track = jsonInt (member (value, "t"));
    const auto asset = jsonInt (member (value, "a"));
    const auto start = finite (member (value, "start"));
    const auto length = finite (member (value, "len"));
    const auto offset = finite (member (value, "off"));
    const auto rate = finite (member (value, "rate"));
    const auto semis = finite (member (value, "semis"));
    const auto gain = finite (member (value, "gain"));
    const auto mute = jsonBool (member (value, "mute"));
    const auto reversed = jsonBool (member (value, "rev"));
    const auto inverted = jsonBool (member (value, "inv"));
    // Rate and length must be above 0, while start, offset and gain may be 0.
    if (! track || *track < 0 || ! asset || *asset < 0 || ! start || *start < 0.0 || ! length || ! (*length > 0.0) || ! offset
        || *offset < 0.0 || ! rate || ! (*rate > 0.0) || ! semis || ! gain || *gain < 0.0 || ! mute || ! reversed || ! inverted)
        return std::nullopt;
    // These two may be absent, but if present they must be valid, even in a clip that does not use
    // them.
    double transpose = 0.0;
    double warpScale = 1.0;
    if (const auto* t = member (value, "transpose"))
    {
        const auto read = finite (t);
        if (! read)
            return std::nullopt;
        transpose = *read;
    }
    if (const auto* w = member (value, "warp_scale"))
    {
        const auto read = finite (w);
        if (! read || ! (*read > 0.0))
            return std::nullopt;
        warpScale = *read;
    }
    MorningDawAudioClip clip;
    clip.track = *track;
    clip.start = *start;
    clip.length = *length;
    clip.offset = *offset;
    clip.gain = *gain;
    clip.muted = *mute;
    clip.reversed = *reversed;
    clip.inverted = *inverted;
    // Twelve semitones double the speed: rate 1 with semis 12 gives 2.0, and with semis -12 gives
    // 0.5.
    clip.speed = *rate * std::pow (2.0, *semis / 12.0);
    clip.name = textOrEmpty (value, "name", 1000, false, unreadable);
    clip.asset = *asset;
    // A warp source other than the clip's own asset means the clip was made from that source. The
    // record then points to the source and keeps transpose and warpScale. Such a clip must have
    // rate 1 and semis 0, or it is refused.
    if (const auto source = jsonInt (member (value, "warp_source")); source && *source != *asset)
    {
        if (*rate != 1.0 || *semis != 0.0 || *source < 0)
            return std::nullopt;
        clip.asset = *source;
        clip.warped = true;
        clip.transpose = transpose;
        clip.warpScale = warpScale;
    }
    // Extreme semis can push the power to infinity or down to 0, hence the check on the product.
    // The asset is tested last because warp_source may have replaced it; both candidates are known
    // not to be negative, so the cast holds.
    if (! std::isfinite (clip.speed) || ! (clip.speed > 0.0) || (std::uint64_t) clip.asset >= assets)
        return std::nullopt;
    return clip;
}

void readAudio (const JsonValue& song, std::optional<std::size_t> trackLimit, MorningDawSong& result)
{
    const auto assets = arrayMember (song, "audio_assets");
    const auto clips = arrayMember (song, "audio_clips");
    // Clips need the asset list and the other way round. A song with neither member simply has no
    // audio, while one usable list without the other counts as a single unreadable part.
    if (! assets || ! clips)
    {
        if (member (song, "audio_assets") != nullptr || member (song, "audio_clips") != nullptr)
            ++result.unreadableParts;
        return;
    }
    for (const auto& asset : *assets)
    {
        MorningDawAudioAsset entry;
        if (const auto path = jsonString (member (asset, "path")))
            entry.path = *path;
        if (const auto factory = jsonString (member (asset, "factory")))
            entry.factory = *factory;
        // Stored even when the path is missing, because clips refer to assets by index and
        // skipping one would shift all later ones. Clips that use an entry without a path are
        // refused below.
        result.audioAssets.push_back (std::move (entry));
    }
    for (const auto& value : *clips)
    {
        auto clip = readAudioClip (value, result.audioAssets.size(), result.unreadableParts);
        if (! clip || result.audioAssets[(std::size_t) clip->asset].path.empty()
            || (trackLimit && (std::uint64_t) clip->track >= *trackLimit))
        {
            ++result.unreadableParts;
            continue;
        }
        result.audioClips.push_back (std::move (*clip));
    }
}

void readMarkers (const JsonValue& song, MorningDawSong& result)
{
    const auto markers = arrayMember (song, "markers");
    if (! markers)
        return;
    for (const auto& value : *markers)
    {
        const auto start = finite (member (value, "start"));
        if (! start || *start < 0.0)
        {
            ++result.unreadableParts;
            continue;
        }
        const auto name = jsonString (member (value, "name"));
        result.markers.push_back ({ *start, name.has_value() ? std::string (*name) : std::string() });
    }
    // Stable, so markers at the same row stay in file order.
    std::stable_sort (result.markers.begin(), result.markers.end(),
                      [] (const MorningDawMarker& a, const MorningDawMarker& b) { return a.start < b.start; });
}
} // namespace

std::optional<std::string> morningDawMemberText (const JsonValue& object, const char* key, std::size_t limit,
                                                 bool allowLineBreaks, bool& invalid)
{
    // Cleared first, so an absent member reports false whatever the caller's variable held.
    invalid = false;
    const auto* value = object.member (key);
    if (value == nullptr)
        return std::nullopt;
    const auto text = jsonString (value);
    if (! text || text->size() > limit)
    {
        invalid = true;
        return std::nullopt;
    }
    for (const auto c : *text)
    {
        // Without the cast, bytes from 128 up, as in UTF-8 text, could be negative where char is
        // signed and would fail the test for control bytes.
        const auto byte = (unsigned char) c;
        const bool lineBreak = byte == 9 || byte == 10 || byte == 13;
        if ((byte < 32 && ! (allowLineBreaks && lineBreak)) || byte == 127)
        {
            invalid = true;
            return std::nullopt;
        }
    }
    return std::string (*text);
}

std::optional<std::string> readMorningDawColor (const JsonValue& object, const char* key, std::int64_t& unreadable)
{
    const auto* value = object.member (key);
    if (value == nullptr)
        return std::nullopt;
    const auto integer = jsonInt (value);
    if (! integer)
    {
        ++unreadable;
        return std::nullopt;
    }
    // A negative integer turns into a huge unsigned one and fails the upper bound below. Zero
    // means no colour and is not counted.
    const auto bits = (std::uint64_t) *integer;
    if (bits == 0)
        return std::nullopt;
    if (bits > 0xFFFFFFFFull || bits < 0xFF000000ull)
    {
        ++unreadable;
        return std::nullopt;
    }
    static const char* digits = "0123456789abcdef";
    std::string text = "#";
    // Red is the lowest byte, so the bytes come out from low to high: 0xFF3366CC gives "#cc6633".
    for (int shift : { 0, 8, 16 })
    {
        const auto byte = (bits >> shift) & 0xFF;
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

// Never fails as a whole: a song that cannot be read further comes back with what was found so
// far, and its losses in the counters.
MorningDawSong readMorningDawSong (const JsonValue& song)
{
    MorningDawSong result;
    if (const auto bpm = jsonNumber (song.member ("bpm")); bpm && *bpm > 0.0)
        result.bpm = bpm;
    result.title = textOrEmpty (song, "title", 1000, false, result.unreadableParts);
    // The placeholder title is treated as no title.
    if (result.title == "Untitled")
        result.title.clear();
    result.author = textOrEmpty (song, "author", 1000, false, result.unreadableParts);
    result.description = textOrEmpty (song, "description", 10000, true, result.unreadableParts);

    const auto lpb = jsonNumber (song.member ("lpb"));
    // Rows cannot be turned into beats without this value, so reading stops here. The song keeps
    // its texts and tempo but has no tracks, which makes chooseMorningDawSong pass over it. The
    // negated comparison also catches NaN.
    if (! lpb || ! (*lpb >= 1.0))
    {
        ++result.unreadableParts;
        return result;
    }
    result.linesPerBeat = *lpb;

    // Holds references to the counters in result, so what the pattern readers add lands there
    // directly. Both get the same state and so draw on one note budget; giving each its own would
    // double the limit.
    MorningDawSongState state { result.unreadableParts, result.invalidNotes, result.playsOverBudget, importNoteBudget };
    const auto arrangement = readMorningDawArrangementClips (song, result.unreadableParts);
    MorningDawClipMap clips;
    readMorningDawPatternOrder (song, arrangement, clips, state);
    applyMorningDawStudioPatterns (song, arrangement, clips, state);

    // The length of track_ids bounds the valid slots for note and audio clips. Without that list
    // there is no upper limit.
    std::optional<std::size_t> trackLimit;
    if (const auto ids = arrayMember (song, "track_ids"))
        trackLimit = ids->size();
    readAudio (song, trackLimit, result);
    readMarkers (song, result);
    readDevices (song, result.devices, result.unreadableParts);

    for (auto& [slot, list] : clips)
    {
        if (trackLimit && (slot < 0 || (std::uint64_t) slot >= *trackLimit))
        {
            // Counts once for the slot, however many clips it held.
            ++result.unreadableParts;
            continue;
        }
        for (auto& clip : list)
            std::stable_sort (clip.notes.begin(), clip.notes.end(),
                              [] (const MorningDawNote& a, const MorningDawNote& b) { return a.position < b.position; });
        std::stable_sort (list.begin(), list.end(),
                          [] (const MorningDawClip& a, const MorningDawClip& b) { return a.start < b.start; });
        MorningDawTrack track;
        track.slot = slot;
        track.clips = std::move (list);
        track.name = trackName (song, slot);
        track.mix = readTrackMix (song, slot, result.unreadableParts);
        result.tracks.push_back (std::move (track));
    }
    // Seeded with the tracks that have note clips. insert reports true only for a slot not seen
    // yet, so two audio clips on one new slot create one track, and its mixer values are read, and
    // their errors counted, once.
    std::set<std::int64_t> slots;
    for (const auto& track : result.tracks)
        slots.insert (track.slot);
    for (const auto& clip : result.audioClips)
        if (slots.insert (clip.track).second)
        {
            MorningDawTrack track;
            track.slot = clip.track;
            track.name = trackName (song, clip.track);
            track.mix = readTrackMix (song, clip.track, result.unreadableParts);
            result.tracks.push_back (std::move (track));
        }
    // The audio-only tracks were appended at the end and have to be sorted in among the others by
    // slot.
    std::stable_sort (result.tracks.begin(), result.tracks.end(),
                      [] (const MorningDawTrack& a, const MorningDawTrack& b) { return a.slot < b.slot; });
    return result;
}

MorningDawParse parseMorningDawProject (const void* bytes, std::size_t length)
{
    MorningDawParse parse;
    auto root = readMorningDawHeader (bytes, length);
    if (! root)
    {
        parse.error = "Not a MorningDAW project";
        return parse;
    }
    MorningDawProject project;
    project.version = *jsonInt (root->member ("version"));
    // A missing or negative value leaves activeSong at 0, the first song. An index past the end is
    // kept; chooseMorningDawSong deals with it.
    if (const auto active = jsonInt (root->member ("active_song")); active && *active >= 0)
        project.activeSong = *active;
    // Each entry is stored, even one without usable content, so that activeSong still points to
    // the right song. If songs is no array the project is returned without songs and without an
    // error.
    if (const auto* songs = root->member ("songs"); songs != nullptr && songs->kind() == JsonValue::kindArray)
        for (const auto& song : songs->items())
            project.songs.push_back (readMorningDawSong (song));
    parse.project = std::move (project);
    return parse;
}

// The numbering skips 1: column 0 gives "note" and column 1 gives "note2".
std::string morningDawNoteKey (int column)
{
    return column == 0 ? std::string ("note") : "note" + std::to_string (column + 1);
}

} // namespace sarnik
