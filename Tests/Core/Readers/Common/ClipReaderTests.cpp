/*
 * Checks how clips are found in arrangement lanes and scene slots, read into the project and
 * accounted for when something keeps them out. The lane walks pass the track and time unit in
 * force to a callback; readClips fills the project's clips and a registry whose locators and
 * elements stand at the same index as the clips. What is left out can show up as a finding, in a
 * clip's unsupported list or as a not-captured row. Some tests run the steps through readClipsOf,
 * others read a whole project text, and the last compares clips read together with clips read
 * alone.
 */
#include "Core/Readers/Common/ClipReader.h"
#include "Core/Readers/Common/ReaderDocuments.h"

#include <gtest/gtest.h>

using namespace sarnik;
using namespace sarnik::test;

namespace
{
const std::string twoTracks = "<Structure><Track id=\"t1\"/><Track id=\"t2\"/></Structure>";

struct ReadClips
{
    Project project;
    ClipRegistry registry;
    std::string findings;
};

// The callers keep the tree in a variable of their own, because they look at the registry's
// elements as nodes of it after this returns.
ReadClips readClipsOf (const DawNode& tree)
{
    ReadClips result;
    ReaderFindings findings;
    // Scenes go first, and both steps write into the same findings, so a scene's finding stands
    // before those of the clips: scene_ohne_id opens the expected lists below.
    readScenes (tree, result.project, findings);
    readClips (tree, result.project, findings, result.registry);
    result.findings = findings.close();
    return result;
}

struct Visit
{
    std::string found;
    std::string track;
    std::string unit;
    std::vector<std::string> path;

    // The member-wise comparison lets EXPECT_EQ compare whole vectors of visits, so an extra,
    // absent or misplaced call fails as well as a wrong value.
    bool operator== (const Visit&) const = default;
};

std::ostream& operator<< (std::ostream& out, const Visit& visit)
{
    out << visit.found << " track=" << visit.track << " unit=" << visit.unit << " path=";

    for (const auto& name : visit.path)
        out << name << "/";

    return out;
}

LaneCallback recordInto (std::vector<Visit>& visits)
{
    // The callback holds only a reference, so the vector must live as long as a walk uses it.
    return [&visits] (const DawNode& found, const std::string& track, const std::string& unit, const LanePath& path)
    {
        Visit visit{found.name + ":" + attributeText (found, "id").value_or (""), track, unit, {}};

        for (const auto* node : path)
            visit.path.push_back (node->name);

        visits.push_back (std::move (visit));
    };
}

// Builds one finding as it appears in the array. The parts are not escaped, so code and detail
// must be free of quotes and backslashes.
std::string finding (const std::string& code, const std::string& detail)
{
    return "{\"code\":\"" + code + "\",\"detail\":\"" + detail + "\"}";
}
} // namespace

TEST (ClipReader, laneWalksFindClipsWithTheTrackAndUnitInForce)
{
    // Track and unit written on the start element do not count: top is found with the empty track
    // and the beats given to the walk. Below that, a Lanes or Clips element overrides what it
    // inherits, so c has its own track t3 but the seconds of the outer Lanes. The ClipSlot and the
    // Clips inside Markers must not be reported.
    const auto arrangement =
        rawTree ("<Arrangement track=\"ignored\" timeUnit=\"seconds\">"
                 "<Clips id=\"top\"/>"
                 "<Lanes track=\"t1\" timeUnit=\"seconds\"><Clips id=\"a\"/>"
                 "<Lanes track=\"t2\"><Clips id=\"b\" timeUnit=\"beats\"/><Clips id=\"c\" track=\"t3\"/>"
                 "</Lanes><ClipSlot id=\"notHere\"/></Lanes>"
                 "<Markers><Clips id=\"inMarkers\"/></Markers></Arrangement>");

    std::vector<Visit> visits;
    walkArrangementLanes (arrangement, "", "beats", {}, recordInto (visits));

    // Each path lists the elements from the start element down to the parent of the found one,
    // which is not in it itself.
    const std::vector<Visit> expected{
        {"Clips:top", "", "beats", {"Arrangement"}},
        {"Clips:a", "t1", "seconds", {"Arrangement", "Lanes"}},
        {"Clips:b", "t2", "beats", {"Arrangement", "Lanes", "Lanes"}},
        {"Clips:c", "t3", "seconds", {"Arrangement", "Lanes", "Lanes"}},
    };
    EXPECT_EQ (visits, expected);

    const auto scene = rawTree ("<Scene id=\"sc\"><Lanes track=\"t1\" timeUnit=\"seconds\"><ClipSlot id=\"s1\" "
                                "timeUnit=\"beats\"/><Clips id=\"no\"/></Lanes><ClipSlot id=\"s2\"/>"
                                "<Other><ClipSlot id=\"s3\"/></Other></Scene>");

    visits.clear();
    walkSceneLanes (scene, "", "beats", {}, recordInto (visits));

    // The scene walk looks for ClipSlot where the arrangement walk looks for Clips, so the Clips
    // element is passed over. It finds slots directly in the scene and in Lanes, but does not
    // enter Other, so s3 is absent.
    const std::vector<Visit> expectedSlots{
        {"ClipSlot:s1", "t1", "beats", {"Scene", "Lanes"}},
        {"ClipSlot:s2", "", "beats", {"Scene"}},
    };
    EXPECT_EQ (visits, expectedSlots);
}

