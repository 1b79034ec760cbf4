// The document check works the notes and clips of a document out before its
// walk (on several threads when there are many), and the walk then takes them
// over. The result must be exactly what checking every element in the walk
// gives: the reference here is checkDawElement on the whole document, which
// walks every note and clip itself. The generated documents mix notes and clips
// the check can take ahead with ones it must leave to the walk, in every order,
// inside clips, in unvisited places and directly under elements that hold no
// notes; and clips whose ids other elements repeat, before and after them.

#include "Core/Document/AutomationCurveCheck.h"
#include "Core/Document/DawProjectCheck.h"
#include "Core/Document/DawTreeDifference.h"
#include "Core/Formats/XmlLoader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using sarnik::DawNode;
using sarnik::XmlNode;

namespace
{
using sarnik::test::treeDifference;

/** One note of a kind the check may take ahead, or one it must leave to the walk. */
std::string note (std::mt19937& random, int track)
{
    const auto time = std::to_string (random() % 64) + "." + std::to_string (random() % 4 * 25);
    const auto key = std::to_string (36 + random() % 60);
    const std::string plain = "time=\"" + time + "\" duration=\"0.5\" key=\"" + key + "\"";
    const std::string points = "<RealPoint time=\"0\" value=\"0.5\"/><RealPoint time=\"0.1\" value=\"1\"/>";

    switch (random() % 17)
    {
    case 0:
        return "<Note " + plain + " channel=\"0\" vel=\"0.8\" rel=\"0.5\"/>";
    case 1:
        return "<Note vel=\"0.7\" loaded=\"yes\" key=\"" + key + "\" duration=\"1\" time=\"" + time + "\"/>";
    case 2:
        return "<Note time=\"" + time + "\" duration=\"1\" key=\"abc\"/>";
    case 3:
        return "<Note duration=\"1\" key=\"" + key + "\" channel=\"99999999999\"/>";
    case 4:
        return "<Note " + plain + ">text</Note>";
    case 5:
        return "<Note " + plain + "><Points unit=\"normalized\"><Target expression=\"pressure\"/>" + points +
               "</Points></Note>";
    case 6:
        return "<Note " + plain + "><Points><RealPoint time=\"0\" value=\"1\"/></Points></Note>";
    case 7:
        // A parameter curve: named by the parameter, and its Target is gathered.
        return "<Note " + plain + "><Points><Target parameter=\"vol" + std::to_string (track) + "\"/>" + points +
               "</Points></Note>";
    case 8:
        return "<Note " + plain + "><Points track=\"t" + std::to_string (track) + "\"><Target expression=\"timbre\"/>" +
               points + "</Points></Note>";
    case 9:
        return "<Note " + plain + "><Points><Target expression=\"transpose\" channel=\"1\"/>" + points +
               "</Points></Note>";
    case 10:
        return "<Note " + plain + "><Points><Target expression=\"pitchBend\"/>" + points + "</Points></Note>";
    case 11:
        return "<Marker time=\"0\"/>";
    case 12:
        return "<Note " + plain + "><Lanes><Notes id=\"inner" + std::to_string (random()) + "\"><Note " + plain +
               "/></Notes></Lanes></Note>";
    case 13:
        return "<Note " + plain + "><Points><Target expression=\"gain\"/><RealPoint time=\"0\"/></Points></Note>";
    case 14:
        return "<Note " + plain +
               "><Points><Target expression=\"pan\"/></Points><Points><Target expression=\"gain\"/>" + points +
               "</Points></Note>";
    case 15:
        return "<Note " + plain + "><Points><Target expression=\"pan\"/><Foo/>" + points + "</Points></Note>";
    default:
        return "<Note " + plain + "><Points><Target expression=\"formant\"/><Target expression=\"pan\"/>" + points +
               "</Points></Note>";
    }
}

std::string notes (std::mt19937& random, int track, int count, const std::string& id = {})
{
    std::string xml = id.empty() ? "<Notes>" : "<Notes id=\"" + id + "\">";

    for (int i = 0; i < count; ++i)
        xml += note (random, track);

    return xml + "</Notes>";
}

/** Enough tracks that the work ahead is spread over the threads. */
std::string generatedProject (unsigned seed, int trackCount)
{
    std::mt19937 random (seed);
    std::string xml = "<Project version=\"1.0\"><Application name=\"A\" version=\"1\"/>"
                      "<Transport><Tempo unit=\"bpm\" value=\"120\"/>" +
                      notes (random, 0, 5) + "</Transport>" + notes (random, 0, 3) + "<Structure>";

    for (int t = 0; t < trackCount; ++t)
    {
        const auto id = std::to_string (t);
        xml += "<Track id=\"t" + id + "\"><Channel id=\"c" + id + "\"><Volume id=\"vol" + id +
               "\" value=\"1\"/></Channel></Track>";
    }

    xml += "</Structure><Arrangement><Lanes timeUnit=\"beats\">";

    for (int t = 0; t < trackCount; ++t)
    {
        xml += "<Lanes track=\"t" + std::to_string (t) + "\"><Clips>";

        for (int c = 0; c < 4; ++c)
            xml += "<Clip time=\"" + std::to_string (c * 16) + "\" duration=\"16\">" +
                   notes (random, t, static_cast<int> (random() % 40)) + "</Clip>";

        // A clip that breaks the rules drops its notes with it.
        xml += "<Clip time=\"bad\">" + notes (random, t, 4) + "</Clip></Clips>";

        if (t % 3 == 0)
            xml += notes (random, t, 6);

        xml += "</Lanes>";
    }

    return xml + "</Lanes></Arrangement></Project>";
}

/** One clip of a kind the check may take ahead, or one it must leave to the walk; `id` is
    the id its content carries, which other elements may repeat. */
std::string clip (std::mt19937& random, int track, const std::string& id, bool withErrors)
{
    const auto time = std::to_string (random() % 16 * 4);
    const std::string head = "<Clip time=\"" + time + "\" duration=\"4\" name=\"c\"";
    const std::string points = "<RealPoint time=\"0\" value=\"0.5\"/><RealPoint time=\"1\" value=\"1\"/>";
    const auto someNotes = [&] (int count) { return notes (random, track, count, id); };

    switch (random() % 18)
    {
    case 0:
        return head + ">" + someNotes (6) + "</Clip>";
    case 16:
        // A broken marker inside a clip is dropped on its own.
        return head + "><markers><Marker time=\"1\" name=\"m\"/><Marker time=\"x\"/></markers></Clip>";
    case 17:
        // Lanes keep a clip slot only inside a scene, which the walk alone knows of.
        return head + "><Lanes><ClipSlot><Clip time=\"0\">" + someNotes (2) + "</Clip></ClipSlot></Lanes></Clip>";
    case 1:
        return head + " contentTimeUnit=\"beats\"><Warps contentTimeUnit=\"seconds\" timeUnit=\"beats\"><Audio id=\"" +
               id + "\" duration=\"2\" channels=\"2\" sampleRate=\"44100\"><File path=\"a.wav\"/></Audio>"
               "<Warp time=\"0\" contentTime=\"0\"/><Warp time=\"4\" contentTime=\"2\"/></Warps></Clip>";
    case 2:
        return head + "><Lanes>" + someNotes (4) +
               "<Points unit=\"normalized\"><Target expression=\"channelController\" controller=\"1\"/>" + points +
               "</Points></Lanes></Clip>";
    case 3:
        // A broken clip is dropped with whatever it holds.
        return "<Clip time=\"bad\">" + someNotes (3) + "</Clip>";
    case 4:
        return head + " reference=\"other\">" + someNotes (2) + "</Clip>";
    case 5:
        // A track the document lacks is an error of the document, found after the walk.
        return head + "><Lanes track=\"" + (withErrors ? "gone" : "t") + std::to_string (track) + "\">" +
               someNotes (3) + "</Lanes></Clip>";
    case 6:
        return head + "><Lanes><Points><Target parameter=\"vol" + std::to_string (track) + "\"/>" + points +
               "</Points></Lanes></Clip>";
    case 7:
        return head + "><Video/></Clip>";
    case 8:
        return head + "><Lanes><Clips><Clip time=\"0\">" + someNotes (3) + "</Clip><Clip time=\"x\"/></Clips>" +
               "</Lanes></Clip>";
    case 9:
        // Two contents where one is allowed.
        return head + ">" + someNotes (2) + "<Warps contentTimeUnit=\"beats\"><Warp time=\"0\" contentTime=\"0\"/>"
               "</Warps></Clip>";
    case 10:
        return head + ">text</Clip>";
    case 11:
        return "<Marker time=\"0\"/>";
    case 12:
        return head + "><Notes id=\"bad id\"><Note time=\"0\" duration=\"1\" key=\"60\"/></Notes></Clip>";
    case 13:
        return head + "><Lanes><Points><Target expression=\"pitchBend\"/>" + points + "</Points>" + someNotes (2) +
               "</Lanes></Clip>";
    case 14:
        return head + "/>";
    default:
        return head + ">" + someNotes (static_cast<int> (random() % 30)) + "</Clip>";
    }
}

/** Tracks with lanes of generated clips. Most clip ids are unique; some repeat another clip's,
    a track's or an empty inner track's (before them) or a scene's (after them). With
    `repeatsOutside`, a Notes element outside any clip, which is not dropped for it, repeats a
    clip's id too, and clips name tracks that are not there. */
std::string generatedClipsProject (unsigned seed, int trackCount, bool repeatsOutside)
{
    std::mt19937 random (seed);
    std::string xml = "<Project version=\"1.0\"><Application name=\"A\" version=\"1\"/>"
                      "<Transport><Tempo unit=\"bpm\" value=\"120\"/></Transport><Structure>";

    for (int t = 0; t < trackCount; ++t)
    {
        const auto id = std::to_string (t);
        xml += "<Track id=\"t" + id + "\"><Channel id=\"c" + id + "\"><Volume id=\"vol" + id +
               "\" value=\"1\"/></Channel></Track>";
    }

    // Tracks without children inside a track, which the check takes outside its shares.
    for (int b = 0; b < 3; ++b)
        xml += "<Track id=\"outer" + std::to_string (b) + "\"><Track id=\"innerTrack" + std::to_string (b) +
               "\"/></Track>";

    xml += "</Structure><Arrangement><Lanes timeUnit=\"beats\">";
    int unique = 0;

    for (int t = 0; t < trackCount; ++t)
    {
        xml += "<Lanes track=\"t" + std::to_string (t) + "\"><Clips>";

        for (int c = 0; c < 6; ++c)
        {
            const auto pick = random() % 10;
            const auto sceneOrInnerTrackId = [&random]
            {
                const auto k = random() % 6;
                return k < 3 ? "scene" + std::to_string (k) : "innerTrack" + std::to_string (k - 3);
            };
            const auto id = pick == 0   ? "shared" + std::to_string (random() % 4)
                            : pick == 1 ? "t" + std::to_string (random() % trackCount)
                            : pick == 2 ? sceneOrInnerTrackId()
                                        : "n" + std::to_string (unique++);
            xml += clip (random, t, id, repeatsOutside);
        }

        const auto lastId = "last" + std::to_string (t);

        if (repeatsOutside && t % 3 == 1)
            xml += "<Clip time=\"64\">" + notes (random, t, 3, lastId) + "</Clip>";

        xml += "</Clips>";

        if (repeatsOutside && t % 3 == 1)
            xml += notes (random, t, 2, lastId);

        xml += "</Lanes>";
    }

    xml += "</Lanes></Arrangement><Scenes>";

    for (int s = 0; s < 3; ++s)
        xml += "<Scene id=\"scene" + std::to_string (s) + "\"><Lanes/></Scene>";

    // Clips inside a scene, whose clip slots are kept.
    xml += "<Scene id=\"scene3\"><Lanes><Clips>";

    for (int c = 0; c < 20; ++c)
        xml += "<Clip time=\"" + std::to_string (c) + "\"><Lanes><ClipSlot><Clip time=\"0\">" +
               notes (random, 0, 2, "inScene" + std::to_string (c)) + "</Clip></ClipSlot></Lanes></Clip>";

    xml += "</Clips></Lanes></Scene>";

    return xml + "</Scenes></Project>";
}

/** What validateDawProject gives, built from the walk alone. */
struct Reference
{
    explicit Reference (const XmlNode& root)
    {
        sarnik::collectAutomationTargets (root, state);
        project = sarnik::checkDawElement (XmlNode (root), state);

        for (const auto& [value, elementLabel] : state.trackReferences)
            if (!state.trackIds.contains (value))
                state.errors.push_back (elementLabel + ": track=\"" + value + "\" does not refer to a track");

        if (project.has_value() && state.partsLeftOut > 0)
            project->automationLeftOut.push_back ("DAWproject-Teil: " + std::to_string (state.partsLeftOut));
    }

