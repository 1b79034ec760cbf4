/*
 * Shows the import dialog in its three phases (idle, reading and done) and arranges and paints it
 * for each. State arrives through the setters, most of which store it and then lay the dialog out
 * again; button clicks leave through callbacks that may be unset. The layout functions work out
 * positions from the current size and state alone, and both resized and paint use them, so the
 * children and the painted text agree only while both see the same state. Space is handed out by
 * fallback: when the height is short, rows, tiles and texts shrink or drop out in a fixed order.
 */
#include "UI/Views/Library/ImportDialog.h"

#include "App/Shell/InterfaceNumbers.h"
#include "Core/Platform/TextCase.h"
#include "Core/Update/Scan/ImportErrorTexts.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Look/TextWrap.h"

#include <cmath>

namespace sarnik
{
namespace
{
// Measuring and drawing share this helper, so a height reserved by a layout holds for the painted
// text as long as both pass the same font and width. The width is kept at 1 or more for very
// narrow windows.
juce::TextLayout wrappedText (const juce::String& text, const juce::Font& font, juce::Colour colour, int width)
{
    juce::AttributedString s;
    s.setWordWrap (juce::AttributedString::byWord);
    s.setJustification (juce::Justification::topLeft);
    s.append (text, font, colour);
    juce::TextLayout layout;
    createWrappedLayout (layout, s, (float) juce::jmax (1, width));
    return layout;
}

// Rounds up, so that the last line is not clipped by a fraction of a pixel.
int heightOf (const juce::TextLayout& layout)
{
    return (int) std::ceil (layout.getHeight());
}

int widthOf (const juce::String& text, const juce::Font& font)
{
    return (int) std::ceil (font.getStringWidthFloat (text));
}

/** Cuts up to h px off the top. */
juce::Rectangle<int> cutTop (juce::Rectangle<int>& area, int h)
{
    return area.removeFromTop (juce::jlimit (0, area.getHeight(), h));
}

// The counterpart of cutTop, with the same clamping: a negative or too large h never takes more
// than the area has.
juce::Rectangle<int> cutBottom (juce::Rectangle<int>& area, int h)
{
    return area.removeFromBottom (juce::jlimit (0, area.getHeight(), h));
}

// Kept in English and translated at each use, because the status text, the shortened bullet and
// its tooltip must all look up the same sentence.
const char* const alreadyRead = "Projects already in the library are only read again if the file has changed.";

juce::uint32 defaultClock()
{
    return juce::Time::getMillisecondCounter();
}
} // namespace

// An empty clock falls back to the millisecond counter. The panel and the drop area take the
// member clock, since c may already have been moved from; members are initialised in the order of
// their declaration, so clock has to be declared before both.
ImportDialog::ImportDialog (ImportClock c)
    : clock (c ? std::move (c) : ImportClock (defaultClock)), importPanel (clock), drop (clock),
      showDaws (TRANS ("Show DAWs"), 2), showUpdate (TRANS ("Show update"), 2), choose (TRANS ("Choose folders..."), 0),
      stop (TRANS ("Stop"), 1), close (TRANS ("Close"), 1), copy (TRANS ("Copy"), 1), email (TRANS ("Open email"), 0)
{
    setWantsKeyboardFocus (true);
    showDaws.setCompact (true);
    showUpdate.setCompact (true);
    addChildComponent (importPanel);
    addAndMakeVisible (dawTiles);
    addAndMakeVisible (drop);
    // These three start hidden because they depend on state: a pausable read, an update text, or a
    // failure in a finished read.
    for (auto* b : {&showDaws, &showUpdate, &email})
        addChildComponent (b);
    for (auto* b : {&choose, &stop, &close, &copy})
        addAndMakeVisible (b);
    // The callback is tested when the event arrives, not here, so the owner can set it at any time
    // after construction.
    importPanel.onShowInExplorer = [this] (const juce::File& file)
    {
        if (onPanelEvent)
            onPanelEvent (file);
    };
    // Only the flag changes here. resized then asks readingLayout whether the tiles really fit, so
    // expanding them in a low window may still show none.
    showDaws.onClick = [this]
    {
        dawsExpanded = !dawsExpanded;
        resized();
        repaint();
    };
    showUpdate.onClick = [this]
    {
        if (onShowUpdate)
            onShowUpdate();
    };
    choose.onClick = [this]
    {
        if (onChooseFolders)
            onChooseFolders();
    };
    stop.onClick = [this]
    {
        if (onStop)
            onStop();
    };
    close.onClick = [this] { closeClicked(); };
    copy.onClick = [this] { copyClicked(); };
    email.onClick = [this]
    {
        if (onOpenEmail)
            onOpenEmail();
    };
    // Comes last because it sets texts and visibility on the children and lays them out, so they
    // have to be set up first.
    setPhase (idle);
}

// Ends a running "Copied" timer first, so that its callback cannot reach the copy button during
// destruction.
ImportDialog::~ImportDialog()
{
    stopTimer();
}

// --- state -----------------------------------------------------------------------

void ImportDialog::setPhase (int phase)
{
    // A "Copied" label from the previous phase must not survive the change, nor its timer fire
    // later.
    restoreCopy();
    currentPhase = phase;
    choose.setVisible (phase == idle);
    stop.setVisible (phase == reading);
    stop.setButtonText (pausable ? TRANS ("Pause") : TRANS ("Stop"));
    showUpdate.setVisible (phase == idle && updateText.isNotEmpty());
    showDaws.setVisible (phase == reading && pausable);
    close.setVisible (true);
    close.setStyle (phase == done ? 0 : 1);
    copy.setVisible (phase != idle);
    // Hidden for now; in the done phase the resized call below shows it again if doneLayout offers
    // support.
    email.setVisible (false);
    importPanel.setVisible (phase == reading || phase == done);
    importPanel.setDone (phase == done);
    if (phase == done)
        showResultLog();
    dawTiles.setCompact (phase != idle);
    // A first setting from the phase alone. resized has the last word, because it also knows
    // whether the tiles fit.
    dawTiles.setVisible (phase == idle || (phase == reading && (!pausable || dawsExpanded)));
    drop.setVisible (phase == idle);
    drop.setAnimationAllowed (phase == idle && isVisible());
    // Has to follow the visibility changes above, since the layout asks showUpdate and showDaws
    // whether they are visible before placing them.
    resized();
    drop.startAnimation();
    repaint();
    if (isShowing())
        grabKeyboardFocus();
}

void ImportDialog::setCanPause (bool can)
{
    pausable = can;
    // Without pausing there is no button to fold the tiles, so the expanded state is dropped and
    // the next pausable read starts folded.
    if (!can)
        dawsExpanded = false;
    stop.setButtonText (can ? TRANS ("Pause") : TRANS ("Stop"));
    showDaws.setVisible (currentPhase == reading && can);
    resized();
    repaint();
}

void ImportDialog::setUpdateText (const juce::String& text)
{
    updateText = text;
    // The button belongs to the first bullet, so it needs both the idle phase and a text; resized
    // then reserves its width beside that bullet.
    showUpdate.setVisible (currentPhase == idle && text.isNotEmpty());
    resized();
    repaint();
}

void ImportDialog::setFolders (std::vector<ImportFolderResult> next, bool isStopping)
{
    folderResults = std::move (next);
    stopping = isStopping;
    juce::File reading_;
    // The first folder marked as reading counts as the current one; if none is, reading_ stays an
    // empty file.
    for (const auto& f : folderResults)
        if (f.status == ImportFolderResult::reading)
        {
            reading_ = f.folder;
            break;
        }
    // The time estimate belongs to one folder, so it starts again when the current folder changes,
    // also when reading moves to none. Repeated updates for the same folder keep it.
    if (reading_ != currentFolder)
    {
        currentFolder = reading_;
        importPanel.resetEstimate();
    }
    // setPhase builds the same log, so the results may arrive before or after the change to done.
    if (currentPhase == done)
        showResultLog();
    resized();
    repaint();
}

// The counts decide whether the tiles have a library section and are split in two, which changes
// the height of their block and the idle hint; hence the new layout.
void ImportDialog::setDawCounts (std::optional<std::map<juce::String, int>> counts)
{
    dawTiles.setCounts (std::move (counts));
    resized();
    repaint();
}

void ImportDialog::setProgress (ImportProgress progress)
{
    importPanel.setProgress (std::move (progress));
}

// The idle hint tells either to point at a tile or to turn tooltips on. The two texts may wrap
// differently, so a repaint alone is not enough.
void ImportDialog::setShowTooltips (bool on)
{
    tooltipsOn = on;
    dawTiles.setTooltipsOn (on);
    resized();
    repaint();
}

void ImportDialog::setDragState (bool dragging, bool refused)
{
    drop.setDragState (dragging, refused);
}

// Reading the request also clears it, so each one is reported once.
bool ImportDialog::takeCloseRequest()
{
    return std::exchange (closeRequested, false);
}

void ImportDialog::closeClicked()
{
    // Set before onClose runs, so that the owner's handler can already take the request and tell
    // closing during a read from closing at rest.
    if (currentPhase == reading)
        closeRequested = true;
    if (onClose)
        onClose();
}

// Measures a temporary button with the "Copied" text and icon and takes the wider of the two, so
// that the button already has the room when its label changes.
int ImportDialog::copyWidth() const
{
    SarnikButton copied (TRANS ("Copied"), 1);
    copied.setIcon (9);
    return juce::jmax (copy.getIdealWidth(), copied.getIdealWidth());
}

// With nothing to copy the click has no effect, and the clipboard keeps its content. Otherwise the
// button shows "Copied" for two seconds; another click within that time starts the two seconds
// anew.
void ImportDialog::copyClicked()
{
    const auto text = importPanel.copyText();
    if (text.isEmpty())
        return;
    juce::SystemClipboard::copyTextToClipboard (text);
    copy.setButtonText (TRANS ("Copied"));
    copy.setIcon (9);
    copy.setSuccess (true);
    startTimer (2000);
    resized();
}

void ImportDialog::restoreCopy()
{
    // JUCE timers repeat until stopped, so stopping here makes the one from copyClicked fire once.
    stopTimer();
    copy.setButtonText (TRANS ("Copy"));
    copy.setIcon (0);
    copy.setSuccess (false);
}

void ImportDialog::timerCallback()
{
    restoreCopy();
    resized();
}

void ImportDialog::visibilityChanged()
{
    drop.setAnimationAllowed (currentPhase == idle && isVisible());
    drop.startAnimation();
}

// Only a plain Escape closes, by the same path as the button, so a close during reading is flagged
// too. With a modifier, or without an onClose handler, the key is reported as unused and can go on
// to the parent.
bool ImportDialog::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (key.getKeyCode() == juce::KeyPress::escapeKey && !mods.isShiftDown() && !mods.isCtrlDown() &&
        !mods.isAltDown() && onClose)
    {
        closeClicked();
        return true;
    }
    return false;
}

