/*
 * Builds and runs the in-window modal box, from the measuring of its texts to the delivery of one
 * result. The constructor measures title, message, content and buttons into measured; resized
 * turns that into layout through dialogRules, and paint and the child controls use those
 * rectangles. Buttons, keys and blocked clicks lead either to confirmPressed, which may refuse, or
 * straight to finish, which closes the box and calls the result callback. The state of the confirm
 * button is worked out in evaluateConfirm alone, so whatever affects it has to lead there.
 */
#include "UI/Controls/SarnikDialog.h"

#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Look/TextWrap.h"

namespace sarnik
{
using namespace palette;

namespace
{
// Wraps the text by word at maxWidth and rounds the height up, so 31.2 becomes 32 and the last
// line is not cut. Empty text or a width of zero or less takes no room.
int measuredHeight (const juce::String& text, const juce::Font& font, int maxWidth)
{
    if (text.isEmpty() || maxWidth <= 0)
        return 0;
    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::left);
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.append (text, font);
    juce::TextLayout textLayout;
    createWrappedLayout (textLayout, attributed, (float)maxWidth);
    return (int)std::ceil (textLayout.getHeight());
}
} // namespace

// The returned pointer is good only while the dialog is up: the last argument of enterModalState
// makes JUCE delete the component once its modal state ends. A caller must not delete it or keep
// the pointer beyond the result callback.
SarnikDialog* SarnikDialog::show (juce::Component* anchor, DialogSetup description, Result result)
{
    if (anchor == nullptr)
        return nullptr;
    auto* top = anchor->getTopLevelComponent();
    auto* dialog = new SarnikDialog (std::move (description), std::move (result));
    top->addAndMakeVisible (dialog);
    dialog->setBounds (top->getLocalBounds());
    dialog->toFront (true);
    dialog->enterModalState (true, nullptr, true);
    // This has to follow enterModalState, which gives the keyboard focus to the dialog itself; the
    // field then takes it over so the user can type the word at once.
    if (dialog->description.confirmWord.isNotEmpty())
        dialog->textField.grabKeyboardFocus();
    return dialog;
}

// Members are initialised in the order of their declaration, and description comes before the
// buttons. They read their texts from the member because the parameter has already been moved
// from.
SarnikDialog::SarnikDialog (DialogSetup dialogDescription, Result resultCallback)
    : description (std::move (dialogDescription)), confirm (description.confirmText, description.danger ? 3 : 0), cancel (description.cancelText, 1),
      result (std::move (resultCallback))
{
    width = dialogRules::boxWidth (description.width);
    measured.messageHeight = measuredHeight (description.message, uiFont (13.0f, false), width - 44);
    measured.hasIcon = hasIcon();
    measured.titleHeight = dialogRules::titleRowHeight (
        measuredHeight (description.title, uiFont (19.0f, true), dialogRules::titleTextWidth (width, measured.hasIcon)));
    if (description.content != nullptr)
    {
        // Only the width is imposed on the content. Its height is read after setSize, so a height
        // that the content changes in reaction to the new width is the one measured.
        description.content->setSize (width - 44, description.content->getHeight());
        measured.contentHeight = description.content->getHeight();
        measured.hasContent = true;
        // The parent does not own the content; the shared pointer in description keeps it alive as
        // long as the dialog.
        addAndMakeVisible (*description.content);
    }
    addAndMakeVisible (confirm);
    confirm.onClick = [this] { confirmPressed(); };
    if (description.clickOnlyConfirms)
        confirm.setWantsKeyboardFocus (false);
    if (description.cancelText.isNotEmpty())
    {
        addAndMakeVisible (cancel);
        cancel.onClick = [this] { finish (0); };
        measured.hasCancel = true;
    }
    if (description.confirmWord.isNotEmpty())
    {
        textField.setTitle (description.fieldLabel);
        textField.onTextChange = [this] { evaluateConfirm(); };
        addAndMakeVisible (textField);
        measured.hasField = true;
    }
    measured.confirmIdealWidth = confirm.getIdealWidth();
    measured.cancelIdealWidth = cancel.getIdealWidth();
    // Sets the button's state before the dialog is first shown; later calls come from typing, a
    // refused confirmation or recheckConfirm.
    evaluateConfirm();
    setWantsKeyboardFocus (true);
}

