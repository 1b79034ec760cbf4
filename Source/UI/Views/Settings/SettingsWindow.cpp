/*
 * Builds the settings window and links its pages to the program. The body holds the pages as
 * members and registers them in one vector with a fixed index, a name and an optional refresh
 * function; the side list, the page switching and the layout work from that vector. A choice in
 * the side list shows a page and stores its index, which the next body reads to open on the same
 * page. Events raised by the pages pass through forwarding functions to the window's own events,
 * so the owner sets its handlers on the window.
 */
#include "UI/Views/Settings/SettingsWindow.h"

#include "UI/Look/Palette.h"

namespace sarnik
{
using namespace palette;

namespace
{
// Read when the body is built, and written both by the side list's event and by showSamplesPage.
const char* const pageKey = "settings_page";
} // namespace

// The pages are registered first, because the side list's names, the stored selection and the
// content's children are taken from the vector. The side list gets its event after the stored page
// is selected, so restoring the page does not write the setting back.
SettingsWindow::Body::Body (const SettingsServices& services)
    : settings (services.settings),
      generalPageItself (services.dataFolder, &services.settings, services.shell, services.privacyAddress),
      looksPageItself (services.settings), audioPageItself (services.audio, services.player),
      midiPageItself (services.target, services.player, services.generatorAvailable),
      samplesPageItself (services.settings, services.shell), close (TRANS ("Close"), 0)
{
    // The pages in their fixed order; a page joins the window with one line here.
    addPage (generalPage, TRANS ("General"), generalPageItself, [this] { generalPageItself.refresh(); });
    addPage (lookAndFeelPage, TRANS ("Look and Feel"), looksPageItself, [this] { looksPageItself.refresh(); });
    addPage (audioPage, TRANS ("Audio"), audioPageItself, [this] { audioPageItself.refresh(); });
    addPage (midiPage, TRANS ("MIDI"), midiPageItself, [this] { midiPageItself.refresh(); });
    // This page and the next pass no refresh function, so refreshPages passes over them.
    addPage (samplesPage, TRANS ("Samples"), samplesPageItself);
    addPage (shortcutsPage, TRANS ("Shortcuts"), keyboardPageItself);

    juce::StringArray names;
    for (const auto& page : pages)
        names.add (page.name);
    sidebar.setItems (names);

    // The setting holds a page index while the side list counts positions, so the index is looked
    // up among the listed pages. If it is not listed, position 0 is selected, which agrees with
    // showPage falling back to the first page.
    const int stored = readPageSetting (settings.read (pageKey));
    const auto listed = listedPages();
    const auto position = std::find (listed.begin(), listed.end(), stored);
    sidebar.setSelectedIndex (position != listed.end() ? (int) (position - listed.begin()) : 0);
    sidebar.onChange = [this] (int position)
    {
        // A negative position would become a huge index in the cast below, so it is refused
        // together with one past the end.
        if (position < 0 || position >= (int) pages.size())
            return;
        const int index = pages[(size_t) position].index;
        showPage (index);
        settings.write (pageKey, juce::String (index));
    };
    addAndMakeVisible (sidebar);

    // addChildComponent leaves the pages hidden; showPage at the end of the constructor reveals
    // one.
    for (const auto& page : pages)
        content.addChildComponent (page.component);
    // The false keeps the viewport from deleting the content, which is a member of the body.
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);

    close.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (close);

    showPage (stored);
}

SettingsWindow::Body::~Body()
{
    // The content is declared after the viewport and so is destroyed before it; detaching it first
    // means the viewport no longer shows a component that is going away.
    viewport.setViewedComponent (nullptr, false);
}

void SettingsWindow::Body::addPage (int index, const juce::String& name, juce::Component& component,
                                    std::function<void()> refresh)
{
    pages.push_back ({index, name, &component, std::move (refresh)});
}

std::vector<int> SettingsWindow::Body::listedPages() const
{
    std::vector<int> indexes;
    for (const auto& page : pages)
        indexes.push_back (page.index);
    return indexes;
}

juce::Component* SettingsWindow::Body::pageAt (int index) const
{
    for (const auto& page : pages)
        if (page.index == index)
            return page.component;
    return nullptr;
}

