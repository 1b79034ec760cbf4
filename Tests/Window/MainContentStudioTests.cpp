// The main content's filter studio tab: the tab view stands behind the tab bar,
// loads when first shown, and its empty tab leads to the library's import; its
// patterns play through the window's clip player and its committed searches are kept;
// a place of the dock opens its project there and the way back returns to the studio;
// its tiles drag out and save as files through the window's file export; a chosen
// sample lists the samples that sound like it, and the pattern chosen on opening
// lists its similar clips once the rest of the load is there; another pass refills
// the tile records the view holds; a sample its archive lacks says so in the dock in
// the user's language.

#include "Tests/UI/InterfaceLanguage.h"
#include "App/Shell/UiLanguage.h"
#include "Core/Database/LibraryStore.h"
#include "Core/Platform/MessageDispatch.h"
#include "Support/TestSupport.h"
#include "Support/WindowPump.h"
#include "Tests/UI/ViewShots.h"
#include "Tests/Window/ContentRig.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "App/FilterStudio/FilterStudioController.h"
#include "App/Commands/CommandTable.h"
#include "Window/FileExport.h"
#include "Window/MainContentCommands.h"
#include "Window/MainContent.h"
#include "Window/ProjectHost.h"
#include "Window/ProjectPlayback.h"

#include <gtest/gtest.h>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cstdlib>

namespace sarnik
{
TEST (MainContentStudio, TheStudioTabShowsTheStudioViewAndItsEmptyTabImports)
{
    test::TempFolder folder;
    const auto data = folder.file ("data");
    LibraryStore store {data};
    RecordingPlatformShell shell {data};
    MainContent content (store, shell, false);
    content.setSize (1100, 700);

    auto& studio = content.filterStudio();
    EXPECT_FALSE (studio.isVisible());
    content.mainTabs().setCurrentTab (1);
    EXPECT_TRUE (studio.isVisible());
    EXPECT_FALSE (content.libraryView().isVisible());
    EXPECT_EQ (studio.getWidth(), 1100);
    EXPECT_GE (studio.loadingSince(), 0.0) << "the first showing loads the studio's data";
    EXPECT_FALSE (studio.dock().isVisible()) << "no dock while loading";
    EXPECT_FALSE (studio.addProjectsButton().isVisible());

    // The empty tab's button leads to the library's import.
    ASSERT_TRUE (studio.onAddProjects != nullptr);
    studio.onAddProjects();
    EXPECT_EQ (content.mainTabs().getCurrentTab(), 0);
    EXPECT_TRUE (content.libraryView().importDialog().isVisible());
}
namespace
{
/** A library with the Live 8 set read into it and the studio tab shown, its tiles loaded; with
    audio the players use an offline device, without it the system's (none on a machine without
    a sound card). */
class StudioOnSet : public test::ContentRig
{
public:
    explicit StudioOnSet (bool withAudio)
    {
        if (withAudio)
            setenv ("SARNIK_AUDIO_OFFLINE", "1", 1);
        music.file ("sets").createDirectory();
        if (! fixture.existsAsFile())
            return;
        EXPECT_TRUE (fixture.copyFileTo (music.file ("sets/live8.als")));
        openContent();
        if (! readFolders ({music.folder}))
            return;
        content->mainTabs().setCurrentTab (1);
        loaded = until ([&] { return patternTile() > 0; });
    }

    ~StudioOnSet()
    {
        close();
        unsetenv ("SARNIK_AUDIO_OFFLINE");
    }

    /** The first pattern tile (a positive key), 0 while there is none. */
    std::int64_t patternTile() const
    {
        for (const auto& tile : content->filterStudio().tiles().items())
            if (tile.id > 0)
                return tile.id;
        return 0;
    }