// Joins the rows of the folders into one log for the panel. Header rows with the folder path are
// added only to this copy and only for two or more folders; folderResults stays as it was.
void ImportDialog::showResultLog()
{
    ImportProgress log;
    for (const auto& folder : folderResults)
    {
        if (folderResults.size() > 1)
        {
            ImportLogRow header;
            header.name = folder.path;
            header.header = true;
            log.rows.push_back (header);
        }
        log.rows.insert (log.rows.end(), folder.rows.begin(), folder.rows.end());
    }
    importPanel.setProgress (std::move (log));
}

// --- texts -----------------------------------------------------------------------

juce::StringArray ImportDialog::idleLines() const
{
    juce::StringArray lines;
    lines.addLines (statusText());
    if (updateText.isNotEmpty())
        lines.insert (0, updateText);
    return lines;
}

juce::String ImportDialog::statusText() const
{
    if (currentPhase == idle)
        return TRANS ("Subfolders are searched too. Backup folders of the DAW are skipped.") + "\n" + TRANS (alreadyRead);
    if (currentPhase == reading)
        return stopping ? TRANS ("Stopping after the current project.") : juce::String();
    // One pass gathers the flags, and the order of the tests below sets the priority: a failed
    // folder outweighs a stopped one, and a stopped one outweighs the count of changes. With one
    // folder failed and another updated, the text reports the failure.
    bool failed = false, stoppedAny = false, updated = false;
    for (const auto& f : folderResults)
    {
        failed = failed || f.status == ImportFolderResult::failed;
        stoppedAny = stoppedAny || f.status == ImportFolderResult::stopped;
        updated = updated || f.added + f.changed + f.removed + f.putBack > 0;
    }
    if (failed)
        return TRANS ("Reading failed. Details are in the log.");
    if (stoppedAny)
        return TRANS ("Reading stopped");
    // "Up to date" beside a count of new projects would contradict the tiles.
    return updated ? TRANS ("The project library was updated.") : TRANS ("The project library is up to date.");
}

