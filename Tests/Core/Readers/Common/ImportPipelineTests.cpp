/*
 * Runs scripted import families through runImport and checks what ends up in the ScanResult: error
 * text, source facts, metre, findings and the memory held. A family gives a converted document,
 * completes the project built from it, reads sample headers and adds missing samples, in that
 * order; a failed conversion, search, budget or check stops the chain before the completion.
 * ScriptedFamily records the calls it gets, so a test can tell how far an import came. Other tests
 * list project folders, word a failed check, and compare the program's own count of heap bytes
 * with that of the allocator.
 */
#include "Core/Readers/Common/ImportPipeline.h"

#include "Core/Formats/ContentHash.h"
#include "Core/Formats/XmlLoader.h"
#include "Core/Formats/XmlTreeCharge.h"
#include "Core/Model/ProjectHeapBytes.h"
#include "Core/Platform/MemoryBudget.h"
#include "Core/Platform/WorkerPool.h"
#include "Core/Update/Store/StoreEncoding.h"
#include "Core/Platform/FileTimes.h"
#include "Core/Platform/WholeFile.h"
#include "Core/Readers/Common/ListedFolder.h"
#include "Core/Readers/Common/ReaderDocuments.h"
#include "Support/Sanitizers.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#if defined(__GLIBC__)
    #include <malloc.h>
#endif

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace sarnik;
using namespace sarnik::test;

namespace
{
// The single marker gives the first test something to count, which shows that the converted
// document reached the project.
const char* const tempoDocument = "<Transport><Tempo unit=\"bpm\" value=\"120\"/></Transport>"
                                  "<Arrangement><Markers><Marker time=\"0\" name=\"A\"/></Markers>"
                                  "</Arrangement>";

/** A family whose conversion ignores the bytes and gives a fixed document; it
    records the order in which the pipeline calls it and what it saw. */
class ScriptedFamily : public ImportFamily
{
public:
    // Parsed anew in each conversion, so a test may swap the text up to the moment the import
    // starts.
    std::string documentText = projectXml (tempoDocument);
    // Any text here makes the conversion fail: the document is then left at its default, while
    // findings and tempo trust are still passed on.
    std::string conversionError;
    bool tempoTrusted = true;
    std::vector<ImportFinding> findings;

    std::vector<std::string> calls;
    std::string seenBytes;
    std::string seenPath;

    std::string formatKey() const override { return "dawproject"; }
    // The prefix makes this differ from the path on disk, so a test can tell that the project's
    // path was taken from here.
    std::string sourcePath (const juce::File& file) const override { return "scripted:" + file.getFileName().toStdString(); }

    ConvertedImport convert (ImportInput& input) override
    {
        calls.push_back ("convert");
        // Copied with an explicit size, so zero bytes would not end the text early, and kept so
        // that the test can compare it after the import has returned.
        seenBytes.assign (static_cast<const char*> (input.data), input.size);
        seenPath = input.path;
        ConvertedImport converted;
        converted.error = conversionError;
        if (conversionError.empty())
            converted.document = loadXml (documentText);
        converted.findings = findings;
        converted.tempoTrusted = tempoTrusted;
        return converted;
    }

    std::string checkFailureText (const DawDocumentCheck& check) const override
    {
        // The namespace is needed: inside the class the bare name finds this one-argument method,
        // which hides the free function with its four arguments.
        return sarnik::checkFailureText (check, "refused: ", "and", "more");
    }

    void complete (ScanResult& result, ImportInput&) override
    {
        calls.push_back ("complete");
        // Runs before the findings merge: the reader's findings are there, the family's not yet.
        findingsWhenCompleting = result.project.importFindings;
        // One analysis with a path and no header gives the header step something to read. Without
        // it headerPaths would stay empty and headersWhenMissing false.
        result.project.sampleAnalyses.push_back ({});
        result.project.sampleAnalyses.back().path = "kick.wav";
    }

    SampleHeaderReader sampleHeaderReader (const Project&, ImportInput&) override
    {
        calls.push_back ("headers");
        // The reader captures this, so the family has to outlive it. In the tests the family is a
        // local that lives past the end of runImport.
        return [this] (const std::string& path, AudioHeader& header)
        {
            headerPaths.push_back (path);
            header.frames = 44100;
            header.sampleRate = 44100;
            header.channels = 2;
            // An empty text says that the header was read; a reason would go here otherwise.
            return std::string();
        };
    }

    void addMissingSamples (Project& project, ImportInput&) override
    {
        calls.push_back ("missing");
        // Notes whether the header read for the first analysis had already reached the project
        // when this step ran. An empty list counts as no, which also keeps the index valid.
        headersWhenMissing = project.sampleAnalyses.empty() ? false : project.sampleAnalyses[0].headerChannels.known;
    }

