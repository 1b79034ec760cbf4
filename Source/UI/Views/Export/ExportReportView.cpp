/*
 * Shows one export summary in two modes: the export's own report or project list, and the report
 * of a single listed project. setReport enters the first mode and decides what is visible,
 * showProjectReport switches to the second, and showAllProjects returns by passing the kept
 * summary through setReport again. shownProject records the mode, and through shownReportFile it
 * also decides which file the copy and open buttons take. The layout depends on which buttons are
 * visible, so a change of mode ends with resized and repaint.
 */
#include "UI/Views/Export/ExportReportView.h"

#include "App/Export/ShownReport.h"
#include "UI/Look/SarnikLookAndFeel.h"

#include <cmath>

namespace sarnik
{
namespace
{
bool isFile (const juce::String& path)
{
    // The path is tested before a juce::File is made from it, because juce::File expects an
    // absolute path.
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile();
}

bool isFolder (const juce::String& path)
{
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) && juce::File (path).isDirectory();
}

int textWidth (const juce::String& text, float height)
{
    return juce::roundToInt (juce::Font (height).getStringWidthFloat (text));
}
} // namespace

ExportReportView::ExportReportView()
{
    text.setMultiLine (true, true);
    text.setReadOnly (true);
    text.setScrollbarsShown (true);
    text.setWantsKeyboardFocus (false);
    text.setMouseClickGrabsKeyboardFocus (false);
    text.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff121417));
    text.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff333840));
    text.setColour (juce::TextEditor::textColourId, juce::Colour (0xffb4b9c0));
    addChildComponent (text);
    addChildComponent (list);

    copy.setButtonText (TRANS ("Copy"));
    openText.setButtonText (TRANS ("Open as text file"));
    openPage.setButtonText (TRANS ("Open as web page"));
    showFolder.setButtonText (TRANS ("Show in folder"));
    another.setButtonText (TRANS ("Another export"));
    done.setButtonText (TRANS ("Done"));
    done.setColour (juce::TextButton::buttonColourId, juce::Colour (0xffff8c00));
    done.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff1c1206));
    for (auto* button : { &copy, &openText, &openPage, &showFolder, &another, &done })
        addAndMakeVisible (button);
    back.setButtonText (TRANS ("Back"));
    addChildComponent (back);
    back.onClick = [this] { showAllProjects(); };
    // A click in the list leads to the project's report; showProjectReport checks the row again,
    // since the file may have gone.
    list.onRowClicked = [this] (int index) { showProjectReport (index); };

    folder.setColour (juce::Label::textColourId, juce::Colour (0xff6a7078));
    addAndMakeVisible (folder);
    addAndMakeVisible (subtitle);

    copy.onClick = [this] { copyReport(); };
    openText.onClick = [this]
    {
        // Read at the moment of the click, so the button follows the report now on show.
        const juce::File file (shownReportFile());
        if (onOpenTextFile)
            onOpenTextFile (file);
        else
            file.startAsProcess();
    };
    openPage.onClick = [this]
    {
        if (onOpenWebPage)
            onOpenWebPage (juce::File (shownReportFile()));
    };
    showFolder.onClick = [this]
    {
        // setReport enabled the button from the folder's state at that time; the folder may have
        // been removed since.
        if (!isFolder (summary.outputFolder))
            return;
        const juce::File target (summary.outputFolder);
        if (onShowFolder)
            onShowFolder (target);
        else
            target.revealToUser();
    };
    another.onClick = [this]
    {
        if (onAnotherExport)
            onAnotherExport();
    };
    done.onClick = [this]
    {
        if (onDone)
            onDone();
    };
}

ExportReportView::~ExportReportView()
{
    stopTimer();
}

bool ExportReportView::hasText() const
{
    // A stopped export without project rows counts as having no text even if its report file
    // exists. The open buttons look at the file alone and so stay visible in that case.
    return isFile (summary.reportFile) && !(summary.stopped && summary.projects.empty());
}

juce::String ExportReportView::titleText() const
{
    // Failure takes precedence when a summary is marked both failed and stopped.
    if (summary.failed)
        return TRANS ("Export failed");
    if (summary.stopped)
        return TRANS ("Export stopped");
    return TRANS ("Export finished");
}