// An empty address switches the support offer off in doneLayout, so a new address can add or
// remove the box and the email button.
void ImportDialog::setSupportAddress (const juce::String& address)
{
    if (address == supportAddress)
        return;
    supportAddress = address;
    resized();
    repaint();
}

// Counts failed project rows, not failed folders. A folder can fail without a single failed row,
// which the support texts and doneLayout handle separately.
int ImportDialog::unreadableCount() const
{
    int count = 0;
    for (const auto& f : folderResults)
        for (const auto& row : f.rows)
            count += !row.header && row.status == ImportLogRow::failed ? 1 : 0;
    return count;
}

juce::String ImportDialog::supportHeadline() const
{
    const int n = unreadableCount();
    // Without failed rows the offer can only stem from a folder that failed as a whole, so the
    // text speaks of the folder.
    if (folderResults.empty() || n == 0)
        return TRANS ("A folder could not be read.");
    if (n == 1)
        return TRANS ("One project could not be read.");
    return interfaceCountedText (TRANS ("COUNT projects could not be read."), n);
}

// ADDRESS is replaced after translation, so each translation has to keep that word in capitals or
// the address will not appear.
juce::String ImportDialog::supportBody() const
{
    if (unreadableCount() > 0)
        return TRANS ("Send them to me and I will add support. One or two small projects go by email.") + " " +
               TRANS ("Larger projects can go through a file-transfer service to ADDRESS.")
                   .replace ("ADDRESS", supportAddress) +
               " " + TRANS ("The email lists the names of the failed files.");
    return TRANS ("Please write to ADDRESS and I will look into it.").replace ("ADDRESS", supportAddress);
}

