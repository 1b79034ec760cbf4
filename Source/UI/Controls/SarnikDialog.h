#pragma once

// The one in-window modal box for every question, confirmation and notice. A
// caller fills a DialogSetup and hands it with a result callback to
// SarnikDialog::show; the callback later receives 1 (confirmed) or 0 (cancelled).

#include "UI/Controls/DialogRules.h"
#include "UI/Controls/SarnikButton.h"
#include "UI/Controls/SmallControls.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace sarnik
{
struct DialogSetup
{
    juce::String title;
    juce::String message;
    juce::String confirmWord;
    juce::String fieldLabel;
    juce::String confirmText;
    juce::String cancelText;
    bool escapeCancels = false;
    /** For an answer no stray key may give: Return does not confirm and the confirm button
        takes no keyboard focus, so only a click confirms. */
    bool clickOnlyConfirms = false;
    bool danger = false;
    int statusIcon = 0;
    std::shared_ptr<juce::Component> content;
    int width = 0;
    std::function<bool()> canConfirm;
    /** Called on confirming; false keeps the dialog open (for work that answers in it later).
        Unset: confirming ends the dialog. */
    std::function<bool()> onConfirm;
};

class SarnikDialog : public juce::Component
{
public:
    using Result = std::function<void (int)>;

    /** Shows the dialog over the anchor's top-level component; a null anchor drops the request. */
    static SarnikDialog* show (juce::Component* anchor, DialogSetup description, Result result);

    /** Ends the dialog with the result, exactly once. */
    void finish (int result);

    /** Cancels the dialog that holds the component, when it can be cancelled. */
    static void cancelOpen (juce::Component* component);
    /** Re-evaluates the confirm button of the dialog that holds the component. */
    static void recheckConfirm (juce::Component* component);

    static bool wordMatches (const juce::String& text, const juce::String& word)
    {
        return dialogRules::wordMatches (text, word);
    }

    SarnikDialog (DialogSetup description, Result result);
    ~SarnikDialog() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void parentSizeChanged() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void inputAttemptWhenModal() override;

    bool confirmEnabled() const { return confirm.isEnabled(); }
    /** What the dialog was shown with. */
    const DialogSetup& setup() const { return description; }
    const dialogRules::Layout& boxLayout() const { return layout; }
    SarnikTextField& field() { return textField; }
    SarnikButton& confirmButton() { return confirm; }
    SarnikButton& cancelButton() { return cancel; }

private:
    void evaluateConfirm();
    void confirmPressed();
    void answer (int value);
    dialogRules::Flags flags() const;
    bool hasIcon() const { return description.danger || description.statusIcon != 0; }

    DialogSetup description;
    int width = 440;
    dialogRules::Content measured;
    SarnikTextField textField;
    SarnikButton confirm;
    SarnikButton cancel;
    Result result;
    dialogRules::Layout layout;
    bool finished = false;
};
} // namespace sarnik