TEST (ClipReader, arrangementClipsAreCountedPerTrackInWalkOrder)
{
    const auto tree = checkedTree (projectXml (
        twoTracks +
        "<Arrangement><Lanes>"
        "<Lanes track=\"t1\"><Clips><Clip time=\"0\" name=\"a\"/><Clip time=\"4\" name=\"b\"/></Clips></Lanes>"
        "<Lanes track=\"t2\"><Clips><Clip time=\"0\" name=\"c\"/></Clips></Lanes>"
        "<Lanes track=\"t1\" timeUnit=\"seconds\"><Clips><Clip time=\"8\" name=\"d\"/></Clips></Lanes>"
        "<Lanes track=\"t1\"><Clips track=\"t2\"><Clip time=\"16\" name=\"e\"/></Clips></Lanes>"
        "</Lanes></Arrangement>"));

    const auto read = readClipsOf (tree);

    // The counter belongs to the track and not to the Lanes element: the second Lanes of t1 goes
    // on at 2 with clip d. Clip e lies in lanes of t1, but its Clips element names t2, so it
    // becomes number 1 of that track. The order follows the walk and is not sorted by track.
    const std::vector<ClipLocator> expected{
        {ClipLocator::arrangementKind, "t1", 0, ""}, {ClipLocator::arrangementKind, "t1", 1, ""},
        {ClipLocator::arrangementKind, "t2", 0, ""}, {ClipLocator::arrangementKind, "t1", 2, ""},
        {ClipLocator::arrangementKind, "t2", 1, ""},
    };
    EXPECT_EQ (read.registry.locators, expected);
    ASSERT_EQ (read.project.clips.size(), 5u);
    ASSERT_EQ (read.registry.elements.size(), 5u);

    const std::vector<std::pair<const char*, const char*>> nameAndUnit{
        {"a", "beats"}, {"b", "beats"}, {"c", "beats"}, {"d", "seconds"}, {"e", "beats"}};

    for (size_t i = 0; i < nameAndUnit.size(); ++i)
    {
        const auto& clip = read.project.clips[i];
        EXPECT_EQ (clip.name, nameAndUnit[i].first);
        EXPECT_EQ (clip.timeUnit, nameAndUnit[i].second);
        EXPECT_EQ (clip.placement, ClipPlacement::arrangement);
        EXPECT_EQ (clip.track, expected[i].track);
        EXPECT_FALSE (clip.scene.has_value());
        EXPECT_FALSE (clip.slot.has_value());
        // The element is taken by the same index as the clip, which shows that both lists were
        // filled in step.
        EXPECT_EQ (attributeText (*read.registry.elements[i], "name"), nameAndUnit[i].first);
    }

    EXPECT_EQ (read.findings, "[]");
}

