/*
 * Draws and runs a modal card that dims the window behind it. The update state drives the card:
 * setUpdateState stores it, adapts the button, then lays out and repaints, because the status text
 * is painted while the button beside it is a child component. Both resized and paint take their
 * geometry from cardBounds, which measures the current status text, so the two must keep using the
 * same offsets. showAboutOverlay hands the object to the modal system, and every way of closing
 * goes through close.
 */
#include "UI/Views/About/AboutOverlay.h"

#include "UI/Look/SarnikLookAndFeel.h"

namespace sarnik
{
namespace
{
// Colours are ARGB; the alpha of d1, 209 of 255, lets the window show faintly through the shade.
constexpr juce::uint32 shade = 0xd10a0b0d;
constexpr juce::uint32 cardFill = 0xff212429;
constexpr juce::uint32 cardLine = 0xff454b56;
constexpr juce::uint32 orange = 0xffff8c00;
constexpr juce::uint32 softText = 0xffb4b9c0;
constexpr juce::uint32 brightText = 0xffe6e8ea;
constexpr juce::uint32 dimText = 0xff8b9099;
constexpr juce::uint32 rule = 0xff333840;
constexpr juce::uint32 creditText = 0xff6a7078;
constexpr int cardHeight = 440;

// Rounds up so that a fractional text width never yields a box narrower than the text. An empty
// text gives 0, which resized reads as "no status shown".
int textWidth (const juce::String& text, float height)
{
    return text.isEmpty() ? 0 : (int)std::ceil (uiFont (height, false).getStringWidthFloat (text));
}

// The clickable area hugs the text, with 2 pixels to spare, instead of filling the row. A maxWidth
// of 0 leaves an empty link.
void fitLink (juce::HyperlinkButton& link, int x, int y, int maxWidth)
{
    const int width = juce::jmin (maxWidth, textWidth (link.getButtonText(), 12.0f) + 2);
    link.setBounds (x, y, juce::jmax (0, width), 20);
}
} // namespace

AboutOverlay::AboutOverlay (AboutInfo info)
    : about (std::move (info)), state (about.updateState), ok (TRANS ("OK"), 0), update (TRANS ("Check for updates"), 1)
{
    for (auto* link : {&manual, &changelog})
    {
        // No address of their own: the framework's browser call runs a shell, the caller's actions do not.
        link->setURL ({});
        link->setFont (uiFont (12.0f, false), false, juce::Justification::centredLeft);
        link->setColour (juce::HyperlinkButton::textColourId, juce::Colour (orange));
        addAndMakeVisible (link);
    }
    manual.setButtonText (TRANS ("Manual (PDF)"));
    changelog.setButtonText (TRANS ("Changelog"));
    manual.onClick = [this]
    {
        if (about.onOpenManual)
            about.onOpenManual();
    };
    changelog.onClick = [this]
    {
        if (about.onOpenChangelog)
            about.onOpenChangelog();
    };
    ok.onClick = [this] { close(); };
    update.onClick = [this] { updateClicked(); };
    addAndMakeVisible (ok);
    // Added hidden; setUpdateState below decides whether it shows.
    addChildComponent (update);
    setWantsKeyboardFocus (true);
    setUpdateState (state);
}

AboutOverlay::~AboutOverlay() = default;

// paint reads entries 0 and 1 by index and cardBounds measures each entry, so the list needs at
// least two.
juce::StringArray AboutOverlay::creditLines()
{
    return {TRANS ("Built with JUCE. Uses SQLite, pugixml, zlib, libopenmpt, Rubber Band, FluidSynth and libcurl."),
            TRANS ("Each library is used under the terms of its own licence.")};
}

juce::String AboutOverlay::statusText (const UpdateState& s)
{
    switch (s.kind)
    {
    case 1:
        return TRANS ("Checking for updates...");
    case 2:
        return TRANS ("Sarnik is up to date.");
    case 3:
        // The placeholder is replaced after translation, so a translated text has to keep the word
        // VERSION unchanged.
        return TRANS ("Version VERSION is available.").replace ("VERSION", s.version);
    case 4:
        return TRANS ("Could not reach the update server.");
    default:
        return {};
    }
}

void AboutOverlay::setUpdateState (UpdateState newState)
{
    state = std::move (newState);
    // A known newer version shows the button even when no check can be started, since it then
    // serves as the download button.
    update.setVisible (about.onCheckForUpdates != nullptr || state.kind == 3);
    // Disabled while a check runs, so a second click cannot start another one.
    update.setEnabled (state.kind != 1);
    update.setStyle (state.kind == 3 ? 0 : 1);
    update.setButtonText (state.kind == 3   ? TRANS ("Download")
                          : state.kind == 4 ? TRANS ("Try again")
                                            : TRANS ("Check for updates"));
    // Must follow the new state and button text: both widths enter the layout.
    resized();
    repaint();
}

void AboutOverlay::updateClicked()
{
    if (state.kind == 3)
    {
        if (about.onDownload)
            about.onDownload();
        // With a newer version known, a click never starts a check, even if no download action was
        // given.
        return;
    }
    if (!about.onCheckForUpdates)
        return;
    // Set before the call, so that an answer given immediately is not overwritten by the checking
    // state.
    setUpdateState ({1, {}});
    about.onCheckForUpdates (
        [safe = juce::Component::SafePointer<AboutOverlay> (this)] (UpdateState outcome)
        {
            if (safe != nullptr)
                safe->setUpdateState (std::move (outcome));
        });
}

juce::Rectangle<int> AboutOverlay::cardBounds() const
{
    int width = 440;
    // The 60 is the left margin of 24, the gap of 12 and the right margin of 24. A status of 250
    // and a button of 150 need 460, so the card grows beyond 440.
    width = juce::jmax (width, update.getIdealWidth() + textWidth (statusText (state), 12.0f) + 60);
    for (const auto& line : creditLines())
        width = juce::jmax (width, textWidth (line, 11.0f) + 48);
    // Applied last, so a narrow window wins over the text widths.
    width = juce::jmin (width, getWidth());
    return juce::Rectangle<int> (width, cardHeight).withCentre (getLocalBounds().getCentre());
}

void AboutOverlay::resized()
{
    const auto card = cardBounds();
    const int left = card.getX() + 24;
    const int inner = juce::jmax (0, card.getWidth() - 48);
    fitLink (manual, left, card.getY() + 269, inner);
    // The limit ends the link at the right margin: in a card from 0 to 440 with manual ending at
    // 104, it starts at 128 and may be 288 wide, up to 416.
    fitLink (changelog, manual.getRight() + 24, card.getY() + 269,
             juce::jmax (0, card.getRight() - 24 - manual.getRight() - 24));

    const int status = textWidth (statusText (state), 12.0f);
    const int height = SarnikButton::heightFor (false);
    // Centred in the 32 pixel row where paint draws the status, 12 pixels after the text, or at
    // the left margin when there is none.
    update.setBounds (status > 0 ? left + status + 12 : left, card.getY() + 297 + (32 - height) / 2,
                      update.getIdealWidth(), height);
    ok.setBounds (card.getRight() - 24 - ok.getIdealWidth(), card.getBottom() - 24 - height, ok.getIdealWidth(),
                  height);
}

void AboutOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (shade));
    const auto card = cardBounds();
    g.setColour (juce::Colour (cardFill));
    g.fillRoundedRectangle (card.toFloat(), 8.0f);
    g.setColour (juce::Colour (cardLine));
    // Inset by half a pixel so the 1 pixel outline stays inside the card's edge.
    g.drawRoundedRectangle (card.toFloat().reduced (0.5f), 8.0f, 1.0f);

    const int left = card.getX() + 24;
    const int top = card.getY();
    const int inner = juce::jmax (0, card.getWidth() - 48);
    drawWordmark (g, left, top + 39, 24.0f);

    const auto line = [&] (const juce::String& text, int y, int h, float size, juce::uint32 colour)
    {
        g.setColour (juce::Colour (colour));
        g.setFont (uiFont (size, false));
        g.drawText (text, left, y, inner, h, juce::Justification::centredLeft, false);
    };
    line (TRANS ("Library for your DAW projects"), top + 66, 23, 14.0f, softText);
    line (about.versionText, top + 107, 22, 13.0f, brightText);
    line (about.buildText, top + 129, 20, 12.0f, dimText);
    line (statusText (state), top + 297, 32, 12.0f, state.kind == 3 ? orange : softText);
    g.setColour (juce::Colour (rule));
    g.fillRect (left, top + 339, inner, 1);
    const auto credits = creditLines();
    line (credits[0], top + 354, 20, 11.0f, creditText);
    line (credits[1], top + 374, 20, 11.0f, creditText);
}

