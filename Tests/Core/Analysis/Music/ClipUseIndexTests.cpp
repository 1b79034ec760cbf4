/*
 * Holds the answers of a ClipUseIndex against those of the functions that walk the tree anew for
 * each question. Each test parses a small project from inline text, builds one index over the
 * finished tree and puts the same locators or track names to both sides. Results are compared as
 * text first and then by node address, because two different nodes can print the same. The
 * expected texts are also written out, so the two sides cannot pass by agreeing on a wrong answer.
 */
#include "Core/Analysis/Music/ClipUseIndex.h"

#include "Core/Readers/Common/ReaderDocuments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sarnik;
using namespace sarnik::asused;
using sarnik::test::rawTree;

namespace
{
// The key is the clip's mark: it is the only part that differs between clips, so "key 61" in a
// result tells which one was found.
std::string clip (const std::string& key)
{
    return "<Clip time=\"0\" duration=\"1\"><Notes><Note time=\"0\" duration=\"1\" key=\"" + key +
           "\"/></Notes></Clip>";
}

/** The use as a text that shows everything findClipUse decides, or "refused: " and the verdict. */
template <typename Find> std::string useText (Find&& find)
{
    // The lookup is passed in as a callable so that it runs inside this try. A refusal thrown as
    // Stop then becomes comparable text, while an exception of another type leaves the function
    // and fails the test.
    try
    {
        const auto use = find();
        // The path runs from the outermost element inwards and ends at the clip's parent, for
        // example "Clip@beats < Arrangement Lanes Clips > key 60".
        std::string text = use.clip->name + "@" + use.timeUnit + " <";
        for (const auto* node : use.path)
            text += " " + node->name;
        // A clip without Notes, Note or key prints "-" instead of following a null pointer.
        const auto* notes = findChild (*use.clip, "Notes");
        const auto* note = notes != nullptr ? findChild (*notes, "Note") : nullptr;
        const auto* key = note != nullptr ? findAttribute (*note, "key") : nullptr;
        return text + " > key " + (key != nullptr ? *key : "-");
    }
    catch (const Stop& stop)
    {
        return "refused: " + stop.verdict;
    }
}

/** The whole flattening gives the same with the index as without. */
void expectSameFlattening (const DawNode& tree, const ClipLocator& ref, const ClipUseIndex& index)
{
    // Uses EXPECT throughout, so one difference does not hide the others. Notes are compared by
    // number, and for disabledClipSoundingNotes the verdict alone is compared.
    const auto plain = clipSoundingNotes (tree, ref);
    const auto indexed = clipSoundingNotes (tree, ref, index);
    EXPECT_EQ (indexed.ok, plain.ok);
    EXPECT_EQ (indexed.verdict, plain.verdict);
    EXPECT_EQ (indexed.notes.size(), plain.notes.size());
    EXPECT_EQ (disabledClipSoundingNotes (tree, ref, index).verdict, disabledClipSoundingNotes (tree, ref).verdict);
}
} // namespace

