/*
 * Pins the schema table of the DAWproject checker, first as data and then by its effect on
 * documents. Some tests read the rules through dawSchema and findSchemaRule and compare names,
 * attribute order, content limits and flags. Others pass single values and names to
 * checkAttributeValue, isContentElement, isTimelineElement and hasOneContent. The last ones send
 * small project bodies through validateDawProject to see which nodes and attributes are kept.
 * Expected names, orders and texts are written out in full, so a change to the table needs a
 * matching change here.
 */
#include "Core/Document/DawProjectCheck.h"
#include "Core/Document/DawSchemaRules.h"
#include "Core/Formats/XmlLoader.h"

#include <gtest/gtest.h>

#include <set>

using sarnik::DawNode;
using sarnik::DawValueType;

namespace
{
// Returns an empty node after a failed parse, so the test is marked as failed but still runs to
// its end.
sarnik::XmlNode loadXml (std::string_view text)
{
    auto loaded = sarnik::parseXmlText (text);
    EXPECT_TRUE (loaded.root.has_value()) << (loaded.errors.empty() ? "" : loaded.errors.front());
    return loaded.root.has_value() ? std::move (*loaded.root) : sarnik::XmlNode();
}

// Wraps the body in a Project with the required version and Application, so errors in the result
// come from the body alone. Keep the result in a local: nodes found by findNode lie inside it.
sarnik::DawDocumentCheck checkProject (const std::string& body)
{
    return sarnik::validateDawProject (
        loadXml ("<Project version=\"1.0\"><Application name=\"A\" version=\"1\"/>" + body + "</Project>"), nullptr);
}

/** The first node with that name in pre-order, or null. */
const DawNode* findNode (const DawNode& node, std::string_view name)
{
    if (node.name == name)
        return &node;

    for (const auto& child : node.children)
        if (const auto* found = findNode (child, name))
            return found;

    return nullptr;
}

// Keeps the stored order and drops the values, for tests that care only about which attributes are
// present.
std::vector<std::string> namesOf (const sarnik::XmlAttributes& attributes)
{
    std::vector<std::string> names;

    for (const auto& attribute : attributes)
        names.push_back (attribute.first);

    return names;
}
} // namespace

TEST (DawSchemaRules, tableHoldsFortyFourUniqueRulesFoundByExactName)
{
    const auto& schema = sarnik::dawSchema();
    // A rule added or removed must be matched by this number.
    ASSERT_EQ (schema.size(), 44u);

    std::set<std::string_view> names;

    for (const auto& rule : schema)
    {
        // insert reports false in second when the name is already there, so a repeated element
        // name fails at its second rule.
        EXPECT_TRUE (names.insert (rule.element).second) << rule.element;
        // Checks the declared limit against each rule, so a longer attribute list has to raise
        // maxRuleAttributes too.
        EXPECT_LE (rule.attributes.size(), sarnik::maxRuleAttributes) << rule.element;
        // Compares addresses, not contents: the lookup must lead to this very entry of the table
        // and not to a copy or to another rule of the same name.
        EXPECT_EQ (sarnik::findSchemaRule (rule.element), &rule);
    }

    EXPECT_EQ (sarnik::findSchemaRule ("Project"), &schema.front());
    EXPECT_EQ (sarnik::findSchemaRule ("project"), nullptr);
    // A beginning of a name is not a match, just as a name in different case is not.
    EXPECT_EQ (sarnik::findSchemaRule ("Projec"), nullptr);
    EXPECT_EQ (sarnik::findSchemaRule (""), nullptr);
    // The two names differ only in case but stand for separate rules, so a lookup that ignored
    // case would mix them up.
    EXPECT_NE (sarnik::findSchemaRule ("markers"), sarnik::findSchemaRule ("Markers"));
}

// Walks all four child lists of each rule. checkDawElement reports an element without a rule as an
// error, so a misspelt child name in the table would turn into a confusing failure on a document;
// here it is shown together with the rule that names it.
TEST (DawSchemaRules, everyChildNamedByARuleHasARuleOfItsOwn)
{
    // Video and Timeline are content elements that are always dropped, never checked.
    for (const auto& rule : sarnik::dawSchema())
        for (const auto* list : {&rule.allowedChildren, &rule.exactlyOnce, &rule.atMostOnce, &rule.atLeastOnce})
            for (const auto child : *list)
                EXPECT_NE (sarnik::findSchemaRule (child), nullptr) << rule.element << " names " << child;
}