    std::string findingsWhenCompleting;
    std::vector<std::string> headerPaths;
    bool headersWhenMissing = false;
};

/** The text of a project of one notes track, with a long comment, whose one clip holds that
    many notes. */
std::string denseProjectText (int notes, int clips = 1)
{
    // Whole-number division, so notes should be a multiple of clips or the remainder is dropped:
    // 20,000 notes in 200 clips give 100 each.
    const int perClip = notes / clips;
    std::string text;
    for (int clip = 0; clip < clips; ++clip)
    {
        // Clips lie end to end without overlap. Four notes fill a beat and one beat is added, so
        // 100 notes give a duration of 26, and the second clip starts at 26.
        text += "<Clip time=\"" + std::to_string (clip * (perClip / 4 + 1)) + "\" duration=\""
                + std::to_string (perClip / 4 + 1) + "\" name=\"Riff\"><Notes>";
        // Times are put together as text in quarter-beat steps: n = 5 gives 5 / 4 = 1 and 25 * 1 =
        // 25, hence "1.25". Keys run from 36 to 83 and then start over.
        for (int n = 0; n < perClip; ++n)
            text += "<Note time=\"" + std::to_string (n / 4) + "." + std::to_string (25 * (n % 4))
                    + "\" duration=\"0.25\" key=\"" + std::to_string (36 + n % 48) + "\" vel=\"0.8\"/>";
        text += "</Notes></Clip>";
    }
    // The 5,000 characters of comment make one long string weigh in beside the many small notes
    // when the memory of the result is measured.
    return projectXml ("<Structure><Track id=\"t1\" contentType=\"notes\" name=\"Lead\" comment=\""
                       + std::string (5000, 'c') + "\"/></Structure>"
                       "<Arrangement><Lanes timeUnit=\"beats\"><Lanes track=\"t1\"><Clips>" + text
                       + "</Clips></Lanes></Lanes></Arrangement>");
}

/** A family whose conversion builds a document of many notes from no bytes, as a tracker or a
    binary format does. */
class DenseFamily : public ImportFamily
{
public:
    explicit DenseFamily (XmlNode built) : document (std::move (built)) {}

    std::string formatKey() const override { return "dawproject"; }

    ConvertedImport convert (ImportInput&) override
    {
        ConvertedImport converted;
        // Handed over as a copy, so the family's own tree stays whole and a size taken from it
        // before the import still describes what the conversion built.
        converted.document = document;
        return converted;
    }

    XmlNode document;
};

bool hasCalc (const Project& project, const char* name)
{
    return std::any_of (project.calcs.begin(), project.calcs.end(),
                        [name] (const CalcVersion& calc) { return calc.name == name; });
}
} // namespace

TEST (ImportPipeline, runsTheFamilyStepsInOrderAndRecordsTheSourceFacts)
{
    TempFolder temp;
    const auto file = temp.file ("song.x");
    ASSERT_TRUE (file.replaceWithText ("some bytes"));

    ScriptedFamily family;
    family.findings = { { "eigener_befund", "from the format", std::nullopt } };
    ScanResult result;
    runImport (result, file, family, nullptr, nullptr, "");

    ASSERT_EQ (result.error, "");
    // Comparing the whole list also shows that no step ran twice.
    EXPECT_EQ (family.calls, (std::vector<std::string> { "convert", "complete", "headers", "missing" }));
    EXPECT_EQ (family.seenBytes, "some bytes");
    EXPECT_EQ (family.seenPath, "scripted:song.x");

    const auto& project = result.project;
    EXPECT_EQ (project.path, "scripted:song.x");
    // Taken from the family's formatKey and not from the file's ending, which is x here.
    EXPECT_EQ (project.sourceFormat, "dawproject");
    EXPECT_EQ (project.sourceChecksum, sha256Hex (std::string_view ("some bytes")));
    // The ten characters of "some bytes" at one byte each.
    EXPECT_EQ (project.sourceSize, 10);
    EXPECT_EQ (project.sourceModified, platform::modificationTimeMs (file)) << "to the millisecond";
    ASSERT_EQ (project.markers.size(), 1u);

    // The family's findings come first; the completion saw only the reader's.
    EXPECT_TRUE (juce::String (project.importFindings).startsWith (R"([{"code":"eigener_befund")"));
    EXPECT_EQ (family.findingsWhenCompleting.find ("eigener_befund"), std::string::npos);

    // Headers are read for the samples the completion added, before the missing samples.
    EXPECT_EQ (family.headerPaths, (std::vector<std::string> { "kick.wav" }));
    // Recorded in the last step, so the header of kick.wav had been entered into the project by
    // then and not merely asked for.
    EXPECT_TRUE (family.headersWhenMissing);
    EXPECT_TRUE (project.tempoMapComplete);
}