TEST (ClipReader, slotClipsFollowTheArrangementSceneByScene)
{
    const auto tree = checkedTree (projectXml (
        twoTracks +
        "<Arrangement><Lanes track=\"t2\"><Clips><Clip time=\"0\" name=\"arranged\"/></Clips></Lanes></Arrangement>"
        "<Scenes>"
        "<Scene id=\"sc1\" name=\"Intro\" color=\"#123456\" comment=\"quiet\"><ClipSlot id=\"s1\" track=\"t1\" timeUnit=\"seconds\">"
        "<Clip time=\"0\" duration=\"4\" name=\"slotted\"/></ClipSlot></Scene>"
        "<Scene id=\"sc2\" comment=\"\"><ClipSlot id=\"s2\" track=\"t1\"/></Scene>"
        "<Scene id=\"sc3\"><ClipSlot track=\"t1\"><Clip time=\"0\"/></ClipSlot></Scene>"
        "<Scene id=\"sc4\"><ClipSlot id=\"s4\"><Clip time=\"0\"/></ClipSlot></Scene>"
        "<Scene name=\"Nameless\"><ClipSlot id=\"s5\" track=\"t1\"><Clip time=\"0\"/></ClipSlot></Scene>"
        "</Scenes>"));

    const auto read = readClipsOf (tree);

    // Five scenes are written and four are read: the one without an id is turned away and
    // reported.
    ASSERT_EQ (read.project.scenes.size(), 4u);
    EXPECT_EQ (read.project.scenes[0].id, "sc1");
    EXPECT_EQ (read.project.scenes[0].name, "Intro");
    EXPECT_EQ (read.project.scenes[0].color, "#123456");
    EXPECT_EQ (read.project.scenes[0].comment, "quiet");
    EXPECT_FALSE (read.project.scenes[1].comment.has_value());
    EXPECT_EQ (read.project.scenes[3].id, "sc4");

    // Of the slots only s1 gives a clip. s2 is empty, the slot in sc3 has no id, s4 has no track,
    // and s5 lies in the scene without an id.
    ASSERT_EQ (read.project.clips.size(), 2u);
    EXPECT_EQ (read.project.clips[0].name, "arranged");

    const auto& slotted = read.project.clips[1];
    EXPECT_EQ (slotted.placement, ClipPlacement::scene);
    EXPECT_EQ (slotted.track, "t1");
    EXPECT_EQ (slotted.scene, "sc1");
    EXPECT_EQ (slotted.slot, "s1");
    EXPECT_EQ (slotted.timeUnit, "seconds");
    EXPECT_EQ (slotted.name, "slotted");

    // An arrangement clip is located by track and number, a slot clip by the slot's id alone; the
    // fields that do not apply stay empty or 0.
    const std::vector<ClipLocator> expected{{ClipLocator::arrangementKind, "t2", 0, ""},
                                            {ClipLocator::slotKind, "", 0, "s1"}};
    EXPECT_EQ (read.registry.locators, expected);

    // The scene's finding comes first, then those of the clips in scene order. The detail depends
    // on the case: the scene's name, the slot's track when its id is absent, the slot's id when
    // the track is absent, and an empty text for the clip whose scene was turned away. The empty
    // slot s2 leaves no finding.
    EXPECT_EQ (read.findings, "[" + finding ("scene_ohne_id", "Nameless") + "," + finding ("clipslot_ohne_id", "t1") +
                                  "," + finding ("clip_ohne_spur", "s4") + "," + finding ("clip_ohne_szene", "") + "]");
}

TEST (ClipReader, slotsInLanesOfAScene)
{
    // A scene's lanes hold its clip slots; the slot's own track and unit win over the lanes'.
    const auto tree = rawTree (projectXml (
        twoTracks +
        "<Scenes><Scene id=\"sc\"><Lanes track=\"t1\" timeUnit=\"seconds\">"
        "<ClipSlot id=\"s1\" timeUnit=\"beats\"><Clip time=\"0\"/><Clip time=\"1\"/></ClipSlot>"
        "<ClipSlot id=\"s2\" track=\"t2\"><Clip time=\"2\"/></ClipSlot></Lanes></Scene>"
        "<Scene><Lanes><ClipSlot><Clip time=\"0\"/></ClipSlot><ClipSlot/><ClipSlot id=\"x\"><Clip time=\"1\"/>"
        "</ClipSlot></Lanes></Scene></Scenes>"));

    // Read from the raw tree, so that the slot with two clips and the slots without id or track
    // reach the reader unchanged.
    const auto read = readClipsOf (tree);

    ASSERT_EQ (read.project.clips.size(), 2u);
    EXPECT_EQ (read.project.clips[0].timeUnit, "beats");
    EXPECT_EQ (read.project.clips[0].time, "0"); // only the slot's first clip
    EXPECT_EQ (read.project.clips[0].track, "t1");
    EXPECT_EQ (read.project.clips[1].timeUnit, "seconds");
    EXPECT_EQ (read.project.clips[1].track, "t2");
    EXPECT_EQ (read.project.clips[1].slot, "s2");
    // An absent scene id outranks the other reasons: the first slot of that scene has neither id
    // nor track, yet gives a single clip_ohne_szene. The empty slot beside it gives nothing, and x
    // gives the second.
    EXPECT_EQ (read.findings, "[" + finding ("scene_ohne_id", "") + "," + finding ("clip_ohne_szene", "") + "," +
                                  finding ("clip_ohne_szene", "") + "]");
}