int ImportDialog::supportBoxHeight() const
{
    // The card's inner width, less the email button and 36 px of spacing. At a width of 900 the
    // card is 600 wide and its inside 560. If nothing remains, the height 0 tells doneLayout that
    // the full box is impossible.
    const int width = juce::jmax (0, getWidth() - 2 * (getWidth() / 6) - 40) - email.getIdealWidth() - 36;
    if (width <= 0)
        return 0;
    juce::AttributedString s;
    s.setWordWrap (juce::AttributedString::byWord);
    s.append (supportHeadline() + " ", uiFont (11.0f, true), juce::Colour (0xffe6e8ea));
    s.append (supportBody(), uiFont (11.0f, false), juce::Colour (0xffb4b9c0));
    juce::TextLayout layout;
    createWrappedLayout (layout, s, (float) width);
    // The taller of text and button decides, plus 20 px of padding, so a short text still leaves
    // room for the button.
    return juce::jmax (heightOf (layout), SarnikButton::heightFor (false)) + 20;
}

// --- layouts ---------------------------------------------------------------------

int ImportDialog::headerHeight() const
{
    // In the idle phase cardBounds calls idleLayout, so idleLayout must not call this method or
    // cardBounds, or the calls would never end.
    const auto card = cardBounds();
    const int inner = juce::jmax (0, card.getHeight() - 40);
    return juce::jmin (inner, currentPhase == done ? 82 : 36);
}

juce::Rectangle<int> ImportDialog::cardBounds() const
{
    if (currentPhase == idle)
        return idleLayout().card;
    const int W = getWidth(), H = getHeight();
    // A finished read lists its files: the card takes the height the dialog has.
    const int margin = currentPhase == done ? 24 : 64;
    // For a window of 900 by 600 this gives x 150 and width 600, with y 64 and height 472 while
    // reading, or y 24 and height 552 when done.
    return {W / 6, margin, juce::jmax (0, W - 2 * (W / 6)), juce::jmax (0, H - 2 * margin)};
}

