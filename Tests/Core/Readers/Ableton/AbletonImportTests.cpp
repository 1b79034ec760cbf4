#include "Core/Formats/XmlTreeCharge.h"
#include "Core/Platform/MemoryBudget.h"
#include "Core/Readers/Ableton/AbletonFile.h"
#include "Core/Readers/Ableton/AbletonImport.h"
#include "Core/Readers/Ableton/AbletonSampleRef.h"

#include "Core/Readers/Ableton/AbletonTestSets.h"
#include "Support/BinarySetBytes.h"
#include "Support/SideBySideReads.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

namespace sarnik
{
namespace
{
using test::gzipBytes;
using test::liveSetText;
using test::writeBytes;

const std::string master =
    R"(<MasterTrack><DeviceChain><Mixer><Tempo><Manual Value="120"/><AutomationTarget Id="8"/></Tempo>)"
    R"(<TimeSignature><Manual Value="201"/><AutomationTarget Id="10"/></TimeSignature></Mixer>)"
    R"(</DeviceChain></MasterTrack>)";

ScanResult importFile (const juce::File& file)
{
    ScanResult result;
    importAbletonSet (result, file, nullptr, nullptr, {});
    return result;
}

TEST (AbletonImport, ProjectRoot)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"/music/Song Project/Song.als", "/music/Song Project"},
        {"/music/Song Project/Backup/Song [2024-01-01].als", "/music/Song Project"},
        {"/music/Backup/Song Project/Backup/x.als", "/music/Backup/Song Project"},
        {"/Backup/x.als", ""},
        {"Backup/x.als", ""},
        {"C:/Users/me/Set.als", "C:/Users/me"},
        {"Set.als", ""},
        {"/music/backup/x.als", "/music/backup"},
        {"D:/Backup/Sets/Song Project/Song.als", "D:/Backup/Sets/Song Project"},
    };
    for (const auto& [path, root] : cases)
        EXPECT_EQ (abletonProjectRoot (path), root) << path;
}

TEST (AbletonImport, BrokenFilesFailWithTheirReason)
{
    test::TempFolder temp;
    const auto missing = temp.file ("gone.als");
    const auto gone = importFile (missing);
    EXPECT_EQ (gone.error, "Datei nicht lesbar: " + missing.getFullPathName());
    EXPECT_TRUE (gone.project.tracks.empty());
    EXPECT_TRUE (gone.project.sourceChecksum.empty());

    const auto plain = temp.file ("plain.als");
    writeBytes (plain, liveSetText (master));
    EXPECT_TRUE (importFile (plain).error.startsWith ("Nicht entpackbar: "));

    const auto cut = temp.file ("cut.als");
    auto whole = gzipBytes (liveSetText (master));
    writeBytes (cut, whole.substr (0, whole.size() / 2));
    EXPECT_EQ (importFile (cut).error, "Nicht entpackbar: Gzip-Daten sind abgeschnitten");

    const auto notXml = temp.file ("notxml.als");
    writeBytes (notXml, gzipBytes ("<Ableton><LiveSet></Ableton>"));
    const auto notXmlResult = importFile (notXml);
    EXPECT_TRUE (notXmlResult.error.startsWith ("Kein lesbares XML: ")) << notXmlResult.error;
    EXPECT_GT (notXmlResult.error.length(), juce::String ("Kein lesbares XML: ").length());

    const auto refused = temp.file ("refused.als");
    writeBytes (refused, gzipBytes (liveSetText ("")));
    EXPECT_EQ (importFile (refused).error, "Ableton nicht umwandelbar: main track is missing");
}

/** The peak resident memory of this process so far, in bytes. */
std::int64_t peakResidentBytes()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (std::int64_t) usage.ru_maxrss * 1024;
}

/** Imports the set and says, as an exit code, whether it failed with the text while its
    peak memory grew by less than the bound; the set's folder goes afterwards. */
int importWithinPeak (const juce::File& set, const juce::String& expectedError, std::int64_t bound)
{
    const auto before = peakResidentBytes();
    const auto result = importFile (set);
    const auto grown = peakResidentBytes() - before;
    set.getParentDirectory().deleteRecursively();
    if (result.error != expectedError)
        return 1;
    return grown < bound ? 0 : 2;
}