bool ExportReportView::isTitleCut() const
{
    // Font and box must be the ones paint uses for the title, or the tooltip would appear over a
    // title that is not cut.
    return juce::Font (19.0f, juce::Font::bold).getStringWidthFloat (titleText()) > (float) titleBox().getWidth();
}

juce::String ExportReportView::tooltipAt (juce::Point<int> position) const
{
    return isTitleCut() && titleBox().contains (position) ? titleText() : juce::String();
}

juce::String ExportReportView::getTooltip()
{
    return tooltipAt (getMouseXYRelative());
}

juce::String ExportReportView::shownReportFile() const
{
    // shownProject is either -1 or an index that showProjectReport has checked against these
    // projects; setReport resets it whenever the summary is replaced.
    return shownProject >= 0 ? summary.projects[(size_t) shownProject].reportFile : summary.reportFile;
}

void ExportReportView::showProjectReport (int index)
{
    // A row without an existing report file leaves the present mode untouched.
    if (index < 0 || index >= (int) summary.projects.size() || ! isFile (summary.projects[(size_t) index].reportFile))
        return;
    shownProject = index;
    // As the single report: in the interface's language, the file as it is.
    const auto shown = shownExportReportText (juce::File (summary.projects[(size_t) index].reportFile).loadFileAsString());
    text.setFont (monospacedFontFor (shown, 11.5f));
    text.setText (shown, false);
    text.setVisible (true);
    list.setVisible (false);
    back.setVisible (true);
    // The export may have no report of its own, in which case setReport hid these buttons; the
    // project's file exists, so they return.
    copy.setVisible (true);
    for (auto* button : { &openText, &openPage })
    {
        button->setVisible (true);
        button->setEnabled (true);
    }
    // The caption moves to the right of the Back button, which has just become visible.
    resized();
    repaint();
}

void ExportReportView::showAllProjects()
{
    if (shownProject < 0)
        return;
    // Passing the whole summary through setReport restores visibility, texts and list in one
    // place. A reportText filled in earlier travels along, so the export's file is not read again.
    auto kept = std::move (summary);
    setReport (std::move (kept));
}

void ExportReportView::setReport (ExportReportSummary given)
{
    summary = std::move (given);
    // An index into the former projects would be meaningless for the new ones.
    shownProject = -1;
    back.setVisible (false);
    // The file keeps its English labels and dates; the panel says them in the interface's language.
    if (summary.reportText.isEmpty() && isFile (summary.reportFile))
        summary.reportText = shownExportReportText (juce::File (summary.reportFile).loadFileAsString());
    const bool withText = hasText();
    const auto shown = withText ? summary.reportText : juce::String();
    // Set before the text, so that the text takes it: Japanese in a typeface that has it.
    text.setFont (monospacedFontFor (shown, 11.5f));
    text.setText (shown, false);

    juce::String line;
    // A failed export leaves this line empty, and paint puts the error text in its place.
    if (!summary.failed)
    {
        // A subtitle that already begins with the count is taken as it is. With 3 projects, "3
        // projects" stays, while "MIDI" becomes "3 projects as MIDI".
        if (summary.projectCount < 2 || summary.subtitle.startsWith (juce::String (summary.projectCount)))
            line = summary.subtitle;
        else
            line = TRANS ("COUNT projects as FORMAT")
                       .replace ("COUNT", juce::String (summary.projectCount))
                       .replace ("FORMAT", summary.subtitle);
    }
    subtitle.setText (line, juce::dontSendNotification);
    // With a lead, paint draws the line itself in two fonts, and the label would lie over it.
    subtitle.setVisible (summary.lead.isEmpty());
    // Report text and project list exclude each other here; both occupy the middle of the view.
    text.setVisible (withText && summary.projects.empty());
    copy.setVisible (withText);
    list.setProjects (summary.projects);
    list.setVisible (!summary.projects.empty());
    // Without a report (a failed export has none) there is nothing to open: the buttons go, as "Copy" does.
    const bool reportExists = isFile (summary.reportFile);
    for (auto* button : { &openText, &openPage })
    {
        button->setVisible (reportExists);
        button->setEnabled (reportExists);
    }
    showFolder.setEnabled (isFolder (summary.outputFolder));
    folder.setText (summary.outputFolder, juce::dontSendNotification);
    resized();
    repaint();
}