TEST (ImportPipeline, anUntrustedTempoCourseLeavesNoTempoMapCalculation)
{
    TempFolder temp;
    const auto file = temp.file ("song.x");
    ASSERT_TRUE (file.replaceWithText ("x"));

    ScriptedFamily family;
    // Missing trust is no failure: the import still succeeds, but the tempo map is not marked
    // complete and no calculation of that name is listed.
    family.tempoTrusted = false;
    ScanResult result;
    runImport (result, file, family, nullptr, nullptr, "");

    ASSERT_EQ (result.error, "");
    EXPECT_FALSE (result.project.tempoMapComplete);
    EXPECT_FALSE (hasCalc (result.project, "tempo-verlauf"));
}

TEST (ImportPipeline, aMetreCourseThatOnlyRepeatsTheStartingSignatureIsNoChange)
{
    TempFolder temp;
    const auto file = temp.file ("song.x");
    ASSERT_TRUE (file.replaceWithText ("x"));

    const auto document = [] (const std::string& signature, const std::string& arrangement)
    {
        // The id "metre" is what the Target in laneCurve refers to, so the two have to stay the
        // same. A signature such as "3/4" is cut at its slash into numerator 3 and denominator 4.
        return projectXml ("<Transport><Tempo id=\"tempo\" unit=\"bpm\" value=\"120\"/>"
                           "<TimeSignature id=\"metre\" numerator=\"" + signature.substr (0, signature.find ('/'))
                           + "\" denominator=\"" + signature.substr (signature.find ('/') + 1) + "\"/></Transport>"
                           "<Structure><Track id=\"t\"/></Structure><Arrangement>" + arrangement + "</Arrangement>");
    };
    // Sets the points eight beats apart, starting at 0: "4/4" and "3/4" become a point at beat 0
    // and one at beat 8.
    const auto points = [] (std::initializer_list<const char*> signatures)
    {
        std::string xml;
        int beat = 0;
        for (const auto* s : signatures)
        {
            const std::string text = s;
            xml += "<TimeSignaturePoint time=\"" + std::to_string (beat) + "\" numerator=\"" + text.substr (0, text.find ('/'))
                   + "\" denominator=\"" + text.substr (text.find ('/') + 1) + "\"/>";
            beat += 8;
        }
        return xml;
    };
    const auto curve = [] (const std::string& inside)
    { return "<TimeSignatureAutomation timeUnit=\"beats\">" + inside + "</TimeSignatureAutomation>"; };
    // The same points in the other notation: a general curve that names its parameter by id, where
    // the one above is an element made for signatures. Both must be judged alike.
    const auto laneCurve = [] (const std::string& inside)
    { return "<Lanes><Points timeUnit=\"beats\"><Target parameter=\"metre\"/>" + inside + "</Points></Lanes>"; };

    struct Case
    {
        const char* what;
        std::string document;
        // Becomes the family's tempoTrusted, which covers the metre as well: the same constant 4/4
        // curve counts as no change when trusted and as automated when not.
        bool trusted;
        bool automated;
    };
    const Case cases[] = {
        { "every point the starting signature", document ("4/4", curve (points ({ "4/4", "4/4" }))), true, false },
        { "a curve aimed at the signature in the lanes", document ("3/4", laneCurve (points ({ "3/4", "3/4" }))), true, false },
        { "one point changes it", document ("4/4", curve (points ({ "4/4", "3/4" }))), true, true },
        { "points of another signature than the start", document ("4/4", curve (points ({ "6/8" }))), true, true },
        { "a constant curve beside one that changes",
          document ("4/4", curve (points ({ "4/4" })) + laneCurve (points ({ "4/4", "7/8" }))), true, true },
        // The reader could not carry the course over, so nothing is known about it.
        { "a course the format did not carry over", document ("4/4", curve (points ({ "4/4" }))), false, true },
        // Dropped for its unit: the check could not look at its points.
        { "a curve the check dropped",
          document ("4/4", curve (points ({ "4/4" })) + "<TimeSignatureAutomation timeUnit=\"seconds\">"
                               + points ({ "4/4", "3/4" }) + "</TimeSignatureAutomation>"),
          true, true },
    };
    for (const auto& c : cases)
    {
        ScriptedFamily family;
        family.documentText = c.document;
        family.tempoTrusted = c.trusted;
        ScanResult result;
        runImport (result, file, family, nullptr, nullptr, "");
        ASSERT_EQ (result.error, "") << c.what;
        EXPECT_EQ (result.project.timeSigAutomated, c.automated) << c.what;
        // The flag and the list have to agree: a course that counts as automated also appears
        // among what was not captured, and a constant one must not appear there.
        const auto listed = std::any_of (result.project.notCaptured.begin(), result.project.notCaptured.end(),
                                         [] (const NotCapturedRow& row) { return row.hint == "Taktart-Automation"; });
        EXPECT_EQ (listed, c.automated) << c.what;
        // The points stay the course either way.
        EXPECT_FALSE (result.project.tempoChanges.empty()) << c.what;
    }
}