TEST (AbletonImportDeathTest, aSetOfMillionsOfEmptyElementsFailsOnItsBudgetWithoutBuildingItsTree)
{
    // 16 MB of XML in a few kilobytes of gzip. Its trees would take some 700 MB; refused on
    // its budget, the import holds little more than the unpacked text.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    const XmlBudget budget;
    std::string inner;
    inner.reserve ((budget.elements + 1) * 4);
    for (std::size_t i = 0; i < budget.elements; ++i)
        inner += "<a/>";
    const auto bytes = gzipBytes (liveSetText (inner));
    inner = {};
    ASSERT_LT (bytes.size(), (std::size_t) 100000);

    const auto set = juce::File::getSpecialLocation (juce::File::tempDirectory)
                         .getNonexistentChildFile ("sarnik-test-" + test::TempFolder::uniqueSuffix(), "", false)
                         .getChildFile ("Bomb.als");
    writeBytes (set, bytes);
    const auto text = "Kein lesbares XML: Zu viele XML-Elemente: mehr als " + juce::String ((juce::int64) budget.elements);
    EXPECT_EXIT (std::_Exit (importWithinPeak (set, text, std::int64_t (128) << 20)), ::testing::ExitedWithCode (0), "");
    set.getParentDirectory().deleteRecursively();
}

TEST (AbletonImport, aSetReadBesideALargeTreeWaitsUntilTheTreeIsFreed)
{
    // The first read holds the tree of its set, unpacked within the limit, while the
    // second starts: the tree, not only the unpacked text, fills the budget.
    MemoryBudget budget (std::uint64_t (8) << 20);
    std::string elements;
    for (int i = 0; i < 40000; ++i)
        elements += R"(<Annotation Value="a"/>)";
    const auto large = gzipBytes (liveSetText (elements + master));
    std::atomic<bool> firstHolds { false }, release { false }, secondDone { false };
    std::thread first (
        [&]
        {
            const MemoryBudget::Read read (budget);
            juce::String error;
            std::vector<ImportFinding> findings;
            bool oldFormat = false;
            auto tree = loadAbletonSetDocument (large.data(), large.size(), error, findings, oldFormat);
            EXPECT_TRUE (tree.has_value()) << error;
            firstHolds = true;
            test::eventually ([&] { return release.load(); });
            tree.reset();
        });
    EXPECT_TRUE (test::eventually ([&] { return firstHolds.load(); }));
    EXPECT_GT (budget.held(), budget.limit());

    test::TempFolder temp;
    const auto set = temp.file ("Second Project/Second.als");
    // Some megabytes of text to unpack: a block the budget counts.
    writeBytes (set, gzipBytes (liveSetText ("<!--" + std::string (std::size_t (16) << 20, ' ') + "-->" + master)));
    ScanResult second;
    std::thread reader (
        [&]
        {
            const MemoryBudget::Read read (budget);
            second = importFile (set);
            secondDone = true;
        });
    EXPECT_TRUE (test::eventually ([&] { return budget.waiting() == 1; }));
    EXPECT_FALSE (secondDone);
    release = true;
    EXPECT_TRUE (test::eventually ([&] { return secondDone.load(); }));
    first.join();
    reader.join();
    EXPECT_EQ (second.error, "");
    WorkerPool::waitForDiscarded();
    EXPECT_EQ (budget.held(), 0u);
}

TEST (AbletonImport, SetsReadSideBySideWaitForTheirTextAndTreesBeforeAnyIsUnpacked)
{
    // A set of 6 MB of notes in 250 KB of gzip, its text and trees some 65 MB: three read at
    // once into a budget that holds one, each claims its share before it unpacks, so that the
    // others wait for it instead of all growing together. Also when the set is two members,
    // whose last trailer gives only the size of the last 64 bytes.
    const auto text = test::liveSetTextOfNotes (40000);
    const std::pair<const char*, std::string> forms[] = {
        { "Live sets of 40,000 notes", gzipBytes (text) },
        { "Live sets of 40,000 notes in two members",
          gzipBytes (text.substr (0, text.size() - 64)) + gzipBytes (text.substr (text.size() - 64)) },
    };
    for (const auto& [what, bytes] : forms)
    {
        test::TempFolder temp;
        const auto set = temp.file ("Notes Project/Notes.als");
        writeBytes (set, bytes);
        MemoryBudget budget (std::uint64_t (100) << 20);
        const auto peak = test::readEachSideBySide<ScanResult> (
            budget, what, 3, [&] (ScanResult& result) { result = importFile (set); },
            [what = what] (const ScanResult& result)
            {
                EXPECT_EQ (result.error, "") << what;
                // The MIDI track and the main track.
                EXPECT_EQ (result.project.tracks.size(), 2u) << what;
            });
        EXPECT_LE (peak, budget.limit()) << what;
        EXPECT_GT (peak, budget.limit() / 2) << what;
        EXPECT_EQ (budget.held(), 0u) << what;
    }
}

