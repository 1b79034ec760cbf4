/*
 * Carries the window from its construction to its last saved position. The constructor sets
 * language and scale, builds the content, restores the bounds, shows the window and posts the
 * first callback. Later moves and resizes reach the settings through a half-second timer, while
 * zoom keys and the content's scale choice meet in applyUiScale(). Both paths share the restoring
 * flag: while it is set, the timer is not started and the scale is not written.
 */
#include "Window/MainWindow.h"

#include "App/Shell/UiLanguage.h"
#include "App/Shell/UiScale.h"
#include "Core/Database/LibraryStore.h"
#include "UI/Look/Palette.h"
#include "UI/Look/SarnikLookAndFeel.h"

namespace sarnik
{
namespace
{
void log (const juce::String& text)
{
    juce::Logger::writeToLog (text);
}

// The extensions are separated by semicolons and compared without regard to case, so "Song.LOGICX"
// counts too.
bool isProjectPackage (const juce::File& file)
{
    return file.hasFileExtension (".logicx;.band;.luna");
}
} // namespace

MainWindow::MainWindow (const juce::String& title, LibraryStore& store, PlatformShell& platformShell,
                        bool lastRunUnclean, std::function<void()> onCloseRequest,
                        std::function<void (MainContent&)> onAppeared)
    : juce::DocumentWindow (title, juce::Colour (palette::background), juce::DocumentWindow::allButtons, true),
      settings (store), shell (platformShell), closeRequest (std::move (onCloseRequest))
{
    // Resizable first: made resizable once it has the system's title bar, the window would be
    // made anew after it was put on the screen, and the one seen first would go away.
    setResizable (true, true);
    setUsingNativeTitleBar (true);

    auto language = settings.read ("language");
    // Stands in for this run only; the missing setting is not written back.
    if (language.isEmpty())
        language = "auto";
    applyUiLanguage (language);
    log ("Language | " + currentUiLanguage());
    useInterfaceTypefaceFor (currentUiLanguage());

    // Runs before the content exists, which is why applyUiScale() tests mainContent. A text that
    // cannot be parsed leaves the scale as it is.
    if (const auto saved = parseSavedUiScale (settings.read ("ui_scale")))
        applyUiScale (*saved);

    mainContent = new MainContent (store, shell, lastRunUnclean);
    mainContent->onChooseFolders = [this] { chooseImportFolders(); };
    mainContent->onUiScaleChosen = [this] (double scale) { applyUiScale (scale); };
    mainContent->setSize (1100, 700);
    // The window owns the content from here on; mainContent is only a plain pointer to it. The
    // window takes over the content's size, so that is set first.
    setContentOwned (mainContent, true);
    mainContent->showUiScale ((double)juce::Desktop::getInstance().getGlobalScaleFactor());

    setResizeLimits (minimumWidth, minimumHeight, 10000, 10000);

    const auto state = settings.read ("window_state");
    // An empty state is the normal first start and gets the default size without a log line.
    if (state.isEmpty() || !restoreWindowStateFromString (state))
    {
        centreWithSize (1100, 700);
        if (state.isNotEmpty())
            log ("Window | saved state not readable, default size used");
    }
    setVisible (true);

    juce::Component::SafePointer<MainContent> weak (mainContent);
    juce::MessageManager::callAsync (
        [weak, appeared = std::move (onAppeared)]
        {
            if (weak != nullptr && appeared)
                appeared (*weak);
        });
    // Last, because the steps above move and size the window themselves, and those changes must
    // not be saved as the user's.
    restoring = false;
}

MainWindow::~MainWindow()
{
    // A quit within half a second of the last move or resize still keeps it.
    if (isTimerRunning())
        saveWindowState();
    stopTimer();
    chooserOpen = false;
    // Removed here and not left to the base class, whose destructor runs after this class's
    // members are gone while the content's callbacks still point to this window.
    clearContentComponent();
}

void MainWindow::closeButtonPressed()
{
    if (closeRequest)
        closeRequest();
}

// Zoom and quit come first, then the content, then the base window. Character and key code are
// both tested because Ctrl can change the character; "=" counts as plus since many keyboards have
// both on one key.
bool MainWindow::keyPressed (const juce::KeyPress& key)
{
    if (key.getModifiers().isCtrlDown())
    {
        const auto c = key.getTextCharacter();
        const auto code = key.getKeyCode();
        if (c == '+' || c == '=' || code == '+' || code == '=')
        {
            nextUiScaleStep (1);
            return true;
        }
        if (c == '-' || code == '-')
        {
            nextUiScaleStep (-1);
            return true;
        }
        if (c == '0' || code == '0')
        {
            applyUiScale (1.0);
            return true;
        }
        // The quit shortcut runs the quit protocol like the close button.
        if (code == 'q' || code == 'Q')
        {
            closeButtonPressed();
            return true;
        }
    }
    if (mainContent != nullptr && mainContent->keyPressed (key))
        return true;
    return juce::DocumentWindow::keyPressed (key);
}

// Each call starts the half second anew, so a long drag is written once, after it has come to
// rest.
void MainWindow::startSaveTimer()
{
    if (!restoring)
        startTimer (500);
}

void MainWindow::moved()
{
    juce::DocumentWindow::moved();
    startSaveTimer();
}

void MainWindow::resized()
{
    juce::DocumentWindow::resized();
    startSaveTimer();
}

void MainWindow::saveWindowState()
{
    // The timer repeats by itself; stopping it makes it fire once per change.
    stopTimer();
    settings.write ("window_state", getWindowStateAsString());
}

void MainWindow::nextUiScaleStep (int direction)
{
    const auto current = (double)juce::Desktop::getInstance().getGlobalScaleFactor();
    if (const auto step = nextUiScale (current, direction))
        applyUiScale (*step);
}

// Brings the request within the screen's limit, applies it, fits the window and stores the result,
// not the request.
void MainWindow::applyUiScale (double requested)
{
    auto& desktop = juce::Desktop::getInstance();
    const auto current = (double)desktop.getGlobalScaleFactor();
    const auto* display = desktop.getDisplays().getDisplayForRect (getScreenBounds());
    const double limit =
        display != nullptr ? uiScaleLimit (display->userArea.getWidth(), display->userArea.getHeight(), current) : 3.0;
    const double target = uiScaleTarget (requested, limit);

    // The content is told even without a change, because its control may still show a request that
    // was cut back to the current scale.
    if (sameScale (target, current))
    {
        if (mainContent != nullptr)
            mainContent->showUiScale (target);
        if (!restoring)
            settings.write ("ui_scale", uiScaleText (target));
        return;
    }

    desktop.setGlobalScaleFactor ((float)target);
    if (mainContent != nullptr)
        mainContent->showUiScale (target);
    // Measured again, since the user area shrinks in logical pixels as the scale grows: 1920 wide
    // at 1.0 is 960 at 2.0. A window 1100 wide then becomes 960; on an area of 500 it stops at the
    // minimum of 640. It is not made larger here.
    if (display != nullptr)
        if (const auto* now = desktop.getDisplays().getDisplayForRect (getScreenBounds()))
            setSize (juce::jmin (getWidth(), juce::jmax (now->userArea.getWidth(), minimumWidth)),
                     juce::jmin (getHeight(), juce::jmax (now->userArea.getHeight(), minimumHeight)));

    auto line = "UI scale | " + uiScaleText (target);
    if (!sameScale (target, requested))
        line << " instead of " << uiScaleText (requested) << ", screen limit";
    log (line);
    if (!restoring)
        settings.write ("ui_scale", uiScaleText (target));
}

void MainWindow::chooseImportFolders()
{
    if (chooserOpen)
        return;
    chooserOpen = true;
    juce::Component::SafePointer<MainWindow> self (this);
    shell.chooseFolders (TRANS ("Choose folder"),
                         [self] (const juce::Array<juce::File>& chosen)
                         {
                             if (self == nullptr)
                                 return;
                             self->chooserOpen = false;
                             juce::Array<juce::File> folders;
                             for (const auto& entry : chosen)
                                 if (entry.isDirectory() || isProjectPackage (entry))
                                     folders.add (entry);
                             // A cancelled dialog adds nothing. If something was chosen but
                             // nothing passed the filter, the content still gets the empty list.
                             if (!chosen.isEmpty() && self->mainContent != nullptr)
                                 self->mainContent->addImportFolders (folders);
                         });
}
} // namespace sarnik