    const juce::File fixture = juce::File (SARNIK_FIXTURES_DIR).getChildFile ("ableton/live8-patch-markers-auto.als");
    bool loaded = false;
};
} // namespace

namespace
{
/** A sine of the pitch, 1.5 s, as a 16-bit WAV at 44.1 kHz. */
bool writeTone (const juce::File& file, double hertz)
{
    juce::WavAudioFormat wav;
    auto out = file.createOutputStream();
    if (out == nullptr)
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (out.get(), 44100.0, 1, 16, {}, 0));
    if (writer == nullptr)
        return false;
    out.release();
    juce::AudioBuffer<float> buffer (1, 66150);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * hertz * i / 44100.0));
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

/** The project document as a DAWproject file. */
bool writeDawproject (const juce::File& file, const juce::String& xml)
{
    juce::ZipFile::Builder zip;
    zip.addEntry (new juce::MemoryInputStream (xml.toRawUTF8(), xml.getNumBytesAsUTF8(), true), 9, "project.xml", {});
    juce::FileOutputStream out (file);
    return out.openedOk() && zip.writeToStream (out, nullptr);
}

/** A DAWproject whose one audio track plays the files one after the other. */
bool writeTonesProject (const juce::File& file, const std::vector<juce::File>& sounds)
{
    juce::String clips;
    for (std::size_t i = 0; i < sounds.size(); ++i)
        clips << "<Clip time=\"" << (int) i * 4 << "\" duration=\"4\"><Audio duration=\"1.5\" channels=\"1\" "
              << "sampleRate=\"44100\"><File path=\"" << sounds[i].getFullPathName() << "\" external=\"true\"/></Audio></Clip>";
    const juce::String xml = "<Project version=\"1.0\"><Application name=\"Test DAW\" version=\"2.1\"/>"
                             "<Structure><Track id=\"t1\" name=\"Audio\" contentType=\"audio\"><Channel id=\"c1\"/></Track>"
                             "</Structure><Arrangement><Lanes timeUnit=\"beats\"><Lanes track=\"t1\"><Clips>"
                             + clips + "</Clips></Lanes></Lanes></Arrangement></Project>";
    return writeDawproject (file, xml);
}

/** Samples/tone440.wav, tone466.wav and tone880.wav and Tones.dawproject that plays them. */
bool writeThreeTones (test::TempFolder& music)
{
    std::vector<juce::File> tones;
    for (const double hertz : {440.0, 466.0, 880.0})
    {
        tones.push_back (music.file ("Samples/tone" + juce::String ((int) hertz) + ".wav"));
        tones.back().getParentDirectory().createDirectory();
        if (! writeTone (tones.back(), hertz))
            return false;
    }
    return writeTonesProject (music.file ("Tones.dawproject"), tones);
}
} // namespace

namespace
{
/** The projects the test writes into the music folder, read into a library in the main
    content, with the studio tab shown. */
class StudioOnFolder : public test::ContentRig
{
public:
    /** False when the library does not open or its read does not end. */
    bool readAndShowStudio()
    {
        if (! openContent() || ! readFolders ({music.folder}))
            return false;
        content->mainTabs().setCurrentTab (1);
        return true;
    }

    /** The three tones read and the studio ready, showing files. */
    bool showThreeTonesAsFiles()
    {
        if (! writeThreeTones (music) || ! readAndShowStudio()
            || ! until ([&] { return content->studioController() != nullptr && content->studioController()->isReady(); }))
            return false;
        content->filterStudio().onFilterChoice (3, 1);
        return true;
    }
};
} // namespace

TEST (MainContentStudio, AChosenSampleListsTheSamplesThatSoundLikeIt)
{
    StudioOnFolder set;
    ASSERT_TRUE (set.showThreeTonesAsFiles()) << set.log.all().joinIntoString ("\n");
    auto& studio = set.content->filterStudio();
    const auto fileTile = [&]
    {
        for (const auto& tile : studio.tiles().items())
            if (tile.isFile && tile.fileName == "tone440.wav")
                return tile.id;
        return std::int64_t (0);
    };
    ASSERT_TRUE (set.until ([&] { return fileTile() != 0; })) << set.log.all().joinIntoString ("\n");

    studio.onTileSelected (fileTile(), false);
    EXPECT_TRUE (set.until ([&] { return ! studio.dock().similarBusy(); }, 10000)) << "still searching";
    juce::StringArray listed;
    for (const auto& item : studio.dock().similarItems())
        listed.add (item.title);
    EXPECT_TRUE (listed.contains ("tone466.wav")) << listed.joinIntoString (", ") << " | " << studio.dock().similarMessage();
    EXPECT_FALSE (listed.contains ("tone440.wav")) << "not itself";
}