    sarnik::DawCheckState state;
    std::optional<DawNode> project;
};
} // namespace

TEST (DawProjectCheckNotes, givesWhatTheWalkGivesForEveryKindOfNote)
{
    struct Case
    {
        unsigned seed;
        int tracks;
    };

    // Few tracks keep the work on the calling thread; many spread it.
    for (const auto& c : std::vector<Case>{{1, 2}, {2, 3}, {3, 24}, {4, 40}, {5, 64}})
    {
        SCOPED_TRACE ("seed " + std::to_string (c.seed) + ", " + std::to_string (c.tracks) + " tracks");
        const auto loaded = sarnik::parseXmlText (generatedProject (c.seed, c.tracks));
        ASSERT_TRUE (loaded.root.has_value());
        const auto& document = *loaded.root;

        const Reference reference (document);
        ASSERT_TRUE (reference.project.has_value());
        ASSERT_TRUE (reference.state.errors.empty()) << reference.state.errors.front();
        ASSERT_GT (reference.state.partsLeftOut, 0);
        ASSERT_FALSE (reference.state.noteTempoAutomation);

        const auto moved = sarnik::validateDawProject (XmlNode (document), nullptr);
        ASSERT_TRUE (moved.errors.empty()) << moved.errors.front();
        EXPECT_EQ (moved.partsLeftOut, reference.state.partsLeftOut);
        EXPECT_EQ (treeDifference (*moved.project, *reference.project), "");
    }
}

