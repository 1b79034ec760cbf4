#pragma once

// The end of an export in the export panel: the outcome, the text report (or,
// for several projects, the count boxes and the project list) and the buttons
// to copy the report, open it as text or as a web page, show its folder, start
// another export or close.

#include "App/Export/ExportViewRecords.h"
#include "UI/Views/Export/ExportProjectList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace sarnik
{
class ExportReportView : public juce::Component, public juce::TooltipClient, private juce::Timer
{
public:
    ExportReportView();
    ~ExportReportView() override;

    std::function<void()> onAnotherExport;
    std::function<void()> onDone;
    std::function<void (const juce::File&)> onOpenTextFile;
    std::function<void (const juce::File&)> onOpenWebPage;
    /** Replaces the system file browser's reveal of the output folder. */
    std::function<void (const juce::File&)> onShowFolder;

    void setReport (ExportReportSummary summary);
    const ExportReportSummary& report() const { return summary; }
    /** Shows the own report of one project of the list in the report box, with "Back" to the
        list; nothing when the row has no report file. */
    void showProjectReport (int index);
    /** Back from a project's report to the list of projects. */
    void showAllProjects();
    /** The row whose report is shown, or -1 for the export's own report and list. */
    int shownProjectIndex() const { return shownProject; }
    /** The report that Copy and the open buttons take: the shown project's, else the export's. */
    juce::String shownReportFile() const;
    juce::String titleText() const;
    /** The box the title is drawn in, as wide as the line under it (nothing stands to its right);
        a title cut there shows whole on hover. */
    juce::Rectangle<int> titleBox() const { return { 44, 0, std::max (0, getWidth() - 60), 28 }; }
    bool isTitleCut() const;
    /** The tooltip at a point of the view: the whole title over a cut one, else nothing. */
    juce::String tooltipAt (juce::Point<int> position) const;
    juce::String getTooltip() override;
    juce::String subtitleText() const { return subtitle.getText(); }
    bool isSubtitleShown() const { return subtitle.isVisible(); }
    bool isCopied() const { return copied; }
    const juce::String& lastCopiedText() const { return copiedText; }

    juce::TextEditor& reportBox() { return text; }
    ExportProjectList& projectList() { return list; }
    juce::TextButton& copyButton() { return copy; }
    juce::TextButton& openTextButton() { return openText; }
    juce::TextButton& openPageButton() { return openPage; }
    juce::TextButton& folderButton() { return showFolder; }
    juce::TextButton& anotherButton() { return another; }
    juce::TextButton& doneButton() { return done; }
    juce::TextButton& backButton() { return back; }

    /** The column width of the four count boxes for a view width; never below 0. */
    static int countBoxWidth (int width) { return std::max (0, (width - 24) / 4); }

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override;
    void copyReport();
    bool hasText() const;

    ExportReportSummary summary;
    juce::TextEditor text;
    ExportProjectList list;
    juce::TextButton copy, openText, openPage, showFolder, another, done, back;
    juce::Label folder;
    juce::Label subtitle;
    bool copied = false;
    juce::String copiedText;
    juce::Rectangle<int> caption;
    int shownProject = -1;
};
} // namespace sarnik