// An arrangement index counts a track's clips in document order across all its lanes: t1 has 60,
// 61, 62 and 63 as 0 to 3, and the Marker between the first two takes no number. Clip 62 gets t1
// from its Clips element but seconds from the outer Lanes. Clip 99 is found under the empty track,
// so the track on Arrangement itself is not inherited. For slots the last one with a clip wins: s1
// gives 81, and the empty second s3 does not displace 82.
TEST (ClipUseIndex, findsWhatTheWalkPerClipFinds)
{
    // Repeated tracks across lanes, nested lanes with their own unit and track,
    // clips without a track, and slots repeated across scenes, without an id or
    // without a clip.
    const auto tree =
        rawTree ("<Project><Arrangement track=\"t1\">"
                 "<Lanes track=\"t1\"><Clips>" +
                 clip ("60") + "<Marker/>" + clip ("61") +
                 "</Clips></Lanes>"
                 "<Lanes track=\"t2\" timeUnit=\"seconds\"><Clips>" +
                 clip ("70") + "</Clips><Lanes><Clips track=\"t1\">" + clip ("62") +
                 "</Clips></Lanes></Lanes>"
                 "<Clips>" +
                 clip ("99") + "</Clips><Lanes track=\"t1\" timeUnit=\"beats\"><Clips>" + clip ("63") +
                 "</Clips></Lanes></Arrangement>"
                 "<Scenes><Scene id=\"sc1\"><Lanes><ClipSlot id=\"s1\" track=\"t1\">" +
                 clip ("80") + "</ClipSlot><ClipSlot id=\"s2\" track=\"t1\"/><ClipSlot track=\"t1\">" + clip ("89") +
                 "</ClipSlot></Lanes></Scene>"
                 "<Scene id=\"sc2\"><ClipSlot id=\"s1\" track=\"t1\">" +
                 clip ("81") + "</ClipSlot><ClipSlot id=\"s3\">" + clip ("82") +
                 "</ClipSlot><ClipSlot id=\"s3\"/></Scene></Scenes></Project>");

    const std::vector<ClipLocator> locators = {
        {ClipLocator::arrangementKind, "t1", 0, {}}, {ClipLocator::arrangementKind, "t1", 1, {}},
        {ClipLocator::arrangementKind, "t1", 2, {}}, {ClipLocator::arrangementKind, "t1", 3, {}},
        {ClipLocator::arrangementKind, "t1", 4, {}}, {ClipLocator::arrangementKind, "t1", -1, {}},
        {ClipLocator::arrangementKind, "t2", 0, {}}, {ClipLocator::arrangementKind, "", 0, {}},
        {ClipLocator::arrangementKind, "t3", 0, {}}, {ClipLocator::slotKind, {}, 0, "s1"},
        {ClipLocator::slotKind, {}, 0, "s2"},        {ClipLocator::slotKind, {}, 0, "s3"},
        {ClipLocator::slotKind, {}, 0, ""},          {ClipLocator::slotKind, {}, 0, "s9"},
    };

    // Matched to the locators by position. The loop below is bounded by locators.size(), so a new
    // locator needs its text at the same place here, or the loop reads past the end of this array.
    const char* expected[] = {
        "Clip@beats < Arrangement Lanes Clips > key 60",
        "Clip@beats < Arrangement Lanes Clips > key 61",
        "Clip@seconds < Arrangement Lanes Lanes Clips > key 62",
        "Clip@beats < Arrangement Lanes Clips > key 63",
        "refused: fehler: keine Verwendung t1/4",
        "refused: fehler: keine Verwendung t1/-1",
        "Clip@seconds < Arrangement Lanes Clips > key 70",
        "Clip@beats < Arrangement Clips > key 99",
        "refused: fehler: keine Verwendung t3/0",
        "Clip@beats < Scene ClipSlot > key 81",
        "refused: fehler: kein ClipSlot s2 mit Clip",
        "Clip@beats < Scene ClipSlot > key 82",
        "refused: fehler: kein ClipSlot  mit Clip",
        "refused: fehler: kein ClipSlot s9 mit Clip",
    };

    const ClipUseIndex index (tree);
    for (std::size_t i = 0; i < locators.size(); ++i)
    {
        const auto& ref = locators[i];
        // Names the locator in each failure, including those raised inside expectSameFlattening,
        // which would otherwise not tell which round they belong to.
        SCOPED_TRACE (std::to_string (ref.kind) + " " + ref.track + "/" + std::to_string (ref.index) + " " + ref.slot);
        const auto walked = useText ([&] { return findClipUse (tree, ref); });
        // The walk is checked against the written text and the index against the walk, so a
        // failure shows which of the two has moved.
        EXPECT_EQ (walked, expected[i]);
        EXPECT_EQ (useText ([&] { return index.find (ref); }), walked);

        // Only a found use begins with the element name. A refused locator must not get in here,
        // since the bare calls below would throw Stop out of the test.
        if (walked.starts_with ("Clip"))
        {
            EXPECT_EQ (index.find (ref).clip, findClipUse (tree, ref).clip);
        }

        expectSameFlattening (tree, ref, index);
    }

    // Without an arrangement every arrangement locator is refused as before; slots still resolve.
    const auto sceneOnly = rawTree ("<Project><Scenes><Scene><ClipSlot id=\"s1\">" + clip ("50") +
                                    "</ClipSlot></Scene></Scenes></Project>");
    const ClipUseIndex sceneIndex (sceneOnly);
    // One locator that is refused and one that resolves, to show that a missing arrangement does
    // not affect the slots.
    for (const auto& ref :
         {ClipLocator{ClipLocator::arrangementKind, "", 0, {}}, ClipLocator{ClipLocator::slotKind, {}, 0, "s1"}})
        EXPECT_EQ (useText ([&] { return sceneIndex.find (ref); }),
                   useText ([&] { return findClipUse (sceneOnly, ref); }));
    // The loop above only proves that both sides agree. This pins the wording, which differs from
    // the "keine Verwendung" given for an unknown track.
    EXPECT_EQ (useText (
                   [&] {
                       return sceneIndex.find ({ClipLocator::arrangementKind, "", 0, {}});
                   }),
               "refused: fehler: kein Arrangement");
}

