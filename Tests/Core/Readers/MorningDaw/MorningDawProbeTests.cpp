// The content test of the folder scan: only ".mdproject" files are looked at,
// and one that cannot be read fails.

#include "Core/Readers/MorningDaw/MorningDawProbe.h"

#include "Core/Update/Scan/UpdateFixtures.h"

#include <gtest/gtest.h>

using namespace sarnik;
using sarnik::test::TempFolder;
using sarnik::test::writeBytes;

TEST (MorningDawProbe, onlyMdprojectFilesAreLookedAt)
{
    TempFolder temp;
    writeBytes (temp.file ("dp/ten.dp"), std::string ("\x08\x01MolbTarn", 10));
    EXPECT_FALSE (failsMorningDawCheck (temp.file ("dp/ten.dp")));
    EXPECT_TRUE (failsMorningDawCheck (temp.file ("md/missing.mdproject")));
}
