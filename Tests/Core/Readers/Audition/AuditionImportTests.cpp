// Audition sessions through the whole import and the library read: the
// search for source files (relative and absolute paths, the session's folder,
// case and length), a session rate that gives no length test, the failures,
// and a ".sesx" and a ".ses" session stored with their counts, a second read
// reading nothing.

#include "Core/Readers/Audition/AuditionImport.h"

#include "Core/Readers/Audition/AuditionTestSessions.h"
#include "Core/Readers/Common/ImportPipeline.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Readers/Common/ScanHarness.h"
#include "Core/Update/Scan/ImportErrorTexts.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using namespace auditiontest;
using test::TempFolder;
using test::wavFile;
using test::writeText;

// Builds a small session with one track, 120 beats per minute and a 4/4 metre. The clips go inside
// the track, the extra text inside the session after the tracks, and the files outside the
// session. Nothing is escaped, so the arguments must already be well-formed XML.
std::string sesxText (const std::string& clips, const std::string& files, const std::string& rate = "44100",
                      const std::string& extra = "")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE sesx>\n<sesx version=\"1.9\"><session sampleRate=\"" +
           rate +
           "\" appVersion=\"12.0\"><sessionState><timeFormatState beatsPerMinute=\"120\" beatsPerBar=\"4\" "
           "noteLength=\"4\"/></sessionState><tracks><audioTrack id=\"t1\"><trackParameters><name>Drums</name>"
           "</trackParameters>" +
           clips + "</audioTrack></tracks>" + extra + "</session><files>" + files + "</files></sesx>";
}

// The source always starts at 0, so the last argument is also the number of samples the file must
// hold. If it equals end minus start, the clip is not stretched.
std::string audioClip (const std::string& file, int start, int end, int out)
{
    return "<audioClip fileID=\"" + file + "\" startPoint=\"" + std::to_string (start) + "\" endPoint=\"" +
           std::to_string (end) + "\" sourceInPoint=\"0\" sourceOutPoint=\"" + std::to_string (out) + "\"/>";
}

// Gives "none" both for a clip that does not exist and for one without content. A source that was
// not found can thus be compared as text, and a clip list that is too short fails the comparison
// instead of being read past its end.
std::string contentPath (const Project& project, std::size_t clip)
{
    return clip < project.clips.size() && !project.clips[clip].contents.empty()
               ? project.clips[clip].contents[0].filePath
               : std::string ("none");
}

// The write is checked with EXPECT because ASSERT returns without a value and does not compile in
// a function that returns one. The error stays in the result, so the same helper serves the tests
// of success and of failure.
ScanResult importText (const juce::File& file, const std::string& text)
{
    EXPECT_TRUE (writeText (file, text));
    ScanResult result;
    importAuditionSession (result, file, nullptr, nullptr, {});
    return result;
}

