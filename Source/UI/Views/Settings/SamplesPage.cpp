/*
 * Lists the sample folders with a remove button each, lets the user add more through a folder
 * chooser, and offers a new search. The folder list decides what is added or removed; after a
 * change, the page rebuilds its rows from it and then tells the owner through onFoldersChanged.
 * Choosing and removing both finish in a later callback, which first checks that the page still
 * exists. The areas computed in resized are kept for paint, so text and controls share one layout.
 */
#include "UI/Views/Settings/SamplesPage.h"

#include "Core/Platform/MessageDispatch.h"
#include "UI/Look/Palette.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Look/TextWrap.h"

namespace sarnik
{
using namespace palette;

namespace
{
/** Takes up to the amount from the top of what is left. */
juce::Rectangle<int> take (juce::Rectangle<int>& area, int amount)
{
    return area.removeFromTop (juce::jlimit (0, area.getHeight(), amount));
}
} // namespace

SamplesPage::FolderRow::FolderRow (const SampleFolderRow& row)
    : folderPath (row.path), folderNote (row.note), remove (TRANS ("Remove"), 2)
{
    addAndMakeVisible (remove);
    // Gives accessibility tools the path as the row's name, since the path is otherwise only
    // painted.
    juce::Component::setTitle (folderPath);
}

SamplesPage::FolderRow::~FolderRow() = default;

void SamplesPage::FolderRow::resized()
{
    const int width = remove.getIdealWidth();
    remove.setBounds (getWidth() - 12 - width, (getHeight() - 32) / 2, width, 32);
}

void SamplesPage::FolderRow::paint (juce::Graphics& g)
{
    // Inset by half a pixel so that the one pixel outline falls on whole pixels and is not cut off
    // at the edge.
    const auto frame = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (colour (panelLight));
    g.fillRoundedRectangle (frame, 5.0f);
    g.setColour (colour (line));
    g.drawRoundedRectangle (frame, 5.0f, 1.0f);

    // Leaves 12 pixels at both sides and 12 before the button. With a row 500 wide and a button of
    // 80, the text is 384 wide and ends at 396, and the button starts at 408.
    const juce::Rectangle<int> textArea (12, 6, juce::jmax (0, getWidth() - 24 - remove.getIdealWidth() - 12),
                                         juce::jmax (0, getHeight() - 12));
    g.setColour (colour (text));
    g.setFont (uiFont (13.0f, false));
    if (folderNote.isEmpty())
    {
        g.drawText (folderPath, textArea, juce::Justification::centredLeft, true);
        return;
    }
    // With a note, the path takes the upper half and the note the lower one.
    auto lower = textArea;
    const auto upper = lower.removeFromTop (textArea.getHeight() / 2);
    g.drawText (folderPath, upper, juce::Justification::centredLeft, true);
    g.setColour (colour (warning));
    g.setFont (uiFont (11.0f, false));
    g.drawText (folderNote, lower, juce::Justification::centredLeft, true);
}

SamplesPage::SamplesPage (AppConfig& settings, NativeChoosers& folderChoosers)
    : list (settings), choosers (folderChoosers), add (TRANS ("Add folder..."), 1), search (TRANS ("Search now"), 0)
{
    // The false keeps ownership here: the content is a member, and the viewport must not delete
    // it.
    listViewport.setViewedComponent (&listContent, false);
    listViewport.setScrollBarsShown (true, false);
    addAndMakeVisible (listViewport);
    addAndMakeVisible (add);
    add.onClick = [this] { chooseFolders(); };

    search.setTooltip (
        TRANS ("Reads again only the projects with missing samples or with samples found in a sample folder."));
    search.onClick = [this]
    {
        if (onSearchNow)
            onSearchNow();
    };
    searchRow.setTitle (TRANS ("Search again"));
    searchRow.setSeparator (false);
    searchRow.setControl (&search, search.getIdealWidth(), 28);
    addAndMakeVisible (searchRow);
    // Starts without a count; this also gives the row its first description.
    setProjectsToReadAgain (std::nullopt, true);

    rebuildRows();
}

SamplesPage::~SamplesPage()
{
    // The rows are children of listContent, so they are destroyed while it still exists.
    folderRows.clear();
}

void SamplesPage::setProjectsToReadAgain (std::optional<int> count, bool searchAllowed)
{
    projects = SampleFolderList::projectsText (count);
    searchRow.setDescription (projects);
    search.setEnabled (SampleFolderList::searchEnabled (count, searchAllowed));
}

void SamplesPage::chooseFolders()
{
    // A second click while a chooser is open does nothing. Only the callback below clears the
    // flag.
    if (chooserOpen)
        return;
    chooserOpen = true;
    // The page may be closed before the choice is made; the safe pointer is then null and the
    // result is dropped.
    juce::Component::SafePointer<SamplesPage> safe (this);
    choosers.chooseFoldersIn (TRANS ("Choose a sample folder"), list.chooserStart(),
                              [safe] (const juce::Array<juce::File>& items)
                              {
                                  if (safe == nullptr)
                                      return;
                                  safe->chooserOpen = false;
                                  safe->picked (items);
                              });
}

void SamplesPage::picked (const juce::Array<juce::File>& items)
{
    list.addPicked (items,
                    [this]
                    {
                        // The rows come first, so the owner is told when the page already shows
                        // the new folders.
                        rebuildRows();
                        if (onFoldersChanged)
                            onFoldersChanged();
                    });
}

void SamplesPage::scheduleRemoval (const juce::File& folder)
{
    // The click comes from a button inside the row that removeNow destroys. Removing the folder
    // directly would delete that button during its own onClick, so the work is posted, with its
    // own copy of the folder.
    juce::Component::SafePointer<SamplesPage> safe (this);
    platform::postToMessageThread (
        [safe, folder]
        {
            if (safe != nullptr)
                safe->removeNow (folder);
        });
}

void SamplesPage::removeNow (const juce::File& folder)
{
    // If the list removed nothing, the rows stay and no event goes out.
    if (!list.remove (folder))
        return;
    rebuildRows();
    if (onFoldersChanged)
        onFoldersChanged();
}

void SamplesPage::rebuildRows()
{
    folderRows.clear();
    for (const auto& row : list.rows())
    {
        auto folderRow = std::make_unique<FolderRow> (row);
        const juce::File folder (row.path);
        folderRow->removeButton().onClick = [this, folder] { scheduleRemoval (folder); };
        listContent.addAndMakeVisible (*folderRow);
        folderRows.push_back (std::move (folderRow));
    }
    // The page's own size has not changed, so no layout would follow by itself, yet the number of
    // rows moves everything below the list.
    resized();
    repaint();
}

void SamplesPage::visibilityChanged()
{
    // Reachability is tested again whenever the user comes back to the page.
    if (isVisible())
        rebuildRows();
}

void SamplesPage::resized()
{
    auto area = pageContentArea (getLocalBounds());
    take (area, 38 + 34);

    const int count = (int) folderRows.size();
    // The list grows with its rows up to visibleRows and scrolls beyond that. With two rows more
    // than that, the content is two row pitches taller than the viewport. Without folders the
    // height is 0 and the button moves up.
    const auto listArea = take (area, juce::jmin (count, visibleRows) * rowPitch);
    listViewport.setBounds (listArea);
    // Room for the scroll bar is taken off only when there is something to scroll, so that it does
    // not cover the remove buttons.
    const int contentWidth = listArea.getWidth() - (count > visibleRows ? listViewport.getScrollBarThickness() : 0);
    listContent.setSize (juce::jmax (0, contentWidth), count * rowPitch);
    for (int i = 0; i < count; ++i)
        folderRows[(size_t) i]->setBounds (0, i * rowPitch, listContent.getWidth(), rowHeight);

    add.setBounds (take (area, 32).withWidth (juce::jmin (area.getWidth(), add.getIdealWidth())));
    take (area, 12);
    // Kept for paint. On a page that is too short, take returns an empty area, and paint then
    // leaves out the box or the second title.
    explanationBox = take (area, 92);
    take (area, 12);
    secondTitleArea = take (area, 28);
    take (area, 6);
    searchRow.setBounds (take (area, 48));
}

juce::String SamplesPage::explanationLines() const
{
    // Japanese has no spaces to break at: its breaks are put in first.
    return breakLines (TRANS ("A sample counts as found only if exactly one file in these folders has its name "
                              "(and its size, if the project stores it). If several match, the folder from the "
                              "old path decides. Otherwise it stays missing."),
                       uiFont (12.0f, false), (float) explanationArea().getWidth());
}

void SamplesPage::paint (juce::Graphics& g)
{
    g.fillAll (colour (panel));
    const auto content = pageContentArea (getLocalBounds());
    const auto below = drawPageHeader (g, content, TRANS ("Samples"),
                                       TRANS ("Where Sarnik looks for samples a project cannot find."));
    drawSectionTitle (g, below.withHeight (juce::jmin (28, below.getHeight())), TRANS ("Sample folders"));

    if (!explanationBox.isEmpty())
    {
        // One pixel smaller in both directions around the same centre: a box of 400 by 92 gets an
        // outline of 399 by 91, half a pixel inside the filled area.
        const auto box = explanationBox.toFloat().withSizeKeepingCentre ((float) explanationBox.getWidth() - 1.0f,
                                                                          (float) explanationBox.getHeight() - 1.0f);
        g.setColour (colour (accentSoft));
        g.fillRoundedRectangle (explanationBox.toFloat(), 5.0f);
        g.setColour (colour (line));
        g.drawRoundedRectangle (box, 5.0f, 1.0f);
        g.setColour (colour (textSoft));
        g.setFont (uiFont (12.0f, false));
        // Wrapped at the box's width from its top-left corner, never squeezed.
        const auto inside = explanationArea();
        const auto text = explanationLines();
        juce::GlyphArrangement glyphs;
        // The y position is the baseline of the first line, so the ascent is added to keep that
        // line below the top edge.
        glyphs.addJustifiedText (g.getCurrentFont(), text, (float) inside.getX(),
                                 (float) inside.getY() + g.getCurrentFont().getAscent(), (float) inside.getWidth(),
                                 juce::Justification::left);
        // Text that is too long for the box is cut at its inner area. The saved state takes the
        // clip away again, which would otherwise hide the title drawn next.
        g.saveState();
        g.reduceClipRegion (inside);
        glyphs.draw (g);
        g.restoreState();
    }
    if (!secondTitleArea.isEmpty())
        drawSectionTitle (g, secondTitleArea, TRANS ("After a change"));
}
} // namespace sarnik