TEST (ImportPipeline, failuresEndTheImportWithTheirTextAndADefaultProject)
{
    TempFolder temp;
    const auto file = temp.file ("song.x");
    ASSERT_TRUE (file.replaceWithText ("x"));

    struct Case
    {
        const char* name;
        std::string conversionError;
        // Empty leaves the family's default document in place, which the conversion row never gets
        // to load because its error comes first.
        std::string document;
        const char* expected;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        { "conversion", "Kaputt: innen", "", "Kaputt: innen", { "convert" } },
        // Two errors: the count after the first is the check's own total minus one.
        { "check", "", "<Project version=\"1.0\"><Track id=\"t\" contentType=\"bogus\"/><Track/></Project>",
          "refused: ", { "convert" } },
    };
    for (const auto& c : cases)
    {
        ScriptedFamily family;
        family.conversionError = c.conversionError;
        if (! c.document.empty())
            family.documentText = c.document;
        ScanResult result;
        // Stands for a result that was used before. A failed import has to reset the project, so
        // this title must be gone afterwards.
        result.project.title = "left over";
        runImport (result, file, family, nullptr, nullptr, "");
        // Compared by its beginning, because what follows "refused: " is worded by the check and
        // not by the family.
        EXPECT_TRUE (result.error.startsWith (c.expected)) << c.name << ": " << result.error;
        EXPECT_EQ (family.calls, c.calls) << c.name;
        EXPECT_FALSE (result.project.title.has_value()) << c.name;
    }
}

TEST (ImportPipeline, theSampleSearchRunsAfterAConversionAndItsFailureEndsTheImportWithItsDetail)
{
    TempFolder temp;
    const auto file = temp.file ("song.x");
    ASSERT_TRUE (file.replaceWithText ("x"));

    /** Looks for samples after the conversion; may fail as a search can. */
    struct SearchingFamily : ScriptedFamily
    {
        std::string searchError;
        std::string searchDetail;
        void findSamples (ConvertedImport& converted, ImportInput&) override
        {
            calls.push_back ("samples");
            // Set in all rows that get here, also to an empty text, which lets the import go on.
            // The converted import comes in by reference, so a search can still fail a conversion
            // that had succeeded.
            converted.error = searchError;
            converted.failureDetail = searchDetail;
        }
    };
    struct Case
    {
        const char* name;
        std::string conversionError;
        std::string searchError;
        const char* error;
        const char* notice;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        { "found", "", "", "", "", { "convert", "samples", "complete", "headers", "missing" } },
        { "search fails", "", "Audio: weg", "Audio: weg", "the detail", { "convert", "samples" } },
        { "conversion fails", "Kaputt", "", "Kaputt", "", { "convert" } },
    };
    for (const auto& c : cases)
    {
        SearchingFamily family;
        family.conversionError = c.conversionError;
        family.searchError = c.searchError;
        // The detail is filled only beside a search error. It must come out as the result's
        // notice, apart from the error text itself.
        family.searchDetail = c.searchError.empty() ? "" : "the detail";
        ScanResult result;
        runImport (result, file, family, nullptr, nullptr, "");
        EXPECT_EQ (result.error, c.error) << c.name;
        EXPECT_EQ (result.notice, c.notice) << c.name;
        EXPECT_EQ (family.calls, c.calls) << c.name;
    }
}

