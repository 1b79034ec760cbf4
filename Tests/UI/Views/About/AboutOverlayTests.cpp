// The about card without a display: the update button and status by state, a
// check started from the card whose answer comes after the card closed, the
// card's width, the credits naming what the build links, and a picture.

#include "Tests/UI/ViewShots.h"
#include "UI/Views/About/AboutOverlay.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// Alpha is forced to full, so only the colour channels decide a comparison and the expected values
// can be written as opaque colours.
juce::uint32 rgb (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getARGB() | 0xff000000;
}

/** Each channel within 2 of the colour: a shade over nothing is stored premultiplied. */
bool near (juce::uint32 actual, juce::uint32 expected)
{
    // Shifts 0, 8 and 16 visit blue, green and red; alpha is not compared. The casts to int come
    // before the subtraction, as an unsigned difference below zero would wrap to a huge value.
    // With 0x0a expected, 0x0c passes and 0x0d fails.
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs ((int)((actual >> shift) & 0xff) - (int)((expected >> shift) & 0xff)) > 2)
            return false;
    return true;
}
} // namespace

TEST (AboutOverlay, TheUpdateButtonAndStatusFollowTheState)
{
    const struct
    {
        int kind;
        // Whether a check is possible decides the button's visibility in state 0 only as far as
        // these cases go: without the callback it is hidden there, while in state 3 it shows all
        // the same, because it then offers the download.
        bool canCheck;
        bool visible, enabled;
        const char* button;
        int style;
        const char* status;
    } cases[] = {
        {0, false, false, true, "Check for updates", 1, ""},
        {0, true, true, true, "Check for updates", 1, ""},
        {1, true, true, false, "Check for updates", 1, "Checking for updates..."},
        {2, true, true, true, "Check for updates", 1, "Sarnik is up to date."},
        {3, false, true, true, "Download", 0, "Version 1.5.0 is available."},
        {4, true, true, true, "Try again", 1, "Could not reach the update server."},
    };
    for (const auto& c : cases)
    {
        AboutOverlay::AboutInfo info;
        // The card takes the mere presence of the callback as the ability to check. Its body stays
        // empty because no button is pressed here.
        if (c.canCheck)
            info.onCheckForUpdates = [] (std::function<void (AboutOverlay::UpdateState)>) {};
        // Each state carries the version, but only the status of state 3 is expected to show it.
        info.updateState = {c.kind, "1.5.0"};
        AboutOverlay card (std::move (info));
        EXPECT_EQ (card.updateButton().isVisible(), c.visible) << c.kind;
        EXPECT_EQ (card.updateButton().isEnabled(), c.enabled) << c.kind;
        EXPECT_EQ (card.updateButton().getButtonText(), c.button) << c.kind;
        EXPECT_EQ (card.updateButton().getStyle(), c.style) << c.kind;
        EXPECT_EQ (AboutOverlay::statusText (card.updateState()), c.status) << c.kind;
    }
}

TEST (AboutOverlay, ACheckFromTheCardShowsItsAnswerOrIsDroppedOnceTheCardIsGone)
{
    // The test keeps the card's callback here, outside both cards' scopes, so it can answer at a
    // moment of its choosing, even after a card is gone.
    std::function<void (AboutOverlay::UpdateState)> answer;
    int downloads = 0;
    // Both cards report into the same two variables through references, so these must outlive the
    // cards.
    const auto makeInfo = [&]
    {
        AboutOverlay::AboutInfo info;
        info.onCheckForUpdates = [&] (std::function<void (AboutOverlay::UpdateState)> done)
        { answer = std::move (done); };
        info.onDownload = [&] { ++downloads; };
        return info;
    };
    {
        AboutOverlay card (makeInfo());
        // The handler is called directly, which needs neither a mouse nor a message loop. The card
        // must change to the checking state at once, before any answer arrives.
        card.updateButton().onClick();
        EXPECT_EQ (card.updateState().kind, 1);
        EXPECT_FALSE (card.updateButton().isEnabled());
        ASSERT_TRUE (answer);
        // The answer takes effect within this call, so the new button text can be read on the next
        // line.
        answer ({3, "1.5.0"});
        EXPECT_EQ (card.updateButton().getButtonText(), "Download");
        card.updateButton().onClick();
        EXPECT_EQ (downloads, 1) << "a newer version downloads instead of checking again";
    }
    {
        auto card = std::make_unique<AboutOverlay> (makeInfo());
        card->updateButton().onClick();
        card.reset();
        // The card is already destroyed, so the callback must notice that and drop the answer
        // instead of touching it. There is no value left to compare; the call just has to return.
        answer ({2, {}});
    }

    // The credits name what the build links and nothing it does not.
    const auto credits = AboutOverlay::creditLines().joinIntoString (" ");
    for (const auto* name : {"JUCE", "SQLite", "pugixml", "zlib", "libopenmpt", "Rubber Band", "FluidSynth"})
        EXPECT_TRUE (credits.contains (name)) << name;
    for (const auto* name : {"miniz", "Signalsmith"})
        EXPECT_FALSE (credits.contains (name)) << name;
}

TEST (AboutOverlay, TheCardIsCentredKeepsItsHeightAndNeverOutgrowsTheWindow)
{
    AboutOverlay::AboutInfo info;
    info.versionText = "Version 1.4.2 (c3cdb187+)";
    info.buildText = "Built 2026-12-11";
    info.onCheckForUpdates = [] (std::function<void (AboutOverlay::UpdateState)>) {};
    info.updateState = {3, "1.5.0"};
    AboutOverlay card (std::move (info));
    // Setting the size lays the card out at once, without a window, so the bounds can be read
    // straight away.
    card.setSize (1100, 700);
    const auto bounds = card.cardBounds();
    EXPECT_EQ (bounds.getHeight(), 440);
    // The centre is half of 1100 by 700. With the height of 440 the card's top is at 350 - 220 =
    // 130, which places the points sampled below.
    EXPECT_EQ (bounds.getCentre(), juce::Point<int> (550, 350));
    EXPECT_GE (bounds.getWidth(), 440);
    EXPECT_EQ (card.okButton().getRight(), bounds.getRight() - 24);
    EXPECT_EQ (card.okButton().getBottom(), bounds.getBottom() - 24);
    EXPECT_EQ (card.manualLink().getPosition(), juce::Point<int> (bounds.getX() + 24, bounds.getY() + 269));
    EXPECT_EQ (card.changelogLink().getX(), card.manualLink().getRight() + 24);

    const auto image = snapshotSaved (card, "about-card");
    // The corner lies outside the card, where the shade is half transparent, so its colour is
    // compared with a tolerance. The two points on the card are compared exactly; they must stay
    // clear of text, so moving the rows of the card means moving them too.
    EXPECT_TRUE (near (rgb (image, 5, 5), 0xff0a0b0du)) << "the shade";
    EXPECT_EQ (rgb (image, bounds.getCentreX(), bounds.getY() + 200), 0xff212429u) << "the card";
    EXPECT_EQ (rgb (image, bounds.getCentreX(), bounds.getY() + 339), 0xff333840u) << "the rule above the credits";

    card.setSize (300, 700);
    // The window's width wins over the 440 the card otherwise has at least, while the height is
    // unchanged because 700 still holds it.
    EXPECT_EQ (card.cardBounds().getWidth(), 300);
    EXPECT_EQ (card.cardBounds().getHeight(), 440);
}
} // namespace sarnik
