/*
 * Checks how the mixer settings, colour and output routing of an Ableton track element are read.
 * The tests assemble small XML strings, parse them with parseSet and compare the returned nodes or
 * strings, including odd and missing values. Two string helpers build the track and its
 * parameters, and the automation cases depend on the target id in a parameter matching the
 * PointeeId in an envelope.
 */
#include "Core/Readers/Ableton/AbletonMixer.h"

#include "Core/Formats/XmlLookup.h"

#include "Core/Readers/Ableton/AbletonTestSets.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using test::attr;
using test::parseSet;

TEST (AbletonMixer, ColourIndexes)
{
    EXPECT_EQ (abletonColourFromIndex ("13"), "#ffffff");
    // 69 is the last index with a colour; 70 in the list below already gives an empty string.
    EXPECT_EQ (abletonColourFromIndex ("69"), "#3c3c3c");
    // "-0" reads as index 0 and passes, while "-1" and a bare "-" are refused.
    EXPECT_EQ (abletonColourFromIndex ("-0"), "#ff94a6");
    // The whole text has to be a number in range. A plus sign, a leading blank or decimals spoil
    // it, and 99999999999, too large for 32 bits, must give an empty string and not a wrapped
    // index.
    for (const auto* bad : {"70", "-1", "+5", " 5", "5.0", "", "99999999999", "-"})
        EXPECT_EQ (abletonColourFromIndex (bad), "") << bad;
}

TEST (AbletonMixer, ColourChildDecidesWithoutFallback)
{
    // A Color child with a value settles the matter: "abc" gives no colour although ColorIndex
    // holds a usable 3. In the next case Color has no Value, so ColorIndex 3 is used.
    EXPECT_EQ (abletonColour (parseSet (R"(<T><Color Value="abc"/><ColorIndex Value="3"/></T>)")), "");
    EXPECT_EQ (abletonColour (parseSet (R"(<T><Color/><ColorIndex Value="3"/></T>)")), "#f7f47c");
    EXPECT_EQ (abletonColour (parseSet (R"(<T><Color Value="14"/></T>)")), "#ff3636");
    EXPECT_EQ (abletonColour (parseSet ("<T/>")), "");
}

std::string trackWithMixer (const std::string& mixer, const std::string& envelopes = "")
{
    return "<AudioTrack><AutomationEnvelopes><Envelopes>" + envelopes +
           "</Envelopes></AutomationEnvelopes><DeviceChain><Mixer>" + mixer + "</Mixer></DeviceChain></AudioTrack>";
}

// The target id is what an envelope's PointeeId refers to. Envelopes written for 50 therefore hit
// a parameter built with the default id.
std::string parameter (const char* name, const char* manual, const char* targetId = "50")
{
    return std::string ("<") + name + "><Manual Value=\"" + manual + "\"/><AutomationTarget Id=\"" + targetId +
           "\"/></" + name + ">";
}

TEST (AbletonMixer, VolumeAndPanNodes)
{
    struct Case
    {
        std::string mixer;
        std::vector<std::pair<std::string, std::string>> expected;
    };
    // Pan is mapped from -1..1 to 0..1 as (pan + 1) / 2, so 0.2 gives 0.6 and 0.5 gives 0.75.
    // Values outside the range give no node instead of being clamped, and so does Pan beside a
    // PanMode of 1. Volume is passed on unchanged and precedes Pan even when Pan is written first.
    const std::vector<Case> cases{
        {parameter ("Volume", "1"), {{"Volume", "1"}}},
        {parameter ("Volume", "0"), {{"Volume", "0"}}},
        {parameter ("Volume", "-0.5"), {}},
        {parameter ("Pan", "-1"), {{"Pan", "0"}}},
        {parameter ("Pan", "1"), {{"Pan", "1"}}},
        {parameter ("Pan", "0"), {{"Pan", "0.5"}}},
        {parameter ("Pan", "1.5"), {}},
        {parameter ("Pan", "0.2") + R"(<PanMode Value="1"/>)", {}},
        {parameter ("Pan", "0.2") + R"(<PanMode Value="0"/>)", {{"Pan", "0.6"}}},
        {parameter ("Pan", "0.5", "51") + parameter ("Volume", "0.25"), {{"Volume", "0.25"}, {"Pan", "0.75"}}},
        {"", {}},
    };
    for (const auto& c : cases)
    {
        const auto nodes = makeAbletonMixerNodes (parseSet (trackWithMixer (c.mixer)));
        // Has to stop the test on a mismatch, because the loop indexes the expected list by the
        // node count.
        ASSERT_EQ (nodes.size(), c.expected.size()) << c.mixer;
        for (std::size_t i = 0; i < nodes.size(); ++i)
        {
            EXPECT_EQ (nodes[i].name, c.expected[i].first) << c.mixer;
            EXPECT_EQ (attr (nodes[i], "value"), c.expected[i].second) << c.mixer;
            EXPECT_EQ (attr (nodes[i], "unit"), nodes[i].name == "Volume" ? "linear" : "normalized");
        }
    }
    EXPECT_TRUE (makeAbletonMixerNodes (parseSet ("<AudioTrack/>")).empty());

    // Live 8's main track keeps its mixer in MasterChain, the values in each
    // parameter's own start event.
    const auto live8 = makeAbletonMixerNodes (parseSet (
        R"(<MasterTrack><MasterChain><Mixer><Pan><ArrangerAutomation><Events><FloatEvent Time="-63072000" Value="0"/>)"
        R"(</Events></ArrangerAutomation></Pan><Volume><ArrangerAutomation><Events>)"
        R"(<FloatEvent Time="-63072000" Value="0.5"/></Events></ArrangerAutomation></Volume></Mixer></MasterChain>)"
        R"(</MasterTrack>)"));
    ASSERT_EQ (live8.size(), 2u);
    EXPECT_EQ (live8[0].name + " " + attr (live8[0], "value"), "Volume 0.5");
    EXPECT_EQ (live8[1].name + " " + attr (live8[1], "value"), "Pan 0.5");
}