TEST (AuditionImport, sourceFilesAreFoundStepByStepWithTheirLength)
{
    TempFolder folder;
    // 441000 frames at 44100 are ten seconds, enough for every clip below, so that only the tom
    // file can fail for its length.
    const auto ten = wavFile (441000, 1, 44100);
    ASSERT_TRUE (writeText (folder.file ("S/Audio/kick.wav"), ten));
    ASSERT_TRUE (writeText (folder.file ("S/Deep/er/snare.wav"), ten));
    ASSERT_TRUE (writeText (folder.file ("S/A/hat.wav"), ten));
    ASSERT_TRUE (writeText (folder.file ("S/B/hat.wav"), ten));
    ASSERT_TRUE (writeText (folder.file ("S/Short/tom.wav"), wavFile (418950, 1, 44100)));
    ASSERT_TRUE (writeText (folder.file ("S/Case/Ride.wav"), ten));
    // Each file stands for one step of the search. Kick is found by its relative path. Snare has
    // only an old Windows path, so its bare name is searched below the session's folder. Hat
    // exists in two folders and neither may be picked. Tom is found but too short, and ride
    // differs in case.
    const auto files = "<file id=\"1\" relativePath=\"Audio/kick.wav\" absolutePath=\"/gone/kick.wav\"/>"
                       "<file id=\"2\" relativePath=\"\" absolutePath=\"D:\\Old\\snare.wav\"/>"
                       "<file id=\"3\" relativePath=\"hat.wav\"/>"
                       "<file id=\"4\" relativePath=\"tom.wav\"/>"
                       "<file id=\"5\" relativePath=\"ride.wav\"/>";
    const auto clips = audioClip ("1", 0, 44100, 44100) + audioClip ("2", 0, 44100, 44100) +
                       audioClip ("3", 0, 44100, 44100) + audioClip ("4", 0, 441000, 441000) +
                       audioClip ("5", 0, 44100, 44100);
    const auto result = importText (folder.file ("S/Song.sesx"), sesxText (clips, files));
    ASSERT_EQ (result.error, juce::String());
    const auto& project = result.project;
    ASSERT_EQ (project.clips.size(), 5u);
    const auto root = folder.file ("S").getFullPathName().toStdString();
    EXPECT_EQ (contentPath (project, 0), root + "/Audio/kick.wav");
    EXPECT_EQ (contentPath (project, 1), root + "/Deep/er/snare.wav");
    EXPECT_EQ (contentPath (project, 2), "none");
    // 9.5 seconds of a file that ten seconds of clips play from.
    EXPECT_EQ (contentPath (project, 3), "none");
    // Ride.wav does not answer for ride.wav.
    EXPECT_EQ (contentPath (project, 4), "none");
    // The findings are stored as JSON text, so code and detail are searched together to tie the
    // count to its code. The ambiguous one is hat; the two without a source are tom and ride.
    EXPECT_NE (project.importFindings.find ("\"code\":\"audition_audio_mehrdeutig\",\"detail\":\"1\""),
               std::string::npos);
    EXPECT_NE (project.importFindings.find ("\"code\":\"audition_audio_ohne_tonquelle\",\"detail\":\"2\""),
               std::string::npos);
    // Hat, tom and ride: an ambiguous source counts as missing just like one that was not found.
    EXPECT_EQ (project.missingSamples.size(), 3u);

    // Five references, one listing of the session's folder, taken from the scan's context.
    ScanContext context;
    ScanResult shared;
    importAuditionSession (shared, folder.file ("S/Song.sesx"), nullptr, nullptr, {}, &context);
    EXPECT_EQ (context.listingsMade(), 1);
    EXPECT_EQ (contentPath (shared.project, 1), root + "/Deep/er/snare.wav");
}

