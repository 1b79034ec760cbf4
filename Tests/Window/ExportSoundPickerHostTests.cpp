// The export panel's "Change..." with the real host wiring: the card's button
// is enabled once the sound state is prepared, opens the sound picker with the
// library project that uses the card's plugin, and a track taken there puts
// "TRACK (PROJECT)" on the card.

#include "Core/Platform/MessageDispatch.h"
#include "Core/Update/Store/StoreTestSupport.h"
#include "UI/Views/Export/ExportSoundPickerWindow.h"
#include "Window/ExportHost.h"
#include "Window/ExportInstrumentHost.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
using test::smallProject;
using test::StoreLibrary;

const std::string synthId = "vst3:0123456789ABCDEF0123456789ABCDEF";

/** The picker window without the desktop: these tests have no display. */
struct OffscreenPicker : ExportSoundPickerWindow
{
    using ExportSoundPickerWindow::ExportSoundPickerWindow;
    void present() override
    {
        ++presented;
        rebuildSummary();
        setVisible (true);
    }
    int presented = 0;
};

ProjectDevice synthOn (const std::string& track)
{
    ProjectDevice device;
    device.track = track;
    device.slot = 0;
    device.format = "vst3";
    device.role = "instrument";
    device.name = "Synth";
    device.pluginId = synthId;
    device.vendor = "Maker";
    return device;
}
} // namespace

TEST (ExportSoundPickerHost, ChangeOpensThePickerAndATakenTrackNamesTheCard)
{
    auto dispatcher = std::make_shared<platform::QueuedMessageDispatcher>();
    const auto previous = platform::setMessageDispatcher (dispatcher);
    StoreLibrary library;
    auto song = smallProject ("/music/a.dawproject", "sum-a");
    song.title = "Song A";
    song.devices = {synthOn ("t1")};
    library.store (song);

    const auto savedRead = readTrackSoundState;
    readTrackSoundState = [] (const PreviewProject&, const PreviewItem&, const ExportInstrumentChoice&,
                              const std::atomic<bool>&) {
        return TrackInstrumentState{{1, 2, 3}, {}};
    };
    {
        ExportWindow window;
        window.setSize (1200, 800);
        window.tiles().selectTile (1);
        auto& card = window.instrumentCard();
        ExportInstrumentItem synth;
        synth.name = "Synth";
        synth.vendor = "Maker";
        synth.pluginId = juce::String (synthId);
        synth.format = "vst3";
        synth.usable = true;
        card.setInstruments ({synth});
        card.setChoice (juce::String (synthId), "Synth", "Maker", false);
        EXPECT_FALSE (card.changeButton().isEnabled());
        ExportInstrumentHost host (window);
        // The card's instrument logic accepts the quiet pick of its own row.
        host.onQuietPick = [] (int index) { return index == 0; };

        OffscreenPicker* picker = nullptr;
        ExportSoundSetup views;
        views.installedListKnown = true;
        views.makePicker = [&picker, &window]
        {
            auto made = std::make_unique<OffscreenPicker> (&window);
            picker = made.get();
            return made;
        };
        int changes = 0;
        prepareExportSoundState (host, [&changes] { ++changes; }, library.temp.file ("library.db"), std::move (views));
        ASSERT_NE (picker, nullptr);
        EXPECT_FALSE (picker->isVisible()) << "the picker waits for Change...";
        EXPECT_EQ (picker->presented, 0);
        EXPECT_TRUE (card.changeButton().isEnabled());
        EXPECT_EQ (card.presetText(), "Preset: Default preset");

        card.changeButton().onClick();
        EXPECT_EQ (picker->presented, 1);
        ASSERT_TRUE (dispatcher->drainUntil ([&] { return picker->projectRowCount() == 1; }));
        ASSERT_EQ (picker->projectRowsShown(), 2);
        EXPECT_EQ (picker->projectRow (1)->title, "Song A");

        picker->projectRow (1)->onClick();
        ASSERT_EQ (picker->trackRowCount(), 1);
        const auto trackName = picker->trackRow (0)->name;
        ASSERT_EQ (picker->selectedTrackIndex(), 0) << picker->trackRow (0)->reason;
        picker->useButton().onClick();
        ASSERT_TRUE (dispatcher->drainUntil ([&] { return changes > 0; }));
        EXPECT_EQ (card.presetText(), "Preset: " + trackName + " (Song A)");
        EXPECT_FALSE (picker->isVisible());
        dispatcher->drainUntil ([&] { return dispatcher->pending() == 0; });

        // Cancelling the panel hides the picker, which the sound state keeps.
        card.changeButton().onClick();
        EXPECT_TRUE (picker->isVisible());
        window.close();
        EXPECT_FALSE (picker->isVisible());
        // The reads end before the test's message queue goes: a late one would post into it.
        const auto state = exportSoundStateOf (host);
        ASSERT_NE (state, nullptr);
        EXPECT_TRUE (dispatcher->drainUntil ([&]
                                             {
                                                 pruneSoundJobs (*state);
                                                 return state->jobs.empty();
                                             }));
        dispatcher->drainUntil ([&] { return dispatcher->pending() == 0; });
    }
    readTrackSoundState = savedRead;
    dispatcher->drain();
    platform::setMessageDispatcher (previous);
}
} // namespace sarnik