TEST (AbletonMixer, SwitchedOffTrackIsMuted)
{
    struct Case
    {
        std::string mixer;
        std::string envelopes;
        bool muted;
    };
    const auto envelope =
        R"(<AutomationEnvelope><EnvelopeTarget><PointeeId Value="52"/></EnvelopeTarget></AutomationEnvelope>)";
    const std::vector<Case> cases{
        {parameter ("Speaker", "false", "52"), "", true},
        {parameter ("Speaker", "0", "52"), "", true},
        {parameter ("Speaker", "true", "52"), "", false},
        {"<Speaker/>", "", false},
        // An automated activator switches during the song: no single state.
        {parameter ("Speaker", "false", "52"), envelope, false},
        // Live 8 keeps the state in the parameter's own start event.
        {R"(<Speaker><ArrangerAutomation><Events><BoolEvent Time="-63072000" Value="false"/></Events>)"
         R"(</ArrangerAutomation></Speaker>)",
         "", true},
    };
    for (const auto& c : cases)
    {
        // The added Volume keeps its default target 50, so an envelope on 52 touches the Speaker
        // alone. Each case thus yields a Volume node, and a Mute node has to come before it.
        const auto nodes =
            makeAbletonMixerNodes (parseSet (trackWithMixer (c.mixer + parameter ("Volume", "1"), c.envelopes)));
        ASSERT_EQ (nodes.size(), c.muted ? 2u : 1u) << c.mixer;
        EXPECT_EQ (nodes.front().name, c.muted ? "Mute" : "Volume") << c.mixer;
        if (c.muted)
        {
            EXPECT_EQ (attr (nodes.front(), "value"), "true");
        }
    }
}

TEST (AbletonMixer, AutomatedParameterGivesNoValue)
{
    const auto envelope =
        R"(<AutomationEnvelope><EnvelopeTarget><PointeeId Value="50"/></EnvelopeTarget></AutomationEnvelope>)";
    // The Volume has target 50 and the envelope points at 50, so its manual value of 1 must not be
    // reported as a fixed setting.
    const auto track = parseSet (trackWithMixer (parameter ("Volume", "1"), envelope));
    EXPECT_TRUE (makeAbletonMixerNodes (track).empty());
    EXPECT_TRUE (isAbletonParameterAutomated (track, *xmlChildAtPath (&track, {"DeviceChain", "Mixer", "Volume"})));

    // With target 51 the same envelope belongs to something else, and the Volume node is kept.
    const auto other = parseSet (trackWithMixer (parameter ("Volume", "1", "51"), envelope));
    EXPECT_EQ (makeAbletonMixerNodes (other).size(), 1u);
}

TEST (AbletonMixer, OutputRoutingTargets)
{
    // Only the routing text varies between the cases. A track id needs the AudioOut prefix and
    // nothing but digits after "Track.", and it comes back as text, so "007" keeps its zeros.
    const auto routed = [] (const std::string& target)
    {
        return abletonOutputTrackId (parseSet ("<MidiTrack><DeviceChain><AudioOutputRouting><Target Value=\"" + target +
                                               "\"/></AudioOutputRouting></DeviceChain></MidiTrack>"));
    };
    EXPECT_EQ (routed ("AudioOut/Track.7/TrackIn"), "7");
    EXPECT_EQ (routed ("AudioOut/Track.007/TrackIn"), "007");
    EXPECT_EQ (routed ("AudioOut/Track.x7/TrackIn"), "");
    EXPECT_EQ (routed ("AudioOut/Track./TrackIn"), "");
    EXPECT_EQ (routed ("AudioOut/Master"), "");
    EXPECT_EQ (routed ("MidiOut/Track.7/TrackIn"), "");
    EXPECT_EQ (abletonOutputTrackId (parseSet ("<MidiTrack/>")), "");
}

} // namespace
} // namespace sarnik
