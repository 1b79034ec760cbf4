// The usage counters and usage.json: the file's exact text, what loading keeps,
// drops and survives (broken, oversized and deeply nested files), the run's start
// after a crash or under a denied consent, the bookkeeping of sends and counted
// files, and the library numbers the report carries.

#include "Core/Database/UsageCounters.h"

#include "Support/StoredProjects.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <string>
#include <thread>

#include <unistd.h>

namespace
{
using sarnik::UsageCounters;
using sarnik::test::LogCapture;
using sarnik::test::TempFolder;

// Milliseconds in a day: 24 * 60 * 60 * 1000. The tests below expect this as the wait between two
// sends.
constexpr std::int64_t day = 86400000;

// The null line ending makes JUCE write the text unchanged, so the size on disk equals its UTF-8
// length, which a test below compares. A failed ASSERT leaves only this helper, not the calling
// test.
void writeText (const juce::File& file, const juce::String& text)
{
    ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr));
}

// Begins a run at 1000 ms from an empty previous record with counting allowed. Without beginRun
// and its true flag the count calls would leave the record empty, and running would not be set.
UsageCounters enabledCounters()
{
    UsageCounters counters;
    counters.beginRun ({}, 1000, true);
    return counters;
}

TEST (UsageCountersFile, SavesTheMembersInOrderWithCrLfAndReadsThemBack)
{
    TempFolder temp;
    const auto file = temp.file ("usage.json");
    auto counters = enabledCounters();
    counters.countError ("scan.not_written");
    // Counted before export.ableton on purpose of the order check below: a file written in order
    // of insertion would put this key first and fail.
    counters.countFeature ("plugins.tab_opened", 3);
    counters.countFeature ("export.ableton", 1);
    counters.countFileErrors ("abc1", {"scan.unreadable.ableton"});
    // Needs more than 32 bits, so a value narrowed on its way to the file or back would not
    // compare equal.
    counters.lastSendMs = 1767225600123;
    auto package = juce::DynamicObject::Ptr (new juce::DynamicObject());
    package->setProperty ("schema", 2);
    package->setProperty ("batchId", "b");
    // The var takes its own reference to the counted object, so the package stays alive in the
    // record independently of the local pointer.
    counters.pending = package.get();
    counters.attempts = 4;
    ASSERT_TRUE (saveUsageCounters (file, counters));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto text = bytes.toString();
    EXPECT_NE ((unsigned char) text[0], 0xef) << "no byte order mark";
    EXPECT_TRUE (text.contains ("\r\n"));
    // With each CR LF pair removed, an LF can remain only where a line ended without its CR.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "every line ends in CR LF";
    const juce::StringArray order{"\"errors\"", "\"features\"", "\"lastSendMs\"", "\"running\"", "\"pending\"",
                                  "\"attempts\"", "\"countedFiles\""};
    // Starting at -1 makes a missing member fail as well: indexOf then returns -1, which is never
    // greater than the last position.
    int at = -1;
    for (const auto& member : order)
    {
        const int next = text.indexOf (member);
        EXPECT_GT (next, at) << member;
        at = next;
    }
    EXPECT_LT (text.indexOf ("export.ableton"), text.indexOf ("plugins.tab_opened")) << "keys in ascending order";
    // The save must not leave this sibling name behind once usage.json is written.
    EXPECT_FALSE (temp.file ("usage.json.neu").exists());

    const auto loaded = sarnik::loadUsageCounters (file);
    EXPECT_EQ (loaded.errors, counters.errors);
    EXPECT_EQ (loaded.features, counters.features);
    EXPECT_EQ (loaded.lastSendMs, 1767225600123);
    EXPECT_TRUE (loaded.running);
    EXPECT_EQ (loaded.attempts, 4);
    EXPECT_EQ (loaded.countedFiles, juce::StringArray ({"abc1"}));
    ASSERT_TRUE (loaded.hasPending());
    EXPECT_EQ (loaded.pending["batchId"].toString(), "b");
    // The saved record was enabled, yet the loaded one is not: permission to count comes from
    // beginRun or setEnabled, not from the file.
    EXPECT_FALSE (loaded.enabled);
    EXPECT_FALSE (loaded.changed);

    // Without a package the member is absent.
    counters.pending = juce::var();
    // Clearing the var must remove the whole member, not write it as null.
    EXPECT_FALSE (sarnik::usageCountersText (counters).contains ("\"pending\""));
}