ImportDialog::IdleLayout ImportDialog::idleLayout() const
{
    IdleLayout l;
    const int W = getWidth(), H = getHeight();
    // The text width inside the card: a twelfth of the window off each side and 20 px of padding,
    // so 710 for a width of 900.
    const int T = juce::jmax (1, W - 2 * (W / 12) - 40);
    const auto lines = idleLines();
    l.bullet1Text = lines[0];
    l.bullet2Text = lines[1];
    const auto bulletFont = uiFont (12.0f, false);
    // The update button sits on the first bullet's line. paint subtracts the same reserve; if the
    // two differed, the text would wrap to another height than the one measured here.
    const int reserve = updateText.isNotEmpty() ? showUpdate.getIdealWidth() + 8 : 0;
    int bullet1 = juce::jmax (18, heightOf (wrappedText (l.bullet1Text, bulletFont, juce::Colour (0xffb4b9c0),
                                                         juce::jmax (1, T - 14 - reserve))));
    int bullet2 = juce::jmax (18, heightOf (wrappedText (l.bullet2Text, bulletFont, juce::Colour (0xffb4b9c0),
                                                         juce::jmax (1, T - 14))));
    l.headingText = dawTiles.hasLibrarySection() ? TRANS ("In your library") : TRANS ("Supported DAWs");
    const int headingWidth = widthOf (upperCaseText (l.headingText), uiFont (10.0f, true));
    const auto baseHint = tooltipsOn ? TRANS ("Point at a DAW to see which versions are read.")
                                     : TRANS ("Turn on tooltips in the settings to see which versions are read.");
    // The hint goes beside the heading if it fits there on one line; otherwise the heading gets a
    // 16 px line of its own and the hint wraps below it. With T at 710 and a heading of 100 px, a
    // hint up to 598 px wide stays beside it. The flag is set through the reference, so it always
    // matches the returned height.
    const auto hintBlock = [&] (const juce::String& hint, bool& beside) -> int
    {
        beside = widthOf (hint, uiFont (11.0f, false)) <= T - headingWidth - 12;
        const int height = juce::jmax (16, heightOf (wrappedText (hint, uiFont (11.0f, false), juce::Colour (0xff6a7078),
                                                                  beside ? T - headingWidth - 12 : T)));
        return height + (beside ? 0 : 16);
    };
    l.hintText = dawTiles.hasLibrarySection() ? TRANS ("Number = projects.") + " " + baseHint : baseHint;
    int hint = hintBlock (l.hintText, l.hintBeside);
    const int B = SarnikButton::heightFor (false);
    // The 122 is the 72 of need() plus the four normal gaps of 10, 14, 18 and 8. The layout
    // therefore turns compact just when the roomy one with 26 px tiles does not fit.
    l.compact = H < bullet1 + bullet2 + hint + B + dawTiles.blockHeight (26) + 122;
    const int tileHeight = l.compact ? dawTiles.compactTileHeight() : 26;
    const int dawBlock = dawTiles.blockHeight (tileHeight);
    int gaps[] = {10, 14, 18, 8};
    if (l.compact)
        for (auto& gap : gaps)
            gap /= 2;
    // Captures by reference, so each fallback below lowers the result of the next call. The 72
    // covers 40 px of card padding and leaves at least 32 px for the drop area when everything
    // fits.
    const auto need = [&] { return 72 + gaps[0] + gaps[1] + gaps[2] + gaps[3] + dawBlock + B + hint + bullet1 + bullet2; };
    // The first saving after compact mode: the explanation of the numbers is dropped. Without a
    // library section the hint is the short one already.
    if (H < need() && dawTiles.hasLibrarySection())
    {
        l.hintText = baseHint;
        hint = hintBlock (l.hintText, l.hintBeside);
    }
    // The last saving: the second bullet gets a single line, and getTooltip offers the full
    // sentence.
    if (H < need())
    {
        l.bullet2Shortened = true;
        bullet2 = 18;
    }
    // Spare height becomes margin, at most 64 px above and below; the rest goes to the drop area.
    // With a need of 600, a height of 700 gives a margin of 50, while 900 gives 64 and a drop area
    // of 204.
    const int M = l.compact ? 0 : juce::jlimit (0, 64, (H - need()) / 2);
    l.card = {W / 12, M, juce::jmax (0, W - 2 * (W / 12)), juce::jmax (0, H - 2 * M)};
    l.inner = l.card.reduced (20);
    l.inner.setSize (juce::jmax (0, l.card.getWidth() - 40), juce::jmax (0, l.card.getHeight() - 40));
    // Fixed parts are cut from the top and the bottom, and whatever remains in the middle becomes
    // the drop area. In a window that is too low the cuts run out of room and return empty
    // rectangles instead of negative ones.
    auto rest = l.inner;
    auto title = cutTop (rest, B);
    l.close = title.removeFromRight (juce::jmin (title.getWidth(), close.getIdealWidth()));
    title.removeFromRight (juce::jmin (title.getWidth(), 8));
    l.choose = title.removeFromRight (juce::jmin (title.getWidth(), choose.getIdealWidth()));
    title.removeFromRight (juce::jmin (title.getWidth(), 8));
    l.titleArea = title;
    cutTop (rest, gaps[0]);
    l.bullet1 = cutTop (rest, bullet1).withTrimmedLeft (14);
    l.bullet2 = cutTop (rest, bullet2).withTrimmedLeft (14);
    cutTop (rest, gaps[1]);
    l.tiles = cutBottom (rest, dawBlock);
    cutBottom (rest, gaps[3]);
    auto hintArea = cutBottom (rest, hint);
    l.heading = hintArea.withHeight (juce::jmin (hintArea.getHeight(), l.hintBeside ? hint : 16));
    if (l.hintBeside)
    {
        l.heading.setWidth (juce::jmin (headingWidth, l.heading.getWidth()));
        l.hint = {l.heading.getRight() + 12, l.heading.getY(), juce::jmax (0, hintArea.getRight() - l.heading.getRight() - 12),
                  l.heading.getHeight()};
    }
    else
        l.hint = hintArea.withTrimmedTop (juce::jmin (hintArea.getHeight(), 16));
    l.drop = rest.withTrimmedBottom (juce::jmin (rest.getHeight(), gaps[2]));
    return l;
}

