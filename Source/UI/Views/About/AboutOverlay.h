#pragma once

// The about card over the main window. The texts and actions come from the
// caller in an AboutInfo; the card shows them and reports clicks, and shows the
// state of the update check, which a check started from it changes when its
// answer comes while the card is still there.

#include "UI/Controls/SarnikButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sarnik
{
class AboutOverlay : public juce::Component
{
public:
    struct UpdateState
    {
        /** 0 no check yet, 1 checking, 2 up to date, 3 newer version, 4 server not reached. */
        int kind = 0;
        juce::String version;
    };

    struct AboutInfo
    {
        juce::String versionText;
        juce::String buildText;
        std::function<void()> onOpenManual;
        std::function<void()> onOpenChangelog;
        std::function<void()> onDownload;
        /** Starts a check and calls back once, on the message thread; may be empty. */
        std::function<void (std::function<void (UpdateState)>)> onCheckForUpdates;
        UpdateState updateState;
    };

    explicit AboutOverlay (AboutInfo info);
    ~AboutOverlay() override;

    void setUpdateState (UpdateState state);
    const UpdateState& updateState() const { return state; }

    /** The two lines naming what the program is built with. */
    static juce::StringArray creditLines();
    static juce::String statusText (const UpdateState& state);

    juce::Rectangle<int> cardBounds() const;
    SarnikButton& updateButton() { return update; }
    SarnikButton& okButton() { return ok; }
    juce::HyperlinkButton& manualLink() { return manual; }
    juce::HyperlinkButton& changelogLink() { return changelog; }

    /** Closes: leaves the modal state with 0 and hides. */
    void close();

    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void inputAttemptWhenModal() override;

private:
    void updateClicked();

    AboutInfo about;
    UpdateState state;
    juce::HyperlinkButton manual, changelog;
    SarnikButton ok, update;
};

/** Shows the card over the anchor's top-level component, modal, deleted when closed. */
AboutOverlay* showAboutOverlay (juce::Component* anchor, AboutOverlay::AboutInfo info);
} // namespace sarnik