TEST (UsageCountersFile, AMissingFileIsAnEmptyRecordWithoutALogLine)
{
    TempFolder temp;
    LogCapture log;
    const auto loaded = sarnik::loadUsageCounters (temp.file ("usage.json"));
    EXPECT_TRUE (loaded.errors.empty() && loaded.features.empty() && loaded.countedFiles.isEmpty());
    EXPECT_EQ (loaded.lastSendMs, 0);
    EXPECT_FALSE (loaded.running || loaded.hasPending());
    // An absent file is a normal start, so it stays silent, unlike the unreadable files in the
    // next test, which log one line.
    EXPECT_TRUE (log.all().isEmpty());
}

TEST (UsageCountersFile, AnUnreadableFileStartsFreshAndTouchesNothingElse)
{
    // A parser that calls itself for each bracket would need 200000 nested calls here and could
    // exhaust the stack. Loading has to turn the text down without that.
    const juce::String deep = juce::String::repeatedString ("[", 200000) + juce::String::repeatedString ("]", 200000);
    // The run of letters alone fills usageFileLimit, and the JSON around it pushes the file over.
    // The text is otherwise well formed, so only its size can make it unreadable.
    const juce::String huge = "{\"errors\": {}, \"countedFiles\": [\""
                              + juce::String::repeatedString ("a", (int) sarnik::usageFileLimit) + "\"]}";
    // The broken text carries a complete count before it breaks off, which shows that nothing read
    // up to that point is kept. The array and the number are valid JSON but not an object, and
    // count as unreadable too.
    const std::pair<const char*, juce::String> cases[] = {
        {"empty", ""},
        {"broken", "{\"errors\": {\"app.unclean_exit\": 3"},
        {"array", "[1, 2]"},
        {"number", "17"},
        {"deeply nested", "{\"errors\": " + deep + "}"},
        {"oversized", huge},
    };
    for (const auto& [name, text] : cases)
    {
        SCOPED_TRACE (name);
        TempFolder temp;
        const auto file = temp.file ("usage.json");
        writeText (file, text);
        // A neighbour in the same folder, to show that starting fresh does not reach beyond
        // usage.json.
        writeText (temp.file ("sarnik.db"), "library");
        LogCapture log;
        const auto loaded = sarnik::loadUsageCounters (file);
        EXPECT_TRUE (loaded.errors.empty() && loaded.countedFiles.isEmpty());
        EXPECT_FALSE (loaded.running);
        // Comparing the whole log demands exactly one line for each case, not merely that the line
        // occurs.
        EXPECT_EQ (log.all(), juce::StringArray ({"Usage | usage.json not readable, starting fresh"}));
        EXPECT_EQ (file.getSize(), (juce::int64) text.getNumBytesAsUTF8()) << "the file stays until the next save";
        EXPECT_EQ (temp.file ("sarnik.db").loadFileAsString(), "library");
    }
}

TEST (UsageCountersFile, LoadingKeepsPositiveCountsAndConvertsValuesAsTheFrameworkDoes)
{
    TempFolder temp;
    const auto file = temp.file ("usage.json");
    // A list in place of the features object empties that member alone; the rest of the file still
    // loads.
    writeText (file, R"({"errors": {"a": 2, "zero": 0, "minus": -3, "text": "7 times", "yes": true, "list": [1],
                         "fraction": 2.9},
                        "features": [1, 2],
                        "lastSendMs": 1700000000000.7, "running": true, "attempts": "3",
                        "countedFiles": ["k1", 42, "k3"]})");
    const auto loaded = sarnik::loadUsageCounters (file);
    // Comparing the whole map also proves what is dropped: zero, minus and list have no positive
    // value. "7 times" gives its leading 7, true gives 1, and 2.9 loses its fraction.
    const std::map<juce::String, std::int32_t> expected{{"a", 2}, {"fraction", 2}, {"text", 7}, {"yes", 1}};
    EXPECT_EQ (loaded.errors, expected);
    EXPECT_TRUE (loaded.features.empty());
    EXPECT_EQ (loaded.lastSendMs, 1700000000000);
    EXPECT_TRUE (loaded.running);
    EXPECT_EQ (loaded.attempts, 3);
    // The number 42 is kept as the text "42" instead of being skipped, so the list keeps its
    // length and order.
    EXPECT_EQ (loaded.countedFiles, juce::StringArray ({"k1", "42", "k3"}));
}

