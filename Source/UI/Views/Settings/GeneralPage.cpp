/*
 * Builds the general settings page: eight rows with one button or switch each, and a framed
 * factory reset below them. The report, the picture cache and the reset are handled here with the
 * data folder; the usage, sample name and tour controls only pass the user's action to the owner's
 * callbacks. The diagnostic report and the factory reset each run in two steps, a confirm method
 * that asks in a dialog and a second method that acts on the answer. resized computes the
 * rectangles of the boxes and titles, and paint draws into them, so the two must keep the same
 * measures.
 */
#include "UI/Views/Settings/GeneralPage.h"

#include "App/Service/DownloadsFolder.h"
#include "App/Settings/CachedPictures.h"
#include "App/Shell/RunMarker.h"
#include "Core/Platform/TextCase.h"
#include "UI/Controls/SarnikDialog.h"
#include "UI/Look/Palette.h"
#include "UI/Look/SarnikLookAndFeel.h"

namespace sarnik
{
using namespace palette;

namespace
{
const char* const askExportKey = "ask_before_batch_export";
constexpr juce::uint32 accentOrange = 0xffff8c00;
constexpr juce::uint32 badgeText = 0xff1c1206;
constexpr juce::uint32 dangerRed = 0xffe04040;

// Cuts a strip off the top of area and shrinks area by it, so successive calls stack downwards.
// When space runs out the strip gets what is left: with 30 pixels remaining, a request for 48
// gives 30 and the next gives 0.
juce::Rectangle<int> slice (juce::Rectangle<int>& area, int height)
{
    return area.removeFromTop (juce::jmin (height, area.getHeight()));
}

void log (const juce::String& text)
{
    juce::Logger::writeToLog (text);
}

ScreenArea areaOf (juce::Rectangle<int> r)
{
    return {(double)r.getX(), (double)r.getY(), (double)r.getWidth(), (double)r.getHeight()};
}

// One line for each display, with the main one marked, to go into the diagnostic report.
juce::StringArray screenLines()
{
    juce::StringArray lines;
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    for (const auto& display : displays.displays)
        lines.add (describeScreen (display.isMain, areaOf (display.totalArea), areaOf (display.userArea), display.scale,
                                   display.dpi));
    return lines;
}

// A message with a single button; the callback is empty because nothing depends on how it is
// closed.
void showNotice (juce::Component* anchor, const juce::String& title, const juce::String& message)
{
    DialogSetup notice;
    notice.title = title;
    notice.message = message;
    notice.confirmText = TRANS ("Close");
    notice.escapeCancels = true;
    SarnikDialog::show (anchor, std::move (notice), [] (int) {});
}
} // namespace

// The settings pointer may be null, and every use checks for it; otherwise it has to stay valid as
// long as the page, since the switch writes through it later. The report folder is kept as a
// function and asked when a report is written, while the crash sources are fetched once here.
GeneralPage::GeneralPage (const juce::File& dataFolder, AppConfig* appConfig, PlatformShell& platformShell,
                          const juce::String& privacyPage)
    : reportFolder ([] { return downloadsFolder(); }), crashSources (platformCrashSources()), folder (dataFolder),
      settings (appConfig), shell (platformShell), privacyAddress (privacyPage), create (TRANS ("Create"), 0),
      show (TRANS ("Show"), 1), clear (TRANS ("Clear (empty)"), 1), usageData (TRANS ("Show data being sent"), 1),
      tour (TRANS ("Start tour"), 1), reset (TRANS ("Factory Reset..."), 3)
{
    askExport.setTitle (TRANS ("Ask before exporting several projects"));
    usage.setTitle (TRANS ("Share anonymous statistics"));
    sampleNames.setTitle (TRANS ("Sample names for Music DNA (Describe my music)"));

    create.onClick = [this] { confirmDiagnosticReport(); };
    show.onClick = [this]
    {
        // An empty string means success; any other text is the error and goes to the log.
        if (const auto error = shell.revealInFileBrowser (folder); error.isNotEmpty())
        {
            log ("Data folder | not shown | " + error);
            // Without a file browser the click would change nothing: say where the folder is.
            showNotice (this, TRANS ("Data folder"), notOpenedText (folder.getFullPathName()));
        }
    };
    clear.onClick = [this] { clearPictures(); };
    askExport.onToggle = [this] (bool on)
    {
        // Stored as text, "1" or "0"; refresh reads the same key back.
        if (settings != nullptr)
            settings->write (askExportKey, on ? "1" : "0");
    };
    usage.onToggle = [this] (bool on)
    {
        if (onUsageSharingChanged)
            onUsageSharingChanged (on);
    };
    usageData.onClick = [this]
    {
        if (onShowUsageData)
            onShowUsageData();
    };
    sampleNames.onToggle = [this] (bool on)
    {
        if (onSampleNamesChanged)
            onSampleNamesChanged (on);
    };
    tour.onClick = [this]
    {
        if (onStartTour)
            onStartTour();
    };
    reset.onClick = [this] { confirmFactoryReset(); };

    // No address of its own: the framework's browser call runs a shell, the platform shell does not.
    privacy.setButtonText (TRANS ("Privacy policy"));
    privacy.setURL ({});
    privacy.setFont (uiFont (11.0f, false), false, juce::Justification::centredRight);
    privacy.setColour (juce::HyperlinkButton::textColourId, juce::Colour (accentOrange));
    privacy.onClick = [this]
    {
        if (const auto error = shell.openUrl (privacyAddress); error.isNotEmpty())
        {
            log ("Privacy page | not opened | " + error);
            // Without a browser the click would change nothing: say where the page is.
            showNotice (this, TRANS ("Privacy policy"), notOpenedText (privacyAddress));
        }
    };
    addAndMakeVisible (privacy);

    // The order matters: resized places the rows by index, 0 in the recommended box, 1 to 3 under
    // Files, 4 to 6 under Privacy and 7 under Help. A new entry needs a place there and a higher
    // count in the loop below.
    const struct
    {
        juce::String title, description;
        juce::Component* control;
        bool isSwitch;
    } table[] = {
        {TRANS ("Diagnostic report (log file)"), TRANS ("Log, system info and crash reports in one zip file."), &create,
         false},
        {TRANS ("Data folder"), TRANS ("Database, log and cached pictures live here."), &show, false},
        {TRANS ("Cached pictures"), TRANS ("Computed sample and plugin pictures. Clearing only costs time."), &clear,
         false},
        {TRANS ("Ask before exporting several projects"),
         TRANS ("Shows the free space on the target drive and a reminder that it can take long."), &askExport, true},
        {TRANS ("Share anonymous statistics"),
         TRANS ("DAWs, systems, pages and filters used, import errors. Never files, names or paths."), &usage, true},
        {TRANS ("Usage data"), TRANS ("The package that would be sent next, as a file."), &usageData, false},
        {TRANS ("Sample names for Music DNA (Describe my music)"),
         TRANS ("Gemini also gets your most used sample names. Off: none leave your computer."), &sampleNames, true},
        {TRANS ("Tour"), TRANS ("A short walk through the main parts of Sarnik."), &tour, false},
    };
    for (int i = 0; i < 8; ++i)
    {
        auto& row = rows[i];
        row.setTitle (table[i].title);
        row.setDescription (table[i].description);
        row.setSeparator (false);
        // A switch gets 34 by 20 pixels, a button 240 by 28.
        row.setControl (table[i].control, table[i].isSwitch ? 34 : 240, table[i].isSwitch ? 20 : 28);
        addAndMakeVisible (row);
    }
    addAndMakeVisible (reset);
    // Puts the saved export setting and the size of the cache into the controls before the page is
    // first shown.
    refresh();
}

GeneralPage::~GeneralPage() = default;

// Can be called again whenever the setting or the cache may have changed. The two sharing switches
// are not read here; their state comes in through setUsageSharing and setSampleNames.
void GeneralPage::refresh()
{
    // On unless "0" was stored, so the question is asked by default, also without settings or with
    // a value never written.
    askExport.setOn (settings == nullptr || settings->read (askExportKey) != "0", false);
    updateCacheButton();
}

void GeneralPage::setUsageSharing (bool on)
{
    usage.setOn (on, false);
}

void GeneralPage::setSampleNames (bool on)
{
    sampleNames.setOn (on, false);
}

void GeneralPage::setTourEnabled (bool on)
{
    tour.setEnabled (on);
}

// The button tells the size in its text and is disabled at 0, when there is nothing to clear.
void GeneralPage::updateCacheButton()
{
    const auto size = cachedPicturesSize (folder);
    clear.setButtonText (clearButtonText (size));
    clear.setEnabled (size > 0);
}

// Runs without a question, as the pictures can be computed again. The size is measured anew
// instead of taken as 0, so the button stays enabled if something could not be removed.
void GeneralPage::clearPictures()
{
    clearCachedPictures (folder);
    updateCacheButton();
}

void GeneralPage::confirmDiagnosticReport()
{
    DialogSetup question;
    question.title = TRANS ("Diagnostic report");
    question.message = TRANS ("This creates a zip file in your Downloads folder with the Sarnik log file, system info "
                              "and crash reports, if there are any.") +
                       "\n\n" +
                       TRANS ("The log file contains folder and file names. Feel free to check the zip before "
                              "sending it.");
    question.confirmText = TRANS ("Create");
    question.cancelText = TRANS ("Cancel");
    SarnikDialog::show (this, std::move (question),
                        [safe = juce::Component::SafePointer<GeneralPage> (this)] (int result)
                        {
                            if (result == 1 && safe != nullptr)
                                safe->createDiagnosticReport();
                        });
}

// Writes the zip into the report folder and tells the user the outcome. Success is judged by
// whether the file exists, not by the error text, which goes to the log only, while the dialog
// shows a general message.
void GeneralPage::createDiagnosticReport()
{
    juce::String error;
    const auto zip = writeDiagnosticReport (folder, reportFolder(), screenLines(), crashSources, error);
    if (zip.existsAsFile())
    {
        log ("Diagnostic report | written | " + zip.getFullPathName());
        auto message = TRANS ("Saved to: PATH").replace ("PATH", zip.getFullPathName());
        // A folder that cannot be shown does not make the report a failure: the message still
        // gives the path and just gains one more sentence.
        if (const auto revealError = shell.revealInFileBrowser (zip); revealError.isNotEmpty())
        {
            log ("Diagnostic report | not shown | " + revealError);
            message << "\n\n" << TRANS ("The system could not show the folder.");
        }
        showNotice (this, TRANS ("Diagnostic report"), message);
        return;
    }
    log ("Diagnostic report | failed | " + error);
    showNotice (this, TRANS ("Diagnostic report"), TRANS ("Could not create the diagnostic report."));
}

void GeneralPage::confirmFactoryReset()
{
    DialogSetup question;
    question.title = TRANS ("Factory Reset");
    question.message = TRANS ("This will permanently erase ALL data: projects, folders, favourites and settings. This "
                              "cannot be undone.") +
                       "\n\n" +
                       TRANS ("Sarnik closes and starts itself again. The data is erased during that restart.");
    question.fieldLabel = TRANS ("Type RESET to confirm:");
    // Not translated, so each translation of the label above has to keep the word RESET as it is.
    question.confirmWord = "RESET";
    question.confirmText = TRANS ("Reset Everything");
    question.cancelText = TRANS ("Cancel");
    question.danger = true;
    SarnikDialog::show (this, std::move (question),
                        [safe = juce::Component::SafePointer<GeneralPage> (this)] (int result)
                        {
                            if (result == 1 && safe != nullptr)
                                safe->startFactoryReset();
                        });
}

// Erases nothing itself: it only leaves a request that is carried out at the next start. If the
// request cannot be made, the method stops before the restart and the event, and the app keeps
// running with its data.
void GeneralPage::startFactoryReset()
{
    juce::String error;
    if (!requestFactoryReset (folder, error))
    {
        showNotice (this, TRANS ("Factory Reset"), TRANS ("Could not start the reset. Nothing was deleted."));
        return;
    }
    log ("Factory reset | requested for next start");
    // A failed relaunch is only logged. The request already stands, so the reset waits for the
    // next start, even one made by hand.
    const auto relaunch = shell.relaunchAfterExit();
    if (relaunch.isEmpty())
        log ("Factory reset | restart triggered");
    else
        log ("Factory reset | restart not triggered | " + relaunch);
    // Comes last, so that the request and the restart are already arranged when the owner reacts.
    if (onFactoryResetRequested)
        onFactoryResetRequested();
}

// Stacks everything from top to bottom in fixed heights that add up to 666 pixels. In a lower area
// the parts at the end shrink first, down to nothing, as slice never gives more than is left.
void GeneralPage::resized()
{
    auto area = pageContentArea (getLocalBounds());
    // Leaves room for the page header, which paint draws from the same content area.
    slice (area, 38);
    recommended = slice (area, 90);
    badge = {recommended.getX() + 14, recommended.getY() + 10, juce::jmax (0, recommended.getWidth() - 28), 16};
    // In a full box of 90 the badge ends at 26 and the row starts at 32, which leaves 58, so it
    // gets its 48. If the box were cut to 60, the row would get 28; it never goes negative.
    rows[0].setBounds (badge.getX(), badge.getBottom() + 6, badge.getWidth(),
                       juce::jmax (0, juce::jmin (48, recommended.getBottom() - badge.getBottom() - 6)));

    slice (area, 12);
    filesTitle = slice (area, 28);
    slice (area, 6);
    for (int i = 1; i <= 3; ++i)
        rows[i].setBounds (slice (area, 48));

    slice (area, 12);
    privacyTitle = slice (area, 28);
    // The link shares the line of the Privacy title, at its right end, and takes at most 160
    // pixels of it.
    const int linkWidth = juce::jmin (privacyTitle.getWidth(), 160);
    privacy.setBounds (privacyTitle.getRight() - linkWidth, privacyTitle.getY(), linkWidth, 22);
    slice (area, 6);
    for (int i = 4; i <= 6; ++i)
        rows[i].setBounds (slice (area, 48));

    slice (area, 12);
    helpTitle = slice (area, 28);
    slice (area, 6);
    rows[7].setBounds (slice (area, 48));

    slice (area, 12);
    resetArea = slice (area, 52);
    // Measured from the button's text, so the width follows the translation; paint asks for the
    // same width to keep its text clear of the button.
    const int resetWidth = reset.getIdealWidth();
    const int resetHeight = SarnikButton::heightFor (false);
    reset.setBounds (resetArea.getRight() - 12 - resetWidth,
                     resetArea.getY() + (resetArea.getHeight() - resetHeight) / 2, resetWidth, resetHeight);
}

void GeneralPage::paint (juce::Graphics& g)
{
    g.fillAll (colour (panel));
    auto area = pageContentArea (getLocalBounds());
    drawPageHeader (g, area, TRANS ("General"), TRANS ("Bug reports, files, privacy, help and reset."));

    const auto box = recommended.toFloat();
    g.setColour (juce::Colour (accentOrange).withAlpha (0.07f));
    g.fillRoundedRectangle (box, 8.0f);
    g.setColour (juce::Colour (accentOrange));
    // Half a pixel inwards, so that the one pixel wide line lies fully inside the box and stays
    // sharp.
    g.drawRoundedRectangle (box.reduced (0.5f), 8.0f, 1.0f);

    const auto badgeFont = uiFont (9.0f, true);
    const auto badgeLabel = upperCaseText (TRANS ("Recommended for bug reports"));
    // As wide as its text plus 6 pixels on each side, but no wider than the box allows; a longer
    // label is then cut with an ellipsis.
    const int badgeWidth = juce::jmin (badge.getWidth(), badgeFont.getStringWidth (badgeLabel) + 12);
    const auto badgeArea = badge.withWidth (badgeWidth);
    g.setColour (juce::Colour (accentOrange));
    g.fillRoundedRectangle (badgeArea.toFloat(), 3.0f);
    g.setColour (juce::Colour (badgeText));
    g.setFont (badgeFont);
    g.drawText (badgeLabel, badgeArea, juce::Justification::centred, true);

    drawSectionTitle (g, filesTitle, TRANS ("Files"));
    drawSectionTitle (g, privacyTitle, TRANS ("Privacy"));
    drawSectionTitle (g, helpTitle, TRANS ("Help"));

    g.setColour (juce::Colour (dangerRed).withAlpha (0.65f));
    g.drawRoundedRectangle (resetArea.toFloat().reduced (0.5f), 5.0f, 1.0f);
    const int textLeft = resetArea.getX() + 14;
    // What remains beside the button: with an area of 600 and a button of 140, 600 - 28 - 140 - 6
    // = 426. The text then ends at 440, and the button starts at 600 - 12 - 140 = 448.
    const int textWidth =
        juce::jmax (0, juce::jmax (0, juce::jmax (0, resetArea.getWidth() - 28) - reset.getIdealWidth()) - 6);
    // Centres the two lines, 20 and 18 pixels high, as one block of 38: in the full height of 52
    // it starts 7 pixels down.
    const int textTop = resetArea.getY() + (resetArea.getHeight() - 38) / 2;
    g.setColour (juce::Colour (dangerRed));
    g.setFont (uiFont (13.0f, true));
    g.drawText (TRANS ("Factory Reset"), textLeft, textTop, textWidth, 20, juce::Justification::centredLeft, true);
    g.setColour (colour (textDim));
    g.setFont (uiFont (11.0f, false));
    g.drawText (TRANS ("Erases all Sarnik data. Your music files are never touched."), textLeft, textTop + 20,
                textWidth, 18, juce::Justification::centredLeft, true);
}
} // namespace sarnik