TEST (ClipReader, slotsInLanesOfASceneComeThroughTheCheck)
{
    const auto project = readProjectText (projectXml (
        twoTracks
        + "<Scenes><Scene id=\"sc\"><Lanes><ClipSlot id=\"s1\" track=\"t1\"><Clip time=\"0\" duration=\"4\"/></ClipSlot>"
          "<ClipSlot id=\"s2\" track=\"t2\"><Clip time=\"0\" duration=\"4\"/></ClipSlot></Lanes></Scene></Scenes>"));

    ASSERT_EQ (project.clips.size(), 2u);
    EXPECT_EQ (project.clips[0].slot, "s1");
    EXPECT_EQ (project.clips[0].track, "t1");
    EXPECT_EQ (project.clips[1].slot, "s2");
    EXPECT_EQ (project.clips[1].track, "t2");
    EXPECT_TRUE (project.notCaptured.empty());
}

TEST (ClipReader, fadesOfAudioClipsAreTakenOverInTheirOwnUnit)
{
    // Outer and inner clip both carry fades, as audio clips are written; odd fades are left out, the clip stays.
    const auto project = readProjectText (projectXml (
        twoTracks +
        "<Arrangement><Lanes track=\"t1\"><Clips>"
        "<Clip time=\"0\" duration=\"8\" fadeTimeUnit=\"beats\" fadeInTime=\"0.25\" fadeOutTime=\"1.0\">"
        "<Clips><Clip time=\"0\" duration=\"8\" fadeTimeUnit=\"seconds\" fadeInTime=\"0.01\" fadeOutTime=\"0\"/>"
        "</Clips></Clip>"
        "<Clip time=\"8\" fadeTimeUnit=\"bars\" fadeInTime=\"x\" fadeOutTime=\"\"/>"
        "</Clips></Lanes></Arrangement>"));

    ASSERT_EQ (project.clips.size(), 2u);
    const auto& outer = project.clips[0];
    EXPECT_EQ (outer.fadeTimeUnit, "beats");
    EXPECT_EQ (outer.fadeInTime, "0.25");
    EXPECT_EQ (outer.fadeOutTime, "1.0");
    // Each level keeps its own fade unit: the inner clip has seconds inside an outer clip in
    // beats. Its fade-out of 0 is kept as a written value and not treated as absent.
    ASSERT_EQ (outer.innerClips.size(), 1u);
    EXPECT_EQ (outer.innerClips[0].fadeTimeUnit, "seconds");
    EXPECT_EQ (outer.innerClips[0].fadeInTime, "0.01");
    EXPECT_EQ (outer.innerClips[0].fadeOutTime, "0");

    const auto& odd = project.clips[1];
    EXPECT_EQ (odd.time, "8");
    // Neither the unit bars nor the text x nor an empty text is accepted, so all three fields end
    // without a value.
    EXPECT_FALSE (odd.fadeTimeUnit.has_value());
    EXPECT_FALSE (odd.fadeInTime.has_value());
    EXPECT_FALSE (odd.fadeOutTime.has_value());
}