SarnikDialog::~SarnikDialog() = default;

dialogRules::Flags SarnikDialog::flags() const
{
    return {description.cancelText.isNotEmpty(), description.escapeCancels, description.clickOnlyConfirms};
}

// Both conditions must hold: the typed text satisfies confirmWord, and canConfirm, if set, returns
// true. A canConfirm that depends on controls inside the content needs recheckConfirm when they
// change, since only the dialog's own field is watched here.
void SarnikDialog::evaluateConfirm()
{
    const bool wordOk = dialogRules::wordMatches (textField.getText(), description.confirmWord);
    confirm.setEnabled (wordOk && (!description.canConfirm || description.canConfirm()));
}

void SarnikDialog::confirmPressed()
{
    // A false return leaves the dialog open with its result undelivered, so something must call
    // finish later. The button is evaluated again because onConfirm may have changed what
    // canConfirm answers.
    if (description.onConfirm && !description.onConfirm())
    {
        evaluateConfirm();
        return;
    }
    finish (1);
}

// Sends a 1 through confirmPressed, so that a key press gives onConfirm the same chance to refuse
// as a click on the button.
void SarnikDialog::answer (int value)
{
    if (value == 1)
        confirmPressed();
    else
        finish (value);
}

void SarnikDialog::finish (int value)
{
    if (finished)
        return;
    // Set before anything is closed or called, so a second finish, even one made from inside the
    // callback, returns at once. The callback is moved to a local first and runs last, when the
    // dialog is already hidden and no longer modal.
    finished = true;
    auto callback = std::move (result);
    result = nullptr;
    setVisible (false);
    exitModalState (value);
    if (callback)
        callback (value);
}

static SarnikDialog* enclosingDialog (juce::Component* component)
{
    // The search begins at the parent, so a dialog passed in as the component does not find
    // itself. Null, or a component outside any dialog, gives null and the callers do nothing.
    for (auto* c = component != nullptr ? component->getParentComponent() : nullptr; c != nullptr;
         c = c->getParentComponent())
        if (auto* dialog = dynamic_cast<SarnikDialog*> (c))
            return dialog;
    return nullptr;
}

void SarnikDialog::cancelOpen (juce::Component* component)
{
    // A dialog with neither a cancel text nor escapeCancels has no cancel answer, so the request
    // leaves it open.
    if (auto* dialog = enclosingDialog (component))
        if (dialog->description.cancelText.isNotEmpty() || dialog->description.escapeCancels)
            dialog->finish (0);
}

void SarnikDialog::recheckConfirm (juce::Component* component)
{
    if (auto* dialog = enclosingDialog (component))
        dialog->evaluateConfirm();
}

void SarnikDialog::resized()
{
    // The measurements stay as the constructor took them; a new window size only moves the
    // rectangles, and paint reads the stored layout.
    layout = dialogRules::layoutBox (getLocalBounds(), width, measured);
    if (description.content != nullptr)
        description.content->setBounds (layout.content);
    textField.setBounds (layout.field);
    confirm.setBounds (layout.confirm);
    cancel.setBounds (layout.cancel);
}

void SarnikDialog::parentSizeChanged()
{
    // The window may take another size while the dialog shows: the backdrop keeps
    // covering all of it and the box stays in its middle.
    if (auto* parent = getParentComponent())
        setBounds (parent->getLocalBounds());
}

bool SarnikDialog::keyPressed (const juce::KeyPress& key)
{
    // Comparing with a plain key code matches only without modifiers, so Shift+Return counts as
    // other.
    const auto which = key == juce::KeyPress::escapeKey   ? dialogRules::Key::escape
                       : key == juce::KeyPress::returnKey ? dialogRules::Key::returnKey
                                                          : dialogRules::Key::other;
    // The confirm button's state goes into the rule along with the key. A key without an answer
    // returns false and stays available to other handlers.
    if (const auto value = dialogRules::resultForKey (flags(), which, confirm.isEnabled()))
    {
        answer (*value);
        return true;
    }
    return false;
}

