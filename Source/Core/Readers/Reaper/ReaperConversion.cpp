/*
 * Turns a parsed REAPER project into an XML tree of Application, Transport, Structure and
 * Arrangement, along with findings on what was not carried over. Folder parents and the pool of
 * shared MIDI events are worked out first, because converting a single track needs both. A walk in
 * file order then builds one Track element per track and a lane for each track with clips, while
 * counts and audio jobs gather beside them. Only afterwards are the tracks nested and the parts
 * assembled. The first error ends the conversion and leaves the document unset.
 */
#include "Core/Readers/Reaper/ReaperConversion.h"

#include "Core/Formats/NumberText.h"
#include "Core/Readers/Reaper/ReaperEnvelopes.h"
#include "Core/Readers/Reaper/ReaperMarkers.h"
#include "Core/Readers/Reaper/ReaperTakes.h"

#include <algorithm>

namespace sarnik
{

// A count of zero or less adds nothing, so callers need not test first. Without a detail the count
// itself becomes the text.
void ReaperConversion::addFinding (const std::string& code, std::int64_t count, const std::string& detail)
{
    if (count > 0)
        findings.push_back ({code, detail.empty() ? std::to_string (count) : detail, count});
}

// Compared as text: only a first token of exactly "1" gives the channel its parent as destination.
bool sendsToParent (const ReaperNode& track)
{
    return reaperFirstToken (track.child ("MAINSEND")) == "1";
}

namespace
{
// The index is the track's place in the file, from 0. Track ids, the lanes' track references and
// channel destinations must all be built here, or the references would no longer match.
std::string trackId (std::size_t index)
{
    return "reaper_track_" + std::to_string (index);
}

bool savedOnLinux (const ReaperNode& root)
{
    if (root.tokens.size() < 2)
        return false;
    // Looks at what follows the first slash: "7.0/linux-x86_64" passes, "7.0/x64" does not. A
    // slash at the very end leaves an empty text, which fails the comparison without throwing.
    const auto token = root.tokens[1];
    const auto slash = token.find ('/');
    return slash != std::string_view::npos && token.substr (slash + 1, 5) == "linux";
}

/** The parent of every track, -1 at the top; false when a number stops the conversion. */
bool readFolders (const std::vector<const ReaperNode*>& tracks, std::vector<std::int64_t>& parents, bool& unclear,
                  std::string& error)
{
    // Indices of the folders still open, innermost last.
    std::vector<std::int64_t> stack;
    parents.assign (tracks.size(), -1);
    for (std::size_t n = 0; n < tracks.size(); ++n)
    {
        // Taken before the track's own step is applied, so a folder is not its own parent and the
        // track that closes a folder still lies inside it. Steps 1, 0, -1, 0 give the parents -1,
        // 0, 0, -1.
        parents[n] = stack.empty() ? -1 : stack.back();
        const auto* bus = tracks[n]->child ("ISBUS");
        if (bus == nullptr || bus->tokens.empty())
            continue;
        // With no second token there is no step to apply. A first token of 1 or 2 then makes the
        // tree unclear; any other leaves the depth as it is.
        if (bus->tokens.size() == 1)
        {
            if (bus->tokens[0] == "1" || bus->tokens[0] == "2")
                unclear = true;
            continue;
        }
        const double value = bus->number (1, error);
        if (!error.empty())
            return false;
        // Cut toward zero to 32 bits; anything outside counts as the smallest value.
        const auto cut = truncatedInRange (value, INT32_MIN, INT32_MAX);
        // The fallback lands in the branch for closing folders, where it exceeds any possible
        // stack and so marks the tree unclear. Holding it in 64 bits lets -d be formed even for
        // INT32_MIN.
        const std::int64_t d = cut ? *cut : INT32_MIN;
        if (d == 1)
        {
            // Deeper folders than the document can carry safely are taken flat.
            if (stack.size() >= reaperMaxFolderDepth)
                unclear = true;
            else
                stack.push_back ((std::int64_t)n);
        }
        else if (d > 1)
        {
            // REAPER opens one folder per track: a larger step is no tree it writes.
            unclear = true;
        }
        else if (d < 0)
        {
            // A step of -2 closes the two innermost folders. If only one is open, the count cannot
            // be right, and the stack is emptied.
            if ((std::uint64_t)-d > stack.size())
            {
                stack.clear();
                unclear = true;
            }
            else
                stack.resize (stack.size() - (std::size_t)-d);
        }
    }
    // Folders still open after the last track end with the project, as
    // REAPER shows them: a last track that is a folder without children, or
    // a folder whose last children were removed, leaves them open.
    if (unclear)
        std::fill (parents.begin(), parents.end(), -1);
    // One unclear step drops every parent, including those read before it, so the tracks come out
    // flat rather than half nested. That still counts as success; the caller reports it as a
    // finding.
    return true;
}

// The caller takes a clip that fails this test for audio, so a new form of note clip must be
// recognised here too.
bool holdsNotes (const XmlNode& clip)
{
    for (const auto& child : clip.children)
    {
        if (child.name == "Notes")
            return true;
        // Notes may also stand one level down, inside a Lanes element; deeper ones are not looked
        // for.
        if (child.name == "Lanes" && findChild (child, "Notes") != nullptr)
            return true;
    }
    return false;
}

// Runs once for each child of a folder, hence the test that keeps "tracks" from being added twice.
// A folder with audio clips of its own goes from "audio" to "tracks audio".
void addTracksKind (XmlNode& track)
{
    for (auto& [name, value] : track.attributes)
        if (name == "contentType")
        {
            if (value.find ("tracks") == std::string::npos)
                value = "tracks " + value;
            return;
        }
    // Reached by folders without clips, which were given no content type during the walk.
    track.attributes.emplace_back ("contentType", "tracks");
}
} // namespace

namespace
{
/** The pool: sources that share their events by a pool id. Only a source
    that names a pool and carries events can enter it. */
std::map<std::string, ReaperMidiSource> readMidiPool (const std::vector<const ReaperNode*>& tracks)
{
    // Keyed by pool id. When several sources carry events under one id, the last one in file order
    // replaces the others.
    std::map<std::string, ReaperMidiSource> pool;
    for (const auto* track : tracks)
        for (const auto& item : track->children)
        {
            if (item.name != "ITEM")
                continue;
            for (const auto& take : splitReaperTakes (item))
            {
                const auto* source = take.source;
                const auto type = reaperFirstToken (source);
                if ((type != "MIDI" && type != "MIDIPOOL") || source->child ("HASDATA") == nullptr)
                    continue;
                const auto* poolLine = source->child ("POOLEDEVTS");
                if (poolLine == nullptr || poolLine->tokens.empty() || poolLine->tokens[0].empty() ||
                    !source->hasEventLines())
                    continue;
                ReaperMidiSource midi;
                // A source that cannot be read is just not entered; its error is dropped here and
                // does not stop the conversion.
                std::string ignored;
                if (readReaperMidi (*source, midi, ignored))
                    pool.insert_or_assign (midi.poolId, std::move (midi));
            }
        }
    return pool;
}

/** The first tempo and metre; without a tempo map a finding instead. */
std::vector<XmlNode> reaperTransport (const ReaperProject& project, std::vector<ImportFinding>& findings)
{
    std::vector<XmlNode> transport;
    const auto& tempo = project.tempo;
    if (!tempo.empty())
    {
        transport.push_back (
            makeXmlNode ("Tempo", {{"unit", "bpm"}, {"value", formatAttributeNumber (tempo.front().bpm)}}, {}));
        // Zero in either number means no usable metre: the tempo is written alone, and no finding
        // is added for it.
        if (tempo.front().numerator != 0 && tempo.front().denominator != 0)
            transport.push_back (makeXmlNode ("TimeSignature",
                                              {{"numerator", std::to_string (tempo.front().numerator)},
                                               {"denominator", std::to_string (tempo.front().denominator)}},
                                              {}));
    }
    else
    {
        // The detail tells a missing tempo line from an invalid point. There is nothing to count,
        // so the count stays empty.
        findings.push_back ({"tempo_nicht_lesbar",
                             project.tempoError.empty() ? "the tempo line is missing" : "a tempo point is invalid",
                             std::nullopt});
    }
    return transport;
}

/** The track's channel: its destination, mute, volume and pan; solo is counted, not carried. */
std::optional<XmlNode> reaperChannel (const ReaperNode& track, const ReaperNode& root, std::int64_t parent,
                                      std::map<std::string, std::int64_t>& counts, std::string& error)
{
    // An empty result has two meanings, no channel content or a failure, so the caller must look
    // at the error to tell them apart.
    XmlAttributes channelAttributes;
    if (parent >= 0 && sendsToParent (track))
        channelAttributes.emplace_back ("destination", trackId ((std::size_t)parent));
    std::vector<XmlNode> channelChildren;
    const auto* muteSolo = track.child ("MUTESOLO");
    if (muteSolo != nullptr && !muteSolo->tokens.empty())
        channelChildren.push_back (
            makeXmlNode ("Mute", {{"value", muteSolo->tokens[0] == "1" ? "true" : "false"}}, {}));
    if (muteSolo != nullptr && muteSolo->tokens.size() >= 2)
    {
        const double solo = muteSolo->number (1, error);
        if (!error.empty())
            return std::nullopt;
        // Counts tracks, so any nonzero solo value adds just one.
        if (solo != 0.0)
            counts["reaper_solo_nicht_uebernommen"] += 1;
    }
    for (auto& node : readReaperVolumePan (track, root))
        channelChildren.push_back (std::move (node));
    // The library keeps no automation lanes; exports read them from the file again.
    const auto envelopes = readReaperTrackEnvelopes (track).size() + readReaperTakeEnvelopes (track).size();
    if (envelopes > 0)
        counts["automation_nicht_uebernommen"] += (std::int64_t)envelopes;
    if (channelAttributes.empty() && channelChildren.empty())
        return std::nullopt;
    return makeXmlNode ("Channel", std::move (channelAttributes), std::move (channelChildren));
}

/** Nests the tracks, from the last to the first: a parent stands before its
    children in the file, so each child is complete when it is moved. */
std::vector<XmlNode> nestTracks (std::vector<XmlNode>& trackNodes, const std::vector<std::int64_t>& parents)
{
    // Children waiting for their parent, by the parent's index. They collect in reverse because
    // the walk runs backward.
    std::vector<std::vector<XmlNode>> childrenOf (trackNodes.size());
    std::vector<XmlNode> structure;
    for (std::size_t k = trackNodes.size(); k-- > 0;)
    {
        // With parents -1, 0, 1, track 2 moves into the list of track 1, which takes it in before
        // moving on to track 0. This relies on each parent index being smaller than its child's;
        // otherwise the parent would already have been moved away.
        auto& node = trackNodes[k];
        if (!childrenOf[k].empty())
        {
            auto& own = childrenOf[k];
            std::reverse (own.begin(), own.end());
            // Nested tracks come first, and what the node already held, such as its Channel,
            // follows them.
            for (auto& existing : node.children)
                own.push_back (std::move (existing));
            node.children = std::move (own);
        }
        const auto parent = parents[k];
        if (parent < 0)
            structure.push_back (std::move (node));
        else
        {
            addTracksKind (trackNodes[(std::size_t)parent]);
            childrenOf[(std::size_t)parent].push_back (std::move (node));
        }
    }
    // Restores file order at the top level, as was done for the children of each folder.
    std::reverse (structure.begin(), structure.end());
    return structure;
}

/** The lanes (in seconds without a tempo map), the markers and the tempo and metre automation marks. */
std::vector<XmlNode> reaperArrangement (std::vector<XmlNode> lanes, std::vector<XmlNode> markers,
                                        const std::vector<ReaperTempoPoint>& tempo)
{
    // Empty parts are left out altogether, so later steps cannot count on a Lanes element being
    // there.
    std::vector<XmlNode> arrangement;
    if (!lanes.empty())
    {
        XmlAttributes lanesAttributes;
        if (tempo.empty())
            lanesAttributes.emplace_back ("timeUnit", "seconds");
        arrangement.push_back (makeXmlNode ("Lanes", std::move (lanesAttributes), std::move (lanes)));
    }
    if (!markers.empty())
        arrangement.push_back (makeXmlNode ("Markers", {}, std::move (markers)));
    if (reaperHasTempoChanges (tempo))
        arrangement.push_back (makeXmlNode ("TempoAutomation", {}, {}));
    if (reaperHasSignatureChanges (tempo))
        arrangement.push_back (makeXmlNode ("TimeSignatureAutomation", {}, {}));
    return arrangement;
}

/** The counted findings, the unread source types in the detail of theirs. */
void addCountedFindings (ReaperConversion& result, const std::map<std::string, std::int64_t>& counts,
                         const std::map<std::string, std::int64_t>& unreadTypes)
{
    // Goes by code in text order, which keeps the findings in the same order from run to run.
    for (const auto& [code, amount] : counts)
    {
        std::string detail;
        if (code == "reaper_quelle_nicht_gelesen")
        {
            // The total comes first, then each type with its own count: two of type A and one of
            // type B read "3 A: 2 B: 1".
            detail = std::to_string (amount);
            for (const auto& [type, typeCount] : unreadTypes)
                detail += " " + type + ": " + std::to_string (typeCount);
        }
        result.addFinding (code, amount, detail);
    }
}

/** What the walk over the tracks gathers. */
struct ReaperTrackWalk
{
    // The first three members are references, so the project, folder and pool must outlive the
    // walk. It is initialised by position, so the order of the members matters.
    const ReaperProject& project;
    const std::string& folder;
    const std::map<std::string, ReaperMidiSource>& pool;
    bool onLinux = false;
    std::map<std::string, std::int64_t> counts;
    std::map<std::string, std::int64_t> unreadTypes;
    // Only tracks with clips add a lane, so a lane's index can be lower than its track's number.
    std::vector<XmlNode> lanes;
    // One entry per track, with or without clips, because nesting matches these nodes to the
    // parents by index.
    std::vector<XmlNode> trackNodes;