TEST (ClipReader, clipAttributesAreTakenOverAsWritten)
{
    const auto project = readProjectText (projectXml (
        twoTracks +
        "<Arrangement><Lanes track=\"t1\"><Clips><Clip time=\"1.50\" duration=\"4.0\" playStart=\"0.5\" "
        "playStop=\"3\" loopStart=\"0\" loopEnd=\"2\" contentTimeUnit=\"beats\" enable=\"false\" name=\"Lead\" "
        "color=\"#ff00ff\" comment=\"take 3, re-amped\" reference=\"other\"/>"
        "<Clip time=\"9\" comment=\"\"/></Clips></Lanes></Arrangement>"));

    ASSERT_EQ (project.clips.size(), 2u);
    const auto& clip = project.clips[0];
    EXPECT_EQ (clip.time, "1.50");
    EXPECT_EQ (clip.duration, "4.0");
    EXPECT_EQ (clip.playStart, "0.5");
    EXPECT_EQ (clip.playStop, "3");
    EXPECT_EQ (clip.loopStart, "0");
    EXPECT_EQ (clip.loopEnd, "2");
    EXPECT_EQ (clip.contentTimeUnit, "beats");
    EXPECT_EQ (clip.enable, "false");
    EXPECT_EQ (clip.name, "Lead");
    EXPECT_EQ (clip.color, "#ff00ff");
    EXPECT_EQ (clip.timeUnit, "beats");
    EXPECT_EQ (clip.comment, "take 3, re-amped");
    // Writers put an empty comment on every clip: it says nothing.
    EXPECT_FALSE (project.clips[1].comment.has_value());
    EXPECT_FALSE (clip.fadeTimeUnit.has_value());
    EXPECT_FALSE (clip.fadeInTime.has_value());
    EXPECT_FALSE (clip.fadeOutTime.has_value());
    // The reference to other content is not followed; it leaves a text in the clip's unsupported
    // list, and contents stays empty.
    EXPECT_EQ (clip.unsupported, "[\"Clip verweist auf anderen Inhalt (reference)\"]");
    EXPECT_TRUE (clip.contents.empty());

    const auto& bare = project.clips[1];
    EXPECT_EQ (bare.time, "9");
    EXPECT_FALSE (bare.duration.has_value());
    EXPECT_FALSE (bare.name.has_value());
    EXPECT_FALSE (bare.enable.has_value());
    // No value at all, not an empty JSON array, when nothing was left out.
    EXPECT_FALSE (bare.unsupported.has_value());

    // Left-out texts of read clips belong to the clips, not to the not-captured list.
    EXPECT_TRUE (project.notCaptured.empty());
}

TEST (ClipReader, unsupportedListsTheClipsOwnLeftOutPartsOnly)
{
    const auto project = readProjectText (projectXml (
        twoTracks +
        "<Arrangement><Lanes track=\"t1\"><Clips><Clip time=\"0\"><Lanes><Video/>"
        "<Clips><Clip time=\"1\" reference=\"r\"/></Clips></Lanes></Clip>"
        "<Clip time=\"4\"><Clips><Clip time=\"0\"><Video/></Clip></Clips></Clip></Clips></Lanes></Arrangement>"));

    ASSERT_EQ (project.clips.size(), 2u);
    // The inner clip's reference is listed with the inner clip alone, even though Video and the
    // inner clip lie in the same Lanes.
    EXPECT_EQ (project.clips[0].unsupported, "[\"Inhalt <Video>\"]");
    ASSERT_EQ (project.clips[0].innerClips.size(), 1u);
    EXPECT_EQ (project.clips[0].innerClips[0].unsupported, "[\"Clip verweist auf anderen Inhalt (reference)\"]");
    EXPECT_FALSE (project.clips[1].unsupported.has_value());
    EXPECT_EQ (project.clips[1].innerClips[0].unsupported, "[\"Inhalt <Video>\"]");

    // Built by hand to pin down the order and the limit of the collection: the clip's own texts
    // come first, then those of its Lanes. The nested Clip is not entered, so its text is absent
    // from the result.
    DawNode clip;
    clip.name = "Clip";
    clip.leftOut = {"say \"hi\"", "back\\slash"};
    DawNode lanes;
    lanes.name = "Lanes";
    lanes.leftOut = {"tab\there"};
    DawNode nested;
    nested.name = "Clip";
    nested.leftOut = {"nested"};
    lanes.children.push_back (std::move (nested));
    clip.children.push_back (std::move (lanes));

    // The texts are escaped for JSON: quotes and backslashes get a backslash in front, and the tab
    // character becomes a backslash and a t.
    EXPECT_EQ (unsupportedJson (clip), "[\"say \\\"hi\\\"\",\"back\\\\slash\",\"tab\\there\"]");
}

