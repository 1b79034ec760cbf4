/*
 * Reads an XML session by walking its element tree from the root down. parseAuditionSession checks
 * the frame first (root name, session element, sample rate), then takes the version, because the
 * version decides how effect racks are read, and then goes through tracks, files and the XMP text.
 * The smaller functions each answer one question about one element and report a missing or odd
 * value as empty or false, so a damaged detail costs that detail and not the session. Effects pass
 * through readEffectsRack, which sorts component ids into built-in GUIDs and, in the newer layout,
 * VST3 or Audio Unit ids.
 */
#include "Core/Readers/Audition/AuditionSesx.h"

#include "Core/Formats/NumberText.h"
#include "Core/Formats/XmlLoader.h"

#include <cstring>

namespace sarnik
{
namespace
{
const char* const notSession = "not an Audition session";
const char* const notReadable = "Audition session not readable";

bool isHex (char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Relies on isHex having accepted the character, and on the ASCII order of digits, then capitals,
// then small letters: 'B' is above '9' and below 'a', so it gives 11.
int hexValue (char c)
{
    return c <= '9' ? c - '0' : (c >= 'a' ? c - 'a' + 10 : c - 'A' + 10);
}

// Accepts the bare 8-4-4-4-12 form with dashes at offsets 8, 13, 18 and 23. A GUID in braces has
// 38 characters and fails the length test.
bool isGuid (std::string_view text)
{
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < 36; ++i)
    {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !isHex (text[i]))
            return false;
    }
    return true;
}

bool printable (unsigned char c)
{
    return c >= 0x20 && c <= 0x7E;
}

AuditionParseResult failed (const char* error)
{
    AuditionParseResult result;
    result.error = error;
    return result;
}

// Nothing is returned when the element is missing, while an empty name element gives an empty
// string, so the caller can tell the two apart.
std::optional<std::string> trackName (const XmlNode& track)
{
    const auto* parameters = findChild (track, "trackParameters");
    const auto* name = parameters == nullptr ? nullptr : findChild (*parameters, "name");
    return name == nullptr ? std::nullopt : std::optional<std::string> (name->text);
}
} // namespace