TEST (ImportPipeline, aDocumentBeyondTheBudgetOfElementsNotesOrClipsFailsBeforeItsCheck)
{
    TempFolder temp;
    const auto file = temp.file ("song.x");
    ASSERT_TRUE (file.replaceWithText ("x"));

    // Each call gives one Notes element with that many Note elements, so notes (2) adds three
    // elements and two notes to the totals.
    const auto notes = [] (int count)
    {
        std::string xml = "<Notes>";
        for (int i = 0; i < count; ++i)
            xml += "<Note time=\"0\" duration=\"1\" key=\"60\"/>";
        return xml + "</Notes>";
    };
    const auto clip = [] (const std::string& content) { return "<Clip time=\"0\">" + content + "</Clip>"; };
    const auto document = [] (const std::string& clips)
    {
        return projectXml ("<Structure><Track id=\"t\"/></Structure><Arrangement><Lanes track=\"t\"><Clips>" + clips +
                           "</Clips></Lanes></Arrangement>");
    };

    struct Case
    {
        const char* what;
        std::string document;
        const char* error;
    };
    // Nested clips and notes count wherever they lie.
    const Case cases[] = {
        { "as many as the budget allows", document (clip (notes (2)) + clip ("<Lanes>" + notes (2) + "</Lanes>")), "" },
        { "one note more", document (clip (notes (3)) + clip (notes (2))), "Zu viele Noten: mehr als 4" },
        { "one clip more", document (clip ("<Lanes><Clips>" + clip ("") + clip ("") + "</Clips></Lanes>")),
          "Zu viele Clips: mehr als 2" },
        { "one element more", document (clip ("<Lanes>" + notes (2) + "</Lanes>") + clip (notes (2) + "<Foo/>")),
          "Zu viele Elemente: mehr als 16" },
    };
    // The document of the first case holds 16 elements, the root included.
    const ImportBudget budget { 16, 4, 2 };

    for (const auto& c : cases)
    {
        ScriptedFamily family;
        family.documentText = c.document;
        ScanResult result;
        runImport (result, file, family, nullptr, nullptr, "", nullptr, budget);
        EXPECT_EQ (result.error, c.error) << c.what;
        // Four calls are the full chain of a ScriptedFamily. One call is the conversion alone, so
        // a document over the budget never reaches the completion.
        EXPECT_EQ (family.calls.size(), result.error.isEmpty() ? 4u : 1u) << c.what;
    }
}

TEST (ImportPipeline, aDocumentOfManyClipListsIsCountedAndCutWholeWhereverItsPartsLie)
{
    // Enough clip lists to be counted and cut side by side: no list passes the budget alone,
    // all of them together do, and the first text cut in document order is the one named.
    TempFolder temp;
    const auto file = temp.file ("song.x");
    ASSERT_TRUE (file.replaceWithText ("x"));

    const auto document = [] (int longNameAt, int longCommentAt)
    {
        std::string lanes;
        // One clip with five notes in each of 200 lists makes 200 clips and 1,000 notes, so
        // budgets of 199 clips and 999 notes are each short by one.
        for (int list = 0; list < 200; ++list)
        {
            const auto name = list == longNameAt ? std::string (5000, 'a') : "c";
            const auto comment = list == longCommentAt ? std::string (70000, 'b') : "d";
            lanes += "<Lanes track=\"t\"><Clips><Clip time=\"0\" name=\"" + name + "\" comment=\"" + comment +
                     "\"><Notes>";
            for (int note = 0; note < 5; ++note)
                lanes += "<Note time=\"" + std::to_string (note) + "\" duration=\"1\" key=\"60\"/>";
            lanes += "</Notes></Clip></Clips></Lanes>";
        }
        return projectXml ("<Structure><Track id=\"t\"/></Structure><Arrangement><Lanes>" + lanes + "</Lanes></Arrangement>");
    };

    struct Case
    {
        const char* what;
        ImportBudget budget;
        const char* error;
    };
    // Each row sets a single limit and leaves the others at their defaults, so it can be tied to
    // the one count it is about.
    const Case cases[] = {
        { "every note within the budget", ImportBudget { .notes = 1000 }, "" },
        { "one note beyond it", ImportBudget { .notes = 999 }, "Zu viele Noten: mehr als 999" },
        { "one clip beyond it", ImportBudget { .clips = 199 }, "Zu viele Clips: mehr als 199" },
    };
    for (const auto& c : cases)
    {
        ScriptedFamily family;
        // The overlong name lies in list 20 and the overlong comment in list 150. The finding has
        // to count both, hence 2, and name the earlier one, hence "Clip name", even if the later
        // list was finished first.
        family.documentText = document (20, 150);
        ScanResult result;
        runImport (result, file, family, nullptr, nullptr, "", nullptr, c.budget);
        EXPECT_EQ (result.error, c.error) << c.what;
        // An empty expected error means success. The findings are looked at just then, since a
        // failed import leaves a default project.
        if (*c.error == 0)
        {
            EXPECT_NE (result.project.importFindings.find (R"({"code":"text_gekuerzt","detail":"Clip name","count":2})"),
                       std::string::npos)
                << result.project.importFindings;
        }
    }
}