// JUCE calls this on the modal component when input is aimed at a component it blocks.
void SarnikDialog::inputAttemptWhenModal()
{
    if (const auto value = dialogRules::resultForClickOutside (flags()))
        answer (*value);
}

void SarnikDialog::paint (juce::Graphics& g)
{
    g.fillAll (colour (background).withAlpha (0.72f));
    const auto box = layout.box.toFloat();
    g.setColour (colour (panel));
    g.fillRoundedRectangle (box, 8.0f);
    g.setColour (description.danger ? colour (error).withAlpha (0.55f) : colour (lineHi));
    // The half-pixel inset centres the one-pixel stroke on whole pixels, which keeps straight
    // edges sharp.
    g.drawRoundedRectangle (box.getX() + 0.5f, box.getY() + 0.5f, box.getWidth() - 1.0f, box.getHeight() - 1.0f, 8.0f,
                            1.0f);

    const auto square = layout.icon.toFloat();
    // The danger triangle takes precedence over statusIcon. Otherwise 1 draws a tick, 2 an
    // exclamation mark and any other non-zero value a cross.
    if (description.danger)
    {
        juce::Path triangle;
        triangle.addTriangle (square.getCentreX(), square.getY(), square.getX(), square.getBottom(), square.getRight(),
                              square.getBottom());
        g.setColour (colour (error));
        g.strokePath (triangle, juce::PathStrokeType (1.6f));
        g.setFont (uiFont (13.0f, true));
        g.drawText ("!", square.withTrimmedTop (5.5f), juce::Justification::centred, false);
    }
    else if (description.statusIcon != 0)
    {
        const auto disc = juce::Rectangle<float> (square.getX() + 1.0f, square.getY() + 1.0f, 20.0f, 20.0f);
        g.setColour (colour (description.statusIcon == 1 ? good : description.statusIcon == 2 ? warning : error));
        g.fillEllipse (disc);
        const float cx = disc.getCentreX(), cy = disc.getCentreY();
        g.setColour (colour (panelDark));
        const juce::PathStrokeType stroke (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        juce::Path glyph;
        if (description.statusIcon == 1)
        {
            glyph.startNewSubPath (cx - 4.5f, cy);
            glyph.lineTo (cx - 1.0f, cy + 3.5f);
            glyph.lineTo (cx + 5.0f, cy - 3.5f);
            g.strokePath (glyph, stroke);
        }
        else if (description.statusIcon == 2)
        {
            g.fillRoundedRectangle (cx - 1.0f, cy - 5.5f, 2.0f, 7.0f, 1.0f);
            g.fillEllipse (cx - 1.2f, cy + 3.0f, 2.4f, 2.4f);
        }
        else
        {
            glyph.startNewSubPath (cx - 4.0f, cy - 4.0f);
            glyph.lineTo (cx + 4.0f, cy + 4.0f);
            glyph.startNewSubPath (cx + 4.0f, cy - 4.0f);
            glyph.lineTo (cx - 4.0f, cy + 4.0f);
            g.strokePath (glyph, stroke);
        }
    }

    {
        // Font and word wrapping have to match those used to measure the title in the constructor,
        // or the text would not fit the row reserved for it.
        juce::AttributedString title;
        title.setWordWrap (juce::AttributedString::byWord);
        title.setJustification (juce::Justification::centredLeft);
        title.append (description.title, uiFont (19.0f, true), colour (palette::text));
        juce::TextLayout titleLayout;
        createWrappedLayout (titleLayout, title, (float) layout.title.getWidth());
        titleLayout.draw (g, layout.title.toFloat());
    }
    g.setColour (colour (textDim));
    g.setFont (uiFont (13.0f, false));
    drawWrappedText (g, description.message, layout.message, juce::Justification::topLeft, 6);
    if (description.confirmWord.isNotEmpty())
    {
        g.setFont (uiFont (11.0f, false));
        g.drawText (description.fieldLabel, layout.label, juce::Justification::centredLeft, false);
    }
}
} // namespace sarnik