// For t1 the result is the first pitchBend in beats, channelPressure in seconds from the nested
// Lanes, and channelController from the later t1 lanes. The gain lane, the bare Points and the
// pitchBend inside the clip are left out. The controller lane that names t2 goes to t2 but keeps
// the seconds of the Lanes around it, and polyPressure, with no track above it, is listed under
// the empty name.
TEST (ClipUseIndex, keepsTheTrackCurveLanesOfTheWalkPerTrack)
{
    // Lanes inherit track and unit, a Points lane names its own track, clips and
    // non-channel targets are passed over, and a track has lanes in several places.
    const auto points = [] (const std::string& attributes, const std::string& expression)
    {
        // The attributes are pasted straight after the element name, so a text that is not empty
        // must begin with a space.
        return "<Points" + attributes + "><Target expression=\"" + expression +
               "\"/><RealPoint time=\"0\" value=\"0.5\"/></Points>";
    };
    const auto tree = rawTree (
        "<Project><Arrangement>"
        "<Lanes track=\"t1\">" +
        points ("", "pitchBend") + points ("", "gain") + "<Points/>" +
        "<Clips><Clip time=\"0\" duration=\"1\">" + points ("", "pitchBend") +
        "</Clip></Clips>"
        "<Lanes timeUnit=\"seconds\">" +
        points ("", "channelPressure") + points (" track=\"t2\"", "channelController") +
        "</Lanes></Lanes>" +
        points ("", "polyPressure") +
        "<Lanes track=\"t2\">" + points (" timeUnit=\"seconds\"", "pitchBend") + "</Lanes>"
        "<Lanes track=\"t1\">" + points ("", "channelController") + "</Lanes>"
        "</Arrangement></Project>");

    // Follows Target and expression without a null check, so it may only be given lanes that have
    // both. The bare Points in the tree has neither and must already have been filtered out.
    const auto lanesText = [] (const std::vector<TrackCurveLane>& lanes)
    {
        std::string text;
        for (const auto& lane : lanes)
            text += *findAttribute (*findChild (*lane.points, "Target"), "expression") + "@" + lane.timeUnit + " ";
        return text;
    };

    const ClipUseIndex index (tree);
    const auto& arrangement = *findChild (tree, "Arrangement");
    // Each expected text ends in a space because lanesText adds one after every lane. A track
    // without lanes gives an empty text, not a refusal.
    const std::pair<const char*, const char*> cases[] = {
        { "t1", "pitchBend@beats channelPressure@seconds channelController@beats " },
        { "t2", "channelController@seconds pitchBend@seconds " },
        { "", "polyPressure@beats " },
        { "t3", "" },
    };

    for (const auto& [track, expected] : cases)
    {
        // The walk takes its starting unit from the caller. The polyPressure lane shows it:
        // nothing above that lane names a unit, and it comes out in beats.
        const auto walked = collectTrackCurveLanes (arrangement, {}, "beats", track);
        EXPECT_EQ (lanesText (walked), expected) << track;
        EXPECT_EQ (lanesText (index.trackCurveLanes (track)), lanesText (walked)) << track;

        const auto& indexed = index.trackCurveLanes (track);
        // Has to stop the test on a difference, because the loop below reads both lists up to the
        // walk's length.
        ASSERT_EQ (indexed.size(), walked.size());
        for (std::size_t i = 0; i < walked.size(); ++i)
            EXPECT_EQ (indexed[i].points, walked[i].points) << track << " " << i;
    }

    // Without an arrangement there are no lanes.
    EXPECT_TRUE (ClipUseIndex (rawTree ("<Project/>")).trackCurveLanes ("").empty());
}

