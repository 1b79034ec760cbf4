/*
 * Builds, measures and draws a dismissable notice card over a whole window. Every layout step
 * starts from cardBounds, which measures the wrapped texts again on each call, so paint, resized
 * and the press test agree on the card without a cached rectangle. All ways of closing meet in
 * dismiss, which runs its body once. showPreviewNotice creates the overlay and gives it to the
 * modal state, which owns it from then on.
 */
#include "UI/Views/ProjectDetail/PreviewNotice.h"

#include "App/ProjectView/PreviewControls.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Look/TextWrap.h"

#include <cmath>

namespace sarnik
{
namespace
{
constexpr int cardWidth = 480;
// The 44 is twice the 22 px margin that contentArea takes off the card, so texts are measured at
// 436 px, the width they are drawn at. Change both numbers together.
constexpr int contentWidth = cardWidth - 44;
constexpr int bulletIndent = 14;

juce::String titleText()
{
    return TRANS ("This is a preview");
}

juce::String introText()
{
    return TRANS ("Sarnik gives you an idea of the arrangement. It won't sound exactly like your DAW:");
}

// Used for measuring and for drawing, so the same font and width give the same line breaks and
// height in both. Measuring callers pass an empty colour, as colour has no effect on height.
juce::TextLayout laidOut (const juce::String& text, const juce::Font& font, juce::Colour colour, float width)
{
    juce::AttributedString s;
    s.setWordWrap (juce::AttributedString::byWord);
    s.append (text, font, colour);
    juce::TextLayout layout;
    createWrappedLayout (layout, s, width);
    return layout;
}

juce::Font titleFont() { return uiFont (19.0f, true); }
juce::Font bodyFont() { return uiFont (13.0f, false); }
} // namespace

juce::StringArray PreviewNoticeOverlay::bulletTexts()
{
    return {TRANS ("Plugins, effects, mixer settings and track automation are not played."),
            TRANS ("MIDI tracks use your computer's built-in synthesizer, so instruments will sound different."),
            TRANS ("Stretched audio is rendered by Sarnik and can sound different. Some audio clips may stay silent, "
                   "for example when the tempo changes. The play button's tooltip tells you how many and why.")};
}

PreviewNoticeOverlay::PreviewNoticeOverlay (std::function<void()> onDismiss)
    : dismissed (std::move (onDismiss)), gotIt (TRANS ("Got it"), 0)
{
    setWantsKeyboardFocus (true);
    addAndMakeVisible (gotIt);
    gotIt.onClick = [this] { dismiss(); };
}

juce::Rectangle<int> PreviewNoticeOverlay::cardBounds() const
{
    std::vector<float> bullets;
    for (const auto& bullet : bulletTexts())
        bullets.push_back (laidOut (bullet, bodyFont(), {}, (float) (contentWidth - bulletIndent)).getHeight());
    const int height = previewNoticeCardHeight (laidOut (titleText(), titleFont(), {}, (float) contentWidth).getHeight(),
                                                laidOut (introText(), bodyFont(), {}, (float) contentWidth).getHeight(), bullets);
    const auto b = getLocalBounds();
    // Centres the card; in a 1000 px wide window its x is (1000 - 480) / 2 = 260. A window
    // narrower than the card gives a negative offset, so the card is cut at both sides.
    return {b.getX() + (b.getWidth() - cardWidth) / 2, b.getY() + (b.getHeight() - height) / 2, cardWidth, height};
}

void PreviewNoticeOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xd10a0b0d));
    const auto card = cardBounds().toFloat();
    g.setColour (juce::Colour (0xff212429));
    g.fillRoundedRectangle (card, 8.0f);
    g.setColour (juce::Colour (0xff454b56));
    g.drawRoundedRectangle (card.reduced (0.5f), 8.0f, 1.0f);

    const auto content = contentArea();
    float y = (float) content.getY();
    const auto block = [&] (const juce::String& text, const juce::Font& font, juce::Colour colour, float x, float width,
                            float gap)
    {
        const auto layout = laidOut (text, font, colour, width);
        // Each block is held to the room left in the content area. With 20 px left, a 33 px text
        // gets a 20 px box and y stops at the bottom edge, gap included.
        const float remaining = std::max (0.0f, (float) content.getBottom() - y);
        const float h = std::min (remaining, std::ceil (layout.getHeight()));
        layout.draw (g, {x, y, width, h});
        y += h;
        y += std::min (std::max (0.0f, (float) content.getBottom() - y), gap);
    };
    block (titleText(), titleFont(), juce::Colour (0xffe6e8ea), (float) content.getX(), (float) content.getWidth(), 12.0f);
    block (introText(), bodyFont(), juce::Colour (0xffb4b9c0), (float) content.getX(), (float) content.getWidth(), 10.0f);
    for (const auto& bullet : bulletTexts())
    {
        g.setColour (juce::Colour (0xff8b9099));
        g.fillEllipse ((float) content.getX() + 3.0f, y + 6.0f, 4.0f, 4.0f);
        block (bullet, bodyFont(), juce::Colour (0xffb4b9c0), (float) (content.getX() + bulletIndent),
               (float) (content.getWidth() - bulletIndent), 10.0f);
    }
}

void PreviewNoticeOverlay::resized()
{
    const auto content = contentArea();
    const int w = gotIt.getIdealWidth(), h = std::min (32, content.getHeight());
    gotIt.setBounds (content.getRight() - w, content.getBottom() - h, w, h);
}

void PreviewNoticeOverlay::mouseDown (const juce::MouseEvent& event)
{
    if (!cardBounds().contains (event.getPosition()))
        dismiss();
}

bool PreviewNoticeOverlay::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        dismiss();
        return true;
    }
    return juce::Component::keyPressed (key);
}

void PreviewNoticeOverlay::inputAttemptWhenModal()
{
    dismiss();
}

void PreviewNoticeOverlay::dismiss()
{
    // Closing can cause further calls, for example through focus or modal changes, so the flag is
    // set before anything else happens and later calls return here.
    if (closing)
        return;
    closing = true;
    // The callback moves to a local because it has to outlive the overlay: it runs last, when the
    // notice is already hidden and no longer modal.
    auto callback = std::move (dismissed);
    dismissed = nullptr;
    setVisible (false);
    // Leaving the modal state deletes the overlay: nothing of it is used after this.
    exitModalState (0);
    if (callback)
        callback();
}

bool showPreviewNotice (juce::Component* anchor, std::function<void()> onDismiss)
{
    if (anchor == nullptr)
        return false;
    auto* top = anchor->getTopLevelComponent();
    auto* overlay = new PreviewNoticeOverlay (std::move (onDismiss));
    top->addAndMakeVisible (overlay);
    overlay->setBounds (top->getLocalBounds());
    overlay->toFront (true);
    // The last argument makes the modal state delete the overlay when it ends, which is why the
    // plain new above has no matching delete. The overlay needs its parent and bounds before this.
    overlay->enterModalState (true, nullptr, true);
    overlay->grabKeyboardFocus();
    return true;
}

} // namespace sarnik
