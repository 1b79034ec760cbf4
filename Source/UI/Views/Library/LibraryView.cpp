/*
 * Lays out the library tab and runs its two call-outs. Until projects exist the start page fills
 * the tab; after that the bar, the folder column and either the table or the detail view share it.
 * Setters only store a value and call resized(), which is where visibility and bounds of these
 * children are decided together. The call-outs show popups that are members of the view, so the
 * view holds plain pointers to the boxes and listens to them, and the listener callbacks keep
 * those pointers and the bar's button state in step when a box hides or dies.
 */
#include "UI/Views/Library/LibraryView.h"

#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Look/TextWrap.h"

#include <cmath>

namespace sarnik
{
using namespace palette;

namespace
{
const char* const introFirst =
    "Sarnik reads DAW projects from a folder and puts their clips, notes and samples into a searchable database.";
const char* const introSecond = "Only the project description is read. Embedded audio stays in the file.";

// Shared by measuring and painting, so a text wraps the same way in both as long as the size and
// width match.
juce::TextLayout layoutOf (const juce::String& text, float size, juce::Colour colour, int width)
{
    juce::AttributedString s;
    s.setWordWrap (juce::AttributedString::byWord);
    s.setJustification (juce::Justification::topLeft);
    s.append (text, uiFont (size, false), colour);
    juce::TextLayout layout;
    // A width of at least 1 is passed even when a narrow window leaves 0 for the text.
    createWrappedLayout (layout, s, (float) juce::jmax (1, width));
    return layout;
}

// The height is rounded up so that a fraction of a pixel does not cut the last line; an empty text
// takes no room at all. The colour has no effect on the measurement.
int heightOf (const juce::String& text, float size, int width)
{
    return text.isEmpty() ? 0 : (int) std::ceil (layoutOf (text, size, juce::Colours::white, width).getHeight());
}
} // namespace

// --- start page ------------------------------------------------------------------

StartView::StartView() : choose (TRANS ("Choose folder"), 0)
{
    addAndMakeVisible (choose);
    choose.onClick = [this]
    {
        if (onChooseFolder)
            onChooseFolder();
    };
}

// A new title or detail can wrap to another number of lines, which moves the card and the button,
// so the layout is run again by hand although the size has not changed.
void StartView::setTexts (const juce::String& newTitle, const juce::String& newDetail)
{
    title = newTitle;
    detail = newDetail;
    resized();
    repaint();
}

void StartView::setButtonShown (bool shown)
{
    choose.setVisible (shown);
}

void StartView::resized()
{
    const int X = 0, Y = 0, W = getWidth(), H = getHeight();
    // The card keeps 24 pixels free on each side and stops growing at 560. At a width of 700 that
    // gives cw = 560, tw = 512 and left = 350 - 280 = 70.
    const int cw = juce::jmin (juce::jmax (W - 48, 0), 560);
    const int tw = juce::jmax (cw - 48, 0);
    const int h1 = heightOf (TRANS (introFirst), 12.0f, tw);
    const int h2 = heightOf (TRANS (introSecond), 11.0f, tw);
    // The 60 is made of 24 pixels of padding above and below plus the gap of 12 between the two
    // paragraphs; paint() uses the same numbers.
    const int ch = h1 + h2 + 60;
    const int th = heightOf (title, 12.0f, cw);
    const int dh = heightOf (detail, 11.0f, cw);
    const int bh = SarnikButton::heightFor (false);
    // The 32 stands for the two gaps of 16, one above the title and one above the button.
    const int total = ch + 32 + bh + dh + th;
    // The whole stack is centred, but never starts higher than 24, so in a low window the lower
    // end runs out of view rather than the card's top.
    const int top = juce::jmax (Y + H / 2 - total / 2, 24);
    const int left = X + W / 2 - cw / 2;
    card = {left, top, cw, ch};
    titleArea = {left, top + ch + 16, cw, th};
    detailArea = {left, titleArea.getBottom(), cw, dh};
    const int bw = choose.getIdealWidth();
    choose.setBounds (X + W / 2 - bw / 2, detailArea.getBottom() + 16, bw, bh);
}

void StartView::paint (juce::Graphics& g)
{
    g.fillAll (colour (background));
    g.setColour (colour (panel));
    g.fillRoundedRectangle (card.toFloat(), 8.0f);
    g.setColour (colour (line));
    g.drawRoundedRectangle (juce::Rectangle<float> ((float) card.getX() + 0.5f, (float) card.getY() + 0.5f,
                                                    juce::jmax (0.0f, card.getWidth() - 1.0f),
                                                    juce::jmax (0.0f, card.getHeight() - 1.0f)),
                            8.0f, 1.0f);
    // Must equal the tw of resized(), otherwise the text wraps differently from the height the
    // card was given.
    const int tw = juce::jmax (card.getWidth() - 48, 0);
    const auto first = layoutOf (TRANS (introFirst), 12.0f, colour (palette::text), tw);
    const int h1 = (int) std::ceil (first.getHeight());
    first.draw (g, juce::Rectangle<int> (card.getX() + 24, card.getY() + 24, tw, juce::jmin (card.getHeight() - 48, h1))
                       .toFloat());
    // With the card height from resized() the room left after the first paragraph is h2 + 12, so
    // the gap comes out as the full 12; it shrinks only if the card is lower than its text needs.
    const int restTop = card.getY() + 24 + h1 + juce::jmin (juce::jmax (0, card.getHeight() - 48 - h1), 12);
    layoutOf (TRANS (introSecond), 11.0f, colour (textFaint), tw)
        .draw (g, juce::Rectangle<int> (card.getX() + 24, restTop, tw, juce::jmax (0, card.getBottom() - 24 - restTop))
                      .toFloat());
    if (title.isNotEmpty())
        layoutOf (title, 12.0f, colour (palette::text), titleArea.getWidth()).draw (g, titleArea.toFloat());
    if (detail.isNotEmpty())
        layoutOf (detail, 11.0f, colour (textDim), detailArea.getWidth()).draw (g, detailArea.toFloat());
}

// --- placeholder -----------------------------------------------------------------

PlaceholderView::PlaceholderView (const juce::String& viewTitle, const juce::String& viewLine)
    : title (viewTitle), line (viewLine)
{
}

void PlaceholderView::paint (juce::Graphics& g)
{
    g.fillAll (colour (background));
    g.setColour (colour (palette::text));
    g.setFont (uiFont (19.0f, true));
    // The title sits at the bottom of the upper half and the line starts 8 pixels below the
    // middle, so both stay together around the centre at any height.
    g.drawText (title, getLocalBounds().withHeight (getHeight() / 2).reduced (24, 0), juce::Justification::centredBottom,
                true);
    g.setColour (colour (textDim));
    g.setFont (uiFont (13.0f, false));
    g.drawFittedText (line, getLocalBounds().withTrimmedTop (getHeight() / 2 + 8).reduced (24, 0),
                      juce::Justification::centredTop, 3);
}

// --- the tab ---------------------------------------------------------------------

LibraryView::LibraryView() : detail (TRANS ("Project"), TRANS ("The project view comes with a later version."))
{
    addAndMakeVisible (start);
    // Added hidden, since resized() decides which of them show; the import dialog is left to
    // showImportDialog(). The order is also the stacking order, with the import dialog last and so
    // above the rest.
    for (auto* c : std::initializer_list<juce::Component*>{&dawBar, &tree, &table, &detail, &divider, &bar, &import})
        addChildComponent (c);
    // The popup cannot close the call-out around it, so it asks the view.
    pluginPopup.onCloseRequest = [this] { closePluginFilterPopup(); };
    // OK closes the notice; Details closes it and opens the reading window with its log.
    updateBox.onOk = [this] { hideUpdateBox(); };
    updateBox.onDetails = [this]
    {
        // Hiding comes first, so onUpdateBoxClosed has already run through the visibility callback
        // when onUpdateBoxDetails is called.
        hideUpdateBox();
        if (onUpdateBoxDetails)
            onUpdateBoxDetails();
    };
    bar.onToggleFolders = [this]
    {
        // From the first click on, the user's choice replaces the automatic rule of resized(). The
        // new state is the opposite of what is visible now, not of foldersShown, which may be out
        // of date while the automatic rule is in force.
        foldersOverride = true;
        foldersShown = !tree.isVisible();
        resized();
    };
    divider.onDrag = [this] (int delta)
    {
        columnWidth = widthRule (columnWidth + delta);
        resized();
    };
    // The width is reported once at the end of a drag and not for each movement.
    divider.onDragEnd = [this]
    {
        if (onTreeWidthChanged)
            onTreeWidthChanged (columnWidth);
    };
}

// The boxes hold pluginPopup and updateBox, which are members, so they have to go before the
// members are destroyed. Clearing the pointer and removing the listener first keeps the deletion
// from calling back into a view that is going away.
LibraryView::~LibraryView()
{
    for (auto** callOut : {&pluginCallOut, &updateCallOut})
        if (*callOut != nullptr)
        {
            auto* box = *callOut;
            *callOut = nullptr;
            box->removeComponentListener (this);
            box->exitModalState (0);
            delete box;
        }
}

// Keeps the column at 160 or more and leaves 256 for the table and 6 for the divider: a tab 800
// wide allows up to 538. Below 422 the upper limit would fall under the lower one, so it is held
// at 160. Before the view has a size, the limit is 1000, so that a width set early is not squeezed
// to the minimum.
int LibraryView::widthRule (int width) const
{
    const int W = getWidth();
    const int upper = W >= 1 ? juce::jmax (W - 256 - 6, 160) : 1000;
    return juce::jlimit (160, upper, width);
}

void LibraryView::setHasProjects (bool has)
{
    projectsShown = has;
    resized();
}

void LibraryView::setDetailOpen (bool open)
{
    detailOpen = open;
    resized();
}

void LibraryView::setTreeWidth (int width)
{
    columnWidth = widthRule (width);
    resized();
}

void LibraryView::setDawFilterEntries (std::vector<DawFilterEntry> entries, int total)
{
    dawBar.setEntries (std::move (entries), total);
    resized();
}

void LibraryView::showImportDialog (bool shown)
{
    import.setVisible (shown);
    if (!shown)
        return;
    import.toFront (true);
    // Focus can only be taken by a component that is really on screen, which isVisible() alone
    // does not tell.
    if (import.isShowing())
        import.grabKeyboardFocus();
}

void LibraryView::resized()
{
    const int W = getWidth(), H = getHeight();
    start.setBounds (getLocalBounds());
    // Without a choice by the user the column shows only if the table keeps 256 pixels beside it:
    // with the default width of 250 that is from 512 on. A choice by the user holds at any width.
    const bool column =
        projectsShown && ((foldersOverride && foldersShown) || (!foldersOverride && W >= columnWidth + 6 + 256));
    start.setVisible (!projectsShown);
    bar.setVisible (projectsShown);
    detail.setVisible (projectsShown && detailOpen);
    table.setVisible (projectsShown && !detailOpen);
    tree.setVisible (column);
    bar.setFoldersShown (column);

    // The area is cut up in a fixed order: bar on top, then the column at the left, the divider,
    // and the rest for table and detail. Each piece is limited to what is left, so a tiny window
    // gives empty pieces and no negative sizes.
    auto work = getLocalBounds();
    bar.setBounds (work.removeFromTop (juce::jmin (H, LibraryBar::preferredHeight())));
    if (column)
    {
        auto folderColumn = work.removeFromLeft (juce::jmin (work.getWidth(), columnWidth));
        const int dawHeight = juce::jmin (folderColumn.getHeight(), dawBar.preferredHeight (folderColumn.getWidth()));
        dawBar.setBounds (folderColumn.removeFromTop (dawHeight));
        dawBar.setVisible (dawHeight > 0);
        tree.setBounds (folderColumn);
        divider.setBounds (work.removeFromLeft (juce::jmin (work.getWidth(), 6)));
    }
    else
    {
        divider.setBounds ({});
        dawBar.setVisible (false);
    }
    divider.setVisible (column);
    // Table and detail get the same place, as only one of them is visible at a time.
    table.setBounds (work);
    detail.setBounds (work);
    import.setBounds (getLocalBounds());
}

void LibraryView::togglePluginFilterPopup()
{
    if (pluginCallOut != nullptr && pluginCallOut->isVisible())
    {
        // The box is only hidden here; it is deleted later by the modal manager. Hiding it
        // triggers componentVisibilityChanged(), which resets the bar's button.
        pluginCallOut->exitModalState (0);
        pluginCallOut->setVisible (false);
        return;
    }
    auto* top = getTopLevelComponent();
    if (top == nullptr)
        return;
    pluginPopup.resetSearch();
    pluginPopup.setSize (340, pluginPopup.preferredHeight());
    const auto& button = bar.pluginFilterButton();
    // The box becomes a child of the top-level component, so the button's area has to be given in
    // that component's coordinates.
    const auto area = top->getLocalArea (&button, button.getLocalBounds());
    auto box = std::make_unique<juce::CallOutBox> (pluginPopup, area, top);
    pluginCallOut = box.release();
    pluginCallOut->addComponentListener (this);
    // The last argument hands the box over to the modal manager, which deletes it once it is
    // dismissed. From here on pluginCallOut is only an observer, cleared by
    // componentBeingDeleted().
    pluginCallOut->enterModalState (true, nullptr, true);
    bar.setPluginFilterOpen (true);
    pluginPopup.searchField().grabKeyboardFocus();
}

void LibraryView::closePluginFilterPopup()
{
    if (pluginCallOut != nullptr)
    {
        pluginCallOut->exitModalState (0);
        pluginCallOut->setVisible (false);
    }
}

bool LibraryView::isPluginFilterPopupShown() const
{
    return pluginCallOut != nullptr && pluginCallOut->isVisible();
}

void LibraryView::showUpdateBox (juce::Rectangle<int> area)
{
    if (updateCallOut != nullptr && updateCallOut->isVisible())
        return;
    // A dismissed box may still be waiting for its deletion. It is removed now, before the new box
    // takes over the same updateBox as its content.
    if (updateCallOut != nullptr)
    {
        auto* old = updateCallOut;
        updateCallOut = nullptr;
        old->removeComponentListener (this);
        delete old;
    }
    auto* top = getTopLevelComponent();
    if (top == nullptr)
        return;
    updateBox.setSize (340, updateBox.preferredHeight());
    updateCallOut = new juce::CallOutBox (updateBox, area, top);
    // The notice stays in the content below the bar and the table's column titles, under the
    // place it points at, so that it covers no control while it waits for its OK.
    const auto room = top->getLocalArea (this, updateBoxRoom());
    // Only when the whole box fits into the room is it moved there, pointing at a strip one pixel
    // high on the room's upper edge; otherwise it keeps the position chosen from the area itself.
    if (room.getWidth() >= updateCallOut->getWidth() && room.getHeight() >= updateCallOut->getHeight())
        updateCallOut->updatePosition ({area.getX(), room.getY(), area.getWidth(), 1}, room);
    updateCallOut->addComponentListener (this);
    updateCallOut->enterModalState (true, nullptr, true);
}

juce::Rectangle<int> LibraryView::updateBoxRoom() const
{
    auto room = getLocalBounds().withTrimmedTop (bar.getBottom());
    if (table.isVisible())
        room = table.getBounds().withTrimmedTop (ProjectTable::headerHeight);
    return room.reduced (8, 0);
}

void LibraryView::hideUpdateBox()
{
    if (updateCallOut != nullptr && updateCallOut->isVisible())
    {
        updateCallOut->exitModalState (0);
        updateCallOut->setVisible (false);
    }
}

// This is the common end of every way to close a box, be it a click elsewhere, a button or a call
// from outside. Comparing with the stored pointer ignores a box that has already been replaced.
void LibraryView::componentVisibilityChanged (juce::Component& component)
{
    if (&component == pluginCallOut && !component.isVisible())
        bar.setPluginFilterOpen (false);
    if (&component == updateCallOut && !component.isVisible() && onUpdateBoxClosed)
        onUpdateBoxClosed();
}

// Clears the pointer before the box is gone, so the checks for nullptr elsewhere stay valid.
void LibraryView::componentBeingDeleted (juce::Component& component)
{
    if (&component == pluginCallOut)
    {
        pluginCallOut = nullptr;
        bar.setPluginFilterOpen (false);
    }
    if (&component == updateCallOut)
        updateCallOut = nullptr;
}
} // namespace sarnik
