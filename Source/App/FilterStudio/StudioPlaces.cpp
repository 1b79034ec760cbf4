/*
 * Prepares the texts, note pictures and jump targets for the places where a clip or a sampler part
 * is used. Clip rows are grouped by project, then merged into one place per track, and instrument
 * rows are appended to those groups afterwards. Each clip place carries the identity of its first
 * clip and of all clips in its project. When a place is to be opened, that identity is looked up
 * in the database again, and a clip id is given only if the stored clip still matches.
 */
#include "App/FilterStudio/StudioPlaces.h"

#include "App/ProjectDetail/DetailTexts.h"
#include "App/ProjectDetail/SampleTexts.h"
#include "App/Shell/InterfaceNumbers.h"
#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Packets/NotesPacket.h"

#include <algorithm>

namespace sarnik
{

namespace
{
const juce::String separator = juce::String::fromUTF8 ("  \xc2\xb7  ");
constexpr std::uint32_t mostNotesDrawn = 24000;

// Reads the bytes as UTF-8, so names with accents or other non-ASCII letters come through intact.
juce::String utf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.c_str(), (int) text.size());
}
} // namespace

// Returns either a picture with an empty text, or a null picture with the reason to show in its
// place. The checks run from cheap to costly, and the first one that fails decides the reason.
std::pair<std::shared_ptr<const NotePicture>, juce::String>
    makeStudioNotePicture (const SarnikStudioQueries::UsedNotesRow& row)
{
    if (!row.soundingCurrent || !row.usedCurrent)
        return {nullptr, juce::translate ("Calculation is not recorded")};
    if (row.usedNotesPacket.empty())
        return {nullptr, notePictureReasonTextOf (row.usedNotesReason)};
    // The used length must be positive because it is the divisor for the bar width below.
    if (!row.usedTicks.has_value() || *row.usedTicks <= 0)
        return {nullptr, juce::translate ("Used length is unknown")};
    const auto& packet = row.usedNotesPacket;
    // The count is read before decoding, so an oversized packet is turned away without unpacking
    // its notes. Exactly 24000 notes are still drawn. If no count can be read, the packet goes on
    // to the decoder, which reports the damage.
    if (const auto count = notesPacketCount (packet.data(), packet.size()); count.has_value() && *count > mostNotesDrawn)
        return {nullptr, juce::translate ("too many notes for a picture this size")};
    std::vector<SoundingNote> notes;
    if (!decodeSoundingNotes (packet.data(), packet.size(), notes).empty())
        return {nullptr, juce::translate ("the stored sounding notes are damaged")};
    const auto layout = soundingNotesPicture (notes, *row.usedTicks);
    if (!layout.ok)
        return {nullptr, notePictureReasonTextOf (layout.reason)};
    auto picture = std::make_shared<NotePicture> (buildNotePicture (layout));
    // The bar width is a fraction of the used length: 1920 ticks per bar in 7680 used ticks gives
    // 0.25, so four bars fill the picture. Without a bar length the field keeps its default.
    if (row.ticksPerBar.has_value())
        picture->barWidth = (double) *row.ticksPerBar / (double) *row.usedTicks;
    return {std::move (picture), {}};
}