TEST (DawSchemaRules, theFactsWorkedOutFromTheTableNameExactlyTheirElements)
{
    // Channel's id is plain text: it is not recorded, and may repeat another id.
    const std::set<std::string_view> recordingIds{"Tempo", "TimeSignature", "Track", "Scene",
                                                  "ClipSlot", "Notes", "Audio"};
    // What a clip's content may hold at any depth; Markers, a child of the Arrangement, is not of them.
    const std::set<std::string_view> insideClip{"Lanes", "Notes", "Clips", "ClipSlot", "markers", "Warps",
                                                "Audio", "Points", "Clip", "Note", "Marker", "Warp",
                                                "File", "Target", "RealPoint", "TimeSignaturePoint"};
    // Filled from the flags in the table and compared as whole sets, so an element too many is
    // found as surely as one missing.
    std::set<std::string_view> recording, inside;

    for (const auto& rule : sarnik::dawSchema())
    {
        // The flag decides whose ids take part in the duplicate check. Tempo and Track both have
        // it, so they may not share an id, while a Channel may repeat the id of its Track.
        if (rule.recordsId)
            recording.insert (rule.element);
        // Membership passes down through the children: a Clip may hold Audio, which holds a File,
        // so File belongs here too.
        if (rule.mayLieInsideClip)
            inside.insert (rule.element);
    }

    EXPECT_EQ (recording, recordingIds);
    EXPECT_EQ (inside, insideClip);
}

TEST (DawSchemaRules, rulesKeepTheirAttributeOrderAndTheDeviceRulesShareTheFullList)
{
    const auto* clip = sarnik::findSchemaRule ("Clip");
    ASSERT_NE (clip, nullptr);
    std::vector<std::string_view> clipNames;

    // Copies the names in table order, which matters twice: kept attributes are stored in this
    // order, and attribute errors are reported in it.
    for (const auto& attribute : clip->attributes)
        clipNames.push_back (attribute.name);

    // reference is not in the list; the checker mentions it in a note on the clip instead of
    // keeping it as an attribute.
    EXPECT_EQ (clipNames, (std::vector<std::string_view>{"time", "duration", "contentTimeUnit", "playStart", "playStop",
                                                         "loopStart", "loopEnd", "enable", "name", "color",
                                                         "fadeTimeUnit", "fadeInTime", "fadeOutTime", "comment"}));
    EXPECT_TRUE (clip->countsContent);
    // With limits 0 and 1 an empty clip passes, one content passes, and Notes beside Audio is too
    // much.
    EXPECT_EQ (clip->minContent, 0);
    EXPECT_EQ (clip->maxContent, 1);

    for (const auto* device : {"Vst2Plugin", "Vst3Plugin", "AuPlugin", "ClapPlugin", "BuiltinDevice", "Equalizer",
                               "Compressor", "NoiseGate", "Limiter"})
    {
        const auto* rule = sarnik::findSchemaRule (device);
        ASSERT_NE (rule, nullptr) << device;
        // Must stop the test on failure, because the next lines read indices 0 to 3.
        ASSERT_EQ (rule->attributes.size(), 4u) << device;
        EXPECT_EQ (rule->attributes[0].name, "deviceName");
        EXPECT_EQ (rule->attributes[1].name, "deviceRole");
        EXPECT_EQ (rule->attributes[2].name, "deviceID");
        EXPECT_EQ (rule->attributes[3].name, "deviceVendor");
        // Enabled is the only child allowed for these nine elements, so a new child for one of
        // them breaks the shared expectation.
        EXPECT_EQ (rule->allowedChildren, (std::vector<std::string_view>{"Enabled"}));
    }

    const auto* lanes = sarnik::findSchemaRule ("Lanes");
    ASSERT_NE (lanes, nullptr);
    // The largest value of a 32-bit int, which in practice means that Lanes may hold any number of
    // contents.
    EXPECT_EQ (lanes->maxContent, 2147483647);
}