// A session laid out as Audition writes it: a muted track that plays into a
// bus, and markers in the compact XMP form inside a CDATA section.
TEST (AuditionImport, aSessionAsAuditionWritesItKeepsMuteAndMarkers)
{
    TempFolder folder;
    // 88200 frames are exactly what the clip below plays, so the file passes the length test with
    // nothing to spare.
    ASSERT_TRUE (writeText (folder.file ("S/Song_Recorded/kick.wav"), wavFile (88200, 2, 44100)));
    // The component is powered in both states. Only the parameter value tells a muted track from
    // one that is not, so a reader that looked at "powered" would mute the bus as well.
    const auto mute = [] (const char* on)
    {
        return std::string ("<component componentID=\"Audition.Mute\" id=\"trackMute\" name=\"Mute\" powered=\"true\">"
                            "<parameter index=\"0\" name=\"mute\" parameterValue=\"") +
               on + "\"/></component>";
    };
    // Differs from the short sessions of the other tests where a reader could depend on the form:
    // the tempo comes after the tracks, marker values are attributes instead of child elements,
    // and many attributes surround the ones that are needed. The track's output names the bus by
    // id, and the bus names the master.
    const auto text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n<!DOCTYPE sesx>\n<sesx version=\"1.9\">\n"
        "  <session appBuild=\"13.0.0.519\" appVersion=\"13.0\" audioChannelType=\"stereo\" bitDepth=\"32\" "
        "duration=\"441000\" sampleRate=\"44100\">\n    <name>Song.sesx</name>\n    <tracks>\n"
        "      <audioTrack automationLaneOpenState=\"false\" id=\"10001\" index=\"1\" select=\"true\" visible=\"true\">"
        "<trackParameters trackHeight=\"134\" trackHue=\"-1\" trackMinimized=\"false\"><name>Drums</name>"
        "</trackParameters><trackAudioParameters audioChannelType=\"stereo\" automationMode=\"1\" monitoring=\"false\" "
        "recordArmed=\"false\" solo=\"false\" soloSafe=\"true\"><trackOutput outputID=\"10003\" type=\"trackID\"/>"
        "<trackInput inputID=\"-1\"/>" + mute ("1") +
        "</trackAudioParameters><audioClip clipAutoCrossfade=\"true\" endPoint=\"132300\" fileID=\"0\" hue=\"-1\" "
        "id=\"0\" lockedInTime=\"false\" looped=\"false\" name=\"kick\" offline=\"false\" select=\"false\" "
        "sourceInPoint=\"0\" sourceOutPoint=\"88200\" startPoint=\"44100\" zOrder=\"0\"/></audioTrack>\n"
        "      <busTrack id=\"10003\" index=\"2\"><trackParameters><name>Bus A</name></trackParameters>"
        "<trackAudioParameters><trackOutput outputID=\"10000\" type=\"trackID\"/>" + mute ("0") +
        "</trackAudioParameters></busTrack>\n"
        "      <masterTrack id=\"10000\" index=\"3\"><trackParameters><name>Master</name></trackParameters>"
        "</masterTrack>\n    </tracks>\n"
        "    <sessionState ctiPosition=\"0\"><timeFormatState beatsPerBar=\"4\" beatsPerMinute=\"120\" "
        "noteLength=\"4\"/></sessionState>\n    <clipGroups/>\n"
        "    <xmpMetadata><![CDATA[<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Adobe XMP Core 5.6-c148\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
        "xmlns:xmpDM=\"http://ns.adobe.com/xmp/1.0/DynamicMedia/\"><xmpDM:Tracks><rdf:Bag><rdf:li "
        "xmpDM:trackName=\"CuePoint Markers\" xmpDM:trackType=\"Cue\" xmpDM:frameRate=\"f44100\"><xmpDM:markers>"
        "<rdf:Seq><rdf:li xmpDM:startTime=\"88200\" xmpDM:name=\"Verse\"/></rdf:Seq></xmpDM:markers></rdf:li>"
        "</rdf:Bag></xmpDM:Tracks></rdf:Description></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>]]></xmpMetadata>\n"
        "  </session>\n  <files>\n    <file absolutePath=\"C:/Users/me/Documents/Song_Recorded/kick.wav\" id=\"0\" "
        "mediaBuffer=\"false\" relativePath=\"Song_Recorded/kick.wav\"/>\n  </files>\n</sesx>\n";
    const auto result = importText (folder.file ("S/Song.sesx"), text);
    ASSERT_EQ (result.error, juce::String());
    const auto& project = result.project;
    // Only the audio track becomes a track. The bus and the master are the two channels checked
    // below.
    ASSERT_EQ (project.tracks.size(), 1u);
    EXPECT_EQ (project.tracks[0].name, OptionalText ("Drums"));
    EXPECT_EQ (project.tracks[0].muted, OptionalText ("true"));
    // The destination is the output id 10003 behind the prefix that channel ids carry, so it
    // matches the id of the bus.
    EXPECT_EQ (project.tracks[0].destination, OptionalText ("audition_channel_10003"));
    ASSERT_EQ (project.channels.size(), 2u);
    // Compares for "not true", so a missing value passes as well as an explicit "false".
    EXPECT_NE (project.channels[0].muted, OptionalText ("true"));
    ASSERT_EQ (project.markers.size(), 1u);
    // Two seconds at 120 beats per minute.
    EXPECT_EQ (project.markers[0].time, "4");
    EXPECT_EQ (project.markers[0].name, OptionalText ("Verse"));
    EXPECT_EQ (contentPath (project, 0), folder.file ("S/Song_Recorded/kick.wav").getFullPathName().toStdString());
    // Searches for the start of the code, so any finding about markers fails the test, and the
    // message then shows all findings.
    EXPECT_EQ (project.importFindings.find ("audition_marker"), std::string::npos) << project.importFindings;
}

TEST (AuditionImport, theLengthTestNeedsASessionRateAboveZero)
{
    // 418950 frames at 44100 are 9.5 seconds. A need of 441000 session samples is ten seconds and
    // fails, a need of exactly 418950 passes, and a need of 0 is met by any length.
    const AudioHeader nineAndAHalf{"wav", "pcm", 418950, 1, 44100, 16};
    EXPECT_FALSE (auditionLengthSuffices (nineAndAHalf, 441000, 44100));
    EXPECT_TRUE (auditionLengthSuffices (nineAndAHalf, 418950, 44100));
    EXPECT_TRUE (auditionLengthSuffices (nineAndAHalf, 0, 44100));
    // Without a positive session rate the needed samples cannot be turned into seconds. The test
    // then lets the file pass, since nothing shows that it is too short.
    for (const std::int64_t rate : {0, -1})
        EXPECT_TRUE (auditionLengthSuffices (nineAndAHalf, 441000, rate)) << rate;
    // A file without a rate has no known length, so it fails even when a single sample is needed.
    // The unknown rate counts against the file here, but not when it is the session's.
    const AudioHeader noRate{"wav", "pcm", 418950, 1, 0, 16};
    EXPECT_FALSE (auditionLengthSuffices (noRate, 1, 44100));
}

