#include "Core/Media/ProjectArchive.h"

#include "Core/Media/SampleFormats.h"
#include "Support/TestSupport.h"
#include "Support/ZipWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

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

// A member whose local header claims 65535 bytes of extra field starts its data
// past the end of the file: its stream gives nothing, and must say it has
// ended, or a decoder waiting for the end asks again for ever and stops the scan.
TEST (ProjectArchive, aMemberWhoseDataLiesPastTheEndOfTheFileEndsItsStream)
{
    struct Case
    {
        const char* container;
        const char* member;
    };
    const Case cases[] = {
        { "song.dawproject", "audio/a.flac" },
        { "song.dawproject", "audio/a.mp3" },
        { "song.dawproject", "audio/a.ogg" },
        { "Song.xrns", "SampleData/Instrument00 (Kick)/Sample00 (Kick).flac" },
    };
    for (const auto& c : cases)
    {
        test::TempFolder temp;
        auto bytes = test::ZipWriter().add ("project.xml", "<Project/>", true).add (c.member, std::string (4096, 'x'), true).bytes();
        // The first copy of the name is the one in the member's local header, 30 bytes after its start.
        const auto header = bytes.find (c.member) - 30;
        ASSERT_EQ (bytes.compare (header, 4, "PK\x03\x04"), 0) << c.member;
        bytes[header + 28] = '\xFF';
        bytes[header + 29] = '\xFF';
        const auto file = temp.file (c.container);
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));

        const auto archive = ProjectArchive::open (file);
        auto entry = archive->openEntry (c.member);
        ASSERT_NE (entry.stream, nullptr) << c.member;
        char buffer[64];
        EXPECT_EQ (entry.stream->read (buffer, (int) sizeof (buffer)), 0) << c.member;
        EXPECT_TRUE (entry.stream->isExhausted()) << c.member;

        // The decoders give up at once; a regression fails here instead of hanging the tests
        // (the thread that would spin is left behind).
        auto outcome = std::make_shared<std::atomic<int>> (-1);
        std::thread (
            [outcome, media = archive->openEntry (c.member)]() mutable
            {
                const auto formats = makeSampleFormatManager();
                const std::unique_ptr<juce::AudioFormatReader> reader (formats->createReaderFor (std::move (media.stream)));
                *outcome = reader != nullptr ? 1 : 0;
            })
            .detach();
        const auto end = juce::Time::getMillisecondCounterHiRes() + 10000;
        while (outcome->load() < 0 && juce::Time::getMillisecondCounterHiRes() < end)
            juce::Thread::sleep (2);
        EXPECT_EQ (outcome->load(), 0) << c.member << ": -1 is a decoder that never returned";
    }
}