void AboutOverlay::close()
{
    // The modal manager deletes the card later, not within this call, so hiding it afterwards is
    // still valid and makes it vanish at once.
    exitModalState (0);
    setVisible (false);
}

void AboutOverlay::mouseUp (const juce::MouseEvent& event)
{
    // Clicks on the buttons and links go to those children; this sees only the card's own surface
    // and the shade around it.
    if (!cardBounds().contains (event.getPosition()))
        close();
}

bool AboutOverlay::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        close();
        return true;
    }
    return juce::Component::keyPressed (key);
}

void AboutOverlay::inputAttemptWhenModal()
{
    close();
}

// Returns null without an anchor. Otherwise the pointer is not owned by the caller and dangles
// once the card has been dismissed.
AboutOverlay* showAboutOverlay (juce::Component* anchor, AboutOverlay::AboutInfo info)
{
    if (anchor == nullptr || anchor->getTopLevelComponent() == nullptr)
        return nullptr;
    auto* top = anchor->getTopLevelComponent();
    auto* overlay = new AboutOverlay (std::move (info));
    top->addAndMakeVisible (overlay);
    overlay->setBounds (top->getLocalBounds());
    overlay->toFront (true);
    // The last argument requests deletion on dismissal, which is what balances the new above; the
    // first takes keyboard focus so that Escape reaches keyPressed.
    overlay->enterModalState (true, nullptr, true);
    return overlay;
}
} // namespace sarnik