TEST (ImportPipeline, theCheckFailureTextCountsEveryErrorTheCheckFound)
{
    DawDocumentCheck check;
    check.errors = { "first", "second" };
    // More than the two texts listed: the count is taken from here and not from the list's length,
    // so 57 errors with one shown leave 56.
    check.errorCount = 57;
    EXPECT_EQ (checkFailureText (check, "P: ", "und", "weitere"), "P: first (und 56 weitere)");
    check.errors = { "only" };
    // A count below the number of listed texts must not go under zero: the text says 0 more, not
    // -1.
    check.errorCount = 0;
    EXPECT_EQ (checkFailureText (check, "P: ", "and", "more"), "P: only (and 0 more)");
}

TEST (ImportPipeline, onlyRegularFilesWithinTheLimitAreRead)
{
    TempFolder temp;
    // The FIFO, the folder and the sparse file are told apart from an ordinary file by what the
    // system says about them, before their contents are touched.
    const auto fifo = temp.file ("pipe.x");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto folder = temp.file ("folder.x");
    ASSERT_TRUE (folder.createDirectory());
    // Sparse: the size says more than the limit, and nothing of it may be read.
    const auto huge = temp.file ("huge.x");
    ASSERT_TRUE (huge.create());
    ASSERT_EQ (::truncate (huge.getFullPathName().toRawUTF8(), (off_t) wholeFileLimit + 1), 0);

    struct Case
    {
        juce::File file;
        const char* prefix;
    };
    const Case cases[] = {
        { temp.file ("missing.x"), "Datei nicht lesbar: " },
        // A FIFO without a writer: reading it would wait for ever.
        { fifo, "Datei nicht lesbar: " },
        { folder, "Datei nicht lesbar: " },
        { huge, "Datei zu gross: " },
    };
    for (const auto& c : cases)
    {
        ScriptedFamily family;
        ScanResult result;
        runImport (result, c.file, family, nullptr, nullptr, "");
        EXPECT_EQ (result.error, c.prefix + c.file.getFullPathName());
        // Refused files end the import before the conversion, so no family step may have been
        // called.
        EXPECT_TRUE (family.calls.empty());
    }
}

namespace
{
void putFile (const juce::File& file, const std::string& bytes)
{
    // The parents come first, because a file cannot be written into a folder that does not exist.
    file.getParentDirectory().createDirectory();
    file.replaceWithData (bytes.data(), bytes.size());
}

// Gives nothing back because ASSERT_FALSE may only stand in a void function. If the link cannot be
// made, the helper ends there and the running test is marked as failed.
void link (const juce::File& target, const juce::File& at)
{
    at.getParentDirectory().createDirectory();
    std::error_code error;
    std::filesystem::create_symlink (target.getFullPathName().toStdString(), at.getFullPathName().toStdString(), error);
    ASSERT_FALSE (error) << error.message();
}

std::vector<std::string> namesAndSizes (const ProjectFolderFiles& listing)
{
    std::vector<std::string> names;
    // Cuts after the last slash and adds the size, so "/p/a/one.wav" with 1 byte becomes
    // "one.wav:1". A path without a slash would be kept whole, as npos + 1 wraps round to 0.
    for (const auto& file : listing.files)
        names.push_back (file.path.substr (file.path.rfind ('/') + 1) + ":" + std::to_string (file.size));
    // Sorted so that the comparison does not depend on the order in which the file system gives
    // out its entries.
    std::sort (names.begin(), names.end());
    return names;
}
} // namespace

