#include "Core/Media/ProjectArchive.h"

#include "Support/TestSupport.h"
#include "Support/ZipWriter.h"

#include <gtest/gtest.h>

#include <string>

using namespace sarnik;

// Many names of one huge member would each unpack it again when the samples
// are analysed: what an archive's entries unpack is bounded per project.
TEST (ProjectArchive, entriesOpenUntilTheirSizesPassTheUnpackLimit)
{
    test::TempFolder temp;
    const std::string member (1000, 'x');
    test::ZipWriter zip;
    zip.add ("audio/a.wav", member).alias ("audio/b.wav").alias ("audio/c.wav");
    const auto file = temp.file ("song.dawproject");
    const auto bytes = zip.bytes();
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));

    const auto archive = ProjectArchive::open (file, 2500);
    ASSERT_EQ (archive->error(), "");
    for (const char* name : { "audio/a.wav", "audio/b.wav" })
    {
        const auto entry = archive->openEntry (name);
        EXPECT_EQ (entry.error, "") << name;
        EXPECT_NE (entry.stream, nullptr) << name;
    }
    const auto third = archive->openEntry ("audio/c.wav");
    EXPECT_EQ (third.error, "the archive unpacks more than Sarnik reads from one project");
    EXPECT_EQ (third.stream, nullptr);
    // A missing name says so and costs nothing.
    EXPECT_EQ (archive->openEntry ("audio/none.wav").error, "the archive does not contain this entry");
}
