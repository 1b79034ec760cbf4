#include "Core/Readers/FlStudio/FlpProjectReader.h"

#include "Core/Formats/ByteCursor.h"
#include "Core/Readers/FlStudio/FlAutomationData.h"
#include "Core/Readers/FlStudio/FlpMeterTempo.h"
#include "Core/Readers/FlStudio/FlpMixerRead.h"
#include "Core/Readers/FlStudio/FlpRecords.h"
#include "Core/Readers/FlStudio/FlpStepSequencer.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace sarnik
{
namespace
{
std::string hexId (std::uint8_t id)
{
    static const char digits[] = "0123456789abcdef";
    return {digits[id >> 4], digits[id & 15]};
}

void addCount (std::vector<ImportFinding>& findings, const char* code, std::size_t count, const std::string& detail)
{
    if (count > 0)
        findings.push_back ({code, std::to_string (count) + detail, (std::int64_t)count});
}

void addTally (std::vector<ImportFinding>& findings, const char* code, const ReasonTally& tally, const char* unit)
{
    for (const auto& [text, count] : tally)
        findings.push_back ({code, text + ": " + std::to_string (count) + unit, count});
}

/** The walk's state: what is current, what is taken, what was counted. */
struct Walk
{
    Walk (const FlpEvents& eventsToRead, const std::uint8_t* fileBytes, FlpProject& target,
          std::vector<ImportFinding>& out)
        : events (eventsToRead), bytes (fileBytes), project (target), findings (out)
    {
    }

    const FlpEvents& events;
    const std::uint8_t* bytes;
    FlpProject& project;
    std::vector<ImportFinding>& findings;
    bool old = false;
    FlpNoteLayout noteLayout;
    std::size_t tableSize = 0;
    /** FL 20 and later keep one playlist and its markers per arrangement (each
        opened by 0x63); only the chosen one is read, so that the others do not
        pile their clips onto it. */
    std::optional<std::uint32_t> chosenArrangement;
    std::optional<std::uint32_t> arrangement;
    std::unordered_set<std::uint32_t> otherArrangements;

    std::optional<std::size_t> channel;
    std::optional<std::size_t> pattern;
    std::optional<std::size_t> marker;
    std::optional<std::size_t> stepChannel;
    bool nameTaken = false;
    bool sampleTaken = false;
    bool pluginTaken = false;
    bool patternNameTaken = false;
    std::unordered_map<std::int32_t, std::size_t> patternIndex;
    /** The value of each channel's 0x40 event, in channel order. */
    std::vector<std::uint32_t> channelNumbers;
    /** The numbers (1 is the top) of the playlist tracks whose 0xEE data turns them off. */
    std::unordered_set<std::uint32_t> mutedTracks;

    std::size_t mismatches = 0;
    std::size_t notesBeforePattern = 0;
    std::size_t badCurveLists = 0;
    std::size_t crookedNotes = 0;
    std::size_t crookedPlaylists = 0;
    bool oldMeterSeen = false;
    bool typeSeen = false;

    ReasonTally names;
    ReasonTally noteFlags;
    ReasonTally signatures;
    ReasonTally playlistItems;
    ReasonTally markerKinds;
    ReasonTally markerActions;

    std::string text (const FlpEvent& event)
    {
        std::string error;
        auto decoded = readFlText (bytes + event.offset, event.size, old, error);
        if (!error.empty())
            tallyReason (names, error);
        return decoded;
    }

    void openPattern (std::int32_t number)
    {
        const auto [entry, added] = patternIndex.emplace (number, project.patterns.size());
        if (added)
            project.patterns.emplace_back().number = number;
        pattern = entry->second;
    }

    void playlist (const FlpEvent& event)
    {
        const auto* payload = bytes + event.offset;
        const auto found = events.version.major < 10 ? 0 : detectFlpPlaylistItemSize (payload, event.size);
        auto used = tableSize;
        if (found != 0 && found != tableSize && (tableSize == 0 || found % tableSize != 0))
        {
            tallyReason (signatures, "FL " + events.version.text + ": Tabelle " + std::to_string (tableSize) +
                                         ", Signatur " + std::to_string (found) + " Byte");
            used = found;
        }
        if (used == 0)
        {
            tallyReason (playlistItems, "Satzgroesse 0 nicht belegt");
            return;
        }
        if (event.size % used == 0)
            readFlpPlaylistItems (payload, event.size, used, project, playlistItems);
        else
            ++crookedPlaylists;
    }

    bool outsideChosenArrangement() const
    {
        return arrangement.has_value() && chosenArrangement.has_value() && *arrangement != *chosenArrangement;
    }

    /** In a file with arrangements, a marker before the first one while a
        pattern is open is that pattern's (FL 20 keeps a pattern's time markers
        after its 0x41); any other marker is the song's. */
    bool patternMarker() const
    {
        return chosenArrangement.has_value() && !arrangement.has_value() && pattern.has_value();
    }

    /** What the walk has built, each about one element of the document and
        some hundred bytes on the way there. */
    std::size_t parts() const
    {
        return project.channels.size() + project.patterns.size() + project.markers.size() +
               project.patternItems.size() + project.clipItems.size() + project.stepEvents.size();
    }

    /** One event of the walk: each step takes the events it knows and tells
        whether it took this one. */
    void handle (const FlpEvent& event)
    {
        if (outsideChosenArrangement() && (event.id == 0xE9 || event.id == 0x94 || event.id == 0xCD || event.id == 0xEE))
        {
            marker.reset();
            return;
        }
        if (event.id == 0x94 && patternMarker())
        {
            marker.reset();
            return;
        }
        if (structureEvent (event) || meterOrTempoEvent (event) || recordEvent (event))
            return;
        textEvent (event);
    }

    /** Arrangements, channels, patterns, channel types, the mixer's start and the step events. */
    bool structureEvent (const FlpEvent& event)
    {
        const auto id = event.id;
        const auto value = event.value;
        switch (id)
        {
        case 0x63:
            if (chosenArrangement.has_value())
            {
                arrangement = value;
                if (value != *chosenArrangement)
                    otherArrangements.insert (value);
                // The channels lie before the arrangements: no later text names one.
                channel.reset();
                marker.reset();
            }
            return true;
        case 0x40:
        {
            const auto index = project.channels.size();
            if (value != index)
                ++mismatches;
            project.channels.emplace_back().index = (std::int32_t)index;
            channelNumbers.push_back (value);
            channel = stepChannel = index;
            pattern.reset();
            marker.reset();
            nameTaken = sampleTaken = pluginTaken = false;
            return true;
        }
        case 0x41:
            openPattern ((std::int32_t)value);
            channel.reset();
            marker.reset();
            patternNameTaken = false;
            return true;
        case 0x15:
            typeSeen = true;
            if (channel.has_value() && !project.channels[*channel].type.has_value())
                project.channels[*channel].type = (std::int32_t)value;
            return true;
        case 0xEC:
            // The mixer begins: its slots' plugin names belong to no channel.
            stepChannel.reset();
            channel.reset();
            return true;
        case 0x48:
        case 0x4D:
        case 0x5B:
            if (events.version.major >= 1 && events.version.major <= 11)
                project.stepEvents.push_back ({id, pattern.has_value() ? project.patterns[*pattern].number : -1,
                                               stepChannel.has_value() ? (std::int32_t)*stepChannel : -1, value});
            return true;
        default:
            return false;
        }
    }

    /** The tempo and the project's time signature. */
    bool meterOrTempoEvent (const FlpEvent& event)
    {
        const auto id = event.id;
        const auto value = event.value;
        const auto major = events.version.major;
        if ((id == 0x11 || id == 0x12) && major >= 1 && major <= 3)
        {
            oldMeterSeen = true;
            return true;
        }
        if (id == 0x42 || id == 0x9C)
        {
            checkFlTempo (id, value, project, findings);
            return true;
        }
        if (id == 0x11)
        {
            if (project.numerator.has_value())
                return true;
            if (value == 0)
                findings.push_back ({"taktart_zaehler_unplausibel", "Wert 0", 1});
            else
                project.numerator = (std::int32_t)value;
            return true;
        }
        if (id == 0x12)
        {
            if (!project.denominator.has_value())
                checkFlMeter (value, events.version, project, findings);
            return true;
        }
        return false;
    }

    /** Markers and their metre, notes, curve points, the playlist and its tracks. */
    bool recordEvent (const FlpEvent& event)
    {
        const auto id = event.id;
        const auto value = event.value;
        const auto* payload = bytes + event.offset;
        switch (id)
        {
        case 0x94:
        {
            // The top byte is the marker's kind: 0 a plain marker, an action
            // (kept as a marker that names it), 8 (bit 27) a time-signature
            // marker, which gives a metre change. A kind not known is kept
            // as a plain marker rather than guessed, and its number said.
            const auto kind = value >> 24;
            const auto* action = flMarkerActionName (kind);
            marker = project.markers.size();
            project.markers.push_back ({value & 0xFFFFFF, {}, kind == 8, {}, {}, action != nullptr ? kind : 0});
            if (action != nullptr)
                tallyReason (markerActions, action);
            else if (kind != 0 && kind != 8)
                tallyReason (markerKinds, "Art " + std::to_string (kind));
            return true;
        }
        case 0x21:
        case 0x22:
            if (marker.has_value() && project.markers[*marker].signature)
                (id == 0x21 ? project.markers[*marker].numerator : project.markers[*marker].denominatorValue) =
                    (std::int32_t)value;
            return true;
        case 0xE0:
            if (!pattern.has_value())
                ++notesBeforePattern;
            else if (event.size % noteLayout.recordSize == 0)
                readFlpNotes (payload, event.size, noteLayout, project.patterns[*pattern], noteFlags);
            else
                ++crookedNotes;
            return true;
        case 0xDF:
            if (!pattern.has_value() || event.size % 12 != 0)
                ++badCurveLists;
            else
                readFlpCurvePoints (payload, event.size, project.patterns[*pattern]);
            return true;
        case 0xE9:
            playlist (event);
            return true;
        case 0xEA:
            if (channel.has_value() && !project.channels[*channel].automationPoints.has_value())
                project.channels[*channel].automationPoints = readFlAutomationPoints (payload, event.size);
            return true;
        case 0xEE:
            // A playlist track: its number from 1 at the top, then colour, icon and the byte that is 0 when muted.
        {
            ByteCursor track (payload, event.size);
            if (event.size >= 13 && track.at (12).u8() == 0)
                mutedTracks.insert (track.u32le());
            return true;
        }
        default:
            return false;
        }
    }

    /** The first non-empty one of each song text counts. */
    void songText (const FlpEvent& event, std::string& field)
    {
        if (field.empty())
            field = text (event);
    }

    /** The names and files of channels, patterns and markers, and the song's texts. */
    void textEvent (const FlpEvent& event)
    {
        switch (event.id)
        {
        case 0xC4:
            if (channel.has_value() && !sampleTaken)
            {
                project.channels[*channel].sampleFile = text (event);
                sampleTaken = true;
            }
            return;
        case 0xC9:
            if (channel.has_value() && !pluginTaken && !nameTaken)
            {
                project.channels[*channel].pluginName = text (event);
                pluginTaken = true;
            }
            return;
        case 0xC1:
            if (pattern.has_value() && !patternNameTaken)
            {
                project.patterns[*pattern].name = text (event);
                patternNameTaken = true;
            }
            return;
        case 0xCD:
            if (marker.has_value())
            {
                project.markers[*marker].name = text (event);
                marker.reset();
            }
            return;
        case 0xC2:
            songText (event, project.title);
            return;
        case 0xC3:
            songText (event, project.comments);
            return;
        case 0xCE:
            songText (event, project.genre);
            return;
        case 0xCF:
            songText (event, project.artist);
            return;
        default:
            break;
        }
        if (event.id == (old ? 0xC0 : 0xCB) && channel.has_value() && !nameTaken)
        {
            project.channels[*channel].name = text (event);
            nameTaken = true;
        }
    }
};
/** Notes, channel clips and automation links name their channel by the
    number of its 0x40 event, which differs from its place once channels were
    moved or deleted. The place of each number, or none when a number occurs
    twice: then it gives no meaning and the place stands. */
std::optional<std::unordered_map<std::uint32_t, std::int32_t>> channelPlaces (const std::vector<std::uint32_t>& numbers)
{
    std::unordered_map<std::uint32_t, std::int32_t> placeOf;
    for (std::size_t i = 0; i < numbers.size(); ++i)
        if (!placeOf.emplace (numbers[i], (std::int32_t)i).second)
            return std::nullopt;
    return placeOf;
}

std::int32_t channelPlace (const std::unordered_map<std::uint32_t, std::int32_t>& placeOf, std::int32_t number)
{
    const auto found = placeOf.find ((std::uint32_t)number);
    return found != placeOf.end() ? found->second : -1;
}

/** FL 20 and later have 500 playlist tracks and store an item's track
    counted from the bottom (499 is track 1); an item on a muted track is
    silent like a muted item. */
/** The channel numbers of the automation clips linked (0xE3) to the project
    tempo: the link names its clip's channel number at bytes 2-3 and the tempo
    as kind 5 of the global parameters (0x4000) at bytes 8-11. */
std::vector<std::int32_t> tempoClipChannels (const FlpEvents& events, const std::uint8_t* bytes)
{
    std::vector<std::int32_t> channels;
    for (const auto& event : events.events)
    {
        if (event.id != 0xE3 || event.size != 20)
            continue;
        const ByteCursor link (bytes + event.offset, event.size);
        if (link.at (8).u16le() == 5 && link.at (10).u16le() == 0x4000)
            channels.push_back ((std::int32_t)link.at (2).u16le());
    }
    return channels;
}

template <typename Item>
void muteItemsOnMutedTracks (std::vector<Item>& items, const std::unordered_set<std::uint32_t>& mutedTracks)
{
    for (auto& item : items)
        if (item.trackFromBottom >= 0 && item.trackFromBottom <= 499 &&
            mutedTracks.count ((std::uint32_t) (500 - item.trackFromBottom)) != 0)
            item.muted = true;
}
} // namespace

std::optional<std::uint32_t> chosenFlpArrangement (const FlpEvents& events)
{
    if (events.version.major < 12)
        return std::nullopt;
    const auto* first = findFlpEvent (events, 0x63);
    if (first == nullptr)
        return std::nullopt;
    // The arrangement open when the file was saved (0x64), when the file has it.
    if (const auto* current = findFlpEvent (events, 0x64))
        for (const auto& event : events.events)
            if (event.id == 0x63 && event.value == current->value)
                return current->value;
    return first->value;
}

std::size_t removeNotesWithoutChannel (std::vector<FlpNote>& notes, std::size_t channelCount)
{
    const auto before = notes.size();
    notes.erase (std::remove_if (notes.begin(), notes.end(),
                                 [channelCount] (const FlpNote& note)
                                 { return note.channel < 0 || (std::size_t)note.channel >= channelCount; }),
                 notes.end());
    return before - notes.size();
}

std::string flTooManyElements (std::size_t elementBudget)
{
    return "Zu viele Elemente: mehr als " + std::to_string (elementBudget);
}

std::string FlpProjectReader (const FlpEvents& events, const std::uint8_t* bytes, std::size_t length,
                              FlpProject& project, std::vector<ImportFinding>& findings, std::size_t elementBudget)
{
    const auto& version = events.version;
    if (version.major < 1)
        return "die FL-Fassung steht nicht in der Datei; ohne sie sind die Satzgroessen unbekannt";
    Walk walk (events, bytes, project, findings);
    walk.noteLayout = flpNoteLayout (version);
    if (walk.noteLayout.recordSize == 0)
        return "keine Satzgroesse fuer FL " + version.text;
    walk.tableSize = flpPlaylistItemSize (version);
    walk.old = isOldFlVersion (version);
    walk.chosenArrangement = chosenFlpArrangement (events);

    for (const auto& event : events.events)
    {
        if (bytes == nullptr || event.offset > length || event.size > length - event.offset)
            return "Ereignis 0x" + hexId (event.id) + " zeigt hinter die uebergebenen Bytes";
        walk.handle (event);
        // Counted as they are read: a small file of many tiny events would
        // otherwise claim gigabytes before the document's budget refuses it.
        if (walk.parts() > elementBudget)
            return flTooManyElements (elementBudget);
    }

    // Before the channels are put in their places: the link names the number.
    project.tempoChannels = tempoClipChannels (events, bytes);
    const auto placeOf = walk.mismatches > 0 ? channelPlaces (walk.channelNumbers) : std::nullopt;
    if (placeOf.has_value())
    {
        for (auto& tempoChannel : project.tempoChannels)
            tempoChannel = channelPlace (*placeOf, tempoChannel);
        for (auto& pattern : project.patterns)
            for (auto& note : pattern.notes)
                note.channel = channelPlace (*placeOf, note.channel);
        for (auto& clip : project.clipItems)
            clip.channel = channelPlace (*placeOf, clip.channel);
    }
    if (version.major >= 20 && !walk.mutedTracks.empty())
    {
        muteItemsOnMutedTracks (project.patternItems, walk.mutedTracks);
        muteItemsOnMutedTracks (project.clipItems, walk.mutedTracks);
    }
    project.earlySamplers =
        (version.major == 1 || (version.major == 2 && version.minor <= 4)) && !walk.typeSeen && walk.mismatches == 0;
    // A note entered in the step sequencer is stored with length 0; it plays
    // one step, a sixteenth, as the piano roll shows it.
    const auto stepLength = std::max<std::uint32_t> (1, events.ppq / 4u);
    for (auto& pattern : project.patterns)
        for (auto& note : pattern.notes)
            if (note.length == 0)
                note.length = stepLength;
    readFlStepSequencer (project, events.ppq, findings);
    if (walk.oldMeterSeen)
        findings.push_back (
            {"fl_taktart_unbekannt", "FL " + version.text + ": 0x11 ist die Musterlaenge in Schritten", 1});

    const auto channelCount = project.channels.size();
    std::size_t removed = 0;
    for (auto& pattern : project.patterns)
        removed += removeNotesWithoutChannel (pattern.notes, channelCount);
    addCount (findings, "note_ohne_kanal", removed,
              " Noten nennen einen Kanal, den die Datei nie anlegt; das Projekt hat " + std::to_string (channelCount) +
                  " Kanaele. Ohne Instrument gibt es im Zielformat keinen Platz fuer sie.");
    if (walk.mismatches > 0)
    {
        // While every number names one channel, each channel's type (in its own
        // block) is its own: only a number named twice leaves them in doubt.
        if (!placeOf.has_value())
            for (auto& channel : project.channels)
                channel.type.reset();
        addCount (findings, "kanalnummern_nicht_fortlaufend", walk.mismatches,
                  " von " + std::to_string (channelCount) + " Kanaelen tragen nicht ihre eigene Nummer; "
                      + (placeOf.has_value() ? "Noten und Clips folgen der Nummer" : "die Reihenfolge gilt, der Wert nicht"));
    }
    if (!walk.otherArrangements.empty())
        findings.push_back ({"fl_arrangements_nicht_uebernommen",
                             std::to_string (walk.otherArrangements.size()) +
                                 " weitere Arrangements; uebernommen ist nur Nummer " +
                                 std::to_string (*walk.chosenArrangement),
                             (std::int64_t)walk.otherArrangements.size()});
    addCount (findings, "noten_ohne_muster", walk.notesBeforePattern, " Notenlisten vor dem ersten Muster");
    addCount (findings, "fl_kurvenliste_nicht_lesbar", walk.badCurveLists,
              " Kurvenlisten vor dem ersten Muster oder kein Vielfaches von 12 Byte");
    addCount (findings, "notenliste_krumm", walk.crookedNotes,
              " Listen sind kein Vielfaches von " + std::to_string (walk.noteLayout.recordSize) + " Byte");
    addCount (findings, "playlist_krumm", walk.crookedPlaylists,
              " Listen sind kein Vielfaches von " + std::to_string (walk.tableSize) + " Byte");

    addTally (findings, "name_kodierung_unbekannt", walk.names, " mal");
    addTally (findings, "note_unbekannte_flags", walk.noteFlags, " Noten");
    addTally (findings, "playlist_groesse_nach_signatur", walk.signatures, " Listen");
    addTally (findings, "playlist_eintrag_nicht_uebernommen", walk.playlistItems, " Eintraege");
    addTally (findings, "fl_markerart_unbekannt", walk.markerKinds, " Marker");
    addTally (findings, "fl_markeraktion_im_namen", walk.markerActions, " Marker");

    readFlpChannelAndMixerData (events, bytes, length, project);
    if (placeOf.has_value())
        for (auto& automated : project.automatedChannels)
            automated = channelPlace (*placeOf, automated);
    return {};
}

} // namespace sarnik