TEST (AbletonImport, ASetOfTwoMembersWaitsForRoomForItsWholeTextBeforeItUnpacksAny)
{
    // Its last trailer gives only the size of the last 64 bytes: the set claims the 6 MB its
    // members unpack to and the trees they parse into, more than the room beside a read that
    // holds 60 of 100 MiB, and waits holding nothing instead of growing there.
    const auto text = test::liveSetTextOfNotes (40000);
    test::TempFolder temp;
    const auto set = temp.file ("Notes Project/Notes.als");
    writeBytes (set, gzipBytes (text.substr (0, text.size() - 64)) + gzipBytes (text.substr (text.size() - 64)));
    MemoryBudget budget (std::uint64_t (100) << 20);
    ScanResult result;
    const auto held = test::heldWhenWaitingBeside (budget, std::uint64_t (60) << 20, [&] { result = importFile (set); });
    EXPECT_EQ (held, std::optional<std::uint64_t> (std::uint64_t (60) << 20));
    EXPECT_EQ (result.error, "");
    EXPECT_EQ (result.project.tracks.size(), 2u);
    // The result holds its model against the budget until it is freed.
    result = {};
    WorkerPool::waitForDiscarded();
    EXPECT_EQ (budget.held(), 0u);
}

/** An old binary set made as the probe made its sets: a collection of entries of a class
    whose members are objects of a class with no members, so that every element is read
    from no bytes, and a text that takes up the bytes the collection's count claims. */
std::vector<std::uint8_t> binarySetOfEmptyElements (std::uint32_t entries, std::size_t members, std::size_t textUnits)
{
    test::SetBytes set;
    set.header().u32 (4);
    set.plan ("LiveDocument", { { u"Entries", 0, "EntryList" }, { u"Padding", 0x14 } });
    set.collection ("EntryList", -3);
    set.plan ("Entry", std::vector<test::SetBytes::Member> (members, { u"A", 0, "Nothing" }));
    set.plan ("Nothing", {});
    set.u32 (entries).ref ("Entry");
    set.text (std::u16string (textUnits, u'x'));
    return set.bytes;
}

TEST (AbletonImport, OldBinarySetsReadSideBySideHoldWhatTheirTreesTake)
{
    // 100,000 empty elements from a file of 180 KB: some 12 MB of tree, held against the
    // budget while it is built, and refused once it passes what a file of that size may
    // describe. Three at once into a budget that holds two.
    test::TempFolder temp;
    const auto within = temp.file ("Old Project/Old.als");
    const auto bytes = binarySetOfEmptyElements (100, 1000, 90000);
    writeBytes (within, std::string (bytes.begin(), bytes.end()));
    const auto beyond = temp.file ("Bomb Project/Bomb.als");
    const auto bomb = binarySetOfEmptyElements (2000, 1000, 90000);
    writeBytes (beyond, std::string (bomb.begin(), bomb.end()));

    MemoryBudget budget (std::uint64_t (30) << 20);
    // Read whole, as the probe's sets were; the converter then finds no main track in them.
    const auto peak = test::readEachSideBySide<ScanResult> (
        budget, "old binary sets of 100,000 empty elements", 3, [&] (ScanResult& result) { result = importFile (within); },
        [] (const ScanResult& result) { EXPECT_EQ (result.error, "Ableton nicht umwandelbar: main track is missing"); });
    const auto tree = std::uint64_t (100) * 1000 * sizeof (XmlNode);
    EXPECT_GE (peak, tree);
    EXPECT_LE (peak, budget.limit());

    ScanResult refused;
    const auto refusedPeak = test::readSideBySide (budget, "an old binary set of 2,000,000 empty elements",
                                                   { [&] { refused = importFile (beyond); } });
    EXPECT_EQ (refused.error, "Ableton nicht umwandelbar: altes Binaerformat: element tree too large for a file of "
                                  + juce::String ((juce::int64) bomb.size()) + " bytes");
    EXPECT_LE (refusedPeak, binaryTreeLimit (bomb.size()));
    WorkerPool::waitForDiscarded();
    EXPECT_EQ (budget.held(), 0u);
}