ImportDialog::ReadingLayout ImportDialog::readingLayout() const
{
    ReadingLayout l;
    const auto card = cardBounds();
    const int header = headerHeight();
    const int H = getHeight();
    const int B = SarnikButton::heightFor (false);
    // The 168 is the card's margins, twice 64, plus 40 px of padding. The 122 is kept back for the
    // import panel, so room is what the folder list and the tiles may share.
    int room = juce::jmax (0, H - header - B - 122 - 168);
    bool hasCurrent = false;
    for (const auto& f : folderResults)
        hasCurrent = hasCurrent || f.status == ImportFolderResult::reading;
    l.currentBlock = hasCurrent ? 40 : 0;
    const int others = hasCurrent ? (int) folderResults.size() - 1 : (int) folderResults.size();
    l.tilesCollapsed = pausable && !dawsExpanded;
    if (l.tilesCollapsed)
        room -= 30;
    else
    {
        // The tiles take 154 px and a gap of 6. They are shown only if the current folder's block,
        // or at least one 22 px row, still fits with them.
        l.tilesShown = room >= juce::jmax (l.currentBlock, 22) + 160;
        const int innerHeight = juce::jmax (0, card.getHeight() - 40);
        l.tilesArea = {card.getX() + 20, card.getY() + 20 + header, juce::jmax (0, card.getWidth() - 40),
                       juce::jmin (juce::jmax (0, innerHeight - header), 154)};
    }
    // With neither tiles nor space for a current folder there is no list, at most a single 22 px
    // line.
    if (!l.tilesShown && (!hasCurrent || room < l.currentBlock))
    {
        l.listImpossible = true;
        l.total = room > 21 ? 22 : 0;
    }
    else
    {
        // With room 246, tiles shown and one of five folders being read, 46 px remain, which makes
        // 2 rows for 4 other folders. One row then shows a folder and the other stands for the
        // rest, for a total of 244. With space for just one row, no such extra row is used.
        int rows = juce::jmax (0, (room - (l.tilesShown ? 160 : 0) - l.currentBlock) / 22);
        if (rows < others && rows > 1)
        {
            l.folderRows = rows - 1;
            l.moreRow = true;
        }
        else
            l.folderRows = juce::jmin (rows, others);
        l.total = (l.folderRows + (l.moreRow ? 1 : 0)) * 22 + (l.tilesShown ? 160 : 0) + l.currentBlock;
    }
    // Returns the 30 px of the folded strip taken from room above, so that the panel starts below
    // the strip.
    if (l.tilesCollapsed)
        l.total += 30;
    return l;
}

ImportDialog::DoneLayout ImportDialog::doneLayout() const
{
    DoneLayout l;
    int removedSum = 0;
    bool failedFolder = false;
    for (const auto& f : folderResults)
    {
        removedSum += f.removed;
        failedFolder = failedFolder || f.status == ImportFolderResult::failed;
    }
    const int summary = removedSum > 0 ? 76 : 56;
    const int B = SarnikButton::heightFor (false);
    // The height left for folder rows and the support box, after header, buttons, summary and 32
    // px held back. The summary is 20 px taller when projects were removed.
    int room = juce::jmax (0, cardBounds().getHeight() - 40 - headerHeight() - B - summary - 32);
    if ((unreadableCount() > 0 || failedFolder) && supportAddress.isNotEmpty())
    {
        l.supportBoxHeight = supportBoxHeight();
        // Mode 1 is the box with its full text, 2 a box of 40 px, and 3 no box, with the email
        // button in the button row. The limit of 56 is the small box plus its 16 px of spacing;
        // mode 0 means no offer.
        if (l.supportBoxHeight < 1 || room < l.supportBoxHeight + 16)
        {
            l.supportMode = room < 56 ? 3 : 2;
            l.supportBoxHeight = room > 55 ? 40 : 0;
        }
        else
            l.supportMode = 1;
        if (l.supportBoxHeight > 0)
            room -= l.supportBoxHeight + 16;
    }
    if (folderResults.size() == 1)
    {
        // The folder row needs 6 px above it: 40 px from a room of 46, 22 px from 28, and none
        // below that.
        l.singleFolderRow = room < 46 ? (room > 27 ? 22 : 0) : 40;
        l.total = l.singleFolderRow > 0 ? summary + 6 + l.singleFolderRow : summary;
    }
    else if (folderResults.size() > 1 && room > 45)
    {
        // At least one row fits, because room is 46 or more. With room 110 and six folders, 84 px
        // give 4 rows: three folders and one row for the rest.
        const int rows = (room - 26) / 20;
        if (rows < (int) folderResults.size() && rows > 1)
        {
            l.folderRows = rows - 1;
            l.moreRow = true;
        }
        else
            l.folderRows = juce::jmin (rows, (int) folderResults.size());
        l.total = summary + (l.folderRows + (l.moreRow ? 1 : 0)) * 20 + 26;
    }
    else
        l.total = summary;
    return l;
}

