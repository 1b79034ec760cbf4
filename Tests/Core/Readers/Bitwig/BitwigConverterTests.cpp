// The Bitwig converters over object tables built from the format's layout:
// number, time-signature and colour helpers, the track tree with its ids,
// folded masters and cycles, routing, the mixer, tempo and meter lanes, curve
// merges, note clips with their loops and budgets, audio events, the clip
// launcher, instruments and devices, and the project conversion's checks.

#include "Core/Readers/Bitwig/BitwigAudioClips.h"
#include "Core/Readers/Bitwig/BitwigConversion.h"
#include "Core/Readers/Bitwig/BitwigCurves.h"
#include "Core/Readers/Bitwig/BitwigDevices.h"
#include "Core/Readers/Bitwig/BitwigHelpers.h"
#include "Core/Readers/Bitwig/BitwigLauncher.h"
#include "Core/Readers/Bitwig/BitwigMixer.h"
#include "Core/Readers/Bitwig/BitwigNoteClips.h"
#include "Core/Readers/Bitwig/BitwigProjects.h"
#include "Core/Readers/Bitwig/BitwigTempo.h"
#include "Core/Readers/Bitwig/BitwigTracks.h"
#include "Core/Readers/FlStudio/FlNodeText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sarnik
{
namespace
{
using namespace bwtest;
using fltest::nodesText;
using fltest::nodeText;

// Returns the first finding with the code, or null. The pointer leads into the vector passed in,
// so it must not be kept once that vector changes.
const ImportFinding* findingOf (const std::vector<ImportFinding>& findings, const std::string& code)
{
    for (const auto& finding : findings)
        if (finding.code == code)
            return &finding;
    return nullptr;
}

/** The table of a root that only holds the object under test in field 1. */
struct Single
{
    // The object is looked up through the root's reference field instead of being used directly,
    // since the converters work on table objects and not on the builder's. The table has to be
    // filled before the item is fetched from it, and the two belong together.
    explicit Single (const ObjPtr& object)
    {
        auto root = obj (46);
        root->f (1, objV (object));
        table = tableOf (root);
        item = bwObjectRefField (table, bwObjectAt (table, table.root), 1);
    }
    BwObjectTable table;
    const BwObject* item = nullptr;
};

TEST (BitwigHelpers, numberTextsTimeSignaturesAndColours)
{
    // Numbers are written as plain decimals. A value that is too small or too large for that form,
    // or not a number, gives an empty text, which callers treat as no value.
    EXPECT_EQ (numberTextOrEmpty (0.0), "0");
    EXPECT_EQ (numberTextOrEmpty (0.000001), "0.000001");
    EXPECT_EQ (numberTextOrEmpty (0.0000001), "");
    EXPECT_EQ (numberTextOrEmpty (1e21), "");
    EXPECT_EQ (numberTextOrEmpty (std::nan ("")), "");

    // The numerator starts at bit 26 and the denominator is a power of two starting at bit 4: a 2
    // there means 4, a 3 means 8. The lowest four bits are ignored, but set bits at 8 or 40 refuse
    // the value, as do a numerator of 0 and an exponent of 7.
    const std::int64_t fourFour = (4ll << 26) | (2 << 4);
    const std::pair<std::int64_t, std::optional<std::pair<int, int>>> signatures[] = {
        { fourFour, std::pair { 4, 4 } },
        { fourFour | 0xF, std::pair { 4, 4 } },
        { (7ll << 26) | (3 << 4), std::pair { 7, 8 } },
        { fourFour | 0x100, std::nullopt },
        { 2 << 4, std::nullopt },
        { (4ll << 26) | (7 << 4), std::nullopt },
        { fourFour | (1ll << 40), std::nullopt },
    };
    for (const auto& [packed, expected] : signatures)
    {
        const auto result = unpackBitwigTimeSignature (packed);
        EXPECT_EQ (result.has_value(), expected.has_value()) << packed;
        if (result && expected)
        {
            EXPECT_EQ (*result, (std::pair<std::int32_t, std::int32_t> (expected->first, expected->second)));
        }
    }

    // Each part is clamped to 0..1 and scaled to 255: 0.5 gives 127.5, rounded to 80 in hex, and
    // 0.2 gives 51, which is 33. An alpha of 0 means no colour, other alphas are dropped, and a
    // NaN empties the whole text.
    const std::pair<Val, std::string> colours[] = {
        { real4V (1.0, 0.5, 0.0, 1.0), "#ff8000" },
        { real4V (1.5, -1.0, 0.2, 0.3), "#ff0033" },
        { real4V (1.0, 1.0, 1.0, 0.0), "" },
        { real4V (std::nan (""), 1.0, 1.0, 1.0), "" },
    };
    for (const auto& [value, text] : colours)
    {
        auto o = obj (5);
        o->f (640, value);
        Single single (o);
        EXPECT_EQ (bwColourText (single.table, single.item, 640), text);
    }
}

// The start is the one thing a clip cannot do without. Other unusable fields are left out and the
// clip stays.
TEST (BitwigHelpers, clipElementNeedsAPlainStartTime)
{
    // Gives "none" for a refused clip, so refusals and results compare as text in the same way.
    const auto clipText = [] (ObjPtr clip)
    {
        Single single (clip);
        const auto element = makeBitwigClipElement (single.table, single.item);
        return element ? nodeText (*element) : std::string ("none");
    };
    auto full = obj (71);
    // Field 4344 is 2 here and gives enable=false; the next clip has 0 and gives enable=true.
    full->f (687, realV (2)).f (38, realV (4)).f (4344, intV (2)).f (646, textV ("A")).f (640, real4V (0, 0, 1, 1));
    EXPECT_EQ (clipText (full), "Clip(time=2,duration=4,enable=false,name=A,color=#0000ff)");
    auto negative = obj (71);
    // The duration of -1 is dropped, while the clip keeps its start of 1.
    negative->f (687, realV (1)).f (38, realV (-1)).f (4344, intV (0));
    EXPECT_EQ (clipText (negative), "Clip(time=1,enable=true)");
    auto textStart = obj (71);
    textStart->f (687, textV ("1"));
    EXPECT_EQ (clipText (textStart), "none");
    auto hugeStart = obj (71);
    // The value is a number but too large for a plain decimal, so it counts like a missing start.
    hugeStart->f (687, realV (1e22));
    EXPECT_EQ (clipText (hugeStart), "none");
}

// The order of the ids is part of the result, because clips and routing refer to tracks by them.
TEST (BitwigTracks, treeIdsInPreOrderWithTheTopMasterLast)
{
    auto c = track ("C", 0, {});
    auto g = obj (477);
    g->f (347, textV ("G")).f (1246, listOf ({ c }));
    auto m = track ("M", 1, {});
    auto group = obj (477);
    // Field 1246 lists tracks, 1247 lists further ones and 1248 holds the master. The object of
    // class 264 is no track and must take neither an element nor an id.
    group->f (1246, listOf ({ track ("A", 0, {}), track ("B", 2, {}), obj (264) }))
        .f (1247, listOf ({ g }))
        .f (1248, objV (m));
    auto root = obj (46);
    root->f (1, objV (group));
    const auto table = tableOf (root);
    std::vector<BitwigTrackEntry> tracks;
    std::vector<ImportFinding> findings;
    const auto elements = convertBitwigTracks (table, bwFindChildOfClass (table, bwObjectAt (table, table.root), 477),
                                               tracks, findings);
    // Numbering goes into a group before moving on: G gets 2, its child C gets 3, and the top
    // master M comes last with 4. The kinds 0, 1 and 2 become notes, audio and both.
    EXPECT_EQ (nodesText (elements),
               "Track(id=bw_track_0,name=A,contentType=notes) Track(id=bw_track_1,name=B,contentType=audio notes) "
               "Track(id=bw_track_2,name=G,contentType=tracks)[Track(id=bw_track_3,name=C,contentType=notes)] "
               "Track(id=bw_track_4,name=M,contentType=audio)");
    ASSERT_EQ (tracks.size(), 5u);
    EXPECT_TRUE (tracks[2].isGroup);
    // G has no master of its own, so there is no channel its volume or routing could come from.
    EXPECT_EQ (tracks[2].channel, nullptr);
    EXPECT_TRUE (findings.empty());
}

// Combines tracks without a usable name or kind, a group that contains itself, and a group whose
// master has no element of its own.
TEST (BitwigTracks, cyclesUntypedTracksAndFoldedMastersAreCounted)
{
    auto master = track ("GM", 1, {}, 0.5);
    auto g = obj (477, "g");
    // The group lists itself as a child, and the outer group lists it a second time. Without a
    // memory of visited tracks, the first of these would never end.
    g->f (347, textV ("")).f (1246, listV ({ objV (track ("X", 3, {})), refV ("g") })).f (1248, objV (master));
    auto bool1 = obj (144);
    // The name is a number and no text, so it counts as missing. The kind is given by field 2343
    // as true, which reads as audio.
    bool1->f (347, intV (5)).f (2343, boolV (true));
    auto group = obj (477);
    group->f (1246, listV ({ objV (g), refV ("g"), objV (bool1) }));
    auto root = obj (46);
    root->f (1, objV (group));
    const auto table = tableOf (root);
    std::vector<BitwigTrackEntry> tracks;
    std::vector<ImportFinding> findings;
    const auto elements = convertBitwigTracks (table, bwFindChildOfClass (table, bwObjectAt (table, table.root), 477),
                                               tracks, findings);
    // The master of the inner group takes no id: its volume of 0.5 appears as 0.5 cubed, 0.125, in
    // the group's channel. X has the unknown kind 3 and gets no content type.
    EXPECT_EQ (nodesText (elements),
               "Track(id=bw_track_0,contentType=tracks)[Track(id=bw_track_1,name=X) "
               "Channel[Volume(unit=linear,value=0.125)]] Track(id=bw_track_2,contentType=audio)");
    // The entry of the folded group points to its master as the channel, which lets later steps
    // find the mixer and the routing there.
    EXPECT_EQ (tracks[0].channel, bwObjectRefField (table, tracks[0].track, 1248));
    // Names are missing twice, on the group and on the last track. The group is met again twice,
    // once inside itself and once in the outer list.
    const std::pair<const char*, std::int64_t> expected[] = {
        { "spurname_fehlt", 2 }, { "spurart_unbekannt", 1 }, { "spur_kommt_mehrfach_vor", 2 },
        { "gruppenmaster_geht_in_gruppe_auf", 1 }
    };
    ASSERT_EQ (findings.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (findings[i].code, expected[i].first);
        EXPECT_EQ (findings[i].count, expected[i].second);
    }
}

TEST (BitwigTracks, groupsChainedDeeperThanTheLimitAreLeftOutWithAFinding)
{
    // Each group is listed by reference from the one before: a chain as long
    // as the table, with no nesting in the stream itself.
    constexpr int groups = 1000;
    std::vector<Val> defined;
    std::vector<ObjPtr> chain;
    for (int i = 0; i < groups; ++i)
        chain.push_back (obj (477, "g" + std::to_string (i)));
    // The last group gets no list and ends the chain.
    for (int i = 0; i + 1 < groups; ++i)
        chain[(std::size_t) i]->f (1246, listV ({ refV ("g" + std::to_string (i + 1)) }));
    auto holder = obj (5);
    std::vector<Val> reversed;
    // Groups are written from the last to the first, so that each one already exists in the stream
    // when the group before it refers to it.
    for (int i = groups - 1; i >= 0; --i)
        reversed.push_back (objV (chain[(std::size_t) i]));
    holder->f (1, listV (reversed));
    // This is the group the conversion starts from. The holder has another class, so the search
    // for a child of class 477 passes over it.
    auto group = obj (477);
    group->f (1246, listV ({ refV ("g0") }));
    auto root = obj (46);
    root->f (1, objV (holder)).f (2, objV (group));
    const auto table = tableOf (root);
    ASSERT_FALSE (table.objects.empty());
    std::vector<BitwigTrackEntry> tracks;
    std::vector<ImportFinding> findings;
    convertBitwigTracks (table, bwFindChildOfClass (table, bwObjectAt (table, table.root), 477), tracks, findings);
    // The walk stops after 400 tracks. The remaining groups hang below the cut and are not counted
    // singly, so the finding has a count of 1.
    EXPECT_EQ (tracks.size(), 400u);
    const auto* deep = findingOf (findings, "bitwig_spurbaum_zu_tief");
    ASSERT_NE (deep, nullptr);
    EXPECT_EQ (deep->count, 1);
}

// A destination is stored as the name of an object in the table and has to be turned into the id
// of the track that stands for it.
TEST (BitwigTracks, routingGivesTheReceivingTracksId)
{
    // Wraps the target's name as a named value, the form in which a route is recognised.
    const auto routedTo = [] (const std::string& name)
    {
        auto routing = obj (20);
        routing->f (2203, namedV (name));
        return objV (routing);
    };
    // The names at the end of these calls identify the objects in the table and are what the
    // routes refer to; they are not the track names.
    auto b = track ("B", 1, {}, 1.0, std::nullopt, "b");
    auto gm = track ("GM", 1, {}, std::nullopt, std::nullopt, "gm");
    auto g = obj (477);
    g->f (1248, objV (gm));
    auto a = track ("A", 1, {});
    auto toMaster = track ("D", 1, {});
    auto self = track ("S", 1, {}, std::nullopt, std::nullopt, "s");
    auto wrongKind = track ("W", 1, {});
    auto plainObject = obj (20);
    // Refers to the same track b, but as an object reference instead of a named value. This must
    // not count as a route.
    plainObject->f (2203, refV ("b"));
    auto group = obj (477);
    group->f (1246, listV ({ objV (b), objV (g), objV (a), objV (toMaster), objV (self), objV (wrongKind) }));
    auto root = obj (46);
    root->f (1, objV (group));
    // The routes are added after the tree is built. The builder objects are shared, so this still
    // takes effect as long as it happens before tableOf.
    a->f (2199, routedTo ("b"));
    toMaster->f (2199, routedTo ("gm"));
    self->f (2199, routedTo ("s"));
    wrongKind->f (2199, objV (plainObject));
    const auto table = tableOf (root);
    std::vector<BitwigTrackEntry> tracks;
    std::vector<ImportFinding> findings;
    auto elements = convertBitwigTracks (table, bwFindChildOfClass (table, bwObjectAt (table, table.root), 477),
                                         tracks, findings);
    // Needs the finished track list, because a route may lead to a track that gets its id later
    // than the sender.
    applyBitwigRouting (table, tracks, elements);
    ASSERT_EQ (elements.size(), 6u);
    EXPECT_EQ (nodeText (elements[2]), "Track(id=bw_track_2,name=A,contentType=audio)[Channel(destination=bw_track_0)]");
    // The route names the master gm, which has been folded into its group, so the destination is
    // the group's id bw_track_1.
    EXPECT_EQ (nodeText (elements[3]), "Track(id=bw_track_3,name=D,contentType=audio)[Channel(destination=bw_track_1)]");
    // S is routed to itself, which gives no destination and therefore no channel element.
    EXPECT_EQ (nodeText (elements[4]), "Track(id=bw_track_4,name=S,contentType=audio)");
    EXPECT_EQ (nodeText (elements[5]), "Track(id=bw_track_5,name=W,contentType=audio)");
}

TEST (BitwigMixer, volumeIsCubedPanNormalisedAndAutomatedValuesLeftOut)
{
    // The stored volume is cubed: 0.5 becomes 0.125 and 1.2 becomes 1.728, so values above 1 are
    // allowed. The pan is moved from -1..1 to 0..1 by (pan + 1) / 2. A negative volume or a pan of
    // 1.5 is left out and not clamped.
    const std::tuple<std::optional<double>, std::optional<double>, std::string> cases[] = {
        { 0.5, 0.0, "Volume(unit=linear,value=0.125) Pan(unit=normalized,value=0.5)" },
        { 1.2, -1.0, "Volume(unit=linear,value=1.728) Pan(unit=normalized,value=0)" },
        { 0.0, 1.0, "Volume(unit=linear,value=0) Pan(unit=normalized,value=1)" },
        { -0.1, 1.5, "" },
    };
    for (const auto& [volume, pan, text] : cases)
    {
        Single single (track ("T", 0, {}, volume, pan));
        EXPECT_EQ (nodesText (convertBitwigMixerValues (single.table, single.item)), text);
    }

    // A lane with a clip that targets the volume; another without content for the pan.
    auto volume = obj (10, "volume");
    volume->f (712, realV (1.0));
    auto pan = obj (10, "pan");
    pan->f (712, realV (0.0));
    auto mixer = obj (9);
    mixer->f (420, objV (volume)).f (421, objV (pan));
    auto t = obj (144);
    t->f (357, objV (mixer));
    // Builds an automation lane aimed at a parameter by name. The content with its single clip is
    // optional, to tell lanes with and without content apart.
    const auto lane = [] (const std::string& parameter, bool withContent)
    {
        auto target = obj (241);
        target->f (65, refV (parameter));
        auto l = obj (573);
        l->f (1, objV (target));
        if (withContent)
        {
            auto content = obj (30);
            content->f (543, listOf ({ obj (3472) }));
            l->f (11660, objV (content));
        }
        return objV (l);
    };
    auto holder = obj (31);
    holder->f (1210, listV ({ lane ("volume", true), lane ("pan", false) }));
    t->f (11721, objV (holder));
    Single automated (t);
    // Both values are valid on their own, so the lanes are what suppresses them. For the pan it is
    // enough that a lane exists, even without content.
    EXPECT_EQ (nodesText (convertBitwigMixerValues (automated.table, automated.item)), "");
}

// A lane is taken completely or not at all: one bad point leaves an empty element, which differs
// from the empty text when there is no lane.
TEST (BitwigTempo, lanesMergeSortAndRefuseWholly)
{
    const auto point = [] (double time, double tempo, std::optional<std::int64_t> shape)
    {
        auto p = obj (903);
        p->f (687, realV (time)).f (655, realV (tempo));
        // The shape field is left out altogether when none is given, which is another case than a
        // stored 0.
        if (shape)
            p->f (13726, intV (*shape));
        return p;
    };
    // Puts all lanes side by side under one root, so several lanes reach the converter together.
    const auto convert = [] (std::vector<ObjPtr> lanes)
    {
        auto root = obj (46);
        std::vector<Val> values;
        for (auto& lane : lanes)
            values.push_back (objV (lane));
        root->f (1, listV (values));
        return nodesText (convertBitwigTempoAndMeter (tableOf (root)));
    };
    const auto lane = [] (std::vector<ObjPtr> points)
    {
        auto l = obj (905);
        l->f (543, listOf (points));
        return l;
    };
    EXPECT_EQ (convert ({}), "");
    // A single point has nothing to move towards and is written as hold.
    EXPECT_EQ (convert ({ lane ({ point (0, 120, std::nullopt) }) }),
               "TempoAutomation(unit=bpm,timeUnit=beats)[RealPoint(time=0,value=120,interpolation=hold)]");
    // The points are stored in the wrong order and come out sorted by time. The last one becomes
    // hold although its shape is 1.
    EXPECT_EQ (convert ({ lane ({ point (4, 140, 1), point (0, 120, 1) }) }),
               "TempoAutomation(unit=bpm,timeUnit=beats)[RealPoint(time=0,value=120,interpolation=linear) "
               "RealPoint(time=4,value=140,interpolation=hold)]");
    // Two lanes become one. The first point is linear in the data, but the next value is also 120,
    // so hold says the same. The second leads from 120 to 90 and stays linear across the border
    // between the lanes.
    EXPECT_EQ (convert ({ lane ({ point (0, 120, 1), point (4, 120, 1) }), lane ({ point (8, 90, 0) }) }),
               "TempoAutomation(unit=bpm,timeUnit=beats)[RealPoint(time=0,value=120,interpolation=hold) "
               "RealPoint(time=4,value=120,interpolation=linear) RealPoint(time=8,value=90,interpolation=hold)]");
    // A tempo of 0 is invalid. The next two lines refuse two points at the same time with
    // different values, and a shape of -1.
    EXPECT_EQ (convert ({ lane ({ point (0, 0, std::nullopt) }) }), "TempoAutomation");
    EXPECT_EQ (convert ({ lane ({ point (0, 120, 1), point (0, 130, 1) }) }), "TempoAutomation");
    EXPECT_EQ (convert ({ lane ({ point (0, 120, -1) }) }), "TempoAutomation");

    const auto meter = [] (std::int64_t packed)
    {
        auto p = obj (96);
        p->f (687, realV (0)).f (227, int64V (packed));
        auto l = obj (2033);
        l->f (543, listOf ({ p }));
        auto root = obj (46);
        root->f (1, objV (l));
        return nodesText (convertBitwigTempoAndMeter (tableOf (root)));
    };
    EXPECT_EQ (meter ((6ll << 26) | (3 << 4)),
               "TimeSignatureAutomation(timeUnit=beats)[TimeSignaturePoint(time=0,numerator=6,denominator=8)]");
    // An exponent of 7 is no usable denominator, just as in the helper test, and empties the whole
    // meter lane.
    EXPECT_EQ (meter ((6ll << 26) | (7 << 4)), "TimeSignatureAutomation");
}

/** An expression lane of class 573 targeting MIDI, with its content. */
ObjPtr expressionLane (std::int64_t kind, std::int64_t channel, ObjPtr content)
{
    auto target676 = obj (676);
    // The kind selects the expression, with 1 read as channel pressure, and the channel goes to
    // the target element as it is.
    target676->f (3064, intV (kind)).f (9989, intV (channel)).f (3065, intV (74));
    auto target = obj (241);
    target->f (4923, textV ("MIDI")).f (1, objV (target676));
    auto lane = obj (573);
    lane->f (1, objV (target)).f (2, objV (content));
    return lane;
}

// Builds a curve from time, value and hold flag. Field 2982 is the curvature and stays 0 here,
// because a bent segment cannot be carried over.
ObjPtr curve (const std::vector<std::tuple<double, double, bool>>& points)
{
    std::vector<ObjPtr> list;
    for (const auto& [time, value, hold] : points)
    {
        auto p = obj (264);
        p->f (687, realV (time)).f (655, realV (value)).f (2982, realV (0)).f (13726, intV (hold ? 0 : 1));
        list.push_back (p);
    }
    auto c = obj (110);
    c->f (543, listOf (list));
    return c;
}

// Clip curves count from the clip's own start and have to be joined with the points of the lane
// around them.
TEST (BitwigCurves, clipsMergeIntoTheLaneWithoutInventedValues)
{
    const auto convert = [] (bool lanePoints)
    {
        auto holder60 = obj (60);
        // The clip's curve has its last point at 2, but the clip is 4 long. The value between that
        // point and the clip's end therefore has to be held.
        holder60->f (1, objV (curve ({ { 0, 0.2, false }, { 2, 0.6, false } })));
        auto clip = obj (3472);
        clip->f (687, realV (4)).f (38, realV (4)).f (1, objV (holder60));
        auto content = obj (3473);
        content->f (543, listOf ({ clip }));
        // The lane's own points say what applies outside the clip. They are optional so that the
        // test can take this knowledge away.
        if (lanePoints)
            content->f (13740, objV (curve ({ { 0, 0.5, true }, { 10, 0.5, false } })));
        auto holder = obj (31);
        holder->f (1210, listOf ({ expressionLane (1, 0, content) }));
        auto t = obj (144);
        t->f (11721, objV (holder));
        Single single (t);
        std::int32_t failed = 0;
        const auto points = convertBitwigNoteExpressions (single.table, single.item, failed);
        return std::pair (nodesText (points), failed);
    };
    // The clip starts at 4, so its points move to 4 and 6. From 6 the 0.6 is held until the clip
    // ends at 8, where the lane's 0.5 has to be set again. The lane's last point at 10 follows
    // unchanged.
    EXPECT_EQ (convert (true),
               std::pair (std::string ("Points[Target(expression=channelPressure,channel=0) "
                                       "RealPoint(time=0,value=0.5,interpolation=hold) "
                                       "RealPoint(time=4,value=0.2,interpolation=linear) "
                                       "RealPoint(time=6,value=0.6,interpolation=hold) "
                                       "RealPoint(time=8,value=0.5,interpolation=hold) "
                                       "RealPoint(time=10,value=0.5,interpolation=linear)]"),
                          0));
    // Without lane points nothing tells the value before 4 and after 8. The lane is counted as
    // failed instead of filling the gaps with a guess.
    EXPECT_EQ (convert (false), std::pair (std::string(), 1));

    // Bipolar values map to 0..1; a curved segment refuses the curve.
    Single bend (curve ({ { 0, -1, true }, { 1, 0, true }, { 2, 1, true } }));
    const auto mapped = readBitwigCurvePoints (bend.table, bend.item, true);
    ASSERT_TRUE (mapped.has_value());
    // With the bipolar flag a value v becomes (v + 1) / 2, so -1 gives 0 and 0 gives 0.5.
    EXPECT_EQ ((*mapped)[0].value, 0.0);
    EXPECT_EQ ((*mapped)[1].value, 0.5);
    // Read as unipolar, the same curve has a value of -1 outside 0..1 and is refused.
    EXPECT_FALSE (readBitwigCurvePoints (bend.table, bend.item, false).has_value());
    auto curved = obj (110);
    auto p = obj (264);
    // A curvature of 0.25 is the one difference to a plain point, and it is enough to refuse the
    // curve.
    p->f (687, realV (0)).f (655, realV (0.5)).f (2982, realV (0.25)).f (13726, intV (1));
    curved->f (543, listOf ({ p }));
    Single curvedSingle (curved);
    EXPECT_FALSE (readBitwigCurvePoints (curvedSingle.table, curvedSingle.item, false).has_value());
}

TEST (BitwigNoteClips, notesLoopsAndWhatIsCounted)
{
    // Three notes, of which one survives: the second has key 200 and the third has channel 16.
    auto clip = noteClip (8, 8,
                          { { 1, 0.5, 60, 0, 0.8 }, { 2, 1, 200, 0, 0.5 }, { 3, 1, 62, 16, 0.5 } }, "Riff");
    // A loop from 2, length 4, inside the clip.
    auto region = obj (88);
    // The region has a start and a length, while the element needs two positions: 2 and 2 + 4 = 6.
    region->f (687, realV (2)).f (38, realV (4));
    auto loop = obj (615);
    loop->f (2449, intV (1)).f (1, objV (region));
    clip->f (3, objV (loop));
    // A clip without any field, and so without a start, has to show up in the findings.
    auto noTime = obj (71);
    auto t = track ("T", 0, { objV (clip), objV (noTime) });
    auto root = project ({ objV (t) });
    const auto table = tableOf (root);
    std::vector<BitwigTrackEntry> tracks;
    std::vector<ImportFinding> findings;
    convertBitwigTracks (table, bwFindChildOfClass (table, bwObjectAt (table, table.root), 477), tracks, findings);
    // Drops what the track conversion reported, so that the checks below, above all the one on the
    // last finding, see the note clips alone.
    findings.clear();
    BitwigAudioContext context;
    context.noteBudget = 100;
    const auto lanes = convertBitwigNoteClips (table, tracks, context, findings);
    EXPECT_EQ (nodesText (lanes),
               "Clips(track=bw_track_0)[Clip(time=8,duration=8,name=Riff,loopStart=2,loopEnd=6)"
               "[Notes[Note(time=1,duration=0.5,channel=0,key=60,vel=0.8)]]]");
    // Keys outside 0..127 and channels above 15 are left out like notes without them.
    ASSERT_NE (findingOf (findings, "note_ohne_pflichtangabe"), nullptr);
    EXPECT_EQ (findingOf (findings, "note_ohne_pflichtangabe")->detail,
               "Arrangement: 2 Note(n) ohne Zeit, Dauer, Kanal oder Tonhoehe ausgelassen");
    EXPECT_EQ (findingOf (findings, "clip_ohne_zeit")->detail,
               "Arrangement: 1 clip(s) without a start time were omitted");
    // The finding about clip bounds comes after those about single notes and clips.
    EXPECT_EQ (findings.back().code, "clipgrenzen_noch_nicht_uebernommen");
    EXPECT_EQ (findings.back().count, 1);
}

// A clip that many places refer to is written out again at each of them, so a small table could
// grow into a very large result. The budget limits the notes written in total.
TEST (BitwigNoteClips, aClipNamedFromManyPlacesStopsAtTheNoteBudget)
{
    auto clip = noteClip (0, 4, { { 0, 1, 60, 0, 1 }, { 1, 1, 62, 0, 1 } });
    // The name makes the object available to the references that follow.
    clip->name = "shared";
    std::vector<Val> uses { objV (clip) };
    // One definition and nine references make ten uses of the same clip.
    for (int i = 0; i < 9; ++i)
        uses.push_back (refV ("shared"));
    auto root = project ({ objV (track ("T", 0, uses)) });
    const auto table = tableOf (root);
    std::vector<BitwigTrackEntry> tracks;
    std::vector<ImportFinding> findings;
    convertBitwigTracks (table, bwFindChildOfClass (table, bwObjectAt (table, table.root), 477), tracks, findings);
    BitwigAudioContext context;
    context.noteBudget = 7;
    const auto lanes = convertBitwigNoteClips (table, tracks, context, findings);
    ASSERT_EQ (lanes.size(), 1u);
    // Each clip costs two notes. Three of them use 6 of the 7, and the fourth no longer fits into
    // the 1 that is left.
    EXPECT_EQ (lanes[0].children.size(), 3u);
    // Ten uses less the three written ones. Clips are left out whole and not cut to the remaining
    // budget.
    EXPECT_EQ (context.clipsOverBudget, 7);
    // The budget is shared through the context, so it is reported in a step of its own once the
    // conversion is done.
    reportBitwigNoteBudget (context, findings);
    EXPECT_NE (findingOf (findings, "bitwig_notenbudget_erschoepft"), nullptr);
}

/** An audio clip of class 238 with one event over the sample. */
ObjPtr audioClip (std::int64_t mode, const std::string& relative, const std::string& stored,
                  const std::vector<std::pair<double, double>>& warps = {})
{
    // The reference can hold a path relative to the project, a stored full path, or both. An empty
    // argument leaves its field out, so the lookup sees it as missing and not as an empty text.
    auto fileRef = obj (1190);
    if (! relative.empty())
        fileRef->f (3386, textV (relative));
    if (! stored.empty())
    {
        auto path = obj (42);
        path->f (59, textV (stored));
        fileRef->f (1, objV (path));
    }
    auto sample = obj (1193);
    sample->f (148, intV (44100)).f (150, intV (2)).f (149, realV (10.2)).f (1, objV (fileRef));
    auto holder475 = obj (475);
    holder475->f (1, objV (sample));
    auto content = obj (159);
    // Mode 0 plays the file in seconds, mode 1 is stretched to the beat and needs warp points.
    content->f (1200, intV (mode)).f (1, objV (holder475));
    if (! warps.empty())
    {
        std::vector<ObjPtr> points;
        for (const auto& [time, contentTime] : warps)
        {
            // Each point ties a time in beats to a time in seconds of the file.
            auto w = obj (67);
            w->f (687, realV (time)).f (166, realV (contentTime));
            points.push_back (w);
        }
        auto holder = obj (139);
        holder->f (543, listOf (points));
        content->f (2, objV (holder));
    }
    auto event = obj (212);
    // The event lies at 2 with a length of 4 and plays the file from 1.5 to 5.5.
    event->f (687, realV (2)).f (38, realV (4)).f (3076, realV (1.5)).f (3077, realV (5.5)).f (1, objV (content));
    // The event sits several levels deep, in a list, a collection and the clip's content, and each
    // level has its own class.
    auto list = obj (206);
    list->f (543, listOf ({ event }));
    auto collection = obj (1742);
    collection->f (6347, listOf ({ list }));
    auto audioContent = obj (261);
    audioContent->f (1, objV (collection));
    auto clip = obj (238);
    clip->f (687, realV (0)).f (38, realV (8)).f (1, objV (audioContent));
    return clip;
}

TEST (BitwigAudioClips, eventsWithTheirSourcesAndReasons)
{
    BitwigAudioContext context;
    context.projectFolder = "/music/project";
    // Just this one path exists, which shows that the project folder and the relative path are
    // joined for the lookup.
    context.lookupFile = [] (const std::string& path) { return path == "/music/project/Audio/a.wav"; };
    // The context is captured by reference, so reasons and missing samples add up over all calls
    // below. The totals at the end depend on that.
    const auto convert = [&context] (ObjPtr clip)
    {
        Single single (clip);
        const auto element = convertBitwigAudioClip (single.table, single.item, "bw_track_0", "", context);
        return element ? nodeText (*element) : std::string ("none");
    };
    EXPECT_EQ (convert (audioClip (0, "Audio/a.wav", "")),
               "Clip(time=0,duration=8)[Clips[Clip(time=2,duration=4,contentTimeUnit=seconds,playStart=1.5,playStop=5.5)"
               "[Audio(duration=10.2,sampleRate=44100,channels=2)[File(path=/music/project/Audio/a.wav,external=true)]]]]");
    // A stretched event counts in beats and gets no playStop. Its audio moves inside the warp
    // element, which maps 4 beats to 2 seconds.
    EXPECT_EQ (convert (audioClip (1, "Audio/a.wav", "", { { 0, 0 }, { 4, 2 } })),
               "Clip(time=0,duration=8)[Clips[Clip(time=2,duration=4,contentTimeUnit=beats,playStart=1.5)"
               "[Warps(timeUnit=beats,contentTimeUnit=seconds)[Warp(time=0,contentTime=0) Warp(time=4,contentTime=2) "
               "Audio(duration=10.2,sampleRate=44100,channels=2)[File(path=/music/project/Audio/a.wav,external=true)]]]]]");
    // Without warp points the stretch is unknown. The event keeps its place but has no audio, and
    // the reason is counted.
    EXPECT_EQ (convert (audioClip (1, "Audio/a.wav", "")),
               "Clip(time=0,duration=8)[Clips[Clip(time=2,duration=4,contentTimeUnit=beats,playStart=1.5)]]");
    // Neither the relative nor the stored path is found. The result does not matter here, only the
    // entry for the missing sample.
    convert (audioClip (0, "Audio/b.wav", "C:/Samples/b.wav"));
    ASSERT_EQ (context.missingSamples.size(), 1u);
    // The path built from the project folder becomes the main one, and the stored path is kept as
    // a second place to look.
    EXPECT_EQ (context.missingSamples[0].path, "/music/project/Audio/b.wav");
    EXPECT_EQ (context.missingSamples[0].lookupPath, "C:/Samples/b.wav");
    EXPECT_EQ (context.missingSamples[0].trackId, "bw_track_0");

    std::vector<ImportFinding> findings;
    reportBitwigAudioFindings (context, findings);
    ASSERT_EQ (findings.size(), 1u);
    EXPECT_EQ (findings[0].detail, "Datei nicht gefunden: 1; gedehnt ohne Warp-Punkte: 1");
    // One finding sums up all reasons: one missing file and one stretch without warp points make
    // 2.
    EXPECT_EQ (findings[0].count, 2);
}

TEST (BitwigAudioClips, packagePathsRefuseUnsafeSegments)
{
    // The first case shows the mapping: "5.0" is put behind the root, ":2" is cut from the second
    // segment and the third segment "c" is dropped. A reference needs at least four segments.
    // Empty ones, "..", drive letters and backslash paths give no path, since they could lead out
    // of the root.
    const std::pair<const char*, const char*> cases[] = {
        { "a/b:2/c/d/e.wav", "R/5.0/a/b/d/e.wav" },
        { "a/b/c", "" },
        { "a/../c/d", "" },
        { "a/b/c/../x.wav", "" },
        { "a//c/d", "" },
        { "a/b/c/C:\\x.wav", "" },
        { "a\\..\\b/b/c/d", "" },
        { "C:/b/c/d", "" },
    };
    for (const auto& [reference, path] : cases)
        EXPECT_EQ (bitwigPackagePath (reference, "R"), path) << reference;
}

TEST (BitwigDevices, instrumentSamplesAndPluginDevicesOfTheChains)
{
    // Builds the path from a sampler slot down to its file: slot, sample, file reference and
    // stored path.
    const auto samplerSlot = [] (const std::string& stored)
    {
        auto path = obj (42);
        path->f (59, textV (stored));
        auto reference = obj (1190);
        reference->f (1, objV (path));
        auto sample = obj (1193);
        sample->f (1, objV (reference));
        auto slot = obj (528);
        slot->f (1, objV (sample));
        return slot;
    };
    // A drum pad answers to one note, so that note becomes both the lowest and the highest key of
    // its sample.
    const auto pad = [&] (std::int64_t note, const std::string& stored)
    {
        auto p = obj (594);
        p->f (2277, intV (note)).f (1, objV (samplerSlot (stored)));
        return p;
    };
    auto zone = obj (538);
    // Fields 1903 and 1904 bound the key range of the zone, here 48 to 60.
    zone->f (1903, intV (48)).f (1904, intV (60)).f (1, objV (samplerSlot ("/s/zone.wav")));
    auto description = obj (1832);
    description->f (154, textV ("Synth")).f (155, textV ("Maker")).f (3300, textV ("ab12cd")).f (157, intV (2));
    auto vst3 = obj (1833);
    vst3->f (407, objV (description)).f (163, boolV (true));
    // A plugin device without a description. It produces no entry, yet it takes up a slot.
    auto unnamed = obj (422);
    auto eq = obj (421);
    // This plugin carries its id as a number, which marks it as VST2, while the other one has a
    // hex text.
    eq->f (154, textV ("EQ Plug")).f (156, textV ("Delay")).f (3300, intV (-12));
    auto chain = obj (5);
    chain->f (324, listOf ({ pad (36, "/s/kick.wav"), pad (38, "/s/snare.wav"), zone, vst3, unnamed, eq }));
    auto t = track ("T", 0, {});
    t->f (356, objV (chain));
    auto root = project ({ objV (t) });
    const auto table = tableOf (root);
    std::vector<BitwigTrackEntry> tracks;
    std::vector<ImportFinding> findings;
    convertBitwigTracks (table, bwFindChildOfClass (table, bwObjectAt (table, table.root), 477), tracks, findings);

    BitwigAudioContext context;
    // Every file but the snare exists, so one of the three samples has to be reported as missing.
    context.lookupFile = [] (const std::string& path) { return path != "/s/snare.wav"; };
    std::vector<InstrumentSample> samples;
    convertBitwigInstruments (table, tracks, context, samples, findings);
    ASSERT_EQ (samples.size(), 2u);
    EXPECT_EQ (samples[0].path, "/s/kick.wav");
    EXPECT_EQ (samples[0].device, "bitwig_drum_machine");
    EXPECT_EQ (samples[0].keyLow, 36);
    EXPECT_EQ (samples[0].keyHigh, 36);
    EXPECT_EQ (samples[1].device, "bitwig_sampler");
    EXPECT_EQ (samples[1].keyLow, 48);
    EXPECT_EQ (samples[1].keyHigh, 60);
    ASSERT_EQ (context.missingSamples.size(), 1u);
    EXPECT_EQ (context.missingSamples[0].path, "/s/snare.wav");

    std::vector<ProjectDevice> devices;
    collectBitwigDevices (table, tracks, devices);
    ASSERT_EQ (devices.size(), 2u);
    EXPECT_EQ (devices[0].format, "vst3");
    EXPECT_EQ (devices[0].name, "Synth");
    EXPECT_EQ (devices[0].vendor, "Maker");
    // The hex text "ab12cd" is put in upper case.
    EXPECT_EQ (devices[0].pluginId, "vst3:AB12CD");
    EXPECT_EQ (devices[0].role, "instrument");
    EXPECT_EQ (devices[0].slot, 0);
    EXPECT_EQ (devices[0].enabled, std::nullopt);
    EXPECT_EQ (devices[1].format, "vst2");
    EXPECT_EQ (devices[1].pluginId, "vst2:-12");
    EXPECT_EQ (devices[1].role, "audioFX");
    // The slot counts plugin devices: the described one is 0, the one without a name 1 and this
    // one 2. Pads and the sampler zone do not count.
    EXPECT_EQ (devices[1].slot, 2);
    EXPECT_EQ (devices[1].track, "bw_track_0");
}

TEST (BitwigDevices, aChainAsDeepAsTheTableIsWalkedWithoutRecursion)
{
    // Each object lists the one before it through field 324, which the walk
    // follows backwards: the chain is as deep as it is long.
    constexpr int depth = 200000;
    std::vector<Val> objects;
    // The one real device sits at the far end of the chain, so finding it proves that the walk
    // went all the way.
    auto description = obj (1832, "o0");
    description->f (154, textV ("Deep")).f (3300, textV ("ff"));
    objects.push_back (objV (description));
    for (int i = 1; i < depth; ++i)
    {
        // Each link refers to an object defined just before it, so the stream itself stays flat
        // however deep the chain is.
        auto link = obj (5, "o" + std::to_string (i));
        link->f (324, listV ({ refV ("o" + std::to_string (i - 1)) }));
        objects.push_back (objV (link));
    }
    auto holder = obj (5);
    holder->f (1, listV (objects));
    auto t = track ("T", 0, {});
    // The track enters at the last link and has the whole chain ahead of it.
    t->f (356, refV ("o" + std::to_string (depth - 1)));
    auto root = project ({ objV (t) });
    // The holder has to come first, because the track's reference can name an object only after
    // its definition in the stream.
    root->fields.insert (root->fields.begin(), { 9, objV (holder) });
    const auto table = tableOf (root);
    std::vector<BitwigTrackEntry> tracks;
    std::vector<ImportFinding> findings;
    convertBitwigTracks (table, bwFindChildOfClass (table, bwObjectAt (table, table.root), 477), tracks, findings);
    std::vector<ProjectDevice> devices;
    collectBitwigDevices (table, tracks, devices);
    ASSERT_EQ (devices.size(), 1u);
    EXPECT_EQ (devices[0].pluginId, "vst3:FF");
    BitwigAudioContext context;
    std::vector<InstrumentSample> samples;
    // The search for instruments follows the same chain and has to survive the same depth,
    // although it finds no sample there.
    convertBitwigInstruments (table, tracks, context, samples, findings);
    EXPECT_TRUE (samples.empty());
}

// Slots carry no reference to a scene; the first slot of a track belongs to the first scene, and
// so on.
TEST (BitwigLauncher, scenesMatchSlotsByPositionAndMarkersNeedTimes)
{
    auto slot0 = obj (227);
    slot0->f (576, objV (noteClip (0, 4, { { 0, 1, 60, 0, 1 } })));
    auto slot1 = obj (227);
    // A number in place of a clip, so this slot is empty for the second scene.
    slot1->f (576, intV (3));
    auto slots = obj (30);
    slots->f (561, listOf ({ slot0, slot1 }));
    auto t = track ("T", 0, {});
    t->f (9, objV (slots));
    auto sceneA = obj (109);
    sceneA->f (265, textV ("Intro"));
    auto scenes = obj (269);
    scenes->f (659, listOf ({ sceneA, obj (109) }));
    auto root = project ({ objV (t) });
    // Takes the track group out of the finished project to add scenes and markers. It points into
    // the root's field list, so no field may be added to the root while it is in use.
    const auto* groupVal = &root->fields[1].second;
    groupVal->object->f (7, objV (scenes));
    auto marker = [] (std::optional<double> time, std::string name)
    {
        auto m = obj (614);
        if (time)
            m->f (687, realV (*time));
        // The name field is written even when empty, which tests an empty name and not a missing
        // one.
        m->f (2443, textV (std::move (name)));
        return m;
    };
    auto markers = obj (618);
    markers->f (543, listOf ({ marker (1, "A"), marker (std::nullopt, "B"), marker (2, "") }));
    groupVal->object->f (8, objV (markers));

    const auto table = tableOf (root);
    std::vector<BitwigTrackEntry> tracks;
    std::vector<ImportFinding> findings;
    const auto* group = bwFindChildOfClass (table, bwObjectAt (table, table.root), 477);
    convertBitwigTracks (table, group, tracks, findings);
    BitwigAudioContext context;
    context.noteBudget = 100;
    // The slot id joins the scene's number and the track's id. The second scene has no name and no
    // clip, but it is kept with empty lanes so that the positions still match.
    EXPECT_EQ (nodesText (convertBitwigClipLauncher (table, group, tracks, context, findings)),
               "Scene(id=bw_scene_0,name=Intro)[Lanes[ClipSlot(id=bw_slot_0_bw_track_0,track=bw_track_0)"
               "[Clip(time=0,duration=4)[Notes[Note(time=0,duration=1,channel=0,key=60,vel=1)]]]]] "
               "Scene(id=bw_scene_1)[Lanes]");
    // B has no time and is omitted with a finding. The marker at 2 stays without a name attribute.
    EXPECT_EQ (nodesText (convertBitwigCueMarkers (table, group, nullptr, findings)),
               "Marker(time=1,name=A) Marker(time=2)");
    ASSERT_NE (findingOf (findings, "marker_ohne_zeit"), nullptr);
    EXPECT_EQ (findingOf (findings, "marker_ohne_zeit")->detail, "1 Cue-Marker ohne Zeit ausgelassen");
}

// The checks run before any conversion, and each has its own message.
TEST (BitwigConversion, rootMetaAndTransportChecks)
{
    const auto error = [] (const ObjPtr& root, std::vector<std::pair<std::string, std::string>> meta)
    {
        return convertBitwigProject (tableOf (root, std::move (meta)), "", {}, {}).error;
    };
    // A root of class 45 is refused although the meta data is that of a project.
    EXPECT_EQ (error (obj (45), projectMeta()), "Wurzel ist kein Bitwig-Dokument");
    // The version is given, so the type is the reason, and the message repeats it.
    EXPECT_EQ (error (project ({}), { { "application_version_name", "5" }, { "type", "application/bitwig-preset" } }),
               "keine Bitwig-Projektdatei, sondern application/bitwig-preset");
    EXPECT_EQ (error (project ({}), { { "type", "application/bitwig-project" } }), "Bitwig-Version fehlt im Angabenblock");
    // This meta data has no type and still gets as far as the track group: a missing type is
    // accepted, a different one is not.
    EXPECT_EQ (error (obj (46), { { "application_version_name", "5" } }), "das Dokument hat keine Spurgruppe");

    const auto transport = [] (std::optional<double> tempo)
    {
        // The version name appears twice, and the later value 5.2 wins.
        const auto conversion = convertBitwigProject (
            tableOf (project ({}, tempo), { { "application_version_name", "5.1" }, { "application_version_name", "5.2" } }),
            "", {}, {});
        EXPECT_EQ (conversion.error, "");
        const auto& project = *conversion.document;
        const auto text = nodeText (project.children[1]);
        // The element and the finding are checked together: a tempo that is left out must not go
        // unreported.
        const bool finding = findingOf (conversion.findings, "tempo_nicht_lesbar") != nullptr;
        return std::pair (text + " " + nodeText (project.children[0]), finding);
    };
    EXPECT_EQ (transport (120.5), std::pair (std::string ("Transport[Tempo(unit=bpm,value=120.5) "
                                                          "TimeSignature(numerator=4,denominator=4)] "
                                                          "Application(name=Bitwig Studio,version=5.2)"),
                                             false));
    // A tempo of 0 or below is no tempo: no element, and a finding.
    EXPECT_EQ (transport (0.0), std::pair (std::string ("Transport[TimeSignature(numerator=4,denominator=4)] "
                                                        "Application(name=Bitwig Studio,version=5.2)"),
                                           true));
    EXPECT_EQ (transport (-5.0).second, true);
    // Infinity is above zero and would pass a plain comparison, so it has to be refused
    // separately.
    EXPECT_EQ (transport (std::numeric_limits<double>::infinity()).second, true);
}

} // namespace
} // namespace sarnik