TEST (MainContentStudio, ASampleItsArchiveLacksIsExplainedInTheDockInTheUsersLanguage)
{
    // A DAWproject whose audio clip plays a file it says it holds and does not.
    const InterfaceLanguage polish ("pl");
    StudioOnFolder set;
    const juce::String xml = "<Project version=\"1.0\"><Application name=\"Test DAW\" version=\"2.1\"/>"
                             "<Structure><Track id=\"t1\" name=\"Audio\" contentType=\"audio\"><Channel id=\"c1\"/></Track>"
                             "</Structure><Arrangement><Lanes timeUnit=\"beats\"><Lanes track=\"t1\"><Clips>"
                             "<Clip time=\"0\" duration=\"4\"><Audio duration=\"1.5\" channels=\"1\" sampleRate=\"44100\">"
                             "<File path=\"audio/kick.wav\" external=\"false\"/></Audio></Clip>"
                             "</Clips></Lanes></Lanes></Arrangement></Project>";
    ASSERT_TRUE (writeDawproject (set.music.file ("Lacking.dawproject"), xml));
    ASSERT_TRUE (set.readAndShowStudio()) << set.log.all().joinIntoString ("\n");
    ASSERT_TRUE (set.until ([&] { return set.content->studioController() != nullptr && set.content->studioController()->isReady(); }));
    auto& studio = set.content->filterStudio();
    studio.onFilterChoice (3, 1);
    const auto fileTile = [&]
    {
        for (const auto& tile : studio.tiles().items())
            if (tile.isFile && tile.fileName == "kick.wav")
                return tile.id;
        return std::int64_t (0);
    };
    ASSERT_TRUE (set.until ([&] { return fileTile() != 0; })) << set.log.all().joinIntoString ("\n");
    studio.onTileSelected (fileTile(), false);
    ASSERT_TRUE (set.until ([&] { return studio.dock().content().title == "kick.wav"; }));

    // The archive's German reason stays in the log; the dock says it in Polish, naming the entry.
    const auto length = studio.dock().content().length;
    EXPECT_FALSE (length.contains ("Eintrag")) << length;
    const auto reason = TRANS ("the entry NAME is not in the archive");
    EXPECT_NE (reason, "the entry NAME is not in the archive") << "a Polish text";
    EXPECT_TRUE (length.contains (reason.replace ("NAME", "audio/kick.wav"))) << length;
    snapshotSaved (studio, "studio-archive-entry-missing-pl");
}

TEST (MainContentStudio, AnotherPassRefillsTheFileTilesTheViewHoldsAndShowsTheSameTiles)
{
    StudioOnFolder set;
    ASSERT_TRUE (set.showThreeTonesAsFiles()) << set.log.all().joinIntoString ("\n");
    auto& content = *set.content;
    auto& studio = content.filterStudio();
    const auto shown = [&]
    {
        juce::StringArray names;
        for (const auto& tile : studio.tiles().items())
            names.add (juce::String (tile.id) + (tile.isFile ? " file " : " pattern ") + tile.fileName + " " + tile.countText);
        return names.joinIntoString (", ");
    };
    const auto allNamed = [&]
    {
        const auto& items = studio.tiles().items();
        return items.size() == 3 && std::all_of (items.begin(), items.end(), [] (const auto& t) { return t.fileName.isNotEmpty(); });
    };
    ASSERT_TRUE (set.until (allNamed)) << shown();
    const auto before = shown();
    const auto heading = studio.heading();
    const auto* records = studio.tiles().items().data();

    content.studioController()->applyStudioFilters();
    ASSERT_TRUE (set.until (allNamed)) << shown();
    EXPECT_EQ (studio.tiles().items().data(), records) << "the view took fresh records";
    EXPECT_EQ (shown(), before);
    EXPECT_EQ (studio.heading(), heading);
}