TEST (ClipReader, partsNoReadClipHoldsBecomeNotCapturedRows)
{
    const auto project = readProjectText (projectXml ("<Structure><Track id=\"t1\"/></Structure>"
                                                      "<Arrangement><Lanes>"
                                                      "<Clips><Clip time=\"0\" duration=\"1\"><Notes id=\"n0\"><Note "
                                                      "time=\"0\" duration=\"1\" key=\"60\"/></Notes></Clip>"
                                                      "</Clips>"
                                                      "<Lanes track=\"t1\"><Notes id=\"loose\"/><Clips><Clip "
                                                      "time=\"0\" duration=\"4\"><Lanes><Video/><Notes/></Lanes>"
                                                      "</Clip></Clips></Lanes>"
                                                      "</Lanes></Arrangement>"
                                                      "<Scenes><Scene id=\"sc1\"><Lanes track=\"t1\"><ClipSlot "
                                                      "id=\"s9\"/></Lanes></Scene><Scene id=\"empty\"/></Scenes>"));

    struct Row
    {
        std::string element;
        std::optional<std::string> id;
        std::optional<std::string> sceneId;
        std::optional<std::string> trackId;
        std::string hint;
    };

    // n0 belongs to a clip without a track, which is not read, so its notes remain unused. loose
    // lies in lanes outside a clip and gets the track in force there. The empty scene leaves a row
    // of its own, while the empty slot s9 leaves none.
    const std::vector<Row> expected{
        {"Notes", "n0", std::nullopt, std::nullopt, "Inhalt ohne Verwendung"},
        {"Notes", "loose", std::nullopt, "t1", "Inhalt ohne Verwendung"},
        {"Scenes", std::nullopt, std::nullopt, std::nullopt, "Szene nicht nach Schema, id=empty"},
    };

    ASSERT_EQ (project.notCaptured.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (project.notCaptured[i].element, expected[i].element);
        EXPECT_EQ (project.notCaptured[i].id, expected[i].id);
        EXPECT_EQ (project.notCaptured[i].sceneId, expected[i].sceneId);
        EXPECT_EQ (project.notCaptured[i].trackId, expected[i].trackId);
        EXPECT_EQ (project.notCaptured[i].hint, expected[i].hint);
    }

    ASSERT_EQ (project.clips.size(), 1u);
    // Video lies in a clip that was read, so it is listed there and not among the rows.
    EXPECT_EQ (project.clips[0].unsupported, "[\"Inhalt <Video>\"]");
    EXPECT_EQ (project.importFindings, "[" + finding ("clip_ohne_spur", "") + "]");
}

TEST (ClipReader, leftOutTextsOfUnusedContentComeBeforeItsOwnRow)
{
    auto tree = rawTree (projectXml ("<Arrangement><Lanes><Clips><Clip time=\"0\"><Notes id=\"n\"/></Clip></Clips>"
                                     "</Lanes></Arrangement>"));
    findNode (tree, "Notes")->leftOut = {"Ausdruck mit <Foo>"};

    const auto project = readDawProject (tree, nullptr, testFacts());

    // One element gives two rows: first the text planted on it, then the one saying that the
    // content itself found no use.
    ASSERT_EQ (project.notCaptured.size(), 2u);
    EXPECT_EQ (project.notCaptured[0].element, "Notes");
    EXPECT_EQ (project.notCaptured[0].id, "n");
    EXPECT_EQ (project.notCaptured[0].hint, "Ausdruck mit <Foo>");
    EXPECT_EQ (project.notCaptured[1].hint, "Inhalt ohne Verwendung");
    EXPECT_FALSE (project.notCaptured[1].trackId.has_value());
}