    /** The track's clips into a lane of its own and its Track element; false on an error, which is set. */
    bool convertTrack (const ReaperNode& track, std::size_t n, std::int64_t parent, ReaperConversion& result)
    {
        std::vector<XmlNode> clips;
        // The current number of lanes is the index this track's lane will get. It stays right
        // because the lane is added only after all items are converted.
        ReaperItemContext context{project,
                                  reaperFirstToken (track.child ("FREEMODE")) == "2",
                                  track.child ("LANESOLO"),
                                  (std::int64_t)lanes.size(),
                                  0,
                                  pool,
                                  counts,
                                  unreadTypes,
                                  result.audioJobs,
                                  folder,
                                  result.error};
        bool notes = false;
        bool audio = false;
        for (const auto& item : track.children)
        {
            if (item.name != "ITEM")
                continue;
            // The position the next clip will take in its lane. Items that yield no clip are not
            // counted, or the audio jobs would point at the wrong clip.
            context.clipsBefore = (std::int64_t)clips.size();
            auto clip = convertReaperItem (item, context);
            // Tested before the missing clip: an error ends the whole conversion, whereas an item
            // without a clip is merely skipped.
            if (!result.error.empty())
                return false;
            if (!clip)
                continue;
            (holdsNotes (*clip) ? notes : audio) = true;
            clips.push_back (std::move (*clip));
        }

        XmlAttributes attributes{{"id", trackId (n)}, {"name", std::string (reaperFirstToken (track.child ("NAME")))}};
        // A track without clips gets no content type here; if it turns out to be a folder, nesting
        // adds "tracks".
        if (!clips.empty())
            attributes.emplace_back ("contentType", notes && audio    ? "notes audio"
                                                    : audio && !notes ? "audio"
                                                                      : "notes");
        auto colour = reaperColourText (track.child ("PEAKCOL"), true, onLinux, result.error);
        if (!result.error.empty())
            return false;
        if (!colour.empty())
            attributes.emplace_back ("color", std::move (colour));

        auto channel = reaperChannel (track, project.root, parent, counts, result.error);
        if (!result.error.empty())
            return false;
        std::vector<XmlNode> children;
        if (channel)
            children.push_back (std::move (*channel));
        trackNodes.push_back (makeXmlNode ("Track", std::move (attributes), std::move (children)));

        if (!clips.empty())
            lanes.push_back (makeXmlNode ("Clips", {{"track", trackId (n)}}, std::move (clips)));
        return true;
    }
};
} // namespace

// Callers must check the error first: after a failure the result may already hold audio jobs from
// earlier tracks, but it has no document.
ReaperConversion convertReaperProject (const ReaperProject& project, const std::string& folder)
{
    ReaperConversion result;
    const auto& root = project.root;

    // Pointers into the project, which must stay unchanged while they are used. Positions in this
    // list are the track numbers used for ids and parents.
    std::vector<const ReaperNode*> tracks;
    for (const auto& child : root.children)
        if (child.name == "TRACK")
            tracks.push_back (&child);

    std::vector<std::int64_t> parents;
    bool unclear = false;
    if (!readFolders (tracks, parents, unclear, result.error))
        return result;

    // Read from all tracks before any item is converted, since an item may refer to events that
    // stand in a later track.
    const auto pool = readMidiPool (tracks);
    std::vector<ImportFinding> early;
    auto transport = reaperTransport (project, early);

    ReaperTrackWalk walk{project, folder, pool, savedOnLinux (root), {}, {}, {}, {}};
    // Curved points at times 0, 4 and 4 count once: the second leads nowhere and the third is
    // last. Writing i + 1 < size also keeps an empty list from wrapping below zero.
    const auto& tempo = project.tempo;
    // A curve counts where it leads somewhere: not on the last point, nor on
    // the first of two points at one time.
    for (std::size_t i = 0; i + 1 < tempo.size(); ++i)
        if (tempo[i].curved && tempo[i + 1].time > tempo[i].time)
            walk.counts["reaper_tempokurven_linear"] += 1;
    walk.trackNodes.reserve (tracks.size());
    for (std::size_t n = 0; n < tracks.size(); ++n)
        if (!walk.convertTrack (*tracks[n], n, parents[n], result))
            return result;

    // The library has no master track to hold the master's lanes.
    if (const auto master = readReaperMasterEnvelopes (root); !master.empty())
        walk.counts["automation_nicht_uebernommen"] += (std::int64_t)master.size();
    // Empties the nodes gathered by the walk, so it must follow the last track. The lanes are
    // moved out in the same way further down.
    auto structure = nestTracks (walk.trackNodes, parents);
    std::vector<ImportFinding> markerFindings;
    auto markers = readReaperMarkers (project, markerFindings);
    auto arrangement = reaperArrangement (std::move (walk.lanes), std::move (markers), tempo);

    std::vector<XmlNode> top;
    top.push_back (makeXmlNode ("Application", {{"name", "REAPER"}, {"version", project.version}}, {}));
    top.push_back (makeXmlNode ("Transport", {}, std::move (transport)));
    top.push_back (makeXmlNode ("Structure", {}, std::move (structure)));
    top.push_back (makeXmlNode ("Arrangement", {}, std::move (arrangement)));
    // Set only once everything has succeeded. Audio clips still lack their Audio element at this
    // point; convertReaperAudio adds it later by way of the audio jobs.
    result.document = makeXmlNode ("Project", {{"version", "1.0"}}, std::move (top));

    // This assignment replaces the list, so a finding added to the result earlier would be lost.
    // The order is tempo, markers, counted findings, then unclear folders.
    result.findings = std::move (early);
    for (auto& finding : markerFindings)
        result.findings.push_back (std::move (finding));
    addCountedFindings (result, walk.counts, walk.unreadTypes);
    if (unclear)
        result.findings.push_back ({"reaper_ordner_unklar", {}, std::nullopt});
    return result;
}

} // namespace sarnik