TEST (UsageCountersFile, ANumberTooLargeKeepsItsLowBits)
{
    // A run of a hundred digits once overflowed the framework's parser; it now wraps like the rest.
    const juce::String text = R"({"errors": {"low": 4294967298, "long": )" + juce::String::repeatedString ("3", 100)
                              + R"(, "minus": -4294967295}, "lastSendMs": 18446744073709551617, "attempts": 4294967303})";
    const auto loaded = sarnik::usageCountersFromText (text.toRawUTF8(), text.getNumBytesAsUTF8());
    // 4294967298 is 2^32 + 2, so its low 32 bits are 2.
    EXPECT_EQ (loaded.errors.at ("low"), 2);
    // -4294967295 is 1 - 2^32, which leaves 1 and is kept as a positive count although the number
    // in the file is negative.
    EXPECT_EQ (loaded.errors.at ("minus"), 1);
    // This member is 64 bits wide: 18446744073709551617 is 2^64 + 1 and leaves 1. The attempts are
    // 32 bits wide, where 2^32 + 7 leaves 7.
    EXPECT_EQ (loaded.lastSendMs, 1);
    EXPECT_EQ (loaded.attempts, 7);
    // The hundred digits have no expected value of their own. Writing and reading the record again
    // must give the same map, whatever they wrapped to.
    const auto again = sarnik::usageCountersText (loaded).toStdString();
    EXPECT_EQ (sarnik::usageCountersFromText (again.data(), again.size()).errors, loaded.errors);
}

TEST (UsageCountersFile, AFractionOrExponentTooLargeKeepsItsLowBitsOrReadsAsZero)
{
    // Cast straight to an integer such values are undefined; they follow the same rule as the integers.
    const juce::String text = R"({"errors": {"five": 5e9, "big": 1e300, "small": 3.5},
                                  "lastSendMs": 1e300, "attempts": -1e300})";
    const auto loaded = sarnik::usageCountersFromText (text.toRawUTF8(), text.getNumBytesAsUTF8());
    // 5e9 - 2^32 = 705032704. As a double 1e300 is a multiple of 2^64, so its low bits are all
    // zero, and "big" is dropped like any other count of zero.
    const std::map<juce::String, std::int32_t> expected{{"five", 705032704}, {"small", 3}};
    EXPECT_EQ (loaded.errors, expected);
    EXPECT_EQ (loaded.lastSendMs, 0);
    EXPECT_EQ (loaded.attempts, 0);
}

TEST (UsageCountersFile, APackageOfAnotherSchemaIsDroppedWithItsAttemptsOnly)
{
    // One package has another schema number and one has none; both must be dropped.
    for (const char* pending : {R"({"schema": 1, "batchId": "x"})", R"({"batchId": "x"})"})
    {
        SCOPED_TRACE (pending);
        TempFolder temp;
        const auto file = temp.file ("usage.json");
        writeText (file, juce::String (R"({"errors": {"app.unclean_exit": 2}, "features": {"export.ableton": 1},)")
                             + R"("attempts": 5, "pending": )" + pending + "}");
        LogCapture log;
        const auto loaded = sarnik::loadUsageCounters (file);
        EXPECT_FALSE (loaded.hasPending());
        // The attempts belong to the package, so the 5 in the file goes with it, while the counts
        // beside it stay.
        EXPECT_EQ (loaded.attempts, 0);
        EXPECT_EQ (loaded.errors.at ("app.unclean_exit"), 2);
        EXPECT_EQ (loaded.features.at ("export.ableton"), 1);
        EXPECT_TRUE (log.contains ("Usage | old package dropped"));
    }
}