TEST (ProjectFolderListing, takesTheFilesBelowTheFolderButNoFolderOutsideIt)
{
    TempFolder temp;
    const auto root = temp.file ("Project");
    putFile (root.getChildFile ("a/one.wav"), "1");
    putFile (root.getChildFile ("a/b/two.wav"), "22");
    putFile (root.getChildFile (".hidden"), "333");
    putFile (temp.file ("outside/three.wav"), "4444");
    // A loop, links out of the folder (one to its parent, as a link to the top
    // of the system would be), one to a folder inside under another name, and
    // one to a file outside.
    link (root, root.getChildFile ("a/b/loop"));
    link (temp.file ("outside"), root.getChildFile ("linked"));
    link (temp.file ("outside"), root.getChildFile ("a/linked again"));
    link (temp.folder, root.getChildFile ("everything"));
    // If this link were followed, two.wav would turn up a second time under inner; the list
    // expected below holds it once.
    link (root.getChildFile ("a/b"), root.getChildFile ("inner"));
    // A link to a file is taken, unlike one to a folder. It keeps its own name and has the size of
    // its target, the 4 bytes of "4444".
    link (temp.file ("outside/three.wav"), root.getChildFile ("a/taken.wav"));
    // Has the ending of a sample but is no regular file, so it must be absent from the listing.
    ASSERT_EQ (::mkfifo (root.getChildFile ("pipe.wav").getFullPathName().toRawUTF8(), 0644), 0);

    const auto listing = listFolderFiles (root);
    EXPECT_FALSE (listing.cutShort);
    // The files the listing typed are not looked at until a read asks for sizes; the link is.
    EXPECT_EQ (namesAndSizes (listing), (std::vector<std::string> { ".hidden:-1", "one.wav:-1", "taken.wav:4", "two.wav:-1" }));
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // path begins with the folder. That holds for taken.wav too: the path is the link's own and
    // not that of its target.
    for (const auto& file : listing.files)
        EXPECT_EQ (file.path.rfind (root.getFullPathName().toStdString() + "/", 0), 0u) << file.path;
    ListedFolder listed (listing);
    // Asking by size is what makes the sizes get looked up: two.wav alone has 2 bytes. The next
    // line then sees real sizes where the plain listing gave -1.
    EXPECT_EQ (listed.paths().withSize (2).size(), 1u);
    EXPECT_EQ (namesAndSizes (listed.files()), (std::vector<std::string> { ".hidden:3", "one.wav:1", "taken.wav:4", "two.wav:2" }));
    // A file gone since the listing counts as one that could not be looked at.
    ProjectFolderFiles gone { { { root.getChildFile ("gone.wav").getFullPathName().toStdString(), unlookedFileSize } }, false };
    lookUpListedSizes (gone);
    EXPECT_EQ (gone.files.front().size, 0);

    // The limit of 2 lies below the four files found above, so the listing has to say that it was
    // cut short. At most two files may come back, and which ones is left open.
    const auto cut = listFolderFiles (root, 2);
    EXPECT_TRUE (cut.cutShort);
    EXPECT_LE (cut.files.size(), 2u);

    // A folder that does not exist gives an empty listing, which is complete and not cut short.
    const auto none = listFolderFiles (temp.file ("nothing here"));
    EXPECT_FALSE (none.cutShort);
    EXPECT_TRUE (none.files.empty());
}

TEST (ProjectFolderListing, aReadListsEachFolderOnceWhileItsProjectsFollowOneAnother)
{
    TempFolder temp;
    for (const auto* name : { "A", "B", "C", "D", "E" })
        putFile (temp.file (juce::String (name) + "/x.wav"), name);

    ScanContext context;
    // Each folder holds one file, so an answer of 1 shows that the right kind of listing came
    // back, while listingsMade tells whether it was made anew.
    const auto ask = [&] (const char* name) { return context.folderFiles (temp.file (name)).files.size(); };
    EXPECT_EQ (ask ("A"), 1u);
    // A project that holds its folder's listing keeps it while later projects push it out.
    const auto held = context.folder (temp.file ("A"));
    ask ("A");
    ask ("B");
    // Makes B the one asked longest ago. When E comes as the fifth folder, B has to go and A
    // stays.
    ask ("A");
    EXPECT_EQ (context.listingsMade(), 2);

    // A few listings are kept, not every one of the read: the least recently asked goes first.
    ask ("C");
    ask ("D");
    ask ("E");
    // Still among those kept, beside C, D and E, so the count stays at the five listings made for
    // A to E.
    ask ("A");
    EXPECT_EQ (context.listingsMade(), 5);
    // Was dropped for E, so it has to be listed again, which makes six.
    ask ("B");
    EXPECT_EQ (context.listingsMade(), 6);
    ASSERT_EQ (held->files().files.size(), 1u);
    EXPECT_EQ (held->names().named ("x.wav").size(), 1u);
}

