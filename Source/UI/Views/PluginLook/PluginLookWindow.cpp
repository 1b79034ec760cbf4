/*
 * Shows one plugin picture with its caption and status in a window that is hidden on closing and
 * used again. setPicture hands the image to the content, sizes the window around it, places it if
 * it was hidden and brings it to the front. Moves are reported through onPositionChanged, either
 * after a pause or at once on hiding. The content reaches the owner only through callbacks that
 * the window sets up in its constructor.
 */
#include "UI/Views/PluginLook/PluginLookWindow.h"

#include "App/Shell/InterfaceNumbers.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Look/WindowPlacement.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{
constexpr juce::uint32 windowFill = 0xff17191c;
constexpr juce::uint32 contentFill = 0xff212429;
constexpr juce::uint32 pictureLine = 0xff454b56;
constexpr juce::uint32 captionColour = 0xff8b9099;
constexpr juce::uint32 statusColour = 0xffecd23c;
} // namespace

PluginLookWindow::PluginLookWindow()
    // Put on the desktop when first shown: the native title bar, set on a window already on the
    // desktop, brings it to the front and maps it on X11, hidden or not.
    : juce::DocumentWindow ({}, juce::Colour (windowFill), juce::DocumentWindow::closeButton, false)
{
    setUsingNativeTitleBar (true);
    body.setWantsKeyboardFocus (true);
    // onCopy and onSaveAs are looked up when the menu item is chosen, so they may be set or
    // replaced after construction.
    body.copy = [this] { if (onCopy) onCopy(); };
    body.saveAs = [this] { if (onSaveAs) onSaveAs(); };
    body.close = [this] { closeButtonPressed(); };
    // body is a member, so the window must not delete it; the destructor detaches it before the
    // members go.
    setContentNonOwned (&body, false);
}

PluginLookWindow::~PluginLookWindow()
{
    stopTimer();
    clearContentComponent();
}

void PluginLookWindow::setPicture (const juce::Image& picture, float scale, const juce::String& title,
                                   juce::Time made, juce::Rectangle<int> area)
{
    anchorArea = area;
    body.show (picture, scale, made);
    setName (title);
    // The size has to be settled first, because the placement below works with the window's width
    // and height.
    relayout();
    if (!isOnDesktop())
        addToDesktop();
    // Only a hidden window is placed; a visible one stays where the user has put it when the next
    // picture arrives. The adjusted position becomes the remembered one.
    if (!isVisible())
    {
        const auto position = keepWindowOnScreen (remembered, getWidth(), getHeight(), anchorArea);
        setTopLeftPosition (position);
        remembered = position;
    }
    setVisible (true);
    toFront (true);
    body.grabKeyboardFocus();
    body.repaint();
}

void PluginLookWindow::setStatusText (const juce::String& text)
{
    body.statusText = text;
    relayout();
    body.repaint();
}

void* PluginLookWindow::nativeHandle() const
{
    // Null until the window has a desktop peer, which the constructor does not create.
    return getPeer() != nullptr ? getWindowHandle() : nullptr;
}

void PluginLookWindow::relayout()
{
    body.relayout();
    setContentComponentSize (body.getWidth(), body.getHeight());
}

void PluginLookWindow::visibilityChanged()
{
    juce::DocumentWindow::visibilityChanged();
    // Hiding reports the position at once, so a move made less than 500 ms before closing is not
    // lost with the stopped timer.
    if (!isVisible())
    {
        stopTimer();
        if (onPositionChanged)
            onPositionChanged (getPosition());
    }
}

void PluginLookWindow::moved()
{
    juce::DocumentWindow::moved();
    // Each move restarts the countdown, so a whole drag ends in one report half a second after its
    // last step.
    if (isVisible())
        startTimer (500);
}

void PluginLookWindow::closeButtonPressed()
{
    setVisible (false);
}

void PluginLookWindow::timerCallback()
{
    stopTimer();
    if (isVisible() && onPositionChanged)
        onPositionChanged (getPosition());
}