/** A counters file of n error counts, n counted files and a pending package of n counts. */
std::string largeCountersText (int n)
{
    // For n = 1 the result is {"errors": {"e0":1}, "countedFiles": ["f0"], "pending": {"schema":
    // 2, "errors": {"p0":1}}}. The prefixes e, f and p tell the three groups apart.
    std::string text = R"({"errors": {)";
    for (int i = 0; i < n; ++i)
        text += (i == 0 ? "\"e" : ",\"e") + std::to_string (i) + "\":1";
    text += R"(}, "countedFiles": [)";
    for (int i = 0; i < n; ++i)
        text += (i == 0 ? "\"f" : ",\"f") + std::to_string (i) + "\"";
    text += R"(], "pending": {"schema": 2, "errors": {)";
    for (int i = 0; i < n; ++i)
        text += (i == 0 ? "\"p" : ",\"p") + std::to_string (i) + "\":1";
    return text + "}}}";
}

/** The shortest of a few reads and saves of the text, in milliseconds. */
double fastestLoadAndSave (const std::string& text)
{
    // Other load on the machine can only lengthen a round, so the shortest one comes closest to
    // the real cost.
    double best = std::numeric_limits<double>::max();
    for (int round = 0; round < 3; ++round)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        const auto loaded = sarnik::usageCountersFromText (text.data(), text.size());
        const auto saved = sarnik::usageCountersText (loaded);
        best = std::min (best, juce::Time::getMillisecondCounterHiRes() - start);
        EXPECT_FALSE (saved.isEmpty());
    }
    return best;
}

TEST (UsageCountersFile, AFileOfManyEntriesIsReadInTimeThatGrowsWithItsSize)
{
    // Ten times the entries may take about ten times as long, never a hundred times as one
    // search of the members per member added would.
    const auto small = largeCountersText (10000);
    const auto large = largeCountersText (100000);
    // A text at or over the limit could be turned down unread, and the timing below would then
    // measure nothing.
    ASSERT_LT (large.size(), sarnik::usageFileLimit);
    LogCapture log;
    // The floor of 1 ms keeps the divisor away from zero, where timer noise would blow up the
    // ratio.
    const auto smallMs = std::max (fastestLoadAndSave (small), 1.0);
    const auto largeMs = fastestLoadAndSave (large);
    // The bound lies between the 10 of linear work and the 100 of quadratic work, with room for
    // noise on the linear side.
    EXPECT_LT (largeMs / smallMs, 35.0) << smallMs << " ms against " << largeMs << " ms";

    // What is kept is bounded: the newest counted files, as many count keys as are read,
    // and no package larger than the program ever builds.
    const auto loaded = sarnik::usageCountersFromText (large.data(), large.size());
    // Must hold before the list is indexed, at its first and last place.
    ASSERT_EQ (loaded.countedFiles.size(), sarnik::usageCountedFilesLimit);
    // The file lists f0 to f99999. With a limit of L the entries from 100000 - L on remain, so the
    // end of the list is kept.
    EXPECT_EQ (loaded.countedFiles[0], "f" + juce::String (100000 - sarnik::usageCountedFilesLimit));
    EXPECT_EQ (loaded.countedFiles[sarnik::usageCountedFilesLimit - 1], "f99999");
    EXPECT_EQ (loaded.errors.size(), (std::size_t)sarnik::usageCountKeysLimit);
    // Count keys are cut differently from counted files: the first key of the file is still there.
    EXPECT_EQ (loaded.errors.count ("e0"), 1u);
    // The package has the current schema, 2, so here its 100000 counts are the reason it is
    // dropped.
    EXPECT_FALSE (loaded.hasPending());
    EXPECT_TRUE (log.contains ("Usage | old package dropped"));
}

TEST (UsageCountersFile, ARepeatedKeyKeepsItsLastValueAndASmallPackageIsKept)
{
    const std::string text = R"({"errors": {"a": 5, "b": 1, "a": 0, "b": 3}, "attempts": 1, "attempts": 2,)"
                             R"("pending": {"schema": 2, "batchId": "x", "errors": {"a": 1}}})";
    const auto loaded = sarnik::usageCountersFromText (text.data(), text.size());
    // The last value decides before the test for a positive count: "a" ends at 0 and disappears
    // despite its earlier 5, and "b" ends at 3.
    EXPECT_EQ (loaded.errors, (std::map<juce::String, std::int32_t>{{"b", 3}}));
    EXPECT_EQ (loaded.attempts, 2);
    ASSERT_TRUE (loaded.hasPending());
    EXPECT_EQ (loaded.pending["batchId"].toString(), "x");
    EXPECT_EQ ((int)loaded.pending["errors"]["a"], 1);
}