namespace
{
// An absent value is written as a bare dash and a present text in quotes, so an empty text, or
// even a dash, stays distinct from no value.
std::string optionalText (const OptionalText& text)
{
    return text.has_value() ? "'" + *text + "'" : std::string ("-");
}

void describePoints (const std::vector<CurvePoint>& points, std::string& out)
{
    for (const auto& point : points)
        out += " (" + point.time + " " + point.value + " " + optionalText (point.interpolation) + ")";
}

/** Every field of the clip, its contents and its inner clips as one text, so
    that two reads of a clip compare field by field with a readable difference. */
void describeClip (const Clip& clip, std::string& out)
{
    out += "clip " + std::to_string ((int)clip.placement) + " track=" + clip.track +
           " scene=" + optionalText (clip.scene) + " slot=" + optionalText (clip.slot) +
           " unsupported=" + optionalText (clip.unsupported) + "\n";

    // Pointers spare copying the optional texts into the list. A text field added to Clip has to
    // be added here too, or a difference in it goes unseen by the comparison.
    for (const auto* text : {&clip.name, &clip.color, &clip.comment, &clip.time, &clip.duration, &clip.playStart,
                             &clip.playStop, &clip.loopStart, &clip.loopEnd, &clip.timeUnit, &clip.contentTimeUnit,
                             &clip.fadeTimeUnit, &clip.fadeInTime, &clip.fadeOutTime, &clip.enable})
        out += " " + optionalText (*text);

    out += "\n";

    for (const auto& point : clip.points)
        out += " point " + point.time + " " + point.value + " " + optionalText (point.interpolation) + " " +
               optionalText (point.unit) + "\n";

    for (const auto& curve : clip.curves)
    {
        out += " curve " + curve.expression + " " + optionalText (curve.channel) + " " +
               optionalText (curve.controller) + " " + optionalText (curve.key) + " " + optionalText (curve.unit);
        describePoints (curve.points, out);
        out += "\n";
    }

    for (const auto& content : clip.contents)
    {
        out += " content " + std::to_string ((int) content.kind) + " " + optionalText (content.id) + " " +
               content.filePath + " " + optionalText (content.external) + " " +
               optionalText (content.audioDuration) + " " + optionalText (content.audioChannels) + " " +
               optionalText (content.audioSampleRate) + " " + optionalText (content.audioAlgorithm) + " " +
               optionalText (content.warpTimeUnit) + " " + optionalText (content.warpContentTimeUnit) + "\n";

        for (const auto& warp : content.warps)
            out += "  warp " + warp.time + " " + warp.contentTime + "\n";

        for (const auto& note : content.notes)
        {
            out += "  note " + note.time + " " + note.duration + " " + note.key + " " + optionalText (note.vel) + " " +
                   optionalText (note.channel) + " " + optionalText (note.rel);

            for (const auto& expression : note.expressions)
            {
                out += " [" + expression.expression + " " + optionalText (expression.unit);
                describePoints (expression.points, out);
                out += "]";
            }

            out += "\n";
        }
    }

    // Inner clips go through the same function at each level, so a difference deep down shows in
    // the text too.
    for (const auto& inner : clip.innerClips)
    {
        out += " inner ";
        describeClip (inner, out);
    }
}

std::string describeClip (const Clip& clip)
{
    std::string out;
    describeClip (clip, out);
    return out;
}

/** Clip k of track t, of one of four shapes: notes (some with an expression
    curve), warped audio, notes beside a controller curve and left-out
    content in lanes, and an inner clip. Every clip differs from the others. */
std::string variedClip (int t, int k)
{
    // Track and number go into the names, ids and file paths, so two clips that were mixed up
    // cannot look alike.
    const auto id = std::to_string (t) + "_" + std::to_string (k);
    std::string xml = "<Clip time=\"" + std::to_string (k * 4) + "\" duration=\"4\" name=\"c" + id + "\">";
    std::string notes = "<Notes id=\"n" + id + "\">";

    // Gives 1 to 7 notes: t = 5 and k = 11 make 16 % 7 = 2, hence 3 notes.
    for (int n = 0; n <= (t + k) % 7; ++n)
    {
        notes += "<Note time=\"" + std::to_string (n) + ".5\" duration=\"0.25\" key=\"" + std::to_string (40 + t + n) +
                 "\"" + (n % 2 == 0 ? " vel=\"0." + std::to_string (k) + "\"" : std::string());

        // The note's tag is still open here. The second note gets a curve and an end tag, the
        // others are closed at once; a clip with a single note therefore has no curve.
        if (n == 1)
            notes += "><Points unit=\"normalized\"><Target expression=\"pressure\"/><RealPoint time=\"0\" value=\"0." +
                     std::to_string (t) + std::to_string (k) + "\"/></Points></Note>";
        else
            notes += "/>";
    }

    notes += "</Notes>";

    switch (k % 4)
    {
        case 0:
            xml += notes;
            break;
        case 1:
            xml += "<Warps contentTimeUnit=\"seconds\"><Audio id=\"a" + id +
                   "\" duration=\"2\" channels=\"2\" sampleRate=\"48000\"><File path=\"take" + id +
                   ".wav\"/></Audio><Warp time=\"0\" contentTime=\"0\"/><Warp time=\"4\" contentTime=\"" +
                   std::to_string (k) + "\"/></Warps>";
            break;
        case 2:
            xml += "<Lanes>" + notes + "<Points><Target expression=\"channelController\" controller=\"" +
                   std::to_string (k) + "\"/><RealPoint time=\"1\" value=\"" + std::to_string (t) +
                   "\"/></Points><Video/></Lanes>";
            break;
        default:
            // Here both the notes and Video lie in the inner clip, so the outer one has no
            // contents and no unsupported text of its own.
            xml += "<Clips><Clip time=\"1\" name=\"inner" + id + "\"><Lanes>" + notes + "<Video/></Lanes></Clip></Clips>";
            break;
    }

    return xml + "</Clip>";
}
} // namespace