juce::Rectangle<int> ImportDialog::supportBoxBounds() const
{
    if (currentPhase != done)
        return {};
    const auto layout = doneLayout();
    if (layout.supportBoxHeight <= 0)
        return {};
    const auto card = cardBounds();
    const int innerHeight = juce::jmax (0, card.getHeight() - 40);
    const int B = SarnikButton::heightFor (false);
    // The box stands 8 px above the buttons. Together with 8 px above the box these are the 16 px
    // that doneLayout and resized set aside.
    const int buttonTop = card.getY() + 20 + innerHeight - B;
    const int height = juce::jmin (layout.supportBoxHeight, innerHeight - B - 8);
    return {card.getX() + 20, buttonTop - 8 - height, juce::jmax (0, card.getWidth() - 40), juce::jmax (0, height)};
}

void ImportDialog::resized()
{
    const int B = SarnikButton::heightFor (false);
    // Cleared on each pass, so the strip exists only while reading with folded tiles.
    stripArea = {};
    if (currentPhase == idle)
    {
        const auto l = idleLayout();
        choose.setBounds (l.choose);
        close.setBounds (l.close);
        if (showUpdate.isVisible())
        {
            const int w = juce::jmin (showUpdate.getIdealWidth(), l.bullet1.getWidth());
            showUpdate.setBounds (l.bullet1.getRight() - w, l.bullet1.getY(), w, l.bullet1.getHeight());
        }
        dawTiles.setBounds (l.tiles);
        dawTiles.setVisible (true);
        drop.setBounds (l.drop);
        return;
    }
    const auto card = cardBounds();
    auto inner = card.reduced (20);
    inner.setSize (juce::jmax (0, card.getWidth() - 40), juce::jmax (0, card.getHeight() - 40));
    const int header = headerHeight();
    auto row = inner.withTrimmedTop (header);
    // The buttons are cut off first, so they keep their place at the bottom however little height
    // is left for the rest.
    const auto buttons = cutBottom (row, B);
    auto buttonRow = buttons;
    const int closeWidth = juce::jmin (close.getIdealWidth(), buttonRow.getWidth());
    close.setBounds (buttonRow.removeFromRight (closeWidth));
    buttonRow.removeFromRight (juce::jmin (8, buttonRow.getWidth()));
    copy.setBounds (buttonRow.removeFromRight (juce::jmin (copyWidth(), buttonRow.getWidth())));
    if (currentPhase == reading)
    {
        stop.setBounds (buttonRow.removeFromLeft (juce::jmin (stop.getIdealWidth(), buttonRow.getWidth())));
        const auto l = readingLayout();
        if (showDaws.isVisible())
        {
            // The label has to be set before the width is asked for, since the two texts differ in
            // length.
            showDaws.setButtonText (l.tilesCollapsed ? TRANS ("Show DAWs") : TRANS ("Hide DAWs"));
            const int w = showDaws.getIdealWidth();
            if (!l.tilesCollapsed)
                showDaws.setBounds (inner.getRight() - w, inner.getY(), w, juce::jmin (28, inner.getHeight()));
            else
            {
                stripArea = {inner.getX(), inner.getY() + header, inner.getWidth(),
                             juce::jmin (30, juce::jmax (0, inner.getHeight() - header))};
                showDaws.setBounds (stripArea.getRight() - w, stripArea.getY(), w, stripArea.getHeight());
                stripArea.setWidth (juce::jmax (0, stripArea.getWidth() - w));
            }
        }
        dawTiles.setBounds (l.tilesArea);
        dawTiles.setVisible (l.tilesShown && !l.tilesCollapsed);
        // The panel gets all that the list and tiles leave; the clamp makes it empty, not
        // negative, in a low window.
        importPanel.setBounds (row.withTrimmedTop (juce::jmin (row.getHeight(), l.total)));
        return;
    }
    dawTiles.setVisible (false);
    const auto l = doneLayout();
    email.setVisible (l.supportMode != 0);
    // Relies on close and copy having been taken from the row already, so the email button lands
    // to the left of copy.
    if (l.supportMode == 3)
    {
        buttonRow.removeFromRight (juce::jmin (8, buttonRow.getWidth()));
        email.setBounds (buttonRow.removeFromRight (juce::jmin (email.getIdealWidth(), buttonRow.getWidth())));
    }
    else if (l.supportMode != 0)
    {
        const auto box = supportBoxBounds();
        const int w = email.getIdealWidth();
        email.setBounds (box.getRight() - 12 - w, box.getCentreY() - B / 2, w, B);
    }
    auto panelArea = row.withTrimmedTop (juce::jmin (row.getHeight(), l.total));
    // Keeps the end of the log from running under the support box, which is placed from the card's
    // bottom edge.
    if (l.supportBoxHeight > 0)
        panelArea.removeFromBottom (juce::jmin (panelArea.getHeight(), l.supportBoxHeight + 16));
    importPanel.setBounds (panelArea);
}