TEST (DawSchemaRules, attributeValuesGetTheirExactDetailTexts)
{
    // These texts are the ends of full error messages. For a bad id the checker puts the element,
    // attribute and value in front, as in <Track>: id="1a" followed by the id text.
    const std::string notInteger = "is not an integer in xs:int form";
    const std::string outside = "is outside xs:int";
    const std::string notBoolean = "is not a boolean in xs:boolean form";
    const std::string notId = "is not an id made of ASCII letters, digits, dot, hyphen, underscore";
    const std::string notTimeUnit = "is not allowed; expected beats or seconds";
    const std::string notUnit =
        "is not allowed; expected linear, normalized, percent, decibel, hertz, semitones, seconds, beats, bpm";
    const std::string notContent = "contains an unknown content type";
    const std::string notInterpolation = "is not allowed; expected hold or linear";

    struct Case
    {
        DawValueType type;
        std::string value;
        // Empty means that the value is accepted; anything else is the reason for refusing it.
        std::string detail;
    };

    // Number refuses 1e400 because it is beyond the range of a double. Integer judges form before
    // range: twenty nines are outside xs:int, but with an x behind them the form is wrong. Range
    // goes by value and not by length, so 2147483647 behind many zeros passes, and 5000 nines are
    // merely outside. On the negative side -2147483648 is the last value accepted. ContentTypes
    // takes an empty list, but a space must stand between two names: at either end, doubled or
    // alone it is refused.
    const std::vector<Case> cases{
        {DawValueType::Text, "", ""},
        {DawValueType::Text, " anything <at> all ", ""},
        {DawValueType::Number, "1.5", ""},
        {DawValueType::Number, "-.5e3", ""},
        {DawValueType::Number, "abc", "is not a finite number"},
        {DawValueType::Number, "1e400", "is not a finite number"},
        {DawValueType::Number, "INF", "is not a finite number"},
        {DawValueType::Number, "", "is not a finite number"},
        {DawValueType::Integer, "2147483647", ""},
        {DawValueType::Integer, "-2147483648", ""},
        {DawValueType::Integer, "007", ""},
        {DawValueType::Integer, "-0", ""},
        {DawValueType::Integer, "+0", ""},
        {DawValueType::Integer, "+12", ""},
        {DawValueType::Integer, "2147483648", outside},
        {DawValueType::Integer, "-2147483649", outside},
        {DawValueType::Integer, "-99999999999", outside},
        {DawValueType::Integer, "99999999999999999999", outside},
        {DawValueType::Integer, std::string (5000, '9'), outside},
        {DawValueType::Integer, "00000000000000002147483647", ""},
        {DawValueType::Integer, "1.0", notInteger},
        {DawValueType::Integer, " 5", notInteger},
        {DawValueType::Integer, "5 ", notInteger},
        {DawValueType::Integer, "+", notInteger},
        {DawValueType::Integer, "-", notInteger},
        {DawValueType::Integer, "+-5", notInteger},
        {DawValueType::Integer, "", notInteger},
        {DawValueType::Integer, "99999999999999999999x", notInteger},
        {DawValueType::Boolean, "true", ""},
        {DawValueType::Boolean, "false", ""},
        {DawValueType::Boolean, "1", ""},
        {DawValueType::Boolean, "0", ""},
        {DawValueType::Boolean, "TRUE", notBoolean},
        {DawValueType::Boolean, "yes", notBoolean},
        {DawValueType::Boolean, "", notBoolean},
        {DawValueType::Id, "_a1.b-c", ""},
        {DawValueType::Id, "Track7", ""},
        {DawValueType::Id, "1abc", notId},
        {DawValueType::Id, "-abc", notId},
        {DawValueType::Id, "a/b", notId},
        {DawValueType::Id, "a:b", notId},
        {DawValueType::Id, "a b", notId},
        {DawValueType::Id, "", notId},
        {DawValueType::TrackRef, "_t.1", ""},
        {DawValueType::TrackRef, "9t", notId},
        {DawValueType::TimeUnit, "beats", ""},
        {DawValueType::TimeUnit, "seconds", ""},
        {DawValueType::TimeUnit, "Beats", notTimeUnit},
        {DawValueType::Unit, "bpm", ""},
        {DawValueType::Unit, "normalized", ""},
        {DawValueType::Unit, "dB", notUnit},
        {DawValueType::ContentTypes, "", ""},
        {DawValueType::ContentTypes, "audio notes", ""},
        {DawValueType::ContentTypes, "audio automation notes video markers tracks", ""},
        {DawValueType::ContentTypes, "audio  notes", notContent},
        {DawValueType::ContentTypes, " audio notes", notContent},
        {DawValueType::ContentTypes, "audio notes ", notContent},
        {DawValueType::ContentTypes, " ", notContent},
        {DawValueType::ContentTypes, "Audio", notContent},
        {DawValueType::Interpolation, "hold", ""},
        {DawValueType::Interpolation, "linear", ""},
        {DawValueType::Interpolation, "Linear", notInterpolation},
    };

    // The message prints the type as a number and at most 40 characters of the value, so the case
    // with 5000 digits stays readable.
    for (const auto& c : cases)
        EXPECT_EQ (sarnik::checkAttributeValue (c.type, c.value), c.detail)
            << "type " << static_cast<int> (c.type) << " value \"" << c.value.substr (0, 40) << "\"";
}