TEST (AbletonImport, SmallSetReachesTheModel)
{
    test::TempFolder temp;
    const auto set = temp.file ("Song Project/Song.als");
    writeBytes (
        set, gzipBytes (liveSetText (
                 R"(<Tracks><GroupTrack Id="4"><TrackGroupId Value="-1"/><Name><EffectiveName Value="Drums"/></Name>)"
                 R"(</GroupTrack><MidiTrack Id="5"><TrackGroupId Value="4"/><Name><EffectiveName Value="Kick"/>)"
                 R"(</Name></MidiTrack><Oddity/></Tracks><Locators><Locators><Locator><Time Value="8"/>)"
                 R"(<Name Value="Drop"/></Locator><Locator><Time Value="2"/><Name Value="Intro"/></Locator>)"
                 R"(</Locators></Locators><ScaleInformation><RootNote Value="2"/><Name Value="Minor"/>)"
                 R"(</ScaleInformation>)" +
                 master)));
    const auto result = importFile (set);
    ASSERT_EQ (result.error, "");
    const auto& project = result.project;
    EXPECT_EQ (project.sourceFormat, "ableton");
    EXPECT_EQ (project.path, set.getFullPathName().toStdString());
    EXPECT_EQ (project.sourceChecksum.size(), 64u);
    EXPECT_EQ (project.sourceSize, set.getSize());
    ASSERT_EQ (project.tracks.size(), 3u);
    EXPECT_EQ (project.tracks[1].id, "als_track_1");
    EXPECT_EQ (project.tracks[1].parentId, "als_track_0");
    EXPECT_EQ (project.tracks[1].name, "Kick");
    ASSERT_EQ (project.markers.size(), 2u);
    EXPECT_EQ (project.markers[0].name, "Intro");
    EXPECT_EQ (project.tempo, "120");
    EXPECT_EQ (project.timeSigNum, "4");
    EXPECT_EQ (project.timeSigDen, "4");
    EXPECT_TRUE (project.declaredKey.known);
    EXPECT_EQ (project.declaredKey.value, "D minor");
    EXPECT_EQ (project.applicationName, "Ableton Live");
    EXPECT_NE (project.importFindings.find ("\"code\":\"spurart_unbekannt\""), std::string::npos);
    EXPECT_LT (project.importFindings.find ("spurart_unbekannt"), project.importFindings.find ("anwendungsversion"));
}

TEST (AbletonImport, SwitchedOffGroupIsMutedAboveItsMembers)
{
    test::TempFolder temp;
    const auto set = temp.file ("Muted Project/Muted.als");
    const auto mixer = [] (const char* speaker)
    {
        return std::string (R"(<DeviceChain><Mixer><Speaker><Manual Value=")") + speaker +
               R"("/></Speaker></Mixer></DeviceChain>)";
    };
    writeBytes (set, gzipBytes (liveSetText (
                         R"(<Tracks><GroupTrack Id="4"><TrackGroupId Value="-1"/><TrackUnfolded Value="false"/>)" +
                         mixer ("false") + R"(</GroupTrack><MidiTrack Id="5"><TrackGroupId Value="4"/>)" +
                         mixer ("true") + R"(</MidiTrack><AudioTrack Id="6"><TrackGroupId Value="-1"/>)" +
                         mixer ("false") + R"(</AudioTrack></Tracks>)" + master)));
    const auto result = importFile (set);
    ASSERT_EQ (result.error, "");
    const auto& tracks = result.project.tracks;
    ASSERT_EQ (tracks.size(), 4u);
    EXPECT_EQ (tracks[0].muted, OptionalText ("true"));
    EXPECT_EQ (tracks[1].parentId, "als_track_0");
    EXPECT_NE (tracks[1].muted, OptionalText ("true"));
    EXPECT_EQ (tracks[2].muted, OptionalText ("true"));
    EXPECT_NE (tracks[3].muted, OptionalText ("true"));
}

bool hasCalc (const Project& project, const std::string& name)
{
    return std::any_of (project.calcs.begin(), project.calcs.end(),
                        [&name] (const CalcVersion& calc) { return calc.name == name; });
}