namespace
{
/** A DAWproject of one track whose clips play the melody, each a semitone higher. */
bool writeMelodyProject (const juce::File& file, int clips)
{
    juce::String lanes;
    for (int c = 0; c < clips; ++c)
    {
        lanes << "<Clip time=\"" << c * 4 << "\" duration=\"4\" name=\"Melody " << c << "\"><Notes>";
        for (int n = 0; n < 8; ++n)
            lanes << "<Note time=\"" << n * 0.5 << "\" duration=\"0.5\" channel=\"0\" key=\""
                  << 60 + c + (n * 5) % 12 << "\" vel=\"0.8\"/>";
        lanes << "</Notes></Clip>";
    }
    const juce::String xml = "<Project version=\"1.0\"><Application name=\"Test DAW\" version=\"2.1\"/>"
                             "<Transport><Tempo unit=\"bpm\" value=\"120\"/><TimeSignature numerator=\"4\" "
                             "denominator=\"4\"/></Transport><Structure><Track id=\"t1\" name=\"Keys\" "
                             "contentType=\"notes\"><Channel id=\"c1\"/></Track></Structure><Arrangement>"
                             "<Lanes timeUnit=\"beats\"><Lanes track=\"t1\"><Clips>"
                             + lanes + "</Clips></Lanes></Lanes></Arrangement></Project>";
    return writeDawproject (file, xml);
}
} // namespace

TEST (MainContentStudio, ThePatternChosenOnOpeningListsItsSimilarClipsWithoutAnotherEvent)
{
    // The studio opens on the clip side of its load and chooses its first pattern; the
    // similar clips wait for the rest of the load, which comes with no event of the view.
    StudioOnFolder set;
    for (int p = 0; p < 3; ++p)
        ASSERT_TRUE (writeMelodyProject (set.music.file ("Song " + juce::String (p) + ".dawproject"), 4 + p));
    ASSERT_TRUE (set.readAndShowStudio());
    auto& studio = set.content->filterStudio();
    ASSERT_TRUE (set.until ([&] { return studio.dock().similarBusy() || ! studio.dock().similarItems().empty(); }))
        << set.log.all().joinIntoString ("\n");
    EXPECT_TRUE (set.until ([&] { return ! studio.dock().similarBusy(); }, 20000)) << "still searching";
    EXPECT_FALSE (studio.dock().similarItems().empty()) << studio.dock().similarMessage();
}

