// The tempo of FL Studio projects: the points of an automation clip's data,
// read from built payloads and from the real clips of the shared fixture (and
// written back to the same bytes), and the tempo course the placed tempo clips
// give the converted document: lines and holds, clips cut off by their end or
// by the next clip, start offsets, muted clips, and clips that cannot be read.

#include "Core/Readers/FlStudio/FlAutomationData.h"
#include "Core/Readers/FlStudio/FlConversion.h"
#include "Core/Readers/FlStudio/FlNodeText.h"
#include "Core/Readers/FlStudio/FlpTestStreams.h"
#include "Support/FixtureFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace sarnik
{
namespace
{
using namespace fltest;

// The first table checks whether a payload is accepted and how many points come out; the lines
// after it check the fields of one accepted payload.
TEST (FlAutomationData, aPayloadGivesItsPointsOrNoneWhenItsCountDoesNotFit)
{
    // Byte 17 carries the point count here. Raised to 2 while the payload still holds one point,
    // it makes the count reach past the end, and the reader has to refuse the payload instead of
    // reading on.
    auto counted = automationData ({{0.0, 0.5}});
    counted[17] = 2;
    const struct
    {
        const char* name;
        Bytes payload;
        // No value means the payload is refused. That differs from 0, which stands for a readable
        // clip without points.
        std::optional<std::size_t> points;
    } cases[] = {
        {"shorter than its settings", Bytes (20, 0), std::nullopt},
        {"more points counted than held", counted, std::nullopt},
        {"no points", automationData ({}), 0},
        {"three points", automationData ({{0.0, 0.5}, {2.0, 0.75, 0}, {1.0, 0.25, 2, 7}}), 3},
    };
    for (const auto& test : cases)
    {
        const auto points = readFlAutomationPoints (test.payload.data(), test.payload.size());
        // This has to be an ASSERT: the expected count is dereferenced below, which is valid only
        // if both sides agree on having a value.
        ASSERT_EQ (points.has_value(), test.points.has_value()) << test.name;
        if (points.has_value())
        {
            EXPECT_EQ (points->size(), *test.points) << test.name;
        }
    }

    // A point is given as distance, value, shape and tension. Distances count from the point
    // before, so these three lie at beats 0, 2 and 3.
    const auto payload = automationData ({{0.0, 0.5}, {2.0, 0.75, 0}, {1.0, 0.25, 2, 7}});
    const auto points = *readFlAutomationPoints (payload.data(), payload.size());
    EXPECT_EQ (points[1].beatsSincePrevious, 2.0);
    EXPECT_EQ (points[1].value, 0.75);
    EXPECT_EQ (points[2].shape, flAutomationData::holdShape);
    EXPECT_EQ (points[2].tension, 7u);
    // Values map to tempos in a straight line, 60 + 120 * value: 0.75 gives 150, and in the other
    // direction 90 gives 0.25. These numbers are exact in binary, so EXPECT_EQ on doubles holds.
    EXPECT_EQ (flTempoOfAutomationValue (points[1].value), 150.0);
    EXPECT_EQ (flAutomationValueOfTempo (90.0), 0.25);
}

TEST (FlAutomationData, theFixturesTempoClipsReadAsTheirPointsAndWriteBackToTheirBytes)
{
    const auto file = test::fixtureFile ("fl", "auto-basic.flp");
    // Without the shared fixture the test is skipped and does not fail.
    if (test::fixtureMissing (file))
        GTEST_SKIP() << "FL fixtures not present";
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto read = readFlpEventStream (bytes.getData(), bytes.getSize());
    ASSERT_TRUE (read.events.has_value());
    const auto* data = static_cast<const std::uint8_t*> (bytes.getData());
    std::vector<std::string> clips;
    for (const auto& event : read.events->events)
    {
        // 0xEA is the event that holds an automation clip's points, the same id tempoProject
        // writes below; the other events of the file are passed over.
        if (event.id != 0xEA)
            continue;
        // Event offsets count from the start of the file, not of the data chunk, so they are added
        // to the file's first byte.
        const auto points = readFlAutomationPoints (data + event.offset, event.size);
        ASSERT_TRUE (points.has_value());
        std::string text;
        for (const auto& point : *points)
        {
            // The values are stored as near as floats get; FL means the thousandths.
            char printed[64];
            std::snprintf (printed, sizeof printed, "(%.3f %.3f %d)", point.beatsSincePrevious,
                           flTempoOfAutomationValue (point.value), point.shape);
            text += printed;
        }
        clips.push_back (text);
        // The writer gets the original payload as well as the points. With unchanged points its
        // result must match that payload byte for byte, including what the points do not describe.
        const auto written = writeFlAutomationPoints (data + event.offset, event.size, *points);
        EXPECT_TRUE (std::equal (written.begin(), written.end(), data + event.offset, data + event.offset + event.size) &&
                     written.size() == event.size);
    }
    // Each string is one clip, in file order, with beats since the previous point, tempo and
    // shape. The first stays at 120 for 1.25 beats; the second goes from 130 to 96.923 over 4.75
    // beats.
    EXPECT_EQ (clips, (std::vector<std::string>{"(0.000 120.000 0)(1.250 120.000 0)",
                                                 "(0.000 130.000 0)(4.750 96.923 0)"}));
}

/** A project with one automation clip on channel 0 linked to the tempo, at 120 BPM. */
FlpStream tempoProject (const Bytes& clipData, const std::vector<PlaylistItem>& items)
{
    FlpStream stream;
    // Event 0x9C stores the tempo in thousandths, so 120000 is 120 BPM.
    stream.version ("20.0.5.91").dword (0x9C, 120000);
    stream.word (0x40, 0).byte (0x15, 5).text16 (0xC9, u"").text16 (0xCB, u"Tempo");
    // The points alone move nothing; the link event ties channel 0 to the tempo. A clip then takes
    // effect where the playlist places it.
    stream.data (0xEA, clipData).data (0xE3, automationLink (0, tempoTarget));
    stream.data (0xE9, playlist (items));
    return stream;
}

// Position and length are in ticks. The streams here have 96 ticks to a beat, so 384 is four beats
// and 96 is one.
PlaylistItem clipItem (std::uint32_t position, std::uint32_t length)
{
    PlaylistItem item;
    // Index 0 refers to the automation channel that tempoProject sets up.
    item.index = 0;
    item.position = position;
    item.length = length;
    return item;
}

TEST (FlTempoCourse, placedTempoClipsGiveTheTempoPointsOfTheArrangement)
{
    // 120 rising to 150 over two beats, held for a beat, then 90.
    const auto rising = automationData ({{0.0, 0.5}, {2.0, 0.75, 0}, {1.0, 0.25, 2}});
    // The start offset is in beats. Skipping one beat of the two-beat rise from 120 to 150 starts
    // the clip at 135, with one beat of the line left, and moves the later points one beat
    // forward.
    auto offset = clipItem (0, 384);
    offset.startOffset = 1.0f;
    auto muted = clipItem (0, 384);
    muted.muted = true;
    const struct
    {
        const char* name;
        Bytes clip;
        // Items may stand out of time order: two cases list the later clip first and still expect
        // a course sorted by position. A position of 89 ticks gives beat 89 / 96 = 0.927, which
        // shows that positions are not rounded to a grid.
        std::vector<PlaylistItem> items;
        // In the clip data a shape belongs to the stretch that leads to its point; in the course
        // the interpolation belongs to the stretch that follows. Shape 0 on the second point
        // therefore makes the first one linear. A cut adds a point with the tempo reached: after
        // one of two beats from 120 to 150 that is 135. A null course means no TempoAutomation
        // node, an empty one a node without points.
        const char* course;
        const char* finding;
    } cases[] = {
        {"a clip plays its points from its start", rising, {clipItem (384, 384)},
         "RealPoint(time=0,value=120,interpolation=hold) RealPoint(time=4,value=120,interpolation=linear) "
         "RealPoint(time=6,value=150,interpolation=hold) RealPoint(time=7,value=90,interpolation=hold)",
         ""},
        {"before the first clip the tempo is the one it starts with", automationData ({{0.0, 0.75}, {1.0, 0.25, 0}}),
         {clipItem (89, 384)},
         "RealPoint(time=0,value=150,interpolation=hold) RealPoint(time=0.9270833333333334,value=150,interpolation=linear) "
         "RealPoint(time=1.9270833333333335,value=90,interpolation=hold)",
         ""},
        {"its end cuts a line at the tempo reached", rising, {clipItem (0, 96)},
         "RealPoint(time=0,value=120,interpolation=linear) RealPoint(time=1,value=135,interpolation=hold)", ""},
        {"the next clip cuts the one before mid-line, and the tempo jumps", rising,
         {clipItem (96, 384), clipItem (0, 768)},
         "RealPoint(time=0,value=120,interpolation=linear) RealPoint(time=1,value=135,interpolation=hold) "
         "RealPoint(time=1,value=120,interpolation=linear) RealPoint(time=3,value=150,interpolation=hold) "
         "RealPoint(time=4,value=90,interpolation=hold)",
         ""},
        {"the next clip after a clip's held end", rising, {clipItem (384, 96), clipItem (0, 384)},
         "RealPoint(time=0,value=120,interpolation=linear) RealPoint(time=2,value=150,interpolation=hold) "
         "RealPoint(time=3,value=90,interpolation=hold) RealPoint(time=4,value=120,interpolation=linear) "
         "RealPoint(time=5,value=135,interpolation=hold)",
         ""},
        {"a start offset plays it from within", rising, {offset},
         "RealPoint(time=0,value=135,interpolation=linear) RealPoint(time=1,value=150,interpolation=hold) "
         "RealPoint(time=2,value=90,interpolation=hold)",
         ""},
        {"a bent stretch is read as a line", automationData ({{0.0, 0.5}, {2.0, 0.75, 0, 0x3F000000}}),
         {clipItem (0, 384)},
         "RealPoint(time=0,value=120,interpolation=linear) RealPoint(time=2,value=150,interpolation=hold)",
         "fl_tempokurve_vereinfacht: 1 gebogene Strecken als Geraden gelesen"},
        {"points out of the tempo range are not read", automationData ({{0.0, 1.5}}), {clipItem (0, 384)}, "",
         "fl_tempokurve_nicht_gelesen: Punkt ausserhalb des Clips oder des Tempobereichs"},
        {"a clip without its points is not read", Bytes (12, 0), {clipItem (0, 384)}, "",
         "fl_tempokurve_nicht_gelesen: Clip ohne lesbare Punkte"},
        {"a muted clip moves nothing", rising, {muted}, nullptr, ""},
    };
    for (const auto& test : cases)
    {
        // The bytes must outlive the conversion, because the events hold offsets into them and not
        // the payloads themselves.
        const auto bytes = tempoProject (test.clip, test.items).file();
        const auto events = readFlpEventStream (bytes.data(), bytes.size());
        ASSERT_TRUE (events.events.has_value()) << test.name;
        const auto result = convertFlStudioProject (*events.events, bytes.data(), bytes.data() + bytes.size(), "/songs",
                                                    {}, {});
        ASSERT_TRUE (result.document.has_value()) << test.name << ": " << result.error;
        // This stays null unless the Arrangement has a TempoAutomation child. The pointer leads
        // into the result's document and is valid as long as the result is.
        const XmlNode* course = nullptr;
        for (const auto& part : result.document->children)
            for (const auto& child : part.children)
                if (part.name == "Arrangement" && child.name == "TempoAutomation")
                    course = &child;
        // A muted clip leaves no node, yet the course counts as complete: nothing that would sound
        // was lost.
        if (test.course == nullptr)
        {
            EXPECT_EQ (course, nullptr) << test.name;
            EXPECT_TRUE (result.tempoCourseComplete) << test.name;
            continue;
        }
        ASSERT_NE (course, nullptr) << test.name;
        // An empty expected text stands for a clip that moves the tempo but could not be read. The
        // node is still written, without attributes or points, so the course is not silently
        // absent.
        const bool read = *test.course != '\0';
        EXPECT_EQ (nodeText (*course), read ? std::string ("TempoAutomation(unit=bpm,timeUnit=beats)[") + test.course + "]"
                                            : std::string ("TempoAutomation"))
            << test.name;
        // Simplifying a bent stretch to a line gives a finding but keeps the course complete;
        // unreadable points do not.
        EXPECT_EQ (result.tempoCourseComplete, read) << test.name;
        // Findings about other matters are left out by their code prefix. Those that remain are
        // joined, so a surplus one would also break the comparison.
        std::string findings;
        for (const auto& finding : result.findings)
            if (finding.code.rfind ("fl_tempokurve", 0) == 0)
                findings += finding.code + ": " + finding.detail;
        EXPECT_EQ (findings, test.finding) << test.name;
    }
}

} // namespace
} // namespace sarnik