TEST (ClipReader, manyClipsReadSideBySideMatchTheClipsReadOneByOne)
{
    // Enough clips that the reader spreads them over its helper threads.
    constexpr int tracks = 6;
    // 12 clips on each of 6 tracks make 72, and 2 scenes with 3 slots each add 6, so 78 clips are
    // expected. Each of the four shapes occurs three times on a track.
    constexpr int clipsPerTrack = 12;
    std::string structure = "<Structure>";
    std::string lanes = "<Arrangement><Lanes>";
    std::vector<std::string> expectedNames;

    for (int t = 0; t < tracks; ++t)
    {
        structure += "<Track id=\"t" + std::to_string (t) + "\"/>";
        lanes += "<Lanes track=\"t" + std::to_string (t) + "\"><Clips>";

        for (int k = 0; k < clipsPerTrack; ++k)
        {
            lanes += variedClip (t, k);
            // The names are noted in the order of writing, which is also the order in which the
            // clips must come back, however the work was shared out.
            expectedNames.push_back ("c" + std::to_string (t) + "_" + std::to_string (k));
        }

        lanes += "</Clips></Lanes>";
    }

    std::string scenes = "<Scenes>";

    for (int s = 0; s < 2; ++s)
    {
        scenes += "<Scene id=\"s" + std::to_string (s) + "\"><Lanes>";

        for (int t = 0; t < 3; ++t)
        {
            // Numbers from 100 keep the slot clips apart from the arrangement's 0 to 11. 100 % 4
            // is 0 and 101 % 4 is 1, so the first scene holds notes and the second warped audio.
            scenes += "<ClipSlot id=\"slot" + std::to_string (s) + std::to_string (t) + "\" track=\"t" +
                      std::to_string (t) + "\">" + variedClip (t, 100 + s) + "</ClipSlot>";
            expectedNames.push_back ("c" + std::to_string (t) + "_" + std::to_string (100 + s));
        }

        scenes += "</Lanes></Scene>";
    }

    const auto tree = checkedTree (projectXml (structure + "</Structure>" + lanes + "</Lanes></Arrangement>" +
                                               scenes + "</Scenes>"));
    const auto read = readClipsOf (tree);

    ASSERT_EQ (read.project.clips.size(), expectedNames.size());
    ASSERT_EQ (read.registry.elements.size(), expectedNames.size());
    EXPECT_EQ (read.findings, "[]");

    std::size_t notes = 0, unsupported = 0, inner = 0, audio = 0;

    for (std::size_t i = 0; i < expectedNames.size(); ++i)
    {
        SCOPED_TRACE (expectedNames[i]);
        const auto& clip = read.project.clips[i];
        EXPECT_EQ (clip.name, expectedNames[i]);
        EXPECT_EQ (attributeText (*read.registry.elements[i], "name"), expectedNames[i]);
        // Asserted because the unit is dereferenced for the single read below.
        ASSERT_TRUE (clip.timeUnit.has_value());

        // Reads the same element again by itself, with the place and unit that the joint read
        // found for it; both results must then agree in each described field.
        const auto alone =
            readClip (*read.registry.elements[i], clip.placement, clip.track, clip.scene, clip.slot, *clip.timeUnit);
        EXPECT_EQ (describeClip (clip), describeClip (alone));

        for (const auto& content : clip.contents)
        {
            notes += content.notes.size();
            audio += content.kind == ContentKind::audio ? 1u : 0u;
        }

        unsupported += clip.unsupported.has_value() ? 1u : 0u;
        inner += clip.innerClips.size();
    }

    // The shapes all took part.
    EXPECT_GT (notes, 100u);
    // Eighteen clips, three on each track, have Video among their own content and as many have an
    // inner clip, so a bound of 10 fails once a shape is lost.
    EXPECT_GT (unsupported, 10u);
    EXPECT_GT (inner, 10u);
    EXPECT_GT (audio, 10u);
    // The last slot written is number 2 of scene 1, and slot clips follow the arrangement, so its
    // clip must close the list.
    EXPECT_EQ (read.project.clips.back().slot, "slot12");
    EXPECT_EQ (read.project.clips.back().scene, "s1");
}