juce::String ImportDialog::getTooltip()
{
    if (currentPhase != idle)
        return {};
    const auto l = idleLayout();
    // The bullets are painted by the dialog itself and have no component of their own, so the
    // mouse position is compared with a fresh layout.
    if (l.bullet2Shortened && l.bullet2.contains (getMouseXYRelative()))
        return TRANS (alreadyRead);
    return {};
}

// --- paint -----------------------------------------------------------------------

void ImportDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff17191c).withAlpha (0.74f));
    const auto card = cardBounds();
    g.setColour (juce::Colour (0xff212429));
    g.fillRoundedRectangle (card.toFloat(), 8.0f);
    g.setColour (juce::Colour (0xff333840));
    // Drawn half a pixel inwards, so that the 1 px line lies wholly inside the card.
    g.drawRoundedRectangle (card.toFloat().reduced (0.5f), 8.0f, 1.0f);

    const auto titleFont = uiFont (12.0f, true);
    // The idle phase comes first: its title stays "Add projects" even if pausing is still on from
    // an earlier read.
    const auto title = currentPhase == idle ? TRANS ("Add projects")
                       : pausable           ? TRANS ("Library update")
                                            : TRANS ("Reading projects");
    g.setFont (titleFont);
    g.setColour (juce::Colour (0xffe6e8ea));
    if (currentPhase == idle)
    {
        const auto l = idleLayout();
        g.drawFittedText (title, l.titleArea, juce::Justification::centredLeft, 1);
        const auto dot = [&] (juce::Rectangle<int> bullet)
        {
            g.setColour (juce::Colour (0xff8b9099));
            g.fillEllipse ((float) bullet.getX() - 12.0f, (float) bullet.getY() + 7.0f, 4.0f, 4.0f);
        };
        if (!l.bullet1.isEmpty())
        {
            dot (l.bullet1);
            const int reserve = updateText.isNotEmpty() ? showUpdate.getIdealWidth() + 8 : 0;
            wrappedText (l.bullet1Text, uiFont (12.0f, false), juce::Colour (0xffb4b9c0),
                         juce::jmax (1, l.bullet1.getWidth() - reserve))
                .draw (g, l.bullet1.toFloat());
        }
        if (!l.bullet2.isEmpty())
        {
            dot (l.bullet2);
            if (l.bullet2Shortened)
            {
                g.setFont (uiFont (12.0f, false));
                g.setColour (juce::Colour (0xffb4b9c0));
                g.drawText (TRANS (alreadyRead), l.bullet2, juce::Justification::centredLeft, true);
            }
            else
                wrappedText (l.bullet2Text, uiFont (12.0f, false), juce::Colour (0xffb4b9c0), l.bullet2.getWidth())
                    .draw (g, l.bullet2.toFloat());
        }
        g.setFont (uiFont (10.0f, true));
        g.setColour (juce::Colour (0xff8b9099));
        g.drawText (upperCaseText (l.headingText), l.heading, juce::Justification::centredLeft, true);
        if (l.hint.getWidth() > 0 && l.hint.getHeight() > 0)
            wrappedText (l.hintText, uiFont (11.0f, false), juce::Colour (0xff6a7078), l.hint.getWidth())
                .draw (g, l.hint.toFloat());
        return;
    }
    auto inner = card.reduced (20);
    inner.setSize (juce::jmax (0, card.getWidth() - 40), juce::jmax (0, card.getHeight() - 40));
    const int header = headerHeight();
    g.drawText (title, inner.getX(), inner.getY(), inner.getWidth(), juce::jmin (28, header),
                juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (0xff8b9099));
    if (currentPhase == reading)
    {
        // The status starts 16 px after the measured title, so the two cannot overlap; without
        // space left its width becomes 0.
        const int x = inner.getX() + widthOf (title, titleFont) + 16;
        g.drawFittedText (statusText(), {x, inner.getY(), juce::jmax (0, inner.getRight() - x), juce::jmin (28, header)},
                          juce::Justification::centredRight, 1);
        if (!folderResults.empty())
            drawReadingContent (g, *this, card);
        return;
    }
    g.drawFittedText (statusText(),
                      {inner.getX(), inner.getY() + 40, inner.getWidth(), juce::jmin (36, juce::jmax (0, inner.getHeight() - 40))},
                      juce::Justification::topLeft, 2);
    if (!folderResults.empty())
        drawDoneContent (g, *this, card);
}
} // namespace sarnik