TEST (MainContentStudio, CommittedSearchesAreKeptNewestFirstAndClearingEmptiesThem)
{
    const auto dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    const auto previous = platform::setMessageDispatcher (dispatcher);
    test::TempFolder folder;
    const auto data = folder.file ("data");
    LibraryStore store {data};
    ASSERT_EQ (store.open(), "");
    RecordingPlatformShell shell {data};
    auto content = std::make_unique<MainContent> (store, shell, false);
    auto& studio = content->filterStudio();
    ASSERT_TRUE (studio.onSearchCommitted != nullptr);
    ASSERT_TRUE (studio.onClearRecentSearches != nullptr);

    struct Step
    {
        const char* committed;
        const char* list;
    };
    // Each committed text, then the list the field shows and the setting holds.
    const Step steps[] = {
        {"kick", "kick"},
        {"  bass line  ", "bass line\nkick"},
        {"   ", "bass line\nkick"},
        {"", "bass line\nkick"},
        {"KICK", "KICK\nbass line"},
        {"pad", "pad\nKICK\nbass line"},
    };
    for (const auto& step : steps)
    {
        studio.onSearchCommitted (step.committed);
        EXPECT_EQ (content->libraryPort().read ("studio_recent_searches"), step.list) << step.committed;
        EXPECT_EQ (studio.searchField().recentSearches().joinIntoString ("\n"), step.list) << step.committed;
    }
    EXPECT_TRUE (content->libraryPort().read ("recent_searches").isEmpty()) << "the library's list is another";

    // At most 20, the oldest dropped; a new window shows the stored list.
    for (int i = 0; i < 25; ++i)
        studio.onSearchCommitted ("term " + juce::String (i));
    const auto kept = studio.searchField().recentSearches();
    ASSERT_EQ (kept.size(), 20);
    EXPECT_EQ (kept[0], "term 24");
    EXPECT_EQ (kept[19], "term 5");
    content.reset();
    content = std::make_unique<MainContent> (store, shell, false);
    EXPECT_EQ (content->filterStudio().searchField().recentSearches(), kept);

    content->filterStudio().onClearRecentSearches();
    EXPECT_TRUE (content->filterStudio().searchField().recentSearches().isEmpty());
    EXPECT_TRUE (content->libraryPort().read ("studio_recent_searches").isEmpty());
    content.reset();
    store.close();
    dispatcher->drain();
    platform::setMessageDispatcher (previous);
}

TEST (MainContentStudio, ThePlayedPatternSoundsThroughTheClipPlayerAndItsTileShowsIt)
{
    StudioOnSet set (true);
    if (! set.fixture.existsAsFile())
        GTEST_SKIP() << "fixtures not found";
    ASSERT_TRUE (set.loaded) << set.log.all().joinIntoString ("\n");
    auto& content = *set.content;
    auto& studio = content.filterStudio();
    auto& clips = content.playback().players().clips;
    const auto key = set.patternTile();

    ASSERT_TRUE (studio.onTileSelected != nullptr);
    studio.onTileSelected (key, true);
    ASSERT_TRUE (set.until ([&] { return clips.playingItem() == key; }, 5000)) << set.log.all().joinIntoString ("\n");
    EXPECT_TRUE (set.until ([&] { return studio.tiles().playingId() == key; }, 5000))
        << "the tile follows the clip player";
    EXPECT_TRUE (studio.dock().isPlaying());

    // The player stopped from elsewhere: the tile and the dock let go of it.
    clips.stop();
    EXPECT_TRUE (set.until ([&] { return studio.tiles().playingId() == 0; }, 5000));
    EXPECT_FALSE (studio.dock().isPlaying());

    // The play action plays the selection, and stops it while it plays.
    studio.onPlaySelection();
    EXPECT_TRUE (set.until ([&] { return clips.playingItem() == key; }, 5000));
    studio.onPlaySelection();
    EXPECT_TRUE (set.until ([&] { return clips.playingItem() == 0; }, 5000));
    EXPECT_TRUE (set.until ([&] { return studio.tiles().playingId() == 0; }, 5000));
}

TEST (MainContentStudio, WithoutAnAudioOutputThePatternTellsWhyInsteadOfPlaying)
{
    StudioOnSet set (false);
    if (! set.fixture.existsAsFile())
        GTEST_SKIP() << "fixtures not found";
    ASSERT_TRUE (set.loaded) << set.log.all().joinIntoString ("\n");
    auto& content = *set.content;
    auto& players = content.playback().players();
    if (players.setup.deviceManager().getCurrentAudioDevice() != nullptr)
        GTEST_SKIP() << "this machine has an audio output";
    const auto error = players.clips.outputError();
    ASSERT_TRUE (error.isNotEmpty());

    auto& studio = content.filterStudio();
    studio.onTileSelected (set.patternTile(), true);
    EXPECT_EQ (players.clips.playingItem(), 0);
    EXPECT_EQ (studio.dock().content().status, error);
}

