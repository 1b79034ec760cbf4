// The head check of the folder scan: a module stays, bytes libopenmpt rejects
// do not, and a module that cannot be opened is left to its reader.

#include "Core/Readers/Tracker/TrackerProbe.h"
#include "Core/Readers/Tracker/TrackerRecognition.h"

#include "Core/Update/Scan/UpdateFixtures.h"

#include <gtest/gtest.h>

using namespace sarnik;
using sarnik::test::TempFolder;
using sarnik::test::writeBytes;

// Nothing is written under this name, so the path leads to no file. The test has no build
// condition: the answer must be the same with and without libopenmpt.
TEST (TrackerProbe, aModuleThatCannotBeOpenedIsKeptForItsReader)
{
    TempFolder temp;
    // A module that cannot be opened stays: its reader reports it.
    EXPECT_FALSE (failsTrackerHeadCheck (temp.file ("missing.mod")));
}

TEST (TrackerProbe, aModuleWhoseHeadLibopenmptRejectsIsDropped)
{
#if ! defined(SARNIK_HAVE_LIBOPENMPT)
    GTEST_SKIP() << "built without libopenmpt: every module is kept for its reader";
#else
    TempFolder temp;
    // Exactly a MOD header and nothing more: the "M.K." mark at offset 1080 ends at 1084. The
    // check must accept it without any pattern or sample data behind it.
    std::string module (1084, '\0');
    module.replace (1080, 4, "M.K.");
    writeBytes (temp.file ("good.mod"), module);
    // Longer than the 1084 bytes above, so it is not refused merely for being short.
    writeBytes (temp.file ("bad.mod"), std::string (2048, 'x'));
    EXPECT_FALSE (failsTrackerHeadCheck (temp.file ("good.mod")));
    EXPECT_TRUE (failsTrackerHeadCheck (temp.file ("bad.mod")));
#endif
}

TEST (TrackerProbe, anOldMedSongIsNamedAsSuch)
{
#if !defined(SARNIK_HAVE_LIBOPENMPT)
    GTEST_SKIP() << "built without libopenmpt: every module is kept for its reader";
#else
    TempFolder temp;
    // The fourth byte decides: 2, 3 and 4 get the message about the old format, while 9 and the
    // "I" of "MEDIUM" get the general one.
    const struct
    {
        const char* name;
        std::string head;
        // The literals are split before "ck" because c is a hex digit and would be read as part of
        // the \xBC escape.
        const char* refusal;
    } cases[] = {
        {"med2.med", std::string ("MED\x02", 4), "Tracker-Datei nicht lesbar: altes MED-Format"},
        {"med3.med", std::string ("MED\x03", 4), "Tracker-Datei nicht lesbar: altes MED-Format"},
        {"med4.med", std::string ("MED\x04", 4), "Tracker-Datei nicht lesbar: altes MED-Format"},
        {"med9.med", std::string ("MED\x09", 4),
         "Tracker-Datei nicht lesbar: Kein Tracker-St\xC3\xBC"
         "ck"},
        {"text.med", "MEDIUM",
         "Tracker-Datei nicht lesbar: Kein Tracker-St\xC3\xBC"
         "ck"},
    };
    for (const auto& c : cases)
    {
        writeBytes (temp.file (c.name), c.head + std::string (2044, 'x'));
        const auto* refusal = trackerHeadRefusal (temp.file (c.name));
        ASSERT_NE (refusal, nullptr) << c.name;
        EXPECT_STREQ (refusal, c.refusal) << c.name;
        const auto bytes = c.head + std::string (2044, 'x');
        // The full check, given the same bytes, must refuse with the same words. Its message comes
        // without the prefix, so the prefix is added here.
        EXPECT_EQ (juce::String::fromUTF8 (refusal),
                   "Tracker-Datei nicht lesbar: " +
                       juce::String::fromUTF8 (checkTrackerModule (bytes.data(), bytes.size()).message.c_str()))
            << c.name;
    }
#endif
}