TEST (AuditionImport, failuresNameTheirStep)
{
    TempFolder folder;
    // Well-formed XML with another root and text that is no XML give different messages behind the
    // same prefix, so the failing step can be read from the text.
    EXPECT_EQ (importText (folder.file ("a.sesx"), "<other/>").error,
               "Audition-Sitzung nicht lesbar: not an Audition session");
    EXPECT_EQ (importText (folder.file ("b.sesx"), "junk").error,
               "Audition-Sitzung nicht lesbar: Audition session not readable");
    // A .ses file is always read as a binary session, also when it holds XML.
    EXPECT_EQ (importText (folder.file ("c.SES"), sesxText ("", "")).error,
               "Audition-Sitzung nicht lesbar: not an Audition session");
    // Reads the junk file written above through the general entry for project files. The reader's
    // German text must be recognised there and turned into the English message for the user, and
    // the error must be classed as one of the reader.
    const auto scanned = scanProjectFile (folder.file ("b.sesx"), nullptr, nullptr, {});
    EXPECT_EQ (importErrorText (scanned.error),
               juce::String ("Adobe Audition file not readable: the Adobe Audition session could not be read"));
    EXPECT_EQ (classifyScanError (scanned.error), "reader");
}

TEST (AuditionImport, aLibraryReadStoresBothFormsAndASecondReadReadsNothing)
{
    TempFolder music;
    ASSERT_TRUE (writeText (music.file ("X/kick.wav"), wavFile (44100, 1, 44100)));
    // One marker at frame 44100 of 44100 a second, this time with its values as child elements.
    const auto xmp =
        "<xmpMetadata><![CDATA[<?xpacket begin=\"\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><xmpDM:Tracks>"
        "<rdf:Bag><rdf:li><xmpDM:frameRate>f44100</xmpDM:frameRate><xmpDM:markers><rdf:Seq><rdf:li>"
        "<xmpDM:startTime>44100</xmpDM:startTime><xmpDM:name>Drop</xmpDM:name></rdf:li></rdf:Seq>"
        "</xmpDM:markers></rdf:li></rdf:Bag></xmpDM:Tracks></x:xmpmeta><?xpacket end=\"w\"?>]]></xmpMetadata>";
    // Two clips of one second each play the same file, which is exactly one second long.
    ASSERT_TRUE (writeText (music.file ("X/Mix.sesx"),
                            sesxText (audioClip ("1", 0, 44100, 44100) + audioClip ("1", 88200, 132300, 44100),
                                      "<file id=\"1\" relativePath=\"kick.wav\"/>", "44100", xmp)));
    // The length 10 is given explicitly so that the zero byte after the nine characters of "Cool
    // Edit" stays in the chunk; a plain literal would end before it. The audio path does not exist
    // in the test folder, and the session still has to be stored.
    const auto ses = sesFile (chunk ("vers", std::string ("Cool Edit\0", 10)) + chunk ("hdr ", u32 (44100)) +
                              chunk ("tmpo", f64 (100.0)) + wav (1, "C:\\Audio\\loop.wav") +
                              chunk ("trks", tracks ({"One", "Two"})) +
                              chunk ("blk ", blocks ({{0, 44100, 1, 1, 1, 0}, {44100, 44100, 2, 1, 2, 0}})) +
                              chunk ("cues", cues ({{22050, 0, "Cue"}})));
    ASSERT_TRUE (writeText (music.file ("Y/Old.ses"), ses));

    test::ageFiles (music.folder);
    test::ScanHarness harness;
    const auto first = harness.read (music.folder);
    EXPECT_EQ (first.found, 2);
    EXPECT_EQ (first.read, 2) << test::ScanHarness::messages (first);
    EXPECT_EQ (first.failed, 0) << test::ScanHarness::messages (first);
    // One track from the XML session and two from the binary one. The clips below are two and two,
    // the markers one and one, so a session that lost its content would show in the sums.
    EXPECT_EQ (first.tracksTotal, 3);
    EXPECT_EQ (harness.queryInt ("SELECT count(*) FROM clips"), 4);
    EXPECT_EQ (harness.queryInt ("SELECT count(*) FROM markers"), 2);
    // Both forms are stored under the same source format, so the format does not tell them apart.
    EXPECT_EQ (harness.queryInt ("SELECT count(*) FROM projects WHERE source_format = 'audition'"), 2);

    // The same harness reads the untouched folder again, so this read meets what the first one
    // stored. Both files must be counted as unchanged and not opened as sessions again.
    const auto second = harness.read (music.folder);
    EXPECT_EQ (second.read, 0);
    EXPECT_EQ (second.unchanged, 2);
}
} // namespace
} // namespace sarnik