TEST (MainContentStudio, APlaceOfTheDockOpensItsProjectAtTheClipAndTheWayBackLeadsToTheStudio)
{
    StudioOnSet set (false);
    if (! set.fixture.existsAsFile())
        GTEST_SKIP() << "fixtures not found";
    ASSERT_TRUE (set.loaded) << set.log.all().joinIntoString ("\n");
    auto& content = *set.content;
    auto& studio = content.filterStudio();
    studio.onTileSelected (set.patternTile(), false);
    const auto& projects = studio.dock().content().projects;
    ASSERT_FALSE (projects.empty());
    ASSERT_FALSE (projects[0].places.empty());
    const auto place = projects[0].places[0];
    ASSERT_TRUE (studio.dock().onOpenPlace != nullptr);

    auto& detail = content.project().view();
    const bool arrangement = place.placement == "arrangement";
    const auto highlighted = [&]
    { return arrangement ? detail.arrangementView().getHighlightedClip() : detail.sessionPage().getHighlightedClip(); };
    studio.dock().onOpenPlace (place);
    EXPECT_EQ (content.mainTabs().getCurrentTab(), 0);
    EXPECT_TRUE (content.libraryView().isDetailVisible());
    EXPECT_EQ (detail.backButton().getButtonText(), "Filter studio");
    ASSERT_TRUE (set.until ([&] { return content.project().isProjectLoaded() && highlighted() != 0; }, 10000))
        << set.log.all().joinIntoString ("\n");
    EXPECT_EQ (detail.currentTabId(), arrangement ? 0 : 3);
    const auto& outlined = arrangement ? detail.arrangementView().visibleClipKeys()
                                       : detail.sessionPage().visibleClipKeys();
    EXPECT_EQ (outlined.count (highlighted()), 1u) << "the opened clip is one of the occurrences";
    EXPECT_EQ (outlined.size(), place.occurrences.size()) << "every occurrence of the tab is still as found";
    EXPECT_EQ (detail.noticeText(), "");

    // The project view's way back returns to the studio; the library shows its table again.
    ASSERT_TRUE (detail.onBack != nullptr);
    detail.onBack();
    EXPECT_EQ (content.mainTabs().getCurrentTab(), 1);
    EXPECT_FALSE (content.libraryView().isDetailVisible());

    // A place whose clip changed since it was found opens the project with the notice only.
    auto changed = place;
    changed.contentHash = "changed";
    studio.dock().onOpenPlace (changed);
    ASSERT_TRUE (set.until ([&] { return detail.noticeText().isNotEmpty(); }, 10000));
    EXPECT_EQ (detail.noticeText(), "This clip has changed since it was found");
    EXPECT_EQ (detail.arrangementView().getHighlightedClip(), 0);
    EXPECT_EQ (detail.sessionPage().getHighlightedClip(), 0);
    EXPECT_TRUE (detail.arrangementView().visibleClipKeys().empty());

    // The "Back to list" command takes the same way back; opened from the table afterwards,
    // the way back leads to the table.
    ASSERT_NE (content.commands(), nullptr);
    // The set was read through the import dialog, which blocks every command while it shows.
    content.libraryView().importDialog().setVisible (false);
    EXPECT_TRUE (content.commands()->invoke (command::backToList));
    EXPECT_EQ (content.mainTabs().getCurrentTab(), 1);
    content.mainTabs().setCurrentTab (0);
    content.project().showProject (place.projectUid);
    ASSERT_TRUE (set.until ([&] { return content.project().isProjectLoaded(); }, 10000));
    EXPECT_NE (detail.backButton().getButtonText(), "Filter studio");
    detail.onBack();
    EXPECT_EQ (content.mainTabs().getCurrentTab(), 0);
    EXPECT_FALSE (content.libraryView().isDetailVisible());
}