TEST (UsageCountersFile, AFailedWriteSaysSoAndLeavesTheRecord)
{
    TempFolder temp;
    LogCapture log;
    auto counters = enabledCounters();
    counters.countError ("scan.not_written");
    // The folder does not exist, and saving reports failure instead of creating it.
    EXPECT_FALSE (saveUsageCounters (temp.file ("no-folder/usage.json"), counters));
    EXPECT_TRUE (log.contains ("Usage | usage.json not written"));
    // The flag must survive a failed save, or the record would pass for written while its counts
    // exist only in memory.
    EXPECT_TRUE (counters.changed);
    EXPECT_EQ (counters.errors.at ("scan.not_written"), 1);
}

TEST (UsageCountersFile, ASaveNeverLeavesTheFileAbsent)
{
    // A crash at any moment of a save must find the old file or the new one.
    TempFolder temp;
    const auto file = temp.file ("usage.json");
    auto counters = enabledCounters();
    // The file has to exist before the watcher starts; otherwise the time before the first save
    // would count as absence.
    ASSERT_TRUE (saveUsageCounters (file, counters));
    // Both values are shared between the two threads, so they have to be atomic.
    std::atomic<bool> done { false };
    std::atomic<int> absent { 0 };
    const auto path = file.getFullPathName().toStdString();
    std::thread watcher ([&]
                         {
                             // Asks without pause whether the path exists, so even a short gap
                             // between removing the old file and placing the new one can be
                             // caught.
                             while (!done.load())
                                 if (::access (path.c_str(), F_OK) != 0)
                                     ++absent;
                         });
    // Many saves give the watcher many chances to hit such a gap. Each one writes a new count, up
    // to the 2000 checked below.
    for (int i = 0; i < 2000; ++i)
    {
        counters.countError ("scan.not_written");
        ASSERT_TRUE (saveUsageCounters (file, counters));
    }
    // Has to come before the join, since the watcher loops until it sees the flag.
    done = true;
    watcher.join();
    EXPECT_EQ (absent.load(), 0);
    EXPECT_EQ (sarnik::loadUsageCounters (file).errors.at ("scan.not_written"), 2000);
    EXPECT_FALSE (file.getSiblingFile ("usage.json.neu").exists());
}

TEST (UsageCountersRun, BeginRunCountsAnUncleanEndOnlyWhenEnabled)
{
    UsageCounters crashed;
    // A record that still says running comes from a run that never reached noteCleanExit, and
    // beginRun counts that as an unclean end.
    crashed.running = true;
    // The last send lies a day after the start time of 5000 used below, as happens when the clock
    // is set back.
    crashed.lastSendMs = 5000 + day;
    crashed.errors["scan.not_written"] = 2;
    crashed.countedFiles.add ("k");

    UsageCounters counting;
    counting.beginRun (crashed, 5000, true);
    EXPECT_EQ (counting.errors.at ("app.unclean_exit"), 1);
    EXPECT_EQ (counting.errors.at ("scan.not_written"), 2);
    // Kept as it was, the time would hold back the next send until 5000 + 2 * day. Cut to the
    // start time, it is due at 5000 + day.
    EXPECT_EQ (counting.lastSendMs, 5000) << "a clock set back: a day from now, not two";
    EXPECT_TRUE (counting.running && counting.changed && counting.enabled);

    // The same record without consent: counts and counted files are discarded and the crash is not
    // counted, but the send time is still corrected and the run still marked.
    UsageCounters denied;
    denied.beginRun (crashed, 5000, false);
    EXPECT_TRUE (denied.errors.empty() && denied.countedFiles.isEmpty());
    EXPECT_EQ (denied.lastSendMs, 5000);
    EXPECT_TRUE (denied.running);
    // Without consent both calls leave the maps empty and do not even add a key.
    denied.countError ("scan.not_written");
    denied.countFeature ("export.ableton", 1);
    EXPECT_TRUE (denied.errors.empty() && denied.features.empty());
}