TEST (DawProjectCheckNotes, errorsBesideTheNotesComeOutAsTheWalkFindsThem)
{
    // A broken note never fails the document, so the errors are those of the other elements,
    // in document order, however many notes were checked ahead.
    std::mt19937 random (7);
    std::string xml = "<Project version=\"1.0\"><Application name=\"A\" version=\"1\"/><Structure>";

    for (int t = 0; t < 30; ++t)
        xml += "<Track id=\"t" + std::to_string (t) + "\"/>";

    xml += "</Structure><Arrangement><Lanes>";

    for (int t = 0; t < 30; ++t)
        xml += "<Lanes track=\"t" + std::to_string (t % 2 == 0 ? t : 100 + t) + "\"><Clips>" + "<Clip time=\"0\">" +
               notes (random, t, 20) + "</Clip></Clips>" + notes (random, t, 10, "dup") + "</Lanes>";

    xml += "</Lanes></Arrangement></Project>";

    const auto loaded = sarnik::parseXmlText (xml);
    ASSERT_TRUE (loaded.root.has_value());

    sarnik::DawCheckState state;
    sarnik::collectAutomationTargets (*loaded.root, state);
    ASSERT_TRUE (sarnik::checkDawElement (XmlNode (*loaded.root), state).has_value());

    for (const auto& [value, elementLabel] : state.trackReferences)
        if (!state.trackIds.contains (value))
            state.errors.push_back (elementLabel + ": track=\"" + value + "\" does not refer to a track");

    ASSERT_GT (state.errors.size(), static_cast<std::size_t> (sarnik::maxListedDawErrors));
    const auto errorCount = static_cast<std::int32_t> (state.errors.size());
    state.errors.resize (sarnik::maxListedDawErrors);
    state.errors.push_back ("and " + std::to_string (errorCount - sarnik::maxListedDawErrors) + " more");

    const auto check = sarnik::validateDawProject (XmlNode (*loaded.root), nullptr);
    EXPECT_EQ (check.errors, state.errors);
    EXPECT_EQ (check.errorCount, errorCount);
    EXPECT_EQ (check.partsLeftOut, state.partsLeftOut);
    EXPECT_FALSE (check.project.has_value());
}