namespace
{
int noteOnsIn (const juce::File& file)
{
    juce::FileInputStream in (file);
    juce::MidiFile midi;
    if (! in.openedOk() || ! midi.readFrom (in))
        return -1;
    int count = 0;
    for (int t = 0; t < midi.getNumTracks(); ++t)
        for (const auto* event : *midi.getTrack (t))
            count += event->message.isNoteOn() ? 1 : 0;
    return count;
}

/** The leading count of the dock's notes fact ("12 notes  ·  C3-G4"); -1 without one. */
int dockNoteCount (const StudioDetails& details)
{
    const auto first = details.notes.upToFirstOccurrenceOf (" ", false, false);
    return first.containsOnly ("0123456789,") && first.isNotEmpty() ? first.removeCharacters (",").getIntValue() : -1;
}
} // namespace

TEST (MainContentStudio, AGripDragWritesThePatternsMidiFileIntoClipsAndTilesSaveAsFiles)
{
    StudioOnSet set (true);
    if (! set.fixture.existsAsFile())
        GTEST_SKIP() << "fixtures not found";
    ASSERT_TRUE (set.loaded) << set.log.all().joinIntoString ("\n");
    auto& content = *set.content;
    auto& studio = content.filterStudio();
    auto recording = std::make_unique<RecordingFileDragOut>();
    auto* drags = recording.get();
    content.fileExport().setFileDragOut (std::move (recording));
    const auto key = set.patternTile();
    studio.onTileSelected (key, false);
    const auto notes = dockNoteCount (studio.dock().content());
    ASSERT_GT (notes, 0) << studio.dock().content().notes;

    // The tile's grip and the dock's grip both drag the pattern's file from the clips folder.
    ASSERT_TRUE (studio.onTileDragStart != nullptr);
    studio.onTileDragStart (key, studio.tiles());
    ASSERT_EQ (drags->drags.size(), 1u) << set.log.all().joinIntoString ("\n");
    EXPECT_EQ (drags->drags[0].source, &studio.tiles());
    const juce::File file (drags->drags[0].paths[0]);
    EXPECT_TRUE (file.isAChildOf (set.data.file ("clips")));
    EXPECT_EQ (file.getFileExtension(), ".mid");
    EXPECT_EQ (noteOnsIn (file), notes) << "the file holds the notes the dock counts";
    EXPECT_FALSE (content.ownDragActive) << "the drag has ended";
    ASSERT_TRUE (studio.dock().onDragItem != nullptr);
    studio.dock().onDragItem (key, studio.dock());
    ASSERT_EQ (drags->drags.size(), 2u);
    EXPECT_EQ (drags->drags[1].paths, drags->drags[0].paths);

    // One pattern saved alone: offered under its name, saved under the name typed.
    test::TempFolder saved;
    auto* controller = content.studioController();
    ASSERT_NE (controller, nullptr);
    set.shell.scriptChooser ({saved.file ("Mine.mid")});
    studio.onSaveTiles ({key});
    EXPECT_EQ (set.shell.lastProposal.getFileName(), controller->studioItemFileName (key));
    EXPECT_EQ (noteOnsIn (saved.file ("Mine.mid")), notes);
    EXPECT_TRUE (content.fileExport().lastSaveResult().startsWith ("File saved")) << content.fileExport().lastSaveResult();
    EXPECT_EQ (drags->drags.size(), 2u) << "saving drags nothing";

    // A file key that names no sample drags nothing and fails its save beside the pattern's.
    const std::int64_t fileKey = -1000000;
    studio.onTileDragStart (fileKey, studio.tiles());
    EXPECT_EQ (drags->drags.size(), 2u);

    const auto folder = saved.file ("several");
    ASSERT_TRUE (folder.createDirectory());
    set.shell.scriptChooser ({folder});
    studio.onSaveTiles ({fileKey, key});
    EXPECT_EQ (content.fileExport().lastSaveResult(),
               "1 of 2 files saved\nSome files could not be saved:\nUnavailable item: one or more items could not be "
               "prepared\nSaved to: " + folder.getFullPathName());
    ASSERT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);
    EXPECT_EQ (noteOnsIn (folder.findChildFiles (juce::File::findFiles, false)[0]), notes);
}
} // namespace sarnik