// Expects the rows of a single project, because every returned place gets the identities of all
// rows passed in.
std::vector<StudioPlaceView> studioPlacesOfProject (const std::vector<SarnikStudioQueries::ClipPlaceRow>& rows)
{
    std::vector<StudioOccurrenceKey> occurrences;
    for (const auto& row : rows)
        occurrences.push_back (
            {utf8 (row.useKeyRaw), utf8 (row.contentHash), utf8 (row.placement), utf8 (row.sceneName), row.useOrdinal});

    // Tracks keep the order in which they first appear in the rows, and that becomes the order of
    // the places.
    std::vector<std::int64_t> tracks;
    for (const auto& row : rows)
        if (std::find (tracks.begin(), tracks.end(), row.trackId) == tracks.end())
            tracks.push_back (row.trackId);

    std::vector<StudioPlaceView> places;
    for (const auto track : tracks)
    {
        // These hold pointers into rows, which stays unchanged while they are in use. Every track
        // id came from a row, so the two lists together are never empty and front() below is
        // valid.
        std::vector<const SarnikStudioQueries::ClipPlaceRow*> atBars, others;
        for (const auto& row : rows)
            if (row.trackId == track)
                (row.placement == "arrangement" && row.barNumber.has_value() ? atBars : others).push_back (&row);
        // Only rows with a bar number are in this list, so the comparison may dereference it. The
        // stable sort keeps clips at the same bar in row order.
        std::stable_sort (atBars.begin(), atBars.end(),
                          [] (const auto* a, const auto* b) { return *a->barNumber < *b->barNumber; });
        // Scenes and arrangement clips without a bar follow the numbered ones. With clips at bars
        // 9 and 5 and a scene Drop, bar 5 becomes first and the text continues with ", 9, Drop".
        atBars.insert (atBars.end(), others.begin(), others.end());
        const auto& first = *atBars.front();

        auto text = utf8 (first.trackName) + separator;
        if (first.placement == "arrangement")
        {
            text += juce::translate ("Arrangement");
            if (first.barNumber.has_value())
                text += ", " + interfaceCountedText (juce::translate ("bar COUNT"), *first.barNumber);
        }
        else
        {
            text += juce::translate ("Scene NAME").replace ("NAME", utf8 (first.sceneName));
        }
        for (std::size_t i = 1; i < atBars.size(); ++i)
        {
            const auto& row = *atBars[i];
            if (row.placement == "arrangement")
                text += ", " + (row.barNumber.has_value() ? juce::String (*row.barNumber) : juce::translate ("Arrangement"));
            else
                text += ", " + utf8 (row.sceneName);
        }

        // The place is identified by its first clip alone; the other clips of the track appear
        // only in the text and among the occurrences.
        StudioPlaceView place;
        place.text = text;
        place.projectUid = utf8 (first.projectUid);
        place.useKey = utf8 (first.useKeyRaw);
        place.contentHash = utf8 (first.contentHash);
        place.placement = utf8 (first.placement);
        place.sceneName = utf8 (first.sceneName);
        place.useOrdinal = first.useOrdinal;
        place.occurrences = occurrences;
        places.push_back (std::move (place));
    }
    return places;
}

std::vector<StudioPlaceGroup> studioPlaceGroups (const std::vector<SarnikStudioQueries::ClipPlaceRow>& rows,
                                                 const std::map<std::int64_t, juce::String>& projectNames,
                                                 const std::map<std::int64_t, std::string>& projectFormats)
{
    std::vector<StudioPlaceGroup> groups;
    // Each run of neighbouring rows with the same project id becomes one group, so the rows must
    // arrive with each project's rows together. A project split into two runs would get two
    // groups.
    for (std::size_t start = 0; start < rows.size();)
    {
        auto end = start;
        while (end < rows.size() && rows[end].projectId == rows[start].projectId)
            ++end;
        const std::vector<SarnikStudioQueries::ClipPlaceRow> run (rows.begin() + (std::ptrdiff_t) start,
                                                                  rows.begin() + (std::ptrdiff_t) end);
        StudioPlaceGroup group;
        group.projectId = rows[start].projectId;
        if (const auto name = projectNames.find (group.projectId); name != projectNames.end())
            group.projectName = name->second;
        if (const auto format = projectFormats.find (group.projectId); format != projectFormats.end())
            group.sourceFormat = utf8 (format->second);
        // Counts clips, not places: three clips on one track give "3x" beside a single line.
        group.countText = juce::String ((juce::int64) run.size()) + "x";
        group.places = studioPlacesOfProject (run);
        groups.push_back (std::move (group));
        start = end;
    }
    return groups;
}

