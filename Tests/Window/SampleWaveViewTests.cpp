// The waveforms of a shown project's samples, driven through the main content
// on real projects read into a fresh library: a sample that is there gets its
// waveform drawn in the samples view, a missing one stays missing, and closing
// the view before the probe is done drops its work until the project is
// opened again.

#include "Tests/Window/ContentRig.h"
#include "UI/Views/ProjectDetail/SampleCells.h"
#include "Window/ProjectHost.h"
#include "Window/SampleWaveProbe.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace sarnik
{
namespace
{
/** A fresh library holding a project whose sample is inside it and a set whose samples are all missing. */
class WaveLibrary : public test::ContentRig
{
public:
    WaveLibrary()
    {
        setenv ("SARNIK_AUDIO_OFFLINE", "1", 1);
        if (!present.existsAsFile() || !missing.existsAsFile())
            return;
        music.file ("songs").createDirectory();
        EXPECT_TRUE (present.copyFileTo (music.file ("songs/audio-regions.dawproject")));
        EXPECT_TRUE (missing.copyFileTo (music.file ("songs/example-120.als")));
        openContent();
        ready = readFolders ({music.folder}) && rowCount() == 2;
    }

    ~WaveLibrary()
    {
        close();
        unsetenv ("SARNIK_AUDIO_OFFLINE");
    }

    juce::String uidOf (const juce::String& fileName)
    {
        for (const auto& row : content->libraryView().projectTable().rows())
            if (juce::File (row.path).getFileName() == fileName)
                return row.key;
        return {};
    }

    bool open (const juce::String& fileName)
    {
        const auto uid = uidOf (fileName);
        content->project().showProject (uid);
        return until ([&] { return content->project().isProjectLoaded() && content->project().openProjectUid() == uid; });
    }

    SamplesView& samples() { return content->projectDetailView().samplesView(); }

    bool allHaveWaves()
    {
        const auto& rows = samples().shownRows();
        return !rows.empty() && std::all_of (rows.begin(), rows.end(), [] (const SampleRow& r) { return !r.waveColumns.empty(); });
    }

    /** The samples view as drawn, saved beside the window tests' screenshots. */
    juce::Image picture (const juce::String& name)
    {
        auto& view = samples();
        view.setBounds (0, 0, 900, 300);
        auto image = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
        const auto file = juce::File (SARNIK_SCREENSHOT_DIR).getChildFile (name + ".png");
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        if (juce::FileOutputStream out (file); out.openedOk())
            juce::PNGImageFormat().writeImageToStream (image, out);
        return image;
    }

    /** Columns of the cell with at least one pixel far from the cell's own background. */
    static int drawnColumns (const juce::Image& image, juce::Rectangle<int> cell)
    {
        const auto background = image.getPixelAt (cell.getX() + 1, cell.getY() + 1);
        int columns = 0;
        for (int x = cell.getX() + 2; x < cell.getRight() - 2; ++x)
            for (int y = cell.getY() + 2; y < cell.getBottom() - 2; ++y)
            {
                const auto p = image.getPixelAt (x, y);
                if (std::abs (p.getBrightness() - background.getBrightness()) > 0.15f)
                {
                    ++columns;
                    break;
                }
            }
        return columns;
    }

    const juce::File present = juce::File (SARNIK_FIXTURES_DIR).getChildFile ("dawproject/audio-regions.dawproject");
    const juce::File missing = juce::File (SARNIK_FIXTURES_DIR).getChildFile ("ableton/example-120.als");
    bool ready = false;
};
} // namespace

TEST (SampleWaveView, APresentSampleShowsItsWaveformAndAMissingOneStaysMissing)
{
    WaveLibrary lib;
    if (!lib.present.existsAsFile())
        GTEST_SKIP() << "fixtures not found";
    ASSERT_TRUE (lib.ready) << lib.log.all().joinIntoString ("\n");

    ASSERT_TRUE (lib.open ("audio-regions.dawproject"));
    ASSERT_EQ (lib.samples().shownRows().size(), 1u);
    EXPECT_FALSE (lib.samples().shownRows()[0].missing);
    // Only the busy timer collects the answers: nothing here calls the collection itself.
    ASSERT_TRUE (lib.until ([&] { return lib.allHaveWaves(); }, 20000)) << "the embedded sample got no waveform";
    EXPECT_TRUE (lib.until ([&] { return !lib.content->sampleWaves().waveforms()->isWaiting(); }, 5000)) << "the polling ends";
    const auto& instruments = lib.content->projectDetailView().details()->instrumentRows;
    const bool instrumentWave = std::any_of (instruments.begin(), instruments.end(), [] (const InstrumentRow& r)
    { return std::any_of (r.samples.begin(), r.samples.end(), [] (const InstrumentSampleRow& s) { return !s.waveColumns.empty(); }); });
    if (!instruments.empty())
    {
        EXPECT_TRUE (instrumentWave) << "the instrument rows are built again with the waveform";
    }

    const auto drawn = lib.picture ("sample-waveform-present");
    const auto cell = lib.samples().cellArea (0, sampleColumn::wave);
    ASSERT_FALSE (cell.isEmpty());
    EXPECT_GT (WaveLibrary::drawnColumns (drawn, cell), cell.getWidth() / 2) << "the waveform runs across its cell";

    // Another project: its missing samples are not probed and keep their missing cells.
    ASSERT_TRUE (lib.open ("example-120.als"));
    const auto rows = lib.samples().shownRows();
    ASSERT_FALSE (rows.empty());
    EXPECT_FALSE (lib.content->sampleWaves().waveforms()->isWaiting() && lib.content->sampleWaves().waveforms()->probe()->hasPending (lib.content->sampleWaves().waveforms()->currentGeneration()))
        << "nothing of the missing samples is asked for";
    EXPECT_TRUE (lib.content->sampleWaves().waveforms()->sources().empty());
    lib.until ([] { return false; }, 300);
    for (const auto& row : lib.samples().shownRows())
    {
        EXPECT_TRUE (row.missing) << row.name;
        EXPECT_TRUE (row.waveColumns.empty()) << row.name;
    }
    const auto framed = lib.picture ("sample-waveform-missing");
    const auto missingCell = lib.samples().cellArea (0, sampleColumn::wave);
    EXPECT_LT (WaveLibrary::drawnColumns (framed, missingCell.reduced (4)), missingCell.getWidth() / 4)
        << "only the missing word is drawn inside the frame";
}

TEST (SampleWaveView, ClosingTheViewDropsTheProbeUntilTheProjectIsOpenedAgain)
{
    WaveLibrary lib;
    if (!lib.present.existsAsFile())
        GTEST_SKIP() << "fixtures not found";
    ASSERT_TRUE (lib.ready) << lib.log.all().joinIntoString ("\n");

    const auto uid = lib.uidOf ("audio-regions.dawproject");
    auto loads = [&]
    {
        int count = 0;
        for (const auto& line : lib.log.all())
            count += line.contains ("Project view | loaded") ? 1 : 0;
        return count;
    };
    // The view closes as the load ends, in the same call that asked for the waveforms:
    // no timer tick can collect an answer before the close.
    bool closed = false;
    lib.content->project().loadProjectView (uid, [&]
    {
        lib.content->project().cancelPreviewWork();
        closed = true;
    });
    ASSERT_TRUE (lib.until ([&] { return closed; }));
    const auto* waves = lib.content->sampleWaves().waveforms();
    ASSERT_NE (waves, nullptr);
    EXPECT_FALSE (waves->isWaiting());
    lib.until ([] { return false; }, 500);
    EXPECT_FALSE (lib.allHaveWaves()) << "a closed view is not filled";

    // A library read that ends while the view is closed reads the project again; the
    // closed view still asks for nothing.
    const int before = loads();
    lib.content->project().reloadProjectView();
    ASSERT_TRUE (lib.until ([&] { return loads() > before; }));
    EXPECT_FALSE (waves->isWaiting()) << "the project read again probes its closed view";
    lib.until ([] { return false; }, 500);
    EXPECT_FALSE (lib.allHaveWaves()) << "a closed view is not filled after a reload";

    // Reopening the shown project reads nothing again but probes its samples anew.
    lib.content->project().showProject (uid);
    EXPECT_TRUE (lib.content->libraryView().isDetailVisible());
    EXPECT_EQ (loads(), before + 1);
    EXPECT_TRUE (lib.until ([&] { return lib.allHaveWaves(); }, 20000));
}
} // namespace sarnik