TEST (ImportPipeline, anImportHoldsWhatItBuildsAndItsResultHoldsItsModelUntilItIsFreed)
{
    // A document of 30,000 notes built from a few bytes: the document, its check and the model
    // are held against the read's budget while they live, and the result holds its model on.
    TempFolder folder;
    const auto file = folder.file ("dense.dawproject");
    writeBytes (file, "a few bytes");
    DenseFamily family (loadXml (denseProjectText (30000)));
    const auto documentBytes = xmlTreeHeapBytes (family.document);
    // Shifting 1 by 30 gives 1,073,741,824 bytes, far more than this import needs, so the budget
    // counts here and does not refuse.
    MemoryBudget budget (std::uint64_t (1) << 30);
    ScanResult result;
    std::thread reader (
        [&]
        {
            // Ends with the thread's function, before anything is measured. What the budget still
            // holds after the join is therefore held by the result and not by the read.
            const MemoryBudget::Read read (budget);
            runImport (result, file, family, nullptr, nullptr, {});
        });
    reader.join();
    // Waits until the pool has freed what was handed to it; otherwise the amounts compared below
    // could still include parts of the document or its check.
    WorkerPool::waitForDiscarded();

    ASSERT_EQ (result.error, "");
    ASSERT_EQ (result.project.clips.size(), 1u);
    ASSERT_EQ (result.project.clips[0].contents[0].notes.size(), 30000u);
    const auto modelBytes = projectHeapBytes (result.project);
    EXPECT_EQ (result.memory.bytes(), modelBytes);
    // The peak covers the document and the model together, which shows that both were charged
    // while they were alive at the same time.
    EXPECT_GE (budget.peak(), documentBytes + modelBytes);
    // What the read built besides its model is given back as it is freed.
    EXPECT_EQ (budget.held(), modelBytes);
    // Assigning an empty result drops the model and with it the bytes held for it. The sum of
    // everything charged has to come back to exactly 0.
    result = ScanResult();
    WorkerPool::waitForDiscarded();
    EXPECT_EQ (budget.held(), 0u);
}

TEST (ImportPipeline, whatAnImportHoldsIsCountedAsTheAllocatorHandsItOut)
{
#if ! defined(__GLIBC__) || SARNIK_ADDRESS_SANITIZER || SARNIK_THREAD_SANITIZER
    GTEST_SKIP() << "the allocator's own count is read from glibc, which a sanitizer replaces";
#else
    // The model, the checked tree and the store's rows of a project of notes with long texts,
    // each copied afresh (lists at their sizes) and set against what the heap grew by.
    const auto text = denseProjectText (20000);
    const auto project = readProjectText (text);
    // Many clips are measured side by side.
    const auto manyClips = readProjectText (denseProjectText (20000, 200));
    ASSERT_EQ (manyClips.clips.size(), 200u);
    const auto tree = checkedTree (text);
    const auto rows = encodeStoreRows (project);
    // Adds the space in use inside the heap and the space of blocks mapped on their own. Large
    // lists may lie in the latter, so the first number alone could miss them.
    const auto inUse = [] { const auto info = mallinfo2(); return (std::uint64_t) (info.uordblks + info.hblkhd); };
    struct Case
    {
        const char* what;
        // Makes a copy, gives back its measured size and leaves in the argument a function that
        // frees it. The copy has to stay alive until the heap has been read a second time.
        std::function<std::uint64_t (std::function<void()>&)> copyAndMeasure;
    };
    const std::vector<Case> cases {
        { "model",
          [&] (std::function<void()>& drop)
          {
              // Shared, because a std::function can hold only what can be copied, which a unique
              // pointer cannot. Once this lambda returns, the pointer captured by drop is the last
              // owner, so calling drop frees the copy.
              auto copy = std::make_shared<Project>();
              copy->assign (project);
              drop = [copy]() mutable { copy.reset(); };
              return projectHeapBytes (*copy);
          } },
        { "model of many clips",
          [&] (std::function<void()>& drop)
          {
              auto copy = std::make_shared<Project>();
              copy->assign (manyClips);
              drop = [copy]() mutable { copy.reset(); };
              return projectHeapBytes (*copy);
          } },
        { "checked tree",
          [&] (std::function<void()>& drop)
          {
              auto copy = std::make_shared<DawNode> (tree);
              drop = [copy]() mutable { copy.reset(); };
              return dawTreeHeapBytes (*copy);
          } },
        { "store rows",
          [&] (std::function<void()>& drop)
          {
              auto copy = std::make_shared<StoreEncoding> (rows);
              drop = [copy]() mutable { copy.reset(); };
              return storeEncodingHeapBytes (*copy);
          } },
    };
    for (const auto& c : cases)
    {
        std::function<void()> drop;
        // Read right before the copy is made and again right after it is measured, so the
        // projects, tree and rows prepared above cancel out.
        const auto before = inUse();
        const auto measured = c.copyAndMeasure (drop);
        const auto grown = inUse() - before;
        // At least 262,144 bytes, so a count that found next to nothing cannot pass by way of the
        // tolerance below.
        EXPECT_GT (measured, std::uint64_t (256) << 10) << c.what;
        // Allows a fiftieth of the growth plus 4,096 bytes: if the heap grew by 1,000,000 bytes,
        // the measured size may be off by up to 24,096.
        EXPECT_NEAR ((double) measured, (double) grown, (double) grown / 50 + 4096) << c.what;
        // Frees this copy before the next case takes its first reading, so copies do not pile up
        // and each case starts from its own base.
        drop();
    }
#endif
}