TEST (DawSchemaRules, nameListsCompareExactly)
{
    EXPECT_TRUE (sarnik::isContentElement ("markers"));
    EXPECT_FALSE (sarnik::isContentElement ("Markers"));
    // Timeline counts as content although the checker does not keep it, which is why a clip
    // holding one gets a note.
    EXPECT_TRUE (sarnik::isContentElement ("Timeline"));
    EXPECT_FALSE (sarnik::isContentElement ("Clip"));
    EXPECT_FALSE (sarnik::isContentElement ("lanes"));

    // Here both spellings are accepted, unlike in the content list above, so the two lists cannot
    // stand in for each other.
    EXPECT_TRUE (sarnik::isTimelineElement ("Markers"));
    EXPECT_TRUE (sarnik::isTimelineElement ("markers"));
    EXPECT_TRUE (sarnik::isTimelineElement ("TimeSignatureAutomation"));
    // Audio is content of a clip, where it counts against the limit of one, but it is not in this
    // list.
    EXPECT_FALSE (sarnik::isTimelineElement ("Audio"));
    EXPECT_FALSE (sarnik::isTimelineElement ("Clip"));

    // No content at all fails just as two do.
    EXPECT_FALSE (sarnik::hasOneContent (loadXml ("<Scene/>")));
    // Target and Marker are not content and are passed over, so Lanes is the one that counts.
    EXPECT_TRUE (sarnik::hasOneContent (loadXml ("<Scene><Target/><Lanes/><Marker/></Scene>")));
    EXPECT_FALSE (sarnik::hasOneContent (loadXml ("<Scene><Lanes/><Notes/></Scene>")));
    // Markers with a capital M is not content, so this scene counts as empty.
    EXPECT_FALSE (sarnik::hasOneContent (loadXml ("<Scene><Markers/></Scene>")));
}

TEST (DawSchemaRules, lowerCaseMarkersIsContentOfLanesWhileMarkersBelongsToTheArrangement)
{
    // markers under Lanes is content and needs a Marker.
    const auto emptyMarkers = checkProject ("<Arrangement><Lanes><markers/></Lanes></Arrangement>");
    // markers is not a droppable part: the missing Marker refuses the document instead of removing
    // the element.
    EXPECT_EQ (emptyMarkers.errors, (std::vector<std::string>{"<markers>: missing <Marker>; expected at least one"}));

    const auto lanesMarkers = checkProject ("<Arrangement><Lanes><markers><Marker time=\"1\"/></markers>"
                                            "<Markers><Marker time=\"2\"/></Markers></Lanes></Arrangement>");
    ASSERT_TRUE (lanesMarkers.errors.empty()) << lanesMarkers.errors.front();
    const auto* lanes = findNode (*lanesMarkers.project, "Lanes");
    ASSERT_NE (lanes, nullptr);
    ASSERT_EQ (lanes->children.size(), 1u); // Markers is neither content nor allowed under Lanes
    EXPECT_EQ (lanes->children[0].name, "markers");
    // Markers disappears here without a note, while a Video in the same place would leave one.
    EXPECT_TRUE (lanes->leftOut.empty());

    const auto arrangementMarkers = checkProject ("<Arrangement><Markers/></Arrangement>");
    ASSERT_TRUE (arrangementMarkers.errors.empty());
    const auto* markers = findNode (*arrangementMarkers.project, "Markers");
    ASSERT_NE (markers, nullptr); // rule 39 needs no Marker
}

TEST (DawSchemaRules, deviceKeepsExactlyItsFourAttributesInRuleOrder)
{
    // The attributes are written out of order and mixed with extra and loaded, so the result shows
    // both the filtering and the sorting.
    const auto check =
        checkProject ("<Structure><Channel id=\"c\"><Devices>"
                      "<ClapPlugin extra=\"x\" deviceVendor=\"V\" deviceID=\"id.1\" loaded=\"true\" deviceName=\"N\" "
                      "deviceRole=\"fx\">"
                      "<Enabled value=\"true\"/></ClapPlugin><Limiter name=\"L\"/></Devices></Channel></Structure>");

    // Attributes outside the rule are left out without an error; the Limiter also shows that
    // deviceName may be missing.
    ASSERT_TRUE (check.errors.empty()) << check.errors.front();
    const auto* plugin = findNode (*check.project, "ClapPlugin");
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->attributes,
               (sarnik::XmlAttributes{
                   {"deviceName", "N"}, {"deviceRole", "fx"}, {"deviceID", "id.1"}, {"deviceVendor", "V"}}));
    // Asserted because the next line reads the first child.
    ASSERT_EQ (plugin->children.size(), 1u);
    EXPECT_EQ (plugin->children[0].name, "Enabled");

    const auto* limiter = findNode (*check.project, "Limiter");
    ASSERT_NE (limiter, nullptr);
    // name is not one of the four device attributes, so nothing is left of the Limiter's only one.
    EXPECT_TRUE (namesOf (limiter->attributes).empty());
}