std::optional<std::int64_t> readIntegerAttribute (const XmlNode& element, std::string_view name)
{
    const auto* value = findAttribute (element, name);
    if (value == nullptr || value->empty())
        return std::nullopt;
    std::string_view digits (*value);
    const bool negative = digits[0] == '-';
    if (negative)
        digits.remove_prefix (1);
    if (digits.empty())
        return std::nullopt;
    // The magnitude is gathered unsigned because the lowest 64-bit value has a magnitude of 2^63,
    // one more than the highest positive value.
    std::uint64_t magnitude = 0;
    for (const char c : digits)
    {
        // Tests before multiplying, so that magnitude * 10 + digit can reach 2^63 but not pass it.
        // With 922337203685477580 gathered so far, a final 8 is taken and a final 9 is refused.
        if (c < '0' || c > '9' || magnitude > (9223372036854775808ull - (std::uint64_t) (c - '0')) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + (std::uint64_t) (c - '0');
    }
    // 2^63 has no positive signed form to negate, so it maps straight to INT64_MIN.
    if (negative)
        return magnitude == 9223372036854775808ull ? INT64_MIN : -(std::int64_t)magnitude;
    if (magnitude > (std::uint64_t)INT64_MAX)
        return std::nullopt;
    return (std::int64_t)magnitude;
}

std::string attributeOrEmpty (const XmlNode& element, std::string_view name)
{
    return attributeText (element, name).value_or (std::string());
}

// Searches the components with the given id in document order, and the first parameter with the
// wanted name decides. A matching component that lacks the parameter does not end the search; a
// later one with the same id may still have it.
std::optional<double> readTrackParameter (const XmlNode& track, std::string_view componentId,
                                          std::string_view parameterName)
{
    const auto* parameters = findChild (track, "trackAudioParameters");
    if (parameters == nullptr)
        return std::nullopt;
    for (const auto& component : parameters->children)
    {
        // attributeOrEmpty gives the same empty string for a missing and an empty id, so the extra
        // test keeps an element without the attribute from matching an empty search text.
        if (component.name != "component" || attributeOrEmpty (component, "id") != componentId ||
            findAttribute (component, "id") == nullptr)
            continue;
        for (const auto& parameter : component.children)
        {
            if (parameter.name != "parameter" || attributeOrEmpty (parameter, "name") != parameterName ||
                findAttribute (parameter, "name") == nullptr)
                continue;
            // A parameter with keyframes has no single value for the whole track, so it is
            // reported as absent and its stored parameterValue is not used.
            if (findChild (parameter, "parameterKeyframes") != nullptr)
                return std::nullopt;
            const auto* value = findAttribute (parameter, "parameterValue");
            return value == nullptr ? std::nullopt : parseNumberText (*value);
        }
    }
    return std::nullopt;
}

// The fader value is passed on when the static gain beside it is exactly 1. With another gain, or
// none that can be read, the volume alone would not tell the track's level, so it stays unset.
std::optional<double> readTrackVolume (const XmlNode& track)
{
    const auto gain = readTrackParameter (track, "trackFader", "static gain");
    if (!gain || *gain != 1.0)
        return std::nullopt;
    return readTrackParameter (track, "trackFader", "volume");
}

std::string readTrackOutputId (const XmlNode& track)
{
    const auto* parameters = findChild (track, "trackAudioParameters");
    const auto* output = parameters == nullptr ? nullptr : findChild (*parameters, "trackOutput");
    // An outputID counts as a track reference when the type says "trackID"; an output of another
    // type gives an empty id.
    if (output == nullptr || attributeOrEmpty (*output, "type") != "trackID" ||
        findAttribute (*output, "type") == nullptr)
        return {};
    return attributeOrEmpty (*output, "outputID");
}

bool isClipMuted (const XmlNode& clip)
{
    for (const auto& component : clip.children)
    {
        if (component.name != "component" || attributeOrEmpty (component, "id") != "clipMute")
            continue;
        // The first "mute" parameter settles the answer, and its value must be the exact text "1".
        // This differs from a track's mute, which is parsed as a number.
        for (const auto& parameter : component.children)
            if (parameter.name == "parameter" && attributeOrEmpty (parameter, "name") == "mute" &&
                findAttribute (parameter, "name") != nullptr)
                return attributeOrEmpty (parameter, "parameterValue") == "1" &&
                       findAttribute (parameter, "parameterValue");
    }
    return false;
}

bool isRackBypassed (const XmlNode& rack)
{
    // The first rackMix component decides. Without one, or without its powered attribute, the rack
    // counts as active.
    for (const auto& component : rack.children)
        if (component.name == "component" && attributeOrEmpty (component, "id") == "rackMix")
            return attributeOrEmpty (component, "powered") == "false";
    return false;
}

// Each of the three decimals is a 32-bit number holding four characters, highest byte first:
// 1635083896 is 0x61756678 and gives "aufx". Text that is not three such numbers yields "unknown";
// numbers with an unprintable byte still yield "au", but with an empty id.
std::pair<std::string, std::string> auPluginId (std::string_view text)
{
    const std::pair<std::string, std::string> unknown{"unknown", ""};
    const auto first = text.find (' ');
    const auto second = first == std::string_view::npos ? first : text.find (' ', first + 1);
    // Exactly two spaces must be present. Two spaces in a row pass this test but leave an empty
    // part, which the loop below refuses.
    if (second == std::string_view::npos || text.find (' ', second + 1) != std::string_view::npos)
        return unknown;
    const std::string_view parts[] = {text.substr (0, first), text.substr (first + 1, second - first - 1),
                                      text.substr (second + 1)};
    std::string codes;
    for (const auto part : parts)
    {
        if (part.empty())
            return unknown;
        std::uint64_t value = 0;
        for (const char c : part)
        {
            if (c < '0' || c > '9')
                return unknown;
            value = value * 10 + (std::uint64_t) (c - '0');
            // Tested after each digit, so the value stays within 32 bits between steps and the
            // 64-bit sum cannot wrap, however long the text is.
            if (value > 0xFFFFFFFFu)
                return unknown;
        }
        for (int shift = 24; shift >= 0; shift -= 8)
            codes += (char)((value >> shift) & 0xFF);
    }
    for (const char c : codes)
        if (!printable ((unsigned char)c))
            return {"au", ""};
    return {"au", "au:" + codes.substr (0, 4) + ":" + codes.substr (4, 4) + ":" + codes.substr (8, 4)};
}

std::pair<std::string, std::string> pluginIdFromComponentId (std::string_view text)
{
    const std::pair<std::string, std::string> unknown{"unknown", ""};
    if (text.substr (0, 2) == "4:")
        return auPluginId (text.substr (2));
    if (text.substr (0, 2) != "3:")
        return unknown;
    const auto rest = text.substr (2);
    // Four groups of 8 hex digits with 3 single spaces between them make 32 + 3 = 35 characters.
    if (rest.size() != 35)
        return unknown;
    unsigned char bytes[16];
    std::size_t count = 0;
    for (std::size_t group = 0; group < 4; ++group)
    {
        // A group and its space take 9 characters, so the groups start at 0, 9, 18 and 27. The
        // last group has no space after it, and index 35 would lie outside the text.
        const auto at = group * 9;
        if (group < 3 && rest[at + 8] != ' ')
            return unknown;
        for (std::size_t k = 0; k < 8; k += 2)
        {
            if (!isHex (rest[at + k]) || !isHex (rest[at + k + 1]))
                return unknown;
            bytes[count++] = (unsigned char)(hexValue (rest[at + k]) * 16 + hexValue (rest[at + k + 1]));
        }
    }
    static const unsigned char juceHead[] = {0xAB, 0xCD, 0xEF, 0x01, 0x91, 0x82, 0xFA, 0xEB};
    // The id is passed on for two byte patterns: the fixed eight-byte head above, or "VST"
    // followed by four printable characters and nine bytes that are printable or zero. Anything
    // else is still reported as "vst3", but with an empty id.
    bool known = std::memcmp (bytes, juceHead, 8) == 0;
    if (!known && bytes[0] == 'V' && bytes[1] == 'S' && bytes[2] == 'T')
    {
        known = true;
        for (int i = 3; i <= 6; ++i)
            known = known && printable (bytes[i]);
        for (int i = 7; i <= 15; ++i)
            known = known && (printable (bytes[i]) || bytes[i] == 0);
    }
    if (!known)
        return {"vst3", ""};
    static const char* digits = "0123456789ABCDEF";
    std::string id = "vst3:";
    // The digits are written again from the bytes in capitals, so component ids that differ in
    // letter case give the same plugin id.
    for (const auto byte : bytes)
    {
        id += digits[byte >> 4];
        id += digits[byte & 15];
    }
    return {"vst3", id};
}

void readEffectsRack (const XmlNode& element, std::vector<AuditionEffect>& out, std::optional<std::int64_t> owner,
                      std::int64_t* counter, bool newRackLayout)
{
    const auto* rack = findChild (element, "effectsRack");
    if (rack == nullptr)
        return;
    const bool bypassed = newRackLayout && isRackBypassed (*rack);
    for (const auto& slot : rack->children)
    {
        if (slot.name != "slot")
            continue;
        // The index must be an integer from 0 to 15, which also makes the later narrowing to 32
        // bits lossless. A slot that fails this, or has no component, is left out of both the list
        // and the count.
        const auto slotIndex = readIntegerAttribute (slot, "slotIndex");
        if (!slotIndex || *slotIndex < 0 || *slotIndex > 15)
            continue;
        const auto* component = findChild (slot, "component");
        if (component == nullptr)
            continue;
        // Counted before the name test at the end, so an effect without a name raises the count
        // although it is not stored.
        if (counter != nullptr)
            ++*counter;

        AuditionEffect effect;
        effect.trackIndex = owner;
        effect.slot = (std::int32_t)*slotIndex;
        // A bypassed rack overrides the slots' own switches. Otherwise powered is set for the
        // exact texts "true" and "false" and stays unset for a missing or different value.
        if (bypassed)
            effect.powered = false;
        else if (const auto* powered = findAttribute (slot, "powered"))
        {
            if (*powered == "true")
                effect.powered = true;
            else if (*powered == "false")
                effect.powered = false;
        }
        effect.name = attributeOrEmpty (*component, "name");
        const auto componentId = attributeOrEmpty (*component, "componentID");
        // The GUID test comes first because built-in effects are recognised this way in both rack
        // layouts; the prefixed forms are read for plugin ids in the newer one alone.
        if (isGuid (componentId))
        {
            effect.kind = "builtin";
            effect.pluginId = "builtin:audition:" + componentId;
        }
        else if (newRackLayout)
        {
            std::tie (effect.kind, effect.pluginId) = pluginIdFromComponentId (componentId);
            // The preset text is kept even when the plugin id came back empty, as long as the kind
            // is known.
            if (effect.kind == "vst3" || effect.kind == "au")
                if (const auto* chunk = findChild (*component, "presetChunkData"))
                    effect.state = chunk->text;
        }
        else if (componentId.substr (0, 2) == "3:" || componentId.substr (0, 2) == "2:")
            effect.kind = "unknown";
        if (!effect.name.empty())
            out.push_back (std::move (effect));
    }
}

AuditionParseResult parseAuditionSession (const void* bytes, std::size_t length)
{
    // A null pointer is accepted together with length 0 and read as empty text; with any other
    // length there is nothing to copy from.
    if (bytes == nullptr && length != 0)
        return failed (notReadable);
    std::string text (bytes == nullptr ? "" : static_cast<const char*> (bytes), length);
    const std::string doctype = "<!DOCTYPE sesx>";
    // The copy is overwritten with blanks of the same length, so the parser does not meet the
    // declaration and the positions of the other bytes do not move. This affects the first
    // occurrence of this exact spelling.
    if (const auto at = text.find (doctype); at != std::string::npos)
        std::fill (text.begin() + (std::ptrdiff_t)at, text.begin() + (std::ptrdiff_t) (at + doctype.size()), ' ');

    const auto loaded = parseXmlBytes (text.data(), text.size());
    if (!loaded.root)
        return failed (notReadable);
    const auto& root = *loaded.root;
    // A well-formed document with another root is the one case reported as not being a session;
    // the other failures say that it is not readable.
    if (root.name != "sesx")
        return failed (notSession);
    const auto* sessionNode = findChild (root, "session");
    if (sessionNode == nullptr)
        return failed (notReadable);
    const auto rate = readIntegerAttribute (*sessionNode, "sampleRate");
    // Zero and negative rates are refused here, so later code can divide by the rate.
    if (!rate || *rate <= 0)
        return failed (notReadable);

    AuditionParseResult result;
    auto& session = result.session;
    session.sampleRate = *rate;
    session.application = "Adobe Audition";
    session.appVersion = attributeOrEmpty (*sessionNode, "appVersion");
    if (session.appVersion.empty())
        session.appVersion = attributeOrEmpty (root, "appVersion");
    // Must be known before the tracks are read. "26.5" and "26.5.1" select the newer layout, while
    // "26.50" and "26.6" do not, since the dot after the 5 is part of the comparison.
    const bool newRackLayout = session.appVersion == "26.5" || session.appVersion.rfind ("26.5.", 0) == 0;

    if (const auto* state = findChild (*sessionNode, "sessionState"))
        if (const auto* format = findChild (*state, "timeFormatState"))
            session.timeFormat.assign (format->attributes.begin(), format->attributes.end());

    if (const auto* tracks = findChild (*sessionNode, "tracks"))
        for (const auto& track : tracks->children)
        {
            if (track.name == "audioTrack")
            {
                AuditionTrack audio;
                audio.id = attributeOrEmpty (track, "id");
                audio.outputId = readTrackOutputId (track);
                audio.name = trackName (track);
                audio.volume = readTrackVolume (track);
                audio.pan = readTrackParameter (track, "trackPan", "Balance");
                // An absent value compares unequal to 1.0, so a track with a missing, unreadable
                // or keyframed mute counts as not muted.
                audio.muted = readTrackParameter (track, "trackMute", "mute") == 1.0;
                // The size before the push is the index this track is about to get. Buses go to
                // their own list and do not use up a number, so owner indexes match positions in
                // audioTracks.
                readEffectsRack (track, audio.effects, (std::int64_t)session.audioTracks.size(), nullptr,
                                 newRackLayout);
                for (const auto& clipNode : track.children)
                {
                    if (clipNode.name != "audioClip")
                        continue;
                    std::vector<AuditionEffect> scratch;
                    // Clip effects are wanted as a count, so the filled list is thrown away with
                    // each clip. The layout flag is false because it does not affect counting.
                    readEffectsRack (clipNode, scratch, std::nullopt, &session.clipEffectCount, false);
                    AuditionClip clip;
                    // Each position is read on its own, so one unreadable number leaves that field
                    // empty and the clip is still kept with the rest.
                    clip.start = readIntegerAttribute (clipNode, "startPoint");
                    clip.end = readIntegerAttribute (clipNode, "endPoint");
                    clip.sourceIn = readIntegerAttribute (clipNode, "sourceInPoint");
                    clip.sourceOut = readIntegerAttribute (clipNode, "sourceOutPoint");
                    clip.fileId = attributeOrEmpty (clipNode, "fileID");
                    clip.name = attributeOrEmpty (clipNode, "name");
                    clip.looped = attributeOrEmpty (clipNode, "looped") == "true";
                    // The presence of the element is enough; its content is not looked at.
                    clip.stretched = findChild (clipNode, "clipStretch") != nullptr;
                    clip.muted = isClipMuted (clipNode);
                    audio.clips.push_back (std::move (clip));
                }
                session.audioTracks.push_back (std::move (audio));
            }
            else if (track.name == "busTrack" || track.name == "masterTrack")
            {
                AuditionBus bus;
                bus.id = attributeOrEmpty (track, "id");
                bus.kind = track.name == "busTrack" ? "submix" : "master";
                bus.outputId = readTrackOutputId (track);
                bus.volume = readTrackVolume (track);
                bus.pan = readTrackParameter (track, "trackPan", "Balance");
                bus.muted = readTrackParameter (track, "trackMute", "mute") == 1.0;
                bus.name = trackName (track).value_or (std::string());
                session.buses.push_back (std::move (bus));
            }
        }

    // The file list is a child of the root, beside the session element, whereas the XMP packet
    // below is looked up inside the session. Entries with missing attributes are kept with empty
    // texts.
    if (const auto* files = findChild (root, "files"))
        for (const auto& file : files->children)
            if (file.name == "file")
                session.files.push_back ({attributeOrEmpty (file, "id"), attributeOrEmpty (file, "absolutePath"),
                                          attributeOrEmpty (file, "relativePath")});

    if (const auto* xmp = findChild (*sessionNode, "xmpMetadata"))
        session.xmpPacket = xmp->text;
    // Set last: the early returns above go through failed(), which leaves ok false and fills the
    // error text.
    result.ok = true;
    return result;
}

} // namespace sarnik
