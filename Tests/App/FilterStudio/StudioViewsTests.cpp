// The studio's view surface as a controller uses it: tiles taken over whole,
// the selection kept only while its tile stays, read-backs from what was shown.

#include "RecordingStudioViews.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
StudioItem pattern (std::int64_t id, const juce::String& title)
{
    StudioItem item;
    item.id = id;
    item.title = title;
    return item;
}

StudioItem sampleFile (std::int64_t id, const juce::String& name)
{
    StudioItem item;
    item.id = id;
    item.isFile = true;
    item.title = name;
    item.fileName = name;
    item.pathOrMember = "C:\\Samples\\" + name;
    item.plainFile = "true";
    return item;
}
} // namespace

TEST (StudioViews, aFreshItemIsANoneIdPatternWithoutPicture)
{
    const StudioItem item;
    EXPECT_EQ (item.id, 0);
    EXPECT_FALSE (item.isFile);
    EXPECT_EQ (item.notes, nullptr);
    EXPECT_TRUE (item.peaks.empty());
    EXPECT_FALSE (item.badge);
    EXPECT_FALSE (item.chipAccent);
}

TEST (StudioViews, aControllerDrivesTheSurfaceThroughTheInterfaceOnly)
{
    RecordingStudioViews recording;
    StudioViews& views = recording;

    views.setResults ({pattern (4, "Bass"), sampleFile (-2, "kick.wav")}, "2 items", "");
    views.chooseTile (-2, true);
    EXPECT_EQ (views.selectedKey(), -2);
    EXPECT_EQ (views.firstTileId(), 4);

    EXPECT_FALSE (views.hasPeaks (-2));
    views.setTileWaveform (-2, {{-0.5f, 0.5f, 0.2f, 0.6f, 0.2f}}, "");
    views.setTileWaveform (-9, {{-0.5f, 0.5f, 0.2f, 0.6f, 0.2f}}, "");
    EXPECT_TRUE (views.hasPeaks (-2));
    EXPECT_FALSE (views.hasPeaks (-9));
    EXPECT_FALSE (views.hasPeaks (4));

    // The selected file is gone from the new list: the selection clears.
    views.setResults ({pattern (4, "Bass")}, "1 item", "1 hidden");
    EXPECT_EQ (views.selectedKey(), 0);

    views.showMessage ("No projects yet");
    EXPECT_EQ (views.firstTileId(), 0);
    EXPECT_TRUE (views.visibleTileIds().empty());
}
} // namespace sarnik