TEST (UsageCountersRun, AnUnreadableFileIsCountedOncePerKeyAndTheListKeepsTheNewest)
{
    auto counters = enabledCounters();
    counters.countFileErrors ("k0", {"scan.unreadable.ableton", "scan.reason.ableton.locked"});
    // The key is already listed, so the call adds none of its errors.
    counters.countFileErrors ("k0", {"scan.unreadable.ableton", "scan.reason.ableton.locked"});
    EXPECT_EQ (counters.errors.at ("scan.unreadable.ableton"), 1);
    EXPECT_EQ (counters.errors.at ("scan.reason.ableton.locked"), 1);
    // A new key counts its whole list: the 1 from before plus 2 makes 3.
    counters.countFileErrors ("k0-saved-again", {"scan.unreadable.ableton", "scan.unreadable.ableton"});
    EXPECT_EQ (counters.errors.at ("scan.unreadable.ableton"), 3) << "a key twice in the list counts twice";

    // Starting at 2 allows for the two keys already listed, so the loop fills the list exactly to
    // its limit without pushing one out. An empty error list still records its key.
    for (int i = 2; i < sarnik::usageCountedFilesLimit; ++i)
        counters.countFileErrors ("k" + juce::String (i), {});
    EXPECT_EQ (counters.countedFiles.size(), sarnik::usageCountedFilesLimit);
    EXPECT_EQ (counters.countedFiles[0], "k0");
    // One key over the limit pushes out k0, the oldest, and k0-saved-again moves to the front.
    counters.countFileErrors ("k-new", {});
    EXPECT_EQ (counters.countedFiles.size(), sarnik::usageCountedFilesLimit);
    EXPECT_EQ (counters.countedFiles[0], "k0-saved-again");
    counters.countFileErrors ("k0", {"scan.unreadable.ableton"});
    EXPECT_EQ (counters.errors.at ("scan.unreadable.ableton"), 4) << "the oldest key left and counts again";
}

TEST (UsageCountersRun, SendBookkeeping)
{
    auto counters = enabledCounters();
    const std::int64_t now = 100 * day;
    // Exactly one day after the last send is already due; one millisecond less, as set next, is
    // not.
    counters.lastSendMs = now - day;
    EXPECT_TRUE (counters.isSendDue (now));
    counters.lastSendMs = now - day + 1;
    EXPECT_FALSE (counters.isSendDue (now));
    // A time far in the past read from a damaged file: due, without an overflow that would say never.
    counters.lastSendMs = std::numeric_limits<std::int64_t>::min();
    EXPECT_TRUE (counters.isSendDue (now));
    // Not due by time again, so the check after setPendingPackage can succeed only because of the
    // package.
    counters.lastSendMs = now - day + 1;

    counters.countError ("app.unclean_exit");
    counters.countFeature ("export.ableton", 2);
    // A count of zero must not create a key.
    counters.countFeature ("export.reaper", 0);
    EXPECT_EQ (counters.features.count ("export.reaper"), 0u);
    auto package = juce::DynamicObject::Ptr (new juce::DynamicObject());
    package->setProperty ("schema", 2);
    counters.attempts = 3;
    // Taking on a package empties both count maps and restarts the attempts, here from 3 to 0.
    counters.setPendingPackage (package.get());
    EXPECT_TRUE (counters.isSendDue (now)) << "a pending package is always due";
    EXPECT_EQ (counters.attempts, 0);
    EXPECT_TRUE (counters.errors.empty() && counters.features.empty());

    // Outcome 2 keeps the package for another try: one attempt more, and the last send time
    // unchanged.
    counters.noteSendResult (2, now);
    EXPECT_TRUE (counters.hasPending());
    EXPECT_EQ (counters.attempts, 1);
    EXPECT_EQ (counters.lastSendMs, now - day + 1);
    // Outcomes 0 and 1 both finish the package: it is dropped, the attempts go back to 0 and the
    // time is stored.
    for (int outcome : {0, 1})
    {
        // Set anew on each pass, because the outcome before has dropped it. The attempts follow
        // afterwards, since this call resets them.
        counters.setPendingPackage (package.get());
        counters.attempts = 2;
        counters.noteSendResult (outcome, now + outcome);
        EXPECT_FALSE (counters.hasPending());
        EXPECT_EQ (counters.attempts, 0);
        EXPECT_EQ (counters.lastSendMs, now + outcome);
    }

    // Withdrawing consent empties the record but keeps the time of the last send.
    counters.setPendingPackage (package.get());
    counters.countFileErrors ("k", {"x"});
    // Cleared first, so that the flag seen below can come only from setEnabled.
    counters.changed = false;
    counters.setEnabled (false);
    EXPECT_TRUE (counters.changed);
    EXPECT_FALSE (counters.hasPending());
    EXPECT_TRUE (counters.countedFiles.isEmpty() && counters.errors.empty());
    EXPECT_EQ (counters.lastSendMs, now + 1);
    counters.setEnabled (true);
    // Only 1 ms has passed since the kept send time of now + 1, so withdrawing and granting
    // consent again does not bring the next send forward.
    EXPECT_FALSE (counters.isSendDue (now + 2));

    counters.noteCleanExit();
    EXPECT_FALSE (counters.running);
}