void ExportReportView::copyReport()
{
    const auto file = shownReportFile();
    // The clipboard gets the file's own content, not the translated text shown in the box. If the
    // file is gone, the text kept in the summary is used.
    const auto content = isFile (file) ? juce::File (file).loadFileAsString() : summary.reportText;
    juce::SystemClipboard::copyTextToClipboard (content);
    copiedText = content;
    copied = true;
    copy.setButtonText (TRANS ("Copied"));
    copy.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff4caf50));
    // The button says "Copied" for two seconds; a second click within that time starts the wait
    // again.
    startTimer (2000);
    repaint();
}

void ExportReportView::timerCallback()
{
    // Works as a single shot: the first callback ends the timer and gives the button its usual
    // look back.
    stopTimer();
    copied = false;
    copy.setButtonText (TRANS ("Copy"));
    copy.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffe6e8ea));
    repaint();
}

void ExportReportView::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    subtitle.setBounds (44, 29, w - 60, 22);
    // The widths follow the translated captions within limits: a text 100 wide gives 128 and is
    // raised to 150, one 250 wide gives 278 and is held at 240.
    const int pageWidth = juce::jlimit (150, 240, textWidth (openPage.getButtonText(), 12.0f) + 28);
    const int textFileWidth = juce::jlimit (150, 220, textWidth (openText.getButtonText(), 12.0f) + 28);
    // Room is kept for the wider of both captions, with 22 more for the tick beside "Copied", so
    // the buttons do not shift when the caption changes. A "Copied" 40 wide gives 76 + 22 = 98.
    const int copyWidth = std::max (juce::jlimit (76, 110, textWidth (TRANS ("Copied"), 12.0f) + 28) + 22,
                                    juce::jlimit (76, 110, textWidth (TRANS ("Copy"), 12.0f) + 28));
    // The row is laid out from the right edge inwards, each button starting from the one placed
    // before it.
    copy.setBounds (w - copyWidth, 54, copyWidth, 28);
    openText.setBounds (copy.getX() - 8 - textFileWidth, 54, textFileWidth, 28);
    openPage.setBounds (openText.getX() - 8 - pageWidth, 54, pageWidth, 28);
    const int backWidth = juce::jlimit (76, 140, textWidth (back.getButtonText(), 12.0f) + 28);
    back.setBounds (0, 54, backWidth, 28);
    const int captionX = back.isVisible() ? backWidth + 12 : 0;
    caption = { captionX, 58, std::max (0, openPage.getX() - 12 - captionX), 18 };
    // Text box and list start at different heights, as the count boxes lie above the list, but
    // both end 66 above the bottom. At a height of 500 they run from 88 and from 146 to 434.
    text.setBounds (0, 88, w, h - 154);
    list.setBounds (0, 146, w, h - 212);
    const int y = h - 40;
    showFolder.setBounds (0, y, 145, 30);
    done.setBounds (w - 112, y, 112, 30);
    another.setBounds (done.getX() - 8 - 130, y, 130, 30);
    folder.setBounds (150, y, std::max (0, another.getX() - 10 - 150), 30);
}