void PluginLookWindow::Content::show (const juce::Image& newPicture, float newScale, juce::Time made)
{
    picture = newPicture;
    scale = newScale >= 1.0f ? newScale : 1.0f; // also a NaN scale becomes 1
    // DATE is replaced after translation, so each language can put the date where its sentence
    // needs it.
    caption = TRANS ("Shows the plugin as saved in the project. The picture was made on DATE.")
                  .replace ("DATE", InterfaceDates().date (made.toMilliseconds()))
              + "\n" + TRANS ("License names that the plugin prints in its window are part of the picture.");
    statusText.clear();
}

void PluginLookWindow::Content::relayout()
{
    // A picture of 1600 x 1000 pixels at scale 2 takes 800 x 500 on screen and gives a content
    // width of 832. One 300 wide would give 332, so the minimum of 480 applies and keeps room for
    // the texts.
    const int pictureWidth = (int) std::lround ((float) picture.getWidth() / scale);
    const int pictureHeight = (int) std::lround ((float) picture.getHeight() / scale);
    const int contentWidth = std::max (pictureWidth + 32, 480);
    // The status is measured along with the caption, so setting it and laying out again makes the
    // window taller when needed. The wrap width equals the text width in paint, 16 px in from each
    // side.
    const auto text = statusText.isEmpty() ? caption : caption + "\n" + statusText;
    juce::AttributedString laidOut;
    laidOut.setWordWrap (juce::AttributedString::byWord);
    laidOut.append (text, uiFont (11.0f, false));
    juce::TextLayout layout;
    layout.createLayout (laidOut, (float) std::max (1, contentWidth - 32));
    textHeight = (int) std::ceil (layout.getHeight()) + 14;
    setSize (contentWidth, pictureHeight + 32 + textHeight);
}

void PluginLookWindow::Content::mouseDown (const juce::MouseEvent& event)
{
    if (!event.mods.isPopupMenu() || !picture.isValid())
        return;
    juce::PopupMenu menu;
    menu.addItem (1, TRANS ("Copy"));
    menu.addItem (2, TRANS ("Save as..."));
    // The menu returns at once and answers later, when the content may already be deleted; the
    // safe pointer is then null. A dismissed menu gives 0, which matches neither item.
    juce::Component::SafePointer<Content> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (
                            juce::Rectangle<int> (1, 1).withPosition (event.getScreenPosition())),
                        [self] (int result)
                        {
                            if (self == nullptr)
                                return;
                            if (result == 1 && self->copy)
                                self->copy();
                            else if (result == 2 && self->saveAs)
                                self->saveAs();
                        });
}

void PluginLookWindow::Content::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (contentFill));
    const float w = (float) getWidth();
    const float iw = (float) picture.getWidth() / scale, ih = (float) picture.getHeight() / scale;
    // Centres the picture: 300 wide in a content of 480 starts at 90. The frame is drawn one pixel
    // outside it, so it covers no part of the picture.
    const float px = w / 2.0f - iw / 2.0f;
    if (picture.isValid())
        g.drawImage (picture, { px, 16.0f, iw, ih }, juce::RectanglePlacement::stretchToFit);
    g.setColour (juce::Colour (pictureLine));
    g.drawRect (juce::Rectangle<float> (px - 1.0f, 15.0f, std::max (0.0f, iw + 2.0f), std::max (0.0f, ih + 2.0f)), 1.0f);

    const int t = std::min (getHeight(), textHeight);
    juce::Rectangle<int> textArea (16, getHeight() - t + 4, std::max (0, getWidth() - 32), std::max (0, t - 8));
    g.setFont (uiFont (11.0f, false));
    if (statusText.isNotEmpty())
    {
        g.setColour (juce::Colour (statusColour));
        // The status line is cut from the bottom of the text area first; the caption drawn
        // afterwards gets only what remains, so the two do not overlap.
        g.drawText (statusText, textArea.removeFromBottom (std::min (textArea.getHeight(), 16)),
                    juce::Justification::topLeft, true);
    }
    g.setColour (juce::Colour (captionColour));
    g.drawFittedText (caption, textArea, juce::Justification::topLeft, 4);
}

bool PluginLookWindow::Content::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey && !key.getModifiers().isAnyModifierKeyDown())
    {
        if (close)
            close();
        return true;
    }
    // Other keys, and Escape with a modifier, are left unhandled so that they can travel on to the
    // parent.
    return false;
}

} // namespace sarnik