TEST (UsageCountersRun, ACountStopsAtTheLargestValueInsteadOfWrapping)
{
    auto counters = enabledCounters();
    // Written straight into the maps, as reaching 2147483647 by counting would take far too long.
    counters.errors["scan.not_written"] = std::numeric_limits<std::int32_t>::max();
    counters.features["export.ableton"] = std::numeric_limits<std::int32_t>::max() - 1;
    counters.countError ("scan.not_written");
    // Starts one below the largest value, so adding 5 has to stop at the limit rather than be
    // refused or wrap.
    counters.countFeature ("export.ableton", 5);
    EXPECT_EQ (counters.errors.at ("scan.not_written"), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ (counters.features.at ("export.ableton"), std::numeric_limits<std::int32_t>::max());
}

TEST (UsageConsentText, MapsTheStoredWords)
{
    EXPECT_EQ (sarnik::usageConsentFromText ("granted"), 1);
    EXPECT_EQ (sarnik::usageConsentFromText ("denied"), 2);
    // The match is exact and case-sensitive; anything else, the empty text included, reads as 0.
    for (const char* other : {"", "Granted", "yes", "1"})
        EXPECT_EQ (sarnik::usageConsentFromText (other), 0) << other;
    EXPECT_EQ (sarnik::consentName (1), "granted");
    EXPECT_EQ (sarnik::consentName (2), "denied");
    EXPECT_EQ (sarnik::consentName (0), "");
    // A number outside the known ones gets the same empty name as 0.
    EXPECT_EQ (sarnik::consentName (7), "");
}

TEST (UsageLibraryNumbers, CountsAvailableProjectsNotRemovedPerFormat)
{
    sarnik::test::StoredLibrary library;
    const auto add = [&library] (int id, const char* format, bool available, bool removed)
    {
        sarnik::test::StoredProject p (id, "/music/" + juce::String (id));
        p.format = format;
        p.available = available;
        // A project counts as removed once removedAt is set, so the others leave it untouched.
        if (removed)
            p.removedAt = 5;
        library.add (p);
    };
    add (1, "ableton", true, false);
    add (2, "ableton", true, false);
    add (3, "ableton", false, false);
    add (4, "reaper", true, true);
    add (5, "reaper", true, false);
    add (6, "", true, false);

    std::map<juce::String, int> numbers;
    // An empty result means success; otherwise the function returns a text that is not empty.
    EXPECT_EQ (sarnik::usageLibraryNumbers (library.db, numbers), "");
    // Project 3 is left out as unavailable and project 4 as removed. Project 6 has no format and
    // is counted under the empty key.
    const std::map<juce::String, int> expected{{"", 1}, {"ableton", 2}, {"reaper", 1}};
    EXPECT_EQ (numbers, expected);

    // Without this table the query must fail. The map still holds the numbers of the first call,
    // so finding it empty shows that a failure clears old results.
    library.sql ("DROP TABLE user_project_data");
    EXPECT_NE (sarnik::usageLibraryNumbers (library.db, numbers), "");
    EXPECT_TRUE (numbers.empty());
}
} // namespace
