#pragma once

// The program's settings window: a non-modal window of its own with a side list
// of pages, the chosen page in a scrolling area and a Close button. The window
// keeps no setting but the last page shown ("settings_page"); each page stores
// its own, and what a page cannot do itself leaves as a window event for the
// main content. Pages keep fixed indexes (0 General, 1 Look and Feel, 2 Audio,
// 3 MIDI, 4 Samples, 5 Shortcuts), which are also the side list's order.

#include "UI/Controls/SarnikButton.h"
#include "UI/Controls/SettingsControls.h"
#include "UI/Views/Settings/GeneralPage.h"
#include "UI/Views/Settings/KeyboardPage.h"
#include "UI/Views/Settings/LookAndFeelPage.h"
#include "UI/Views/Settings/SamplesPage.h"
#include "UI/Views/Settings/SoundPages.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace sarnik
{
/** What the pages work with; everything referenced must outlive the window. */
struct SettingsServices
{
    AppConfig& settings;
    PlatformShell& shell;
    AudioSetup& audio;
    PlaybackTarget& target;
    ClipPlayer& player;
    juce::File dataFolder;
    /** Whether the built-in sound generator can play here. */
    bool generatorAvailable = false;
    juce::String privacyAddress;
};

class SettingsWindow : public juce::DocumentWindow
{
public:
    /** The fixed page indexes, stored in "settings_page". */
    enum PageIndex
    {
        generalPage = 0,
        lookAndFeelPage = 1,
        audioPage = 2,
        midiPage = 3,
        samplesPage = 4,
        shortcutsPage = 5,
        pageCount = 6
    };

    class Body : public juce::Component
    {
    public:
        explicit Body (const SettingsServices& services);
        ~Body() override;

        std::function<void()> onClose;

        /** Shows the page of the fixed index and hides the others; an index without a
            page shows the first listed page. */
        void showPage (int index);
        /** The fixed index of the page shown. */
        int shownPage() const { return shown; }
        /** The fixed indexes of the listed pages, in side list order. */
        std::vector<int> listedPages() const;
        void refreshPages();

        SettingsSidebar& sideList() { return sidebar; }
        juce::Viewport& pageArea() { return viewport; }
        SarnikButton& closeButton() { return close; }
        GeneralPage& general() { return generalPageItself; }
        LookAndFeelPage& looks() { return looksPageItself; }
        AudioPage& audio() { return audioPageItself; }
        MidiPage& midi() { return midiPageItself; }
        SamplesPage& samples() { return samplesPageItself; }
        KeyboardPage& keyboard() { return keyboardPageItself; }
        juce::Component* pageAt (int index) const;

        static constexpr int minimumPageHeight = 738;
        static constexpr int buttonBarHeight = 52;
        static constexpr int sideListWidth = 150;

        /** The window's own tooltips, switched as the main window's: the main window's tooltip
            window shows the tips of its own window only. */
        void setTooltipsShown (bool on);
        /** The tooltip window over the body; none while tooltips are off. */
        juce::TooltipWindow* tooltipWindow() const { return tooltips.get(); }

        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        struct Page
        {
            int index;
            juce::String name;
            juce::Component* component;
            std::function<void()> refresh;
        };
        void addPage (int index, const juce::String& name, juce::Component& component,
                      std::function<void()> refresh = {});

        AppConfig& settings;
        SettingsSidebar sidebar;
        juce::Viewport viewport;
        juce::Component content;
        GeneralPage generalPageItself;
        LookAndFeelPage looksPageItself;
        AudioPage audioPageItself;
        MidiPage midiPageItself;
        SamplesPage samplesPageItself;
        KeyboardPage keyboardPageItself;
        SarnikButton close;
        std::vector<Page> pages;
        int shown = -1;
        // Last, so that it goes before the rest of the body.
        std::unique_ptr<juce::TooltipWindow> tooltips;
    };

    /** Nothing shows until the owner makes the window visible. */
    explicit SettingsWindow (const SettingsServices& services);
    ~SettingsWindow() override;

    /** Close button, Escape and the frame's close button. */
    std::function<void()> onClose;
    /** A choice or the test button on the Audio or the MIDI page. */
    std::function<void()> onPlaybackSettingsChanged;
    /** The Audio page's volume slider moved. */
    std::function<void()> onVolumeChanged;
    std::function<void (bool)> onTooltipsChanged;
    std::function<void (bool)> onSearchWhileTypingChanged;
    std::function<void (bool movingWaveforms, bool movingNotes)> onMotionChanged;
    /** The reset request was written; the owner quits. */
    std::function<void()> onFactoryResetRequested;
    std::function<void()> onStartTour;
    std::function<void (bool)> onUsageSharingChanged;
    std::function<void()> onShowUsageData;
    std::function<void (bool)> onSampleNamesChanged;
    /** The Samples page's "Search now". */
    std::function<void()> onSearchSampleFoldersNow;
    /** A sample folder was added or removed. */
    std::function<void()> onSampleFoldersChanged;
    /** The Shortcuts page's "Edit shortcuts...". */
    std::function<void()> onEditShortcuts;
    /** The user flipped "Play while moving with arrow keys". */
    std::function<void (bool)> onArrowKeyPlaybackChanged;

    /** Each sets its switch without animation or event. */
    void setArrowKeyPlayback (bool on);
    void setUsageSharing (bool on);
    void setSampleNamesForDna (bool on);
    /** The General page's "Start tour" (off while a library update runs). */
    void setTourEnabled (bool on);

    /** Refreshes what the pages show (the Samples and Shortcuts pages keep their own). */
    void refreshPages();
    /** The Audio page's volume only, after the volume was changed elsewhere. */
    void refreshAudioPage();
    /** Selects the Samples page without raising the side list's event and stores it. */
    void showSamplesPage();
    /** The count of projects to read again (none: not known) and whether a search may start. */
    void setProjectsToReadAgain (std::optional<int> count, bool searchAllowed);

    Body& body() { return *bodyComponent; }

    /** The stored "settings_page" as an index: only decimal digits, below 6; else 0. */
    static int readPageSetting (const juce::String& text);
    /** Height for a primary display's usable height (none known: 790). */
    static int windowHeightFor (std::optional<int> usableHeight);
    static constexpr int windowWidth = 760;

    /** The body's tooltips, switched as the main window's. */
    void setTooltipsShown (bool on) { bodyComponent->setTooltipsShown (on); }

    void closeButtonPressed() override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    AppConfig& settings;
    std::unique_ptr<Body> bodyComponent;
};
} // namespace sarnik