void addInstrumentPlaces (std::vector<StudioPlaceGroup>& groups,
                          const std::vector<SarnikStudioQueries::ClipPlaceRow>& audioPlaces,
                          const std::vector<SarnikStudioQueries::InstrumentPlaceRow>& rows,
                          const std::map<std::int64_t, juce::String>& projectNames,
                          const std::map<std::int64_t, std::string>& projectFormats)
{
    // The counts start from the clip rows because a group's places are already merged by track and
    // would give too low a number. audioPlaces must therefore be the rows the groups were built
    // from. Three clips and two instrument rows end at "5x".
    std::map<std::int64_t, std::int64_t> counts;
    for (const auto& place : audioPlaces)
        ++counts[place.projectId];
    for (const auto& row : rows)
    {
        auto group = std::find_if (groups.begin(), groups.end(),
                                   [&] (const StudioPlaceGroup& g) { return g.projectId == row.projectId; });
        if (group == groups.end())
        {
            StudioPlaceGroup added;
            added.projectId = row.projectId;
            if (const auto name = projectNames.find (row.projectId); name != projectNames.end())
                added.projectName = name->second;
            if (const auto format = projectFormats.find (row.projectId); format != projectFormats.end())
                added.sourceFormat = utf8 (format->second);
            // Adding to the vector can move its elements, so the iterator is taken anew
            // afterwards.
            groups.push_back (std::move (added));
            group = std::prev (groups.end());
        }
        juce::String track;
        if (row.trackId == 0)
            track = juce::translate ("on no imported track");
        else if (row.trackName.has_value() && ! row.trackName->empty())
            track = utf8 (*row.trackName);
        else
            track = juce::translate ("Unnamed track");
        StudioPlaceView place;
        place.text = samplerPartText (row.device, row.part) + juce::String::fromUTF8 (" \xc2\xb7 ") + track;
        place.projectUid = utf8 (row.projectUid);
        // This marker makes studioPlaceTarget return before any clip lookup, which matters because
        // no use key, content hash or occurrences are filled in here.
        place.placement = "instrument";
        group->places.push_back (std::move (place));
        // A project without clip rows starts at zero, so its first instrument row shows "1x". The
        // text is rewritten for every row and ends at the total.
        group->countText = juce::String ((juce::int64) ++counts[row.projectId]) + "x";
    }
}

// Ends in one of three ways: a log line if the lookup failed, a notice if the clip no longer
// matches, or a tab, with a clip id unless the place is an instrument. On the first two, the tab
// and clip id keep their defaults.
StudioPlaceTarget studioPlaceTarget (SarnikDatabase* db, const StudioPlaceView& place)
{
    StudioPlaceTarget target;
    if (place.placement == "instrument")
    {
        target.tab = 1;
        return target;
    }
    // Returns an error text, empty on success. A null database counts as a failed lookup, so the
    // query is never reached with one.
    const auto lookUp = [db, &place] (const juce::String& useKey, std::int64_t ordinal,
                              std::vector<SarnikStudioQueries::ClipPlacementRow>& rows)
    {
        if (db == nullptr)
        {
            rows.clear();
            return juce::String ("database not open");
        }
        return SarnikStudioQueries::queryClipPlacements (*db, place.projectUid.toStdString(), useKey.toStdString(),
                                                         ordinal, rows);
    };
    std::vector<SarnikStudioQueries::ClipPlacementRow> rows;
    if (const auto error = lookUp (place.useKey, place.useOrdinal, rows); error.isNotEmpty())
    {
        target.logLine = "Filter studio | could not resolve occurrence | " + error;
        return target;
    }
    // Only the very clip that was found: an edit, a move to another scene or a second clip
    // under the same use key means the place no longer says where it is.
    if (rows.size() != 1 || utf8 (rows[0].contentHash) != place.contentHash
        || utf8 (rows[0].placement) != place.placement || utf8 (rows[0].sceneName) != place.sceneName)
    {
        target.notice = juce::translate ("This clip has changed since it was found");
        return target;
    }
    const bool arrangement = place.placement == "arrangement";
    target.tab = arrangement ? 0 : 3;
    target.clipId = rows[0].clipId;
    const juce::String shownPlacement = arrangement ? "arrangement" : "scene";
    // Collects the project's other clips of the same kind, arrangement or scene, along with the
    // clip itself. Each is checked against the database as well, but one that fails, is ambiguous
    // or has changed is merely left out, and the target stays usable.
    for (const auto& key : place.occurrences)
    {
        if (key.placement != shownPlacement)
            continue;
        std::vector<SarnikStudioQueries::ClipPlacementRow> found;
        if (lookUp (key.useKey, key.useOrdinal, found).isEmpty() && found.size() == 1
            && utf8 (found[0].contentHash) == key.contentHash && utf8 (found[0].placement) == key.placement)
            target.occurrenceIds.push_back (found[0].clipId);
    }
    return target;
}

} // namespace sarnik
