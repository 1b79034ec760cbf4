// The document check works the notes of a document out before its walk (on
// several threads when there are many), and the walk then takes them over. The
// result must be exactly what checking every element in the walk gives: the
// reference here is checkDawElement on the whole document, which walks every
// note itself. The generated documents mix notes the check can take ahead with
// notes it must leave to the walk, in every order, inside clips, in unvisited
// places and directly under elements that hold no notes.

#include "Core/Document/AutomationCurveCheck.h"
#include "Core/Document/DawProjectCheck.h"
#include "Core/Document/DawTreeDifference.h"
#include "Core/Document/XmlLoader.h"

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

/** What validateDawProject gives for a document without errors, built from the walk alone. */
struct Reference
{
    explicit Reference (const XmlNode& root)
    {
        sarnik::collectAutomationTargets (root, state);
        project = sarnik::checkDawElement (root, state);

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

        const auto copied = sarnik::validateDawProject (document, nullptr);
        ASSERT_TRUE (copied.errors.empty()) << copied.errors.front();
        EXPECT_EQ (copied.partsLeftOut, reference.state.partsLeftOut);
        EXPECT_EQ (treeDifference (*copied.project, *reference.project), "");

        XmlNode consumed = document;
        const auto moved = sarnik::validateDawProject (std::move (consumed), nullptr);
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
    ASSERT_TRUE (sarnik::checkDawElement (*loaded.root, state).has_value());

    for (const auto& [value, elementLabel] : state.trackReferences)
        if (!state.trackIds.contains (value))
            state.errors.push_back (elementLabel + ": track=\"" + value + "\" does not refer to a track");

    ASSERT_GT (state.errors.size(), static_cast<std::size_t> (sarnik::maxListedDawErrors));
    const auto errorCount = static_cast<std::int32_t> (state.errors.size());
    state.errors.resize (sarnik::maxListedDawErrors);
    state.errors.push_back ("and " + std::to_string (errorCount - sarnik::maxListedDawErrors) + " more");

    const auto check = sarnik::validateDawProject (*loaded.root, nullptr);
    EXPECT_EQ (check.errors, state.errors);
    EXPECT_EQ (check.errorCount, errorCount);
    EXPECT_EQ (check.partsLeftOut, state.partsLeftOut);
    EXPECT_FALSE (check.project.has_value());
}
