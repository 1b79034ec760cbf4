// The signature test of the folder scan: ten bytes decide, nine are too few,
// and a file that is not there fails.

#include "Core/Readers/DigitalPerformer/DigitalPerformerProbe.h"

#include "Core/Update/Scan/UpdateFixtures.h"

#include <gtest/gtest.h>

using namespace sarnik;
using sarnik::test::TempFolder;
using sarnik::test::writeBytes;

TEST (DigitalPerformerProbe, theFirstTenBytesDecide)
{
    TempFolder temp;
    writeBytes (temp.file ("dp/nine.dp"), std::string ("\x08\x01MolbTar", 9));
    writeBytes (temp.file ("dp/ten.dp"), std::string ("\x08\x01MolbTarn", 10));
    EXPECT_TRUE (failsDigitalPerformerCheck (temp.file ("dp/nine.dp")));
    EXPECT_FALSE (failsDigitalPerformerCheck (temp.file ("dp/ten.dp")));
    EXPECT_TRUE (failsDigitalPerformerCheck (temp.file ("dp/missing.perf")));
}