// The refusal depends on the path that is finally used: s1 ends at clip 91, which has no lane
// beside it, and s2 at clip 93, which sits next to a Points element without a target.
TEST (ClipUseIndex, refusesTheClipsBelowARefusedElementAsTheWalkPerClipDoes)
{
    // Elements above clips: a lane of the whole arrangement that passes, a track's
    // lanes with a volume lane (refused for both of its clips), a Clips element with
    // parts left out beside one without, and a slot id met twice whose first path is
    // refused and whose last, which wins, passes (and the other way round).
    auto tree =
        rawTree ("<Project><Arrangement><Lanes><Points><Target expression=\"pitchBend\"/></Points>"
                 "<Lanes track=\"t1\"><Points><Target parameter=\"vol\"/></Points><Clips>" +
                 clip ("60") + clip ("61") +
                 "</Clips></Lanes>"
                 "<Lanes track=\"t2\"><Clips>" +
                 clip ("70") + "</Clips><Clips>" + clip ("71") +
                 "</Clips></Lanes>"
                 "<Lanes track=\"t3\"><Clips>" +
                 clip ("80") +
                 "</Clips></Lanes></Lanes></Arrangement>"
                 "<Scenes><Scene><Lanes><Points/><ClipSlot id=\"s1\">" +
                 clip ("90") + "</ClipSlot></Lanes><ClipSlot id=\"s2\">" + clip ("92") +
                 "</ClipSlot></Scene>"
                 "<Scene><ClipSlot id=\"s1\">" +
                 clip ("91") + "</ClipSlot><Lanes><Points/><ClipSlot id=\"s2\">" + clip ("93") +
                 "</ClipSlot></Lanes></Scene></Scenes></Project>");

    // Steps from Project to Arrangement, to the outer Lanes, and there to the third child, after
    // the Points and the t1 lanes. The check on the track name catches a shifted position when the
    // text above is edited.
    auto& trackTwo = tree.children.at (0).children.at (0).children.at (2);
    ASSERT_EQ (*findAttribute (trackTwo, "track"), "t2");
    // Marks only the second Clips element, so clip 71 is refused and clip 70 still passes. It must
    // happen before the index is built, so that the index and the walk see the same tree.
    trackTwo.children.at (1).leftOut.push_back ("Inhalt <Video>");

    const std::string outside = "nicht_unterstuetzt: Transponierung in <Lanes> ausserhalb des Clips";
    // An empty verdict stands for a clip that passes, which is why ok is compared with
    // verdict.empty() below.
    const std::pair<ClipLocator, std::string> cases[] = {
        {{ClipLocator::arrangementKind, "t1", 0, {}}, outside},
        {{ClipLocator::arrangementKind, "t1", 1, {}}, outside},
        {{ClipLocator::arrangementKind, "t2", 0, {}}, ""},
        {{ClipLocator::arrangementKind, "t2", 1, {}}, "nicht_unterstuetzt: Clips: Inhalt <Video>"},
        {{ClipLocator::arrangementKind, "t3", 0, {}}, ""},
        {{ClipLocator::slotKind, {}, 0, "s1"}, ""},
        {{ClipLocator::slotKind, {}, 0, "s2"}, outside},
    };

    const ClipUseIndex index (tree);
    for (const auto& [ref, verdict] : cases)
    {
        SCOPED_TRACE (ref.track + "/" + std::to_string (ref.index) + " " + ref.slot);
        const auto plain = clipSoundingNotes (tree, ref);
        EXPECT_EQ (plain.verdict, verdict);
        EXPECT_EQ (plain.ok, verdict.empty());
        expectSameFlattening (tree, ref, index);
    }
}