// Changes visibility alone: the side list's selection and the stored setting are left to the
// callers.
void SettingsWindow::Body::showPage (int index)
{
    if (pages.empty())
        return;
    if (pageAt (index) == nullptr)
        index = pages.front().index;
    shown = index;
    for (const auto& page : pages)
        page.component->setVisible (page.index == index);
}

void SettingsWindow::Body::refreshPages()
{
    for (const auto& page : pages)
        if (page.refresh)
            page.refresh();
}

void SettingsWindow::Body::setTooltipsShown (bool on)
{
    showWindowTooltips (tooltips, *this, on);
}

void SettingsWindow::Body::resized()
{
    auto area = getLocalBounds();
    auto bar = area.removeFromBottom (juce::jmin (buttonBarHeight, area.getHeight()));
    const int closeWidth = close.getIdealWidth();
    const int closeHeight = SarnikButton::heightFor (false);
    close.setBounds (bar.getRight() - 24 - closeWidth, bar.getY() + (bar.getHeight() - closeHeight) / 2, closeWidth,
                     closeHeight);

    sidebar.setBounds (area.removeFromLeft (juce::jmin (sideListWidth, area.getWidth())));
    viewport.setBounds (area);

    // Below the minimum height the vertical scroll bar takes part of the width, so the pages are
    // narrowed by its thickness. A body 790 high leaves 738 above the bar of 52 and does not
    // scroll; one 480 high leaves 428, and the content stays 738 high and scrolls.
    const bool scrolls = area.getHeight() < minimumPageHeight;
    const int width = juce::jmax (0, area.getWidth() - (scrolls ? viewport.getScrollBarThickness() : 0));
    const int height = juce::jmax (area.getHeight(), minimumPageHeight);
    content.setBounds (0, 0, width, height);
    for (const auto& page : pages)
        page.component->setBounds (0, 0, width, height);
}

void SettingsWindow::Body::paint (juce::Graphics& g)
{
    g.fillAll (colour (panel));
    g.setColour (colour (line));
    g.fillRect (0, getHeight() - buttonBarHeight, getWidth(), 1);
}

int SettingsWindow::readPageSetting (const juce::String& text)
{
    // With signs and letters refused here, the conversion below cannot give a negative index: "-1"
    // and "3a" both give the General page.
    if (text.isEmpty() || !text.containsOnly ("0123456789"))
        return generalPage;
    // Leading zeros count for nothing; anything of two digits or more is 10 or above.
    const auto digits = text.trimCharactersAtStart ("0");
    if (digits.isEmpty())
        return generalPage;
    // The length is tested before the conversion, so a long run of digits cannot overflow. "004"
    // is trimmed to "4" and gives 4, "10" stops here, and "6" passes but fails the comparison with
    // pageCount.
    if (digits.length() > 1)
        return generalPage;
    const int index = digits.getIntValue();
    return index < pageCount ? index : generalPage;
}

int SettingsWindow::windowHeightFor (std::optional<int> usableHeight)
{
    if (!usableHeight)
        return 790;
    // Leaves 40 pixels of the usable height free within the limits: 768 gives 728, 1040 gives 790,
    // and 500 gives 480 because the lower limit wins over the margin.
    return juce::jlimit (480, 790, *usableHeight - 40);
}

namespace
{
/** A page event that calls the window's event of the same name as it is when the page's fires. */
template <typename... Args>
std::function<void (Args...)> forwardTo (std::function<void (Args...)>& event)
{
    // The window's event is captured by reference, so a handler set after construction is still
    // found. The reference stays valid because the window's destructor destroys the body, and the
    // pages with it, before the event members go.
    return [&event] (Args... args)
    {
        if (event)
            event (args...);
    };
}
} // namespace