TEST (AbletonImport, RefusedTempoAutomationLeavesTheTempoMapIncomplete)
{
    test::TempFolder temp;
    const auto plain = temp.file ("plain.als");
    writeBytes (plain, gzipBytes (liveSetText (master)));
    const auto complete = importFile (plain);
    ASSERT_EQ (complete.error, "");
    EXPECT_TRUE (complete.project.tempoMapComplete);

    const auto refused = temp.file ("refused.als");
    writeBytes (refused,
                gzipBytes (liveSetText (
                    R"(<MasterTrack><AutomationEnvelopes><Envelopes><AutomationEnvelope><EnvelopeTarget>)"
                    R"(<PointeeId Value="8"/></EnvelopeTarget><Automation><Events><FloatEvent Time="-5")"
                    R"( Value="90"/><FloatEvent Time="-63072000" Value="100"/></Events></Automation>)"
                    R"(</AutomationEnvelope></Envelopes></AutomationEnvelopes><DeviceChain><Mixer><Tempo>)"
                    R"(<Manual Value="120"/><AutomationTarget Id="8"/></Tempo></Mixer></DeviceChain></MasterTrack>)")));
    const auto incomplete = importFile (refused);
    ASSERT_EQ (incomplete.error, "");
    EXPECT_EQ (incomplete.project.tempo, "100");
    EXPECT_FALSE (incomplete.project.tempoMapComplete);
    EXPECT_FALSE (hasCalc (incomplete.project, "tempo-verlauf"));
}

std::vector<std::string> notCapturedHints (const Project& project)
{
    std::vector<std::string> hints;
    for (const auto& row : project.notCaptured)
        hints.push_back (row.element + ": " + row.hint);
    return hints;
}

// A fault in the tempo automation says nothing about the metre, nor the
// other way round: each is left out on its own and counted as its own fault.
TEST (AbletonImport, TempoAndMetreAutomationFaultsStayApart)
{
    const auto mainTrack = [] (const std::string& envelopes)
    {
        return "<MasterTrack><AutomationEnvelopes><Envelopes>" + envelopes +
               "</Envelopes></AutomationEnvelopes><DeviceChain><Mixer><Tempo><Manual Value=\"120\"/>"
               "<AutomationTarget Id=\"8\"/></Tempo><TimeSignature><Manual Value=\"201\"/>"
               "<AutomationTarget Id=\"10\"/></TimeSignature></Mixer></DeviceChain></MasterTrack>";
    };
    const auto envelope = [] (const std::string& pointee, const std::string& events)
    {
        return "<AutomationEnvelope><EnvelopeTarget><PointeeId Value=\"" + pointee +
               "\"/></EnvelopeTarget><Automation><Events>" + events + "</Events></Automation></AutomationEnvelope>";
    };
    const auto metreWithoutTime = envelope ("10", R"(<EnumEvent Value="201"/>)");
    const auto badTempo = envelope ("8", R"(<FloatEvent Time="-63072000" Value="100"/><FloatEvent Time="-5" Value="90"/>)");
    const auto metreChange = envelope ("10", R"(<EnumEvent Time="-63072000" Value="201"/><EnumEvent Time="32" Value="200"/>)");

    struct Case
    {
        const char* what;
        std::string envelopes;
        const char* tempo;
        bool tempoAutomated;
        bool metreAutomated;
        std::vector<std::string> notCaptured;
        std::size_t signatureRows;
    };
    const std::vector<Case> cases{
        {"a constant tempo and a metre event without a time", metreWithoutTime, "120", false, true,
         {"Project: Taktart-Automation"}, 0},
        {"a bad tempo event and no metre automation", badTempo, "100", true, false, {"Project: Tempo-Automation"}, 0},
        {"a bad tempo event beside a metre change", badTempo + metreChange, "100", true, true,
         {"Project: Tempo-Automation", "Project: Taktart-Automation"}, 2},
    };

    test::TempFolder temp;
    for (const auto& c : cases)
    {
        const auto set = temp.file ("set.als");
        writeBytes (set, gzipBytes (liveSetText (mainTrack (c.envelopes))));
        const auto result = importFile (set);
        ASSERT_EQ (result.error, "") << c.what;
        const auto& project = result.project;
        EXPECT_EQ (project.tempo, c.tempo) << c.what;
        EXPECT_EQ (project.tempoAutomated, c.tempoAutomated) << c.what;
        EXPECT_EQ (project.timeSigAutomated, c.metreAutomated) << c.what;
        EXPECT_EQ (notCapturedHints (project), c.notCaptured) << c.what;
        EXPECT_EQ ((std::size_t) std::count_if (project.tempoChanges.begin(), project.tempoChanges.end(),
                                                [] (const TempoChangeRow& row) { return row.kind == "signature"; }),
                   c.signatureRows)
            << c.what;
        EXPECT_FALSE (project.tempoMapComplete) << c.what;
    }
}
} // namespace
} // namespace sarnik
