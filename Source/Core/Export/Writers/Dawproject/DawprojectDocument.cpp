/*
 * Builds the whole project element from a timeline, and separately its metadata, and offers the
 * id, number and text helpers that the device writer uses too. References fix the order of work:
 * mixer channels get their ids first, then tracks are written with devices, mixer values and
 * sends, and only then are destinations that name tracks filled in, when every receiver has an id.
 * Clips and automation lanes come after that, aimed at the ids remembered in MixerIds. One counter
 * numbers all elements, so moving a step renumbers what follows. What the format cannot hold is
 * added to the result as an omission while the writing goes on.
 */
#include "Core/Export/Writers/Dawproject/DawprojectDocument.h"

#include "Core/Export/ExportTempoMap.h"
#include "Core/Export/ExportTimelineBuild.h"
#include "Core/Export/Writers/Dawproject/DawprojectClips.h"
#include "Core/Export/Writers/Dawproject/DawprojectDevices.h"
#include "Core/Formats/NumberText.h"
#include "Core/Media/SampleFormats.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace sarnik
{
namespace
{

// The reason is looked up for translation here, so callers pass the plain English literal. The
// third field, the place, stays empty.
void omit (ProjectWriteResult& result, const std::string& item, const char* reason)
{
    result.omissions.push_back ({ item, juce::translate (reason).toStdString(), {} });
}

bool isOneOf (const std::string& text, std::initializer_list<std::string_view> values)
{
    for (auto value : values)
        if (text == value)
            return true;
    return false;
}

/** Channel id by channel key; the first channel of a key keeps it. */
using ChannelIds = std::map<std::string, juce::String>;

// Writes one mixer channel straight under Structure. channelIds must already hold the ids of all
// channels; a destination that names a track is not found in it and is filled in later by
// writeDawprojectDocument. Pan and volume are passed on as the source's text, without the limit
// that track volumes get.
juce::XmlElement& addExtraChannel (juce::XmlElement& structure, const ProjectChannel& channel, const juce::String& id,
                      const ChannelIds& channelIds, std::int32_t& ids)
{
    auto& element = *structure.createNewChildElement ("Channel");
    element.setAttribute ("id", id);
    if (channel.name)
        element.setAttribute ("name", dawprojectText (*channel.name));
    // The schema knows five mixer roles; any other text would make the file invalid.
    if (channel.role && isOneOf (*channel.role, { "regular", "master", "effect", "submix", "vca" }))
        element.setAttribute ("role", dawprojectText (*channel.role));
    if (channel.color)
        element.setAttribute ("color", dawprojectText (*channel.color));
    // A key that leads back to this same channel is dropped, as the channel would otherwise feed
    // itself.
    if (channel.destination)
        if (const auto found = channelIds.find (*channel.destination); found != channelIds.end() && found->second != id)
            element.setAttribute ("destination", found->second);

    // These are the four spellings of an XML boolean; with any other text the channel gets no Mute
    // element.
    if (channel.muted && isOneOf (*channel.muted, { "true", "false", "1", "0" }))
    {
        auto& mute = *element.createNewChildElement ("Mute");
        mute.setAttribute ("id", takeDawprojectId (ids));
        mute.setAttribute ("value", dawprojectText (*channel.muted));
    }
    if (channel.pan)
    {
        auto& pan = *element.createNewChildElement ("Pan");
        pan.setAttribute ("id", takeDawprojectId (ids));
        pan.setAttribute ("unit", "normalized");
        pan.setAttribute ("value", dawprojectText (*channel.pan));
    }
    if (channel.volume)
    {
        auto& volume = *element.createNewChildElement ("Volume");
        volume.setAttribute ("id", takeDawprojectId (ids));
        volume.setAttribute ("unit", "linear");
        volume.setAttribute ("value", dawprojectText (*channel.volume));
    }
    return element;
}

void addMarkers (juce::XmlElement& arrangement, const ExportTimeline& timeline, ProjectWriteResult& result)
{
    juce::XmlElement* markers = nullptr;
    for (const auto& marker : timeline.markers)
    {
        // The isfinite test is needed beside the comparison, because NaN is not less than zero and
        // would pass it.
        if (! std::isfinite (marker.position) || marker.position < 0.0)
        {
            omit (result, marker.name, "Marker has an invalid position");
            continue;
        }
        // The schema wants at least one Marker in Markers, so it is made with the first.
        if (markers == nullptr)
            markers = arrangement.createNewChildElement ("Markers");
        auto& element = *markers->createNewChildElement ("Marker");
        element.setAttribute ("time", formatDawprojectNumber (marker.position));
        element.setAttribute ("name", dawprojectText (marker.name));
    }
}

// Splits one tempo course into two automations, tempo and time signature, each made only when it
// has a point. Notices and problems found while the course was built reach the result before any
// point is written.
void addTempoAutomation (juce::XmlElement& arrangement, const ExportTimeline& timeline, ProjectWriteResult& result)
{
    const auto map = buildExportTempoCourse (timeline.tempoChanges, timeline.tempo, true);
    for (auto& notice : tempoRampNotices (map))
        result.notices.push_back (std::move (notice));
    for (const auto& problem : map.problems)
        result.omissions.push_back ({ "Tempo ramp", problem, {} });

    // Both hang free of the document until the end of the method, when the arrangement takes them
    // over. One that stays null adds nothing.
    std::unique_ptr<juce::XmlElement> tempo, signature;
    // The names pooled once: looked up for every point, the pool's lock took the most time.
    static const juce::Identifier realPoint ("RealPoint"), timeName ("time"), valueName ("value"),
        interpolation ("interpolation");
    static const juce::String linear ("linear"), hold ("hold");
    // Prepended from the last point, so that dense automation is built in linear time.
    std::optional<double> firstTempoTime;
    // Tests i and then lowers it: with three points the body sees 2, 1 and 0, and with none it
    // does not run, so the unsigned index never reaches the body wrapped around.
    for (auto i = map.points.size(); i-- > 0;)
    {
        const auto& point = *map.points[i].row;
        if (! point.kind || ! point.time)
            continue;
        if (*point.kind == "tempo" && point.tempo)
        {
            // Overwritten at each tempo point; as the walk runs backwards, what remains is the
            // time of the course's first one.
            firstTempoTime = map.points[i].time;
            if (tempo == nullptr)
            {
                tempo = std::make_unique<juce::XmlElement> ("TempoAutomation");
                tempo->setAttribute ("unit", "bpm");
                tempo->setAttribute ("timeUnit", "beats");
            }
            auto* element = new juce::XmlElement (realPoint);
            element->setAttribute (timeName, dawprojectText (*point.time));
            element->setAttribute (valueName, dawprojectText (*point.tempo));
            // Only the form ramp moves evenly towards the next point; a missing form or any other
            // word holds the value.
            element->setAttribute (interpolation, point.form && *point.form == "ramp" ? linear : hold);
            // The parent takes over the raw pointer here and deletes it with itself.
            tempo->prependChildElement (element);
        }
        else if (*point.kind == "signature" && point.numerator > 0 && point.denominator > 0)
        {
            if (signature == nullptr)
            {
                signature = std::make_unique<juce::XmlElement> ("TimeSignatureAutomation");
                signature->setAttribute ("timeUnit", "beats");
            }
            auto* element = new juce::XmlElement ("TimeSignaturePoint");
            element->setAttribute ("time", dawprojectText (*point.time));
            element->setAttribute ("numerator", point.numerator);
            element->setAttribute ("denominator", point.denominator);
            signature->prependChildElement (element);
        }
    }
    // A reader holds the first point's value before it: a course that changes only later starts with its own
    // tempo, held.
    if (tempo != nullptr && ! (firstTempoTime && *firstTempoTime <= 0.0))
    {
        // With a project tempo of 120 and a first change to 140 at beat 8, this adds 120 at beat
        // 0, so that the first eight beats do not play at 140. A first point at beat 0 or before
        // needs no such start.
        auto* element = new juce::XmlElement (realPoint);
        element->setAttribute (timeName, "0");
        element->setAttribute (valueName, formatDawprojectNumber (timeline.tempo));
        element->setAttribute (interpolation, hold);
        tempo->prependChildElement (element);
    }
    // Target is prepended after all the points, so that it ends up in front of them. release
    // leaves the unique_ptr null and the caller as owner, so the returned pointer must go straight
    // into the arrangement.
    const auto withTarget = [] (std::unique_ptr<juce::XmlElement>& automation, const char* parameter)
    {
        auto* target = new juce::XmlElement ("Target");
        target->setAttribute ("parameter", parameter);
        automation->prependChildElement (target);
        return automation.release();
    };
    // These two texts are the ids of Tempo and TimeSignature in Transport: writeDawprojectDocument
    // starts its counter at 1 and gives them the first two numbers.
    if (tempo != nullptr)
        arrangement.addChildElement (withTarget (tempo, "id1"));
    if (signature != nullptr)
        arrangement.addChildElement (withTarget (signature, "id2"));
}

/** The ids of a track's mixer values that automation can aim at; empty when not written. */
struct MixerIds
{
    juce::String mute;
    juce::String pan;
    juce::String volume;
    /** Per lane of the track's automation, the device parameter it drives; empty for the others. */
    std::vector<juce::String> devices;
};

/** A Send waiting for its destination, which may be a track written later. */
struct PendingSend
{
    // This pointer and the next lead into the document tree, which owns both elements. The parent
    // is kept so that the Send can be removed when its destination fails.
    juce::XmlElement* send = nullptr;
    juce::XmlElement* sends = nullptr;
    std::string destination;
    /** The sender and the receiver, as the report names the send. */
    std::string item;
    /** The sending channel's id. */
    juce::String owner;
    // Points into the timeline, and is read again by omitSendFields once the destination is known.
    const ExportSend* source = nullptr;
    /** The sending track plays notes or MIDI curves, which a REAPER send carries along as MIDI. */
    bool senderHasMidi = false;
};

// Finds the first lane of that name that has points, or null. A caller that gets a lane may
// therefore read points.front() without a check.
const ExportAutomation* automationOf (const ExportTrack& track, std::string_view parameter)
{
    for (const auto& automation : track.automation)
        if (automation.parameter == parameter && ! automation.points.empty())
            return &automation;
    return nullptr;
}

/** The Sends of a track's channel, each without its destination yet. A Send
    carries audio, so a send of MIDI alone is left out. */
void addSends (juce::XmlElement& channel, const ExportTrack& track, const ExportTimeline& timeline, std::int32_t& ids,
               std::vector<PendingSend>& pending, ProjectWriteResult& result)
{
    if (track.sends.empty())
        return;
    auto& sends = *channel.createNewChildElement ("Sends");
    for (const auto& send : track.sends)
    {
        // Built once, so that every omission about this send, here and after routing, carries the
        // same name.
        const auto item = exportSendItem (timeline, track.name, send);
        if (! send.audio)
        {
            omit (result, item, "Send was not exported because it carries only MIDI");
            continue;
        }
        auto& element = *sends.createNewChildElement ("Send");
        element.setAttribute ("id", takeDawprojectId (ids));
        if (! send.name.empty())
            element.setAttribute ("name", dawprojectText (send.name));
        element.setAttribute ("type", send.preFader ? "pre" : "post");
        if (send.enabled)
        {
            auto& enable = *element.createNewChildElement ("Enable");
            enable.setAttribute ("id", takeDawprojectId (ids));
            enable.setAttribute ("value", *send.enabled ? "true" : "false");
        }
        if (send.pan)
            addDawprojectParameter (element, ids, "Pan", "normalized", "1", *send.pan);
        // A missing volume counts as unity gain. A linear 2 is about +6 dB, so a send at 2.5 is
        // written as 2 and reported.
        const double volume = send.volume.value_or (1.0);
        if (volume > 2.0)
            omit (result, item, "Volume above +6 dB was limited to +6 dB");
        addDawprojectParameter (element, ids, "Volume", "linear", "2", std::min (volume, 2.0));
        // The destination is resolved after all tracks are written. The element pointers stay
        // valid until then, because an XmlElement links its children as separate nodes and does
        // not move them when more are added.
        pending.push_back ({&element, &sends, send.destination, item, channel.getStringAttribute ("id"), &send,
                            ! track.notes.empty() || ! track.curveEvents.empty()});
    }
}

/** What a written Send holds no place for, one omission each: a Send is a stereo
    send of audio, taken before or after the fader. */
void omitSendFields (const PendingSend& pending, ProjectWriteResult& result)
{
    const auto& send = *pending.source;
    if (send.preEffects)
        omit (result, pending.item, "Send was written after the track's effects, not before them");
    if (send.mono)
        omit (result, pending.item, "Send was written without its mono sum");
    if (send.phaseInverted)
        omit (result, pending.item, "Send was written without its phase inversion");
    if (send.audio && ! send.audio->plainStereo())
        omit (result, pending.item, "Send was written from and to the first two channels instead of its own");
    if (send.panLaw)
        omit (result, pending.item, "Send was written without its own pan law");
    // A send that may carry MIDI loses nothing when its track plays none, so it is reported only
    // for a sender that has some.
    if (send.midi && pending.senderHasMidi)
        omit (result, pending.item, "Send was written without its MIDI");
}

/** One Points lane of a track's mixer value. */
void addAutomationPoints (juce::XmlElement& lanes, const ExportTrack& track, const ExportAutomation& automation,
                          const juce::String& target, std::int32_t& ids, ProjectWriteResult& result)
{
    if (target.isEmpty())
        return;
    const bool mute = automation.parameter == "mute";
    auto& points = *lanes.createNewChildElement ("Points");
    points.setAttribute ("id", takeDawprojectId (ids));
    // Mute lanes hold BoolPoints, so they go without the unit here and without the interpolation
    // below.
    if (! mute)
        points.setAttribute ("unit", automation.parameter == "volume" ? "linear" : "normalized");
    points.createNewChildElement ("Target")->setAttribute ("parameter", target);
    // A flag instead of an omission at each point: a lane with fifty points above the limit still
    // gives one line in the report.
    bool limited = false;
    for (const auto& point : automation.points)
    {
        auto& element = *points.createNewChildElement (mute ? "BoolPoint" : "RealPoint");
        element.setAttribute ("time", formatDawprojectNumber (point.beat));
        if (mute)
        {
            // Mute is stored as a number in the timeline: 0.5 and above is muted, anything below
            // is not.
            element.setAttribute ("value", point.value >= 0.5 ? "true" : "false");
            continue;
        }
        double value = point.value;
        if (automation.parameter == "volume" && value > 2.0)
        {
            value = 2.0;
            limited = true;
        }
        // Device values are normalized and are clamped without an omission; a pan value passes as
        // it is.
        if (automation.parameter == "device")
            value = std::clamp (value, 0.0, 1.0);
        // The text is empty for a value that cannot be formatted, and 0 then stands in so that the
        // attribute is not left blank.
        const auto text = formatDawprojectNumber (value);
        element.setAttribute ("value", text.isEmpty() ? juce::String ("0") : text);
        element.setAttribute ("interpolation", point.hold ? "hold" : "linear");
    }
    if (limited)
        omit (result, track.name, "Volume above +6 dB was limited to +6 dB");
}

// The words of contentType count beside the notes themselves, so a track declared for notes keeps
// that type while it is empty. hasAudio follows the same rule.
bool hasNotes (const ExportTrack& track)
{
    return ! track.notes.empty() || hasContentWord (track, "notes");
}

bool hasAudio (const ExportTrack& track)
{
    return ! track.audioSections.empty() || hasContentWord (track, "audio");
}

} // namespace

// Returns the current number and steps the counter: at 7 it gives id7 and leaves 8. All ids of one
// document must come from the same counter, or two elements could share one.
juce::String takeDawprojectId (std::int32_t& ids)
{
    return "id" + juce::String (ids++);
}

juce::String formatDawprojectNumber (double value)
{
    // No text from the formatter becomes an empty string, which callers can test for and replace.
    const auto text = formatNumberPlain (value);
    return text ? juce::String (text->data(), text->size()) : juce::String();
}

juce::String dawprojectText (const std::string& text)
{
    // XML 1.0 cannot hold these control characters, not even as references.
    const auto forbidden = [] (char c) { return (unsigned char) c < 0x20 && c != '\t' && c != '\n' && c != '\r'; };
    // Ordinary text is converted as it is, without the copy below. The cast in the test matters
    // where char is signed: the bytes of multibyte UTF-8 characters are 0x80 and above, and
    // without it they would be negative and count as control characters.
    if (std::none_of (text.begin(), text.end(), forbidden))
        return juce::String::fromUTF8 (text.data(), (int) text.size());
    auto cleaned = text;
    std::replace_if (cleaned.begin(), cleaned.end(), forbidden, ' ');
    return juce::String::fromUTF8 (cleaned.data(), (int) cleaned.size());
}

// Compares whole words of a list separated by single spaces, so notes is found in "audio notes"
// but not in "audionotes".
bool hasContentWord (const ExportTrack& track, std::string_view word)
{
    std::string_view rest (track.contentType);
    while (true)
    {
        // Looking for notes in "audio notes", the first pass finds the space at 5, compares audio
        // and drops 6 characters. The second finds no space, so substr takes the whole rest, which
        // matches.
        const auto space = rest.find (' ');
        if (rest.substr (0, space) == word)
            return true;
        if (space == std::string_view::npos)
            return false;
        rest.remove_prefix (space + 1);
    }
}

// fileTitle must not be empty when the timeline has no title, artist or comment, or the element
// ends up without children.
std::unique_ptr<juce::XmlElement> writeDawprojectMetadata (const ExportTimeline& timeline, const std::string& fileTitle)
{
    auto metadata = std::make_unique<juce::XmlElement> ("MetaData");
    // Readers refuse an empty MetaData element: a project without a title takes the file's name.
    const auto& title = timeline.title.empty() ? fileTitle : timeline.title;
    for (const auto& [element, text] : { std::pair<const char*, const std::string*> { "Title", &title },
                                         { "Artist", &timeline.artist }, { "Comment", &timeline.comment } })
        if (! text->empty())
            metadata->createNewChildElement (element)->addTextElement (dawprojectText (*text));
    return metadata;
}

// Adds the Track and then its Channel, each with an id. writeDawprojectDocument fetches the
// channel from the returned element by name and uses it unchecked, so it must be made here.
juce::XmlElement& addDawprojectTrack (juce::XmlElement& parent, const ExportTrack& track, std::int32_t& ids)
{
    auto& element = *parent.createNewChildElement ("Track");
    element.setAttribute ("id", takeDawprojectId (ids));
    element.setAttribute ("name", dawprojectText (track.name));
    if (! track.color.empty())
        element.setAttribute ("color", dawprojectText (track.color));
    const bool notes = hasNotes (track);
    // The main output and the returns carry audio, whatever their source called them.
    const bool audio = hasAudio (track) || track.role == "master" || track.role == "effect";
    // A track that shows neither audio nor notes is written as notes, so that the attribute has a
    // value in every case.
    element.setAttribute ("contentType", audio && notes ? "audio notes" : audio ? "audio" : "notes");
    element.setAttribute ("loaded", "true");
    element.createNewChildElement ("Channel")->setAttribute ("id", takeDawprojectId (ids));
    return element;
}

// The maximum is only written down and does not limit the value. A caller that needs a limit
// applies it first, as tracks and sends do for their volume.
void addDawprojectParameter (juce::XmlElement& channel, std::int32_t& ids, const char* elementName, const char* unit,
                             const char* maximum, double value)
{
    auto& element = *channel.createNewChildElement (elementName);
    element.setAttribute ("id", takeDawprojectId (ids));
    element.setAttribute ("max", maximum);
    element.setAttribute ("min", "0");
    element.setAttribute ("unit", unit);
    const auto text = formatDawprojectNumber (value);
    element.setAttribute ("value", text.isEmpty() ? juce::String ("0") : text);
}

std::unique_ptr<juce::XmlElement> writeDawprojectDocument (const ExportTimeline& timeline, bool externalSamples,
                                                           DawprojectArchive& archive, ProjectWriteResult& result)
{
    std::int32_t ids = 1;
    auto project = std::make_unique<juce::XmlElement> ("Project");
    project->setAttribute ("version", "1.0");
    auto& application = *project->createNewChildElement ("Application");
    application.setAttribute ("name", "Sarnik");
    application.setAttribute ("version", "1.0");

    // Nothing may take an id before the two elements of Transport, since addTempoAutomation refers
    // to them by fixed text.
    auto& transport = *project->createNewChildElement ("Transport");
    auto& tempo = *transport.createNewChildElement ("Tempo");
    tempo.setAttribute ("id", takeDawprojectId (ids));
    tempo.setAttribute ("name", "Tempo");
    tempo.setAttribute ("unit", "bpm");
    tempo.setAttribute ("value", formatDawprojectNumber (timeline.tempo));
    auto& signature = *transport.createNewChildElement ("TimeSignature");
    signature.setAttribute ("id", takeDawprojectId (ids));
    signature.setAttribute ("numerator", timeline.numerator);
    signature.setAttribute ("denominator", timeline.denominator);

    auto& structure = *project->createNewChildElement ("Structure");
    ChannelIds channelIds;
    std::vector<juce::String> extraIds;
    // All ids are taken before any channel is written, so that a channel can name one further down
    // the list as its destination.
    for (const auto& channel : timeline.channels)
    {
        // Every channel has its own id, also when its key repeats; the key names the first.
        extraIds.push_back (takeDawprojectId (ids));
        channelIds.emplace (channel.id, extraIds.back());
    }
    std::vector<juce::XmlElement*> extraChannels;
    for (std::size_t i = 0; i < timeline.channels.size(); ++i)
        extraChannels.push_back (&addExtraChannel (structure, timeline.channels[i], extraIds[i], channelIds, ids));

    auto& arrangement = *project->createNewChildElement ("Arrangement");
    // The order of creation is the order under Arrangement: Lanes, then Markers, then the tempo
    // and signature automation. Lanes stays empty for now and is filled at the end through this
    // reference.
    auto& lanes = *arrangement.createNewChildElement ("Lanes");
    lanes.setAttribute ("id", takeDawprojectId (ids));
    lanes.setAttribute ("timeUnit", "beats");
    addMarkers (arrangement, timeline, result);
    addTempoAutomation (arrangement, timeline, result);

    const auto& tracks = timeline.tracks;
    const auto tree = buildExportTrackTree (tracks);
    for (const auto index : tree.unresolvedParents)
        omit (result, tracks[(std::size_t) index].name, "Track was not grouped because its parent is missing or invalid");
    for (const auto index : tree.brokenGroups)
        omit (result, tracks[(std::size_t) index].name,
              "Group track was written without grouping because its children are not contiguous");

    // The first four vectors run parallel to tracks, entry i belonging to track i. Each needs
    // exactly one entry per track, since the later passes index them without a check.
    std::vector<juce::XmlElement*> trackElements;
    std::vector<juce::XmlElement*> trackChannels;
    std::vector<juce::String> trackIds;
    std::vector<MixerIds> mixerIds;
    std::vector<PendingSend> pendingSends;
    for (std::size_t i = 0; i < tracks.size(); ++i)
    {
        const auto& track = tracks[i];
        // A negative parent means the top level. Otherwise the parent's element is looked up by
        // index, so a parent must stand before its children in the track list.
        const auto parent = tree.parent[i];
        auto& element = addDawprojectTrack (parent < 0 ? structure : *trackElements[(std::size_t) parent], track, ids);
        auto& channel = *element.getChildByName ("Channel");
        trackElements.push_back (&element);
        trackChannels.push_back (&channel);
        trackIds.push_back (element.getStringAttribute ("id"));

        if (track.role == "master" || track.role == "effect")
            channel.setAttribute ("role", dawprojectText (track.role));
        if (track.soloed)
            channel.setAttribute ("solo", "true");
        // A contiguous group replaces the content type and role set above. Its devices, sends and
        // mixer values are still written, but its own notes and audio are not.
        if (tree.contiguousGroup[i])
        {
            element.setAttribute ("contentType", "tracks");
            channel.setAttribute ("role", "submix");
            // Every lost item is counted, all on one line of the report.
            for (auto& omission : trackContentOmissions (track, i, juce::translate ("Group track content was not exported").toStdString()))
                result.omissions.push_back (std::move (omission));
        }
        // A key of a mixer channel is resolved at once; one that names a track waits for the
        // routing pass below. Only a track without a destination of its own falls back to its
        // parent's channel.
        if (! track.destination.empty())
        {
            if (const auto found = channelIds.find (track.destination); found != channelIds.end())
                channel.setAttribute ("destination", found->second);
        }
        else if (parent >= 0)
            channel.setAttribute ("destination", trackChannels[(std::size_t) parent]->getStringAttribute ("id"));

        // The children of a channel are made in the schema's order: Devices, Mute, Pan, Sends,
        // Volume. That is why addSends is called between pan and volume.
        std::vector<juce::String> deviceTargets;
        writeDawprojectPluginDevice (channel, track, timeline, archive, ids, result, &deviceTargets);
        auto& mute = *channel.createNewChildElement ("Mute");
        mute.setAttribute ("id", takeDawprojectId (ids));
        mute.setAttribute ("value", track.muted ? "true" : "false");
        auto& mixer = mixerIds.emplace_back();
        mixer.devices = std::move (deviceTargets);
        mixer.mute = mute.getStringAttribute ("id");
        // Automation needs a value to aim at; without a static one its first point stands in.
        const auto* panAutomation = automationOf (track, "pan");
        const auto* volumeAutomation = automationOf (track, "volume");
        const auto pan = track.pan ? track.pan : panAutomation ? std::optional (panAutomation->points.front().value)
                                                               : std::nullopt;
        // A flag beside a plain value, where an optional had GCC warn of a read before its set.
        const bool hasVolume = track.volume || volumeAutomation != nullptr;
        // The final 0.0 is only a filler: the value is read under hasVolume, which is false in
        // that case.
        const double volumeValue = track.volume ? *track.volume : volumeAutomation ? volumeAutomation->points.front().value : 0.0;
        if (pan)
        {
            addDawprojectParameter (channel, ids, "Pan", "normalized", "1", *pan);
            mixer.pan = channel.getChildByName ("Pan")->getStringAttribute ("id");
        }
        addSends (channel, track, timeline, ids, pendingSends, result);
        if (hasVolume)
        {
            double volume = volumeValue;
            if (volume > 2.0)
            {
                // Nothing is reported here when the value stands in from the automation, because
                // addAutomationPoints reports the limit for that lane.
                if (track.volume)
                    omit (result, track.name, "Volume above +6 dB was limited to +6 dB");
                volume = 2.0;
            }
            addDawprojectParameter (channel, ids, "Volume", "linear", "2", volume);
            mixer.volume = channel.getChildByName ("Volume")->getStringAttribute ("id");
        }
    }

    // Routing to tracks: a track key names the first track of that key.
    std::map<std::string, std::size_t> trackByKey;
    for (std::size_t i = 0; i < tracks.size(); ++i)
        trackByKey.emplace (tracks[i].id, i);
    for (std::size_t i = 0; i < tracks.size(); ++i)
    {
        const auto& key = tracks[i].destination;
        // Keys of mixer channels were resolved in the first pass, so a channel wins over a track
        // with the same key.
        if (key.empty() || channelIds.count (key) != 0)
            continue;
        // The elements are compared so that a track whose key leads back to itself does not become
        // its own destination.
        if (const auto found = trackByKey.find (key); found != trackByKey.end() && trackElements[found->second] != trackElements[i])
            trackChannels[i]->setAttribute ("destination", trackChannels[found->second]->getStringAttribute ("id"));
    }
    for (std::size_t i = 0; i < timeline.channels.size(); ++i)
    {
        // Mixer channels that play into a track are finished here, because no track had an id yet
        // when addExtraChannel ran.
        const auto& key = timeline.channels[i].destination;
        if (! key || channelIds.count (*key) != 0)
            continue;
        if (const auto found = trackByKey.find (*key); found != trackByKey.end())
            extraChannels[i]->setAttribute ("destination", trackChannels[found->second]->getStringAttribute ("id"));
    }

    // Every track at the top that names no output plays into the main output.
    juce::String masterChannel;
    // A track with the role master is preferred, and a mixer channel is taken only when no track
    // has it. With neither, the text stays empty and the top tracks are left as they are.
    for (std::size_t i = 0; i < tracks.size() && masterChannel.isEmpty(); ++i)
        if (tracks[i].role == "master")
            masterChannel = trackChannels[i]->getStringAttribute ("id");
    for (std::size_t i = 0; i < timeline.channels.size() && masterChannel.isEmpty(); ++i)
        if (timeline.channels[i].role == "master")
            masterChannel = extraChannels[i]->getStringAttribute ("id");
    // The comparison of ids keeps the main output from playing into itself. A track that names an
    // output which was not found is not redirected, since its destination text is not empty.
    if (masterChannel.isNotEmpty())
        for (std::size_t i = 0; i < tracks.size(); ++i)
            if (tree.parent[i] < 0 && tracks[i].destination.empty()
                && trackChannels[i]->getStringAttribute ("id") != masterChannel)
                trackChannels[i]->setAttribute ("destination", masterChannel);

    // Sends name their receiver by key, a track's or a mixer channel's.
    for (const auto& pending : pendingSends)
    {
        // Tracks are asked before mixer channels here, the reverse of the order used for the
        // outputs above.
        juce::String destination;
        if (const auto found = trackByKey.find (pending.destination); found != trackByKey.end())
            destination = trackChannels[found->second]->getStringAttribute ("id");
        else if (const auto channel = channelIds.find (pending.destination); channel != channelIds.end())
            destination = channel->second;
        if (destination.isNotEmpty() && destination == pending.owner)
        {
            omit (result, pending.item, "Send was not exported because it goes to its own track");
            // The second argument makes the parent delete the Send, so pending.send must not be
            // used afterwards.
            pending.sends->removeChildElement (pending.send, true);
            continue;
        }
        if (destination.isEmpty())
        {
            omit (result, pending.item, "Send was not exported because its target is not a track in the project");
            pending.sends->removeChildElement (pending.send, true);
            continue;
        }
        pending.send->setAttribute ("destination", destination);
        // Called only for sends that stay, so that a removed one is not also reported for its
        // details.
        omitSendFields (pending, result);
    }
    // addSends makes the Sends element before it is known whether any Send will remain. When all
    // were MIDI only or were removed above, the empty element is taken out again.
    for (auto* channel : trackChannels)
        if (auto* sends = channel->getChildByName ("Sends"); sends != nullptr && sends->getNumChildElements() == 0)
            channel->removeChildElement (sends, true);

    std::unique_ptr<juce::AudioFormatManager> formats;
    // A second pass over the tracks, because the automation lanes aim at mixer and device ids that
    // the first pass handed out. Each track gets a Lanes element with Clips, even when both stay
    // empty.
    for (std::size_t i = 0; i < tracks.size(); ++i)
    {
        auto& trackLanes = *lanes.createNewChildElement ("Lanes");
        trackLanes.setAttribute ("id", takeDawprojectId (ids));
        trackLanes.setAttribute ("track", trackIds[i]);
        auto& clips = *trackLanes.createNewChildElement ("Clips");
        clips.setAttribute ("id", takeDawprojectId (ids));
        for (std::size_t a = 0; a < tracks[i].automation.size(); ++a)
        {
            const auto& automation = tracks[i].automation[a];
            const auto& mixer = mixerIds[i];
            // The index a serves the track's automation and mixer.devices alike, as
            // writeDawprojectPluginDevice sizes its targets to the automation before it does
            // anything else.
            const bool device = automation.parameter == "device";
            const auto& target = device                            ? mixer.devices[a]
                                 : automation.parameter == "volume" ? mixer.volume
                                 : automation.parameter == "pan"    ? mixer.pan
                                                                    : mixer.mute;
            if (automation.points.empty())
                continue;
            // An empty target means that no written VST2 device claimed the lane, for example
            // because its plugin has another format or was refused.
            if (device && target.isEmpty())
                omit (result, automation.laneName (tracks[i].name), "Device parameter automation was not exported");
            else if (target.isNotEmpty())
            {
                addAutomationPoints (trackLanes, tracks[i], automation, target, ids, result);
                ++result.automationLanesWritten;
            }
        }
        // A group keeps the automation written just above. Its clips are skipped because the first
        // pass already reported its content as omissions.
        if (tree.contiguousGroup[i])
            continue;
        writeDawprojectNoteClips (clips, tracks[i], ids, result, archive.lists);
        // Made for the first track with audio sections and reused by later ones, so a project
        // without audio does not build it. The loop below dereferences it only when there are
        // sections, and by then it exists.
        if (! tracks[i].audioSections.empty() && formats == nullptr)
            formats = makeSampleFormatManager();
        for (const auto& section : tracks[i].audioSections)
            writeDawprojectAudioClip (clips, section, tracks[i].muted, externalSamples, archive, *formats, ids, result);
    }

    // Ids the reading side needs here too; given last, so the others keep their numbers.
    arrangement.setAttribute ("id", takeDawprojectId (ids));
    // An element that had nothing to hold was not made, and then takes no number from the counter.
    for (const char* name : { "Markers", "TempoAutomation", "TimeSignatureAutomation" })
        if (auto* element = arrangement.getChildByName (name))
            element->setAttribute ("id", takeDawprojectId (ids));
    return project;
}

} // namespace sarnik
