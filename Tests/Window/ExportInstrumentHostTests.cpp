// The export panel's card as the instrument logic reaches it: the window's
// events arrive at the hooks the logic installs, and what the logic sets
// shows on the card.

#include "Window/ExportInstrumentHost.h"

#include <gtest/gtest.h>

using namespace sarnik;

TEST (ExportInstrumentHost, theWindowsEventsReachTheHooksAndTheCardShowsTheRows)
{
    ExportWindow window;
    int shownOrHidden = 0, closed = 0;
    std::vector<int> targets, picks;
    {
        ExportInstrumentHost host (window);
        host.onShownOrHidden = [&] { ++shownOrHidden; };
        host.onClosed = [&] { ++closed; };
        host.onTargetChanged = [&] (int target) { targets.push_back (target); };
        host.onPick = [&] (int index)
        {
            picks.push_back (index);
            return index >= 0;
        };

        window.applyTarget (2);
        EXPECT_EQ (host.exportTarget(), 2);
        window.setVisible (true);
        window.setVisible (false);
        window.close();
        EXPECT_TRUE (window.instrumentCard().onChoose (1));
        EXPECT_FALSE (window.instrumentCard().onChoose (-1));

        ExportInstrumentItem item;
        item.name = "Synth";
        item.pluginId = "vst3:AA";
        item.format = "vst3";
        host.showInstruments ({item});
        host.setInstrumentUses ({4});
        host.setReaderVendors ({"Maker"});
        host.setCurrentInstrument ("vst3:AA", "Synth", "", false);
        ASSERT_EQ (host.instrumentRows().size(), 1u);
        EXPECT_EQ (host.instrumentRows()[0].projectCount, 4);
        EXPECT_EQ (host.instrumentRows()[0].fileVendor, "Maker");
        EXPECT_EQ (host.currentInstrument().pluginId, "vst3:AA");
        host.setInstrumentFlags (true, false);
        EXPECT_EQ (window.instrumentCard().titleText(), TRANS ("Reading settings"));
    }
    EXPECT_EQ (targets, std::vector<int> {2});
    EXPECT_GE (shownOrHidden, 2);
    EXPECT_GE (closed, 1);
    EXPECT_EQ (picks, (std::vector<int> {1, -1}));

    // Once the host is gone, the window calls nothing of it.
    window.applyTarget (1);
    EXPECT_EQ (targets.size(), 1u);
    EXPECT_FALSE (window.instrumentCard().onChoose);
}
