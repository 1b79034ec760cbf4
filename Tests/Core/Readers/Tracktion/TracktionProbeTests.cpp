// The copies the folder scan passes by: an edit in an "Imported" folder, in
// any letter case of its extension; an empty edit elsewhere is no copy.

#include "Core/Readers/Tracktion/TracktionProbe.h"

#include "Core/Update/Scan/UpdateFixtures.h"

#include <gtest/gtest.h>

using namespace sarnik;
using sarnik::test::TempFolder;
using sarnik::test::writeBytes;

TEST (TracktionProbe, anEditInAnImportedFolderIsACopy)
{
    TempFolder temp;
    writeBytes (temp.file ("Edits/Imported/e.TRKEDIT"), "x");
    writeBytes (temp.file ("Edits/e.trkedit"), "x");
    EXPECT_TRUE (isImportedTracktionEdit (temp.file ("Edits/Imported/e.TRKEDIT")));
    EXPECT_FALSE (isImportedTracktionEdit (temp.file ("Edits/e.trkedit")));
    writeBytes (temp.file ("Edits/empty.tracktionedit"), "");
    EXPECT_FALSE (isImportedTracktionEdit (temp.file ("Edits/empty.tracktionedit")));
}
