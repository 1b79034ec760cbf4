// Folders dropped onto the main content, with the hint painted over it, and the window's own
// file drags that leave it.

#include "Window/MainContent.h"

#include "UI/Look/SarnikLookAndFeel.h"
#include "Window/FileExport.h"

namespace sarnik
{
namespace
{
void log (const juce::String& text)
{
    juce::Logger::writeToLog (text);
}
} // namespace

// Called for a drag that started inside the window when it leaves for another program. The drag's
// description is handed to files, which fills paths and canMoveFiles. Without files the answer is
// false, so nothing is offered outside.
bool MainContent::shouldDropFilesWhenDraggedExternally (const juce::DragAndDropTarget::SourceDetails& details,
                                                         juce::StringArray& paths, bool& canMoveFiles)
{
    return files != nullptr && files->offerDraggedFile (details.description.toString(), paths, canMoveFiles);
}

void MainContent::dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&)
{
    if (files != nullptr)
        files->windowDragEnded();
}

bool MainContent::isInterestedInFileDrag (const juce::StringArray& paths)
{
    // While ownDragActive is set the content turns down every file drag, so a file on its way out
    // of the window is not taken as a project drop.
    return !paths.isEmpty() && !ownDragActive;
}

// Called after each change of dragHover or dragRefused. An import dialog in phase 0 shows the hint
// itself; in any other state it gets false for both flags and paintOverChildren draws the hint.
void MainContent::dropHintChanged()
{
    const bool idleDialog = library.importDialog().isVisible() && library.importDialog().phase() == 0;
    library.importDialog().setDragState (dragHover && idleDialog, dragRefused && idleDialog);
    repaint();
}

void MainContent::fileDragEnter (const juce::StringArray& paths, int, int)
{
    dragHover = true;
    dragRefused = dropHoldsNonFolder (paths);
    dropHintChanged();
}

void MainContent::fileDragExit (const juce::StringArray&)
{
    dragHover = false;
    dragRefused = false;
    dropHintChanged();
}

void MainContent::filesDropped (const juce::StringArray& paths, int, int)
{
    // Worked out from the dropped paths and kept in a local, because the members are cleared
    // before the decision. That takes the hint away for a refused drop as well as an accepted one.
    const bool refused = dropHoldsNonFolder (paths);
    dragHover = false;
    dragRefused = false;
    dropHintChanged();
    if (refused)
    {
        log ("Drop | refused | " + juce::String (paths.size()) + " items, not all folders");
        return;
    }
    libraryTab().dropPaths (paths);
}

void MainContent::paintOverChildren (juce::Graphics& g)
{
    if (controller.tourActive)
    {
        g.setColour (juce::Colour (0xffb4b9c0));
        g.setFont (uiFont (11.0f, false));
        // The strip shrinks with a window lower than 24 pixels, and the text width stops at 0 when
        // the 12 pixel margins use up the width.
        const int strip = juce::jmin (24, getHeight());
        g.drawText (TRANS ("Example projects, shown only during the tour"),
                    juce::Rectangle<int> (12, getHeight() - strip, juce::jmax (0, getWidth() - 24), strip),
                    juce::Justification::centredRight, true);
    }
    // Same condition as idleDialog in dropHintChanged: the two must agree, or the hint would show
    // twice or not at all.
    if (!dragHover || (library.importDialog().isVisible() && library.importDialog().phase() == 0))
        return;
    const auto area = getLocalBounds().reduced (8);
    g.setColour (juce::Colour (0xff17191c).withAlpha (0.82f));
    g.fillRoundedRectangle (area.toFloat(), 10.0f);
    const auto hint = juce::Colour (dragRefused ? 0xff8b9099 : 0xffff8c00);
    g.setColour (hint);
    g.drawRoundedRectangle (getLocalBounds().reduced (9).toFloat(), 10.0f, 2.0f);
    g.setFont (uiFont (15.0f, true));
    g.drawFittedText (dragRefused ? TRANS ("Drop folders, not files") : TRANS ("Drop folders to add projects"),
                      getLocalBounds().reduced (32), juce::Justification::centred, 2);
}
} // namespace sarnik