void ExportReportView::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    g.setColour (juce::Colour (0xff333840));
    g.fillRect (0, 51, w, 1);
    // Other outcomes leave the circle's place empty, and the title keeps its position.
    if (!summary.failed && !summary.stopped)
    {
        const juce::Colour green (0xff4caf50);
        g.setColour (green.darker (0.7f));
        g.fillEllipse (0.0f, 0.0f, 34.0f, 34.0f);
        juce::Path tick;
        tick.startNewSubPath (8.0f, 17.0f);
        tick.lineTo (14.0f, 23.0f);
        tick.lineTo (26.0f, 10.0f);
        g.setColour (green);
        g.strokePath (tick, juce::PathStrokeType (2.4f));
    }
    g.setColour (juce::Colour (0xffe6e8ea));
    g.setFont (juce::Font (19.0f, juce::Font::bold));
    g.drawText (titleText(), titleBox(), juce::Justification::centredLeft, true);
    if (summary.errorText.isNotEmpty())
    {
        g.setColour (juce::Colour (0xffe04040));
        g.setFont (uiFont (11.0f, false));
        g.drawFittedText (summary.errorText, { 44, 30, w - 60, 26 }, juce::Justification::centredLeft, 1);
    }
    if (summary.lead.isNotEmpty())
    {
        const auto bold = uiFont (11.0f, true);
        const int leadWidth = juce::roundToInt (bold.getStringWidthFloat (summary.lead));
        g.setColour (juce::Colour (0xffb4b9c0));
        g.setFont (bold);
        g.drawText (summary.lead, juce::Rectangle<int> { 44, 29, leadWidth + 3, 22 }, juce::Justification::centredLeft, true);
        g.setColour (juce::Colour (0xff8b9099));
        g.setFont (uiFont (11.0f, false));
        // The lead is the beginning of the subtitle: its length is cut off here and the remainder
        // follows in the plain font. A lead that is not a prefix would cut the wrong characters.
        g.drawText (summary.subtitle.substring (summary.lead.length()), juce::Rectangle<int> { leadWidth + 47, 29, w - leadWidth - 60, 22 },
                    juce::Justification::centredLeft, true);
    }
    if (list.isVisible())
    {
        // Three gaps of 8 lie between four boxes. A width of 824 gives boxes of 200 at 0, 208, 416
        // and 624, the last one ending at 824.
        const int c = (w - 24) / 4;
        struct Box
        {
            int count;
            const char* label;
            juce::uint32 colour;
        };
        const Box boxes[] = {
            { summary.completeCount, "complete", 0xffe6e8ea },
            { summary.withGapsCount, "with gaps", summary.withGapsCount > 0 ? 0xffecd23cu : 0xffe6e8eau },
            { summary.failedCount, "failed", summary.failedCount > 0 ? 0xffe04040u : 0xffe6e8eau },
            { summary.notReachedCount, "not reached", 0xffe6e8ea },
        };
        for (int i = 0; i < 4; ++i)
        {
            const int x = i * (c + 8);
            g.setColour (juce::Colour (0xff121417));
            g.fillRoundedRectangle (juce::Rectangle<int> (x, 88, std::max (0, c), 50).toFloat(), 6.0f);
            g.setColour (juce::Colour (boxes[i].colour));
            g.setFont (juce::Font (20.0f, juce::Font::bold));
            g.drawText (juce::String (boxes[i].count), juce::Rectangle<int> { x + 12, 88, std::max (0, c - 12), 28 },
                        juce::Justification::bottomLeft, true);
            g.setColour (juce::Colour (0xff8b9099));
            g.setFont (uiFont (11.0f, false));
            g.drawText (TRANS (boxes[i].label), juce::Rectangle<int> { x + 12, 116, std::max (0, c - 12), 22 },
                        juce::Justification::centredLeft, true);
        }
        if (summary.notice.isNotEmpty())
        {
            g.setColour (juce::Colour (0xffecd23c));
            g.drawText (summary.notice, juce::Rectangle<int> { 0, 58, std::max (0, w - 276), 24 }, juce::Justification::centredLeft, true);
        }
    }
    if (text.isVisible())
    {
        g.setColour (juce::Colour (0xff8b9099));
        g.setFont (uiFont (10.0f, true));
        // A project's own report names its project.
        auto title = TRANS ("EXPORT REPORT");
        if (shownProject >= 0)
            title << "  " << summary.projects[(size_t) shownProject].name;
        g.drawText (title, caption, juce::Justification::centredLeft, true);
    }
    g.setColour (juce::Colour (0xff333840));
    g.fillRect (0, h - 50, w, 1);
}

void ExportReportView::paintOverChildren (juce::Graphics& g)
{
    // The tick is painted over the button, in the extra 22 pixels that resized reserved for it.
    if (!copied)
        return;
    const auto bx = (float) copy.getX();
    const auto by = (float) copy.getY();
    juce::Path tick;
    tick.startNewSubPath (bx + 8.0f, by + 14.0f);
    tick.lineTo (bx + 12.0f, by + 18.0f);
    tick.lineTo (bx + 19.0f, by + 9.0f);
    g.setColour (juce::Colour (0xff4caf50));
    g.strokePath (tick, juce::PathStrokeType (1.7f));
}
} // namespace sarnik
