// The head check of the folder scan: a module stays, bytes libopenmpt rejects
// do not, and a module that cannot be opened is left to its reader.

#include "Core/Readers/Tracker/TrackerProbe.h"

#include "Core/Update/Scan/UpdateFixtures.h"

#include <gtest/gtest.h>

using namespace sarnik;
using sarnik::test::TempFolder;
using sarnik::test::writeBytes;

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
    std::string module (1084, '\0');
    module.replace (1080, 4, "M.K.");
    writeBytes (temp.file ("good.mod"), module);
    writeBytes (temp.file ("bad.mod"), std::string (2048, 'x'));
    EXPECT_FALSE (failsTrackerHeadCheck (temp.file ("good.mod")));
    EXPECT_TRUE (failsTrackerHeadCheck (temp.file ("bad.mod")));
#endif
}