TEST (DawProjectCheckNotes, givesWhatTheWalkGivesForEveryKindOfClip)
{
    struct Case
    {
        unsigned seed;
        int tracks;
        bool repeatsOutside;
    };

    // Few tracks keep the work on the calling thread; many spread it. A Notes element outside
    // the clips that repeats a clip's id is an error of the document, named after that clip.
    for (const auto& c : std::vector<Case>{{11, 3, false}, {12, 30, false}, {13, 64, false}, {14, 4, true},
                                           {15, 40, true}, {16, 80, true}})
    {
        SCOPED_TRACE ("seed " + std::to_string (c.seed) + ", " + std::to_string (c.tracks) + " tracks");
        const auto loaded = sarnik::parseXmlText (generatedClipsProject (c.seed, c.tracks, c.repeatsOutside));
        ASSERT_TRUE (loaded.root.has_value()) << loaded.errors.front();
        const auto& document = *loaded.root;

        const Reference reference (document);
        ASSERT_GT (reference.state.partsLeftOut, 0);
        ASSERT_EQ (reference.state.errors.empty(), !c.repeatsOutside);

        const auto check = sarnik::validateDawProject (XmlNode (document), nullptr);
        EXPECT_EQ (check.partsLeftOut, reference.state.partsLeftOut);
        EXPECT_EQ (check.errorCount, (std::int32_t) reference.state.errors.size());

        if (c.repeatsOutside)
        {
            ASSERT_FALSE (check.errors.empty());
            EXPECT_EQ (check.errors.front(), reference.state.errors.front());
            EXPECT_NE (check.errors.front().find ("duplicate id"), std::string::npos) << check.errors.front();
            EXPECT_FALSE (check.project.has_value());
        }
        else
        {
            ASSERT_TRUE (check.errors.empty()) << check.errors.front();
            EXPECT_EQ (treeDifference (*check.project, *reference.project), "");
        }
    }
}