SettingsWindow::SettingsWindow (const SettingsServices& services)
    : juce::DocumentWindow (TRANS ("Settings"), juce::Colour (background), juce::DocumentWindow::closeButton, true),
      settings (services.settings)
{
    bodyComponent = std::make_unique<Body> (services);
    auto& general = bodyComponent->general();
    general.onFactoryResetRequested = forwardTo (onFactoryResetRequested);
    general.onStartTour = forwardTo (onStartTour);
    general.onUsageSharingChanged = forwardTo (onUsageSharingChanged);
    general.onShowUsageData = forwardTo (onShowUsageData);
    general.onSampleNamesChanged = forwardTo (onSampleNamesChanged);
    auto& looks = bodyComponent->looks();
    looks.onTooltipsChanged = forwardTo (onTooltipsChanged);
    looks.onSearchWhileTypingChanged = forwardTo (onSearchWhileTypingChanged);
    looks.onMotionChanged = forwardTo (onMotionChanged);
    bodyComponent->audio().onChanged = forwardTo (onPlaybackSettingsChanged);
    bodyComponent->audio().onVolumeChanged = forwardTo (onVolumeChanged);
    // Shares its event with the Audio page, so the handler is not told which of the two pages
    // changed.
    bodyComponent->midi().onChanged = forwardTo (onPlaybackSettingsChanged);
    auto& samples = bodyComponent->samples();
    samples.onSearchNow = forwardTo (onSearchSampleFoldersNow);
    samples.onFoldersChanged = forwardTo (onSampleFoldersChanged);
    auto& keyboard = bodyComponent->keyboard();
    keyboard.onEditShortcuts = forwardTo (onEditShortcuts);
    keyboard.onArrowKeyPlaybackChanged = forwardTo (onArrowKeyPlaybackChanged);
    // Sends the body's Close button the same way as Escape and the frame's button.
    bodyComponent->onClose = [this] { closeButtonPressed(); };

    setUsingNativeTitleBar (true);
    // The window does not take ownership, as bodyComponent holds the body; the false keeps the
    // window from resizing itself to the content.
    setContentNonOwned (bodyComponent.get(), false);
    setResizable (true, false);
    setResizeLimits (700, 480, 10000, 10000);

    // Every window opens at this size, centred on the main display's usable area.
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    // getPrimaryDisplay can return null, in which case the height falls back to 790 and JUCE
    // centres the window below.
    const int height = windowHeightFor (display != nullptr ? std::optional<int> (juce::roundToInt (display->userArea.getHeight()))
                                                           : std::nullopt);
    if (display != nullptr)
        setBounds (juce::Rectangle<int> (windowWidth, height).withCentre (display->userArea.getCentre()));
    else
        centreWithSize (windowWidth, height);
}

SettingsWindow::~SettingsWindow()
{
    // The window must let go of the body before it is deleted, since it holds only a plain pointer
    // to it.
    clearContentComponent();
    bodyComponent.reset();
}

void SettingsWindow::refreshPages()
{
    bodyComponent->refreshPages();
}

// Selecting the row raises no event here, so the two things the side list's handler would do,
// showing the page and storing its index, are done by hand.
void SettingsWindow::showSamplesPage()
{
    const auto listed = bodyComponent->listedPages();
    const auto position = std::find (listed.begin(), listed.end(), (int) samplesPage);
    if (position != listed.end())
        bodyComponent->sideList().setSelectedIndex ((int) (position - listed.begin()));
    bodyComponent->showPage (samplesPage);
    settings.write (pageKey, juce::String ((int) samplesPage));
}

void SettingsWindow::setProjectsToReadAgain (std::optional<int> count, bool searchAllowed)
{
    bodyComponent->samples().setProjectsToReadAgain (count, searchAllowed);
}

void SettingsWindow::setArrowKeyPlayback (bool on)
{
    bodyComponent->keyboard().setArrowKeyPlayback (on);
}

void SettingsWindow::setUsageSharing (bool on)
{
    bodyComponent->general().setUsageSharing (on);
}

void SettingsWindow::setSampleNamesForDna (bool on)
{
    bodyComponent->general().setSampleNames (on);
}

void SettingsWindow::setTourEnabled (bool on)
{
    bodyComponent->general().setTourEnabled (on);
}

void SettingsWindow::refreshAudioPage()
{
    bodyComponent->audio().refreshVolume();
}

void SettingsWindow::closeButtonPressed()
{
    // The window neither hides nor deletes itself; without a handler it stays open.
    if (onClose)
        onClose();
}

bool SettingsWindow::keyPressed (const juce::KeyPress& key)
{
    // Comparing with a key code matches the key without modifiers, so Shift+Escape goes on to the
    // base class.
    if (key == juce::KeyPress::escapeKey)
    {
        closeButtonPressed();
        return true;
    }
    return juce::DocumentWindow::keyPressed (key);
}
} // namespace sarnik
