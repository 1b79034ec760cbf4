/*
 * Lays out and paints the frame around a project's pages and passes user input on as callbacks.
 * showProject takes a finished model, sets the tabs, fills the pages and head from it and then
 * shows the page of the current tab; showLoading and showUnreadable put a message in its place.
 * Tabs are known by stable ids, while the bar works with indexes, and tabIds translates between
 * the two. The head items decide the row heights and the location link, so they have to be up to
 * date before resized runs. resized computes the rectangles that paint and the mouse handling read
 * later.
 */
#include "UI/Views/ProjectDetail/ProjectDetailView.h"

#include "Core/Platform/FileBrowserLabel.h"
#include "Core/Platform/WorkerPool.h"
#include "UI/Look/FolderIcon.h"
#include "UI/Look/SarnikLookAndFeel.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace sarnik
{
namespace
{
constexpr std::uint32_t background = 0xff17191c;
constexpr std::uint32_t barFill = 0xff1a1d21;
constexpr std::uint32_t line = 0xff333840;
constexpr std::uint32_t text = 0xffe6e8ea;
constexpr std::uint32_t textDim = 0xff8b9099;
constexpr std::uint32_t chevron = 0xff6a7078;
constexpr std::uint32_t accent = 0xffff8c00;
constexpr int topBarHeight = 30;
constexpr int tabHeight = 30;
constexpr int noticeHeight = 28;

// The order matches the ids 0 to 5 that the constructor and showUnreadable pass along with these
// names. Id 6, the instruments, is not among the defaults and comes only with a model's own tab
// list.
juce::StringArray defaultTabNames()
{
    return {TRANS ("Arrangement"), TRANS ("Samples"), TRANS ("MIDI"), TRANS ("Sessions"), TRANS ("Plugins"),
            TRANS ("Import notes")};
}

/** The icon of a tab on a 16-unit grid; every one but the MIDI dots is stroked. */
juce::Path tabIcon (int tabId)
{
    juce::Path p;
    switch (tabId)
    {
        case 0:
            p.addRoundedRectangle (1.8f, 2.6f, 6.0f, 2.6f, 0.8f);
            p.addRoundedRectangle (5.8f, 6.7f, 8.4f, 2.6f, 0.8f);
            p.addRoundedRectangle (3.2f, 10.8f, 5.4f, 2.6f, 0.8f);
            break;
        case 1:
            p.startNewSubPath (2.0f, 8.0f);
            p.cubicTo (3.4f, 8.0f, 3.4f, 4.0f, 4.8f, 4.0f);
            p.cubicTo (6.2f, 4.0f, 6.2f, 12.0f, 7.6f, 12.0f);
            p.cubicTo (9.0f, 12.0f, 9.0f, 4.0f, 10.4f, 4.0f);
            p.cubicTo (11.8f, 4.0f, 11.8f, 8.0f, 13.2f, 8.0f);
            break;
        case 2:
            p.addEllipse (2.2f, 9.7f, 2.6f, 2.6f);
            p.addEllipse (6.7f, 5.7f, 2.6f, 2.6f);
            p.addEllipse (11.2f, 8.2f, 2.6f, 2.6f);
            break;
        case 3:
            p.addRoundedRectangle (2.0f, 3.0f, 12.0f, 10.0f, 2.0f);
            p.addTriangle (6.6f, 5.6f, 10.6f, 8.0f, 6.6f, 10.4f);
            break;
        case 4:
            // A plug: two prongs, the body and the cable.
            p.startNewSubPath (5.5f, 2.0f);
            p.lineTo (5.5f, 5.5f);
            p.startNewSubPath (10.5f, 2.0f);
            p.lineTo (10.5f, 5.5f);
            p.addRoundedRectangle (3.5f, 5.5f, 9.0f, 4.0f, 1.2f);
            p.startNewSubPath (8.0f, 9.5f);
            p.lineTo (8.0f, 11.7f);
            p.quadraticTo (8.0f, 14.0f, 5.7f, 14.0f);
            p.lineTo (4.0f, 14.0f);
            break;
        case 5:
            p.startNewSubPath (4.5f, 2.0f);
            p.lineTo (10.0f, 2.0f);
            p.lineTo (12.5f, 4.5f);
            p.lineTo (12.5f, 14.0f);
            p.lineTo (4.5f, 14.0f);
            p.closeSubPath();
            p.startNewSubPath (10.0f, 2.0f);
            p.lineTo (10.0f, 4.5f);
            p.lineTo (12.5f, 4.5f);
            p.startNewSubPath (6.2f, 7.5f);
            p.lineTo (10.8f, 7.5f);
            p.startNewSubPath (6.2f, 10.0f);
            p.lineTo (10.8f, 10.0f);
            break;
        case 6:
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 3; ++column)
                    p.addRoundedRectangle (2.2f + 4.2f * (float) column, 2.2f + 4.2f * (float) row, 3.2f, 3.2f, 0.8f);
            break;
        // An unknown id gives an empty path, so the icon list still has one entry per tab.
        default:
            break;
    }
    return p;
}
} // namespace

ProjectDetailView::ProjectDetailView()
    : back ({}, 1), tabBar (defaultTabNames(), TRANS ("Project views")), actions (TRANS ("Actions"), 1)
{
    setOpaque (true);
    back.setIcon (1);
    actions.setIcon (2);
    actions.setTitle (TRANS ("Project actions"));
    tabBar.setCompact (true);
    tabBar.setFirstTabWidth (180);
    // Must be as long as the names given to tabBar and in the same order, as a bar index is looked
    // up in this list.
    tabIds = {0, 1, 2, 3, 4, 5};
    updateTabIcons();

    addAndMakeVisible (back);
    addAndMakeVisible (tabBar);
    addAndMakeVisible (headInfo);
    addAndMakeVisible (actions);
    // Adds the built-in strip as a hidden child. With no master state yet, resized keeps it hidden
    // until setMasterStrip is called with true.
    setMasterStrip (&master, false);
    // The pages start hidden; showPageOf later makes at most one of them visible.
    for (auto* page : std::initializer_list<juce::Component*>{&arrangement, &samples, &clips, &session, &plugins, &notes,
                                                               &instruments})
        addChildComponent (page);
    back.onClick = [this]
    {
        if (onBack)
            onBack();
    };
    actions.onClick = [this]
    {
        if (onProjectActions)
            onProjectActions (actions.localPointToGlobal (actions.getLocalBounds().getCentre()));
    };
    headInfo.onMissingSamplesClicked = [this]
    {
        // The tab has to be switched first, and a project without a samples tab has nothing to
        // scroll.
        if (showTab (1))
            samples.scrollToFirstMissing();
    };
    headInfo.onSampleFoldersClicked = [this]
    {
        if (onSampleFolders)
            onSampleFolders();
    };
    tabBar.onTabChanged = [this] (int index)
    {
        // The bar's index may not fit the id list, for instance with no tab selected, so it is
        // checked before it is used as a subscript.
        if (index < 0 || index >= (int) tabIds.size())
            return;
        keptTabId = tabIds[(size_t) index];
        showPageOf (keptTabId);
        if (onTabChanged)
            onTabChanged (keptTabId);
    };
    tabBar.onTabClicked = [this] (int index)
    {
        if (onTabClicked)
            onTabClicked (index);
    };
}

ProjectDetailView::~ProjectDetailView() = default;

void ProjectDetailView::updateTabIcons()
{
    juce::Array<juce::Path> icons;
    juce::Array<bool> stroked;
    for (const int id : tabIds)
    {
        icons.add (tabIcon (id));
        // Runs parallel to icons, one flag per tab. Id 2, the MIDI dots, is filled because its
        // small circles are meant as solid shapes.
        stroked.add (id != 2);
    }
    tabBar.setTabIcons (icons, stroked);
}

void ProjectDetailView::setTabIds (std::vector<int> ids, const juce::StringArray& captions)
{
    // The id has to be read before tabIds is replaced, as the index only has meaning in the old
    // list. With old ids 0, 1, 2, 3 and index 3 the id is 3; in a new list 0, 1, 3 it is found at
    // index 2, so the same tab stays selected.
    const int remembered = tabIdAt (tabBar.getCurrentTab());
    tabIds = std::move (ids);
    updateTabIcons();
    tabBar.setTabs (captions);
    // The tab shown before stays when the new list has it; else the bar's index stays.
    const auto kept = std::find (tabIds.begin(), tabIds.end(), remembered);
    if (kept != tabIds.end())
        tabBar.setCurrentTab ((int) (kept - tabIds.begin()));
}

void ProjectDetailView::setBackButton (const juce::String& caption, const juce::String& title)
{
    if (back.getButtonText() != caption)
    {
        back.setButtonText (caption);
        back.repaint();
    }
    back.setTitle (title);
    // A new caption can change the button's ideal width, and the location link starts at the
    // button's right edge, so the top bar is laid out again.
    resized();
}

void ProjectDetailView::setBackTitle (const juce::String& title)
{
    // The name is put in after translation, so a translated sentence can place it wherever its
    // grammar needs it.
    setBackButton (title, TRANS ("Back to TARGET").replace ("TARGET", title));
}

std::vector<juce::String> ProjectDetailView::missingSampleNames() const
{
    std::vector<juce::String> names;
    for (const auto& name : samples.missingSampleNames())
        names.push_back (name);
    return names;
}

// Either kind of item makes the head row 84 px high instead of 62, and paint moves the loading or
// error message down by the same 22 px.
bool ProjectDetailView::hasWarnings() const
{
    return std::any_of (items.begin(), items.end(), [] (const HeadItem& item) {
        return item.kind == HeadItem::Kind::warning || item.kind == HeadItem::Kind::foldersLink;
    });
}

bool ProjectDetailView::hasLocation() const
{
    return std::any_of (items.begin(), items.end(),
                        [] (const HeadItem& item) { return item.kind == HeadItem::Kind::location; });
}

void ProjectDetailView::giveHeadItsData()
{
    // The items are rebuilt before the head gets them, and hasWarnings and hasLocation read the
    // same list. Callers that may have changed the row height or the link call resized afterwards.
    items = buildHeadItems (texts, headOption);
    headInfo.setData (texts, items, headOption, missingSampleNames());
}

void ProjectDetailView::setHeadText (const ProjectHeadTexts& newTexts)
{
    linkHover = false;
    linkArea = {};
    texts = newTexts;
    giveHeadItsData();
    resized();
    repaint();
}

void ProjectDetailView::setHeadOption (bool sampleFoldersSet)
{
    headOption = sampleFoldersSet;
    giveHeadItsData();
    repaint();
}

void ProjectDetailView::setNotice (const juce::String& textOfNotice)
{
    notice = textOfNotice;
    resized();
    repaint();
}

void ProjectDetailView::setMasterStrip (juce::Component* strip, bool hasMaster)
{
    headStrip = strip;
    masterHasState = hasMaster;
    // A strip already in this view is not added again. A new one is added hidden, since resized
    // below decides whether there is room to show it.
    if (strip != nullptr && strip->getParentComponent() != this)
        addChildComponent (strip);
    resized();
    repaint();
}

void ProjectDetailView::scheduleRefresh()
{
    // Starting a running timer again only restarts its interval, so repeated calls do not stack up
    // ticks.
    startTimer (200);
}

void ProjectDetailView::timerCallback()
{
    if (!onRefreshTick || !onRefreshTick())
        stopTimer();
}

void ProjectDetailView::showLoading (const juce::String& projectName)
{
    name = projectName;
    facts = TRANS ("Reading the project...");
    // Only the head, the master and the message change here. The model and the pages' contents
    // stay as they are until showProject or showUnreadable replaces them.
    loading = true;
    unreadable = false;
    master.setMaster ({});
    texts = {};
    texts[0] = projectName;
    giveHeadItsData();
    resized();
    repaint();
}

void ProjectDetailView::showNameOnly (const juce::String& projectName, const juce::String& why)
{
    // Kept in a member only; the message that paint draws names the project and not the reason.
    reason = why;
    showUnreadable (projectName);
}

void ProjectDetailView::showUnreadable (const juce::String& projectName)
{
    // No project is left to watch, so the refresh ends before the model goes.
    stopTimer();
    if (model != nullptr)
        WorkerPool::discard (std::move (model));
    if (headStrip != nullptr)
        masterHasState = false;
    texts = {};
    // Without items there is neither a warning nor a location, so the next layout uses the low
    // head row and leaves out the link.
    items.clear();
    headInfo.setData (texts, items, headOption, {});
    setTabIds ({0, 1, 2, 3, 4, 5}, defaultTabNames());
    // Each page gets empty data, so nothing of the earlier project can still be selected or
    // previewed once the model has been given away.
    arrangement.setArrangement ({});
    samples.setSamples ({});
    clips.setClips ({});
    session.setScenes ({});
    plugins.setHeadTexts ({}, {});
    plugins.setPlugins ({});
    notes.setNotes ({});
    instruments.resetTracks ({});
    name = projectName;
    facts.clear();
    loading = false;
    // Set before showPageOf and resized, which both read it: the first then hides every page, also
    // on later tab changes, and the second leaves out the link and the master strip.
    unreadable = true;
    master.setMaster ({});
    notice.clear();
    showPageOf (-1);
    resized();
    repaint();
}

void ProjectDetailView::showProject (std::shared_ptr<const ProjectDetails> details)
{
    // A large model takes a while to free: not on the message thread.
    if (model != nullptr)
        WorkerPool::discard (std::move (model));
    // The details must not be null, as the header is read through them just below. The view shares
    // ownership, so the reference to the header stays valid while this model is held.
    model = std::move (details);
    loading = false;
    unreadable = false;
    reason.clear();
    notice.clear();
    linkHover = false;
    linkArea = {};
    const auto& header = model->header;
    name = header.name;
    texts = headTextsOf (header);
    items = buildHeadItems (texts, headOption);

    juce::StringArray captions;
    std::vector<int> ids;
    for (const auto& tab : model->tabs)
    {
        captions.add (tab.caption);
        ids.push_back (tab.tabId);
    }
    // Comes before the page is chosen at the end, because the current index has to be looked up in
    // the new id list.
    setTabIds (std::move (ids), captions);
    fillPages();
    // Has to follow fillPages: the missing sample names are read back from the samples page, which
    // would otherwise still list those of the earlier project.
    headInfo.setData (texts, items, headOption, missingSampleNames());
    showPageOf (tabIdAt (tabBar.getCurrentTab()));
    // Needed because the tab count, the warnings, the location and the cleared notice all affect
    // the rows.
    resized();
    repaint();
}

void ProjectDetailView::fillPages()
{
    arrangement.setArrangement (model->arrangement);

    samples.setSamples (model->sampleRows);

    clips.setClips (model->clipRows);

    session.setScenes (model->sessionGrid);

    plugins.setHeadTexts (model->header.name, model->header.applicationName);
    plugins.setPlugins (model->plugins.deviceRows);

    notes.setNotes (model->importNotes);

    instruments.resetTracks (model->instrumentRows);
}

// Ids 0 to 6 must each return a page, since showPageOf and resized loop over them and use the
// pointer unchecked. A new page needs a case here and a higher bound in both loops.
juce::Component* ProjectDetailView::pageOf (int tabId)
{
    switch (tabId)
    {
        case 0: return &arrangement;
        case 1: return &samples;
        case 2: return &clips;
        case 3: return &session;
        case 4: return &plugins;
        case 5: return &notes;
        case 6: return &instruments;
        default: return nullptr;
    }
}

void ProjectDetailView::showPageOf (int tabId)
{
    // A null page equals none of the pages, so an unreadable project or an unknown id such as -1
    // hides all of them.
    auto* shown = unreadable ? nullptr : pageOf (tabId);
    for (int id = 0; id <= 6; ++id)
        pageOf (id)->setVisible (pageOf (id) == shown);
    repaint();
}

int ProjectDetailView::currentTabId() const
{
    const int index = tabBar.getCurrentTab();
    // Differs from tabIdAt out of range: this gives -1 for no tab, while tabIdAt falls back to 0,
    // the arrangement.
    return index >= 0 && index < (int) tabIds.size() ? tabIds[(size_t) index] : -1;
}

bool ProjectDetailView::stepListSelection (juce::ListBox& list, int rowCount, int step)
{
    if (step == 0 || rowCount <= 0)
        return false;
    const int current = list.getSelectedRow();
    // Without a selection the first row is taken, whatever the step's size or direction. Otherwise
    // the sum is clamped: in 10 rows, row 8 with step 5 goes to row 9, and a further step down
    // gives 9 again, which counts as no move.
    const int target = std::clamp (current < 0 ? 0 : current + step, 0, rowCount - 1);
    if (target == current)
        return false;
    list.selectRow (target, true, true);
    list.scrollToEnsureRowIsOnscreen (target);
    return true;
}

bool ProjectDetailView::handleKey (int columnStep, int rowStep)
{
    switch (tabIdAt (tabBar.getCurrentTab()))
    {
        case 0: return arrangement.moveSelection (columnStep, rowStep);
        case 3: return session.moveSelection (columnStep, rowStep);
        case 1: return stepListSelection (samples.table(), samples.table().getNumRows(), rowStep);
        case 2: return stepListSelection (clips.table(), clips.table().getNumRows(), rowStep);
        // The remaining tabs do not move a selection here, and false tells the caller that the key
        // changed nothing.
        default: return false;
    }
}

ProjectDetailView::PreviewSelection ProjectDetailView::currentSelection() const
{
    // The arrangement and the sessions can fill both ids; the lists fill one and leave the other
    // at 0. The instruments tab passes its item through the sampleId field, so a caller needs the
    // tab id to tell it from a sample.
    switch (tabIdAt (tabBar.getCurrentTab()))
    {
        case 0: return {arrangement.getHighlightedClip(), arrangement.getSelectedSampleId()};
        case 3: return {session.getHighlightedClip(), session.getSelectedSampleId()};
        case 1: return {0, samples.selectedPlayableSampleId()};
        case 2: return {clips.currentPlayableClip(), 0};
        case 6: return {0, instruments.selectedPlayableItem()};
        default: return {};
    }
}

bool ProjectDetailView::canPreviewSelection() const
{
    switch (tabIdAt (tabBar.getCurrentTab()))
    {
        // A highlighted clip can be one that does not play, so a non-zero key is not enough on
        // these two tabs and the page itself is asked. The lists below report playable entries
        // only, where a non-zero id is the answer.
        case 0: return arrangement.isHighlightedClipPlayable();
        case 3: return session.isHighlightedClipPlayable();
        default:
        {
            const auto selection = currentSelection();
            return selection.clipKey != 0 || selection.sampleId != 0;
        }
    }
}

void ProjectDetailView::zoomArrangement (int direction)
{
    if (direction > 0)
        arrangement.zoomInCentred();
    else if (direction < 0)
        arrangement.zoomOutCentred();
    else
        arrangement.fitAll();
}

int ProjectDetailView::tabIdAt (int index) const
{
    return index >= 0 && index < (int) tabIds.size() ? tabIds[(size_t) index] : 0;
}

bool ProjectDetailView::showTab (int tabId)
{
    const auto found = std::find (tabIds.begin(), tabIds.end(), tabId);
    if (found == tabIds.end())
        return false;
    tabBar.setCurrentTab ((int) (found - tabIds.begin()));
    keptTabId = tabId;
    // The page is shown directly, so the switch does not depend on the bar calling back for a tab
    // set from code.
    showPageOf (tabId);
    return true;
}

void ProjectDetailView::selectTabByStep (int step)
{
    const int n = (int) tabIds.size();
    if (n == 0)
        return;
    // The remainder of a negative number is negative in C++, hence the added n. With 6 tabs, index
    // 0 and step -1 give -1, then 5; index 5 and step 1 give 0.
    tabBar.setCurrentTab (((tabBar.getCurrentTab() + step) % n + n) % n);
}

int ProjectDetailView::masterStripWidth (int frameWidth)
{
    const int inner = frameWidth - 16;
    if (inner < 432)
        return 0;
    // For a 600 px frame the inner width is 584 and 42 % of it is 245. A 448 px frame would give
    // 181 and is raised to 220; an 800 px frame would give 329 and is cut to 320.
    return juce::jlimit (220, 320, (int) (inner * 0.42));
}

void ProjectDetailView::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    const int x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    g.fillAll (juce::Colour (background));
    g.setColour (juce::Colour (barFill));
    g.fillRect (x, y, w, topBarHeight);
    g.setColour (juce::Colour (line));
    g.fillRect (x, y + topBarHeight - 1, w, 1);

    if (!linkArea.isEmpty())
    {
        g.setColour (juce::Colour (chevron));
        g.setFont (uiFont (12.0f, false));
        g.drawText (juce::String::fromUTF8 ("\xe2\x80\xba"), back.getRight() + 4, 0, 16, topBarHeight,
                    juce::Justification::centred, false);
    }

    if (headStrip != nullptr && headStrip->isVisible())
    {
        const auto strip = headStrip->getBounds();
        // The panel reaches 8 px past the strip on the left, 4 px on the right and 4 px above and
        // below. As resized ends the strip 12 px before the frame's edge, the panel ends 8 px
        // before it.
        const juce::Rectangle<float> panelArea ((float) strip.getX() - 8.0f, (float) strip.getY() - 4.0f,
                                                (float) strip.getWidth() + 12.0f, (float) strip.getHeight() + 8.0f);
        g.setColour (juce::Colour (barFill));
        g.fillRoundedRectangle (panelArea, 6.0f);
        g.setColour (juce::Colour (line));
        g.drawRoundedRectangle (panelArea.reduced (0.5f), 6.0f, 1.0f);
    }

    if (!tabRow.isEmpty())
    {
        g.setColour (juce::Colour (line));
        g.fillRect (tabRow.getX(), tabRow.getBottom() - 1, tabRow.getWidth(), 1);
    }

    if (hasLocation() && !linkArea.isEmpty())
    {
        const auto& link = linkArea;
        if (linkHover)
        {
            g.setColour (juce::Colour (0x09ffffff).withMultipliedAlpha (2.0f));
            g.fillRoundedRectangle (juce::Rectangle<int> (link.getX() - 6, link.getY() + (link.getHeight() - 22) / 2,
                                                          link.getWidth() + 12, 22)
                                        .toFloat(),
                                    4.0f);
        }
        // The icon takes 16 px and a 4 px gap follows, both cut down when the link is narrower, so
        // the text never starts beyond the link's right edge.
        const int slot = juce::jmin (16, link.getWidth());
        g.setColour (juce::Colour (linkHover ? accent : textDim));
        // The 6.8 is half of 16 units scaled by 0.85, which puts the middle of a 16-unit icon on
        // the link's middle line.
        g.strokePath (folderIconPath (false),
                      juce::PathStrokeType (1.1f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                      juce::AffineTransform::scale (0.85f).translated (
                          (float) link.getX(), (float) link.getY() + (float) link.getHeight() / 2.0f - 6.8f));
        juce::String location;
        // The last location item wins, as in resized, where the link's width was measured from the
        // same text.
        for (const auto& item : items)
            if (item.kind == HeadItem::Kind::location)
                location = item.text;
        const int textX = link.getX() + slot + juce::jmin (4, link.getWidth() - slot);
        g.setColour (juce::Colour (linkHover ? text : textDim));
        g.setFont (uiFont (12.0f, false));
        g.drawText (location, textX, link.getY(), link.getRight() - textX, link.getHeight(),
                    juce::Justification::centredLeft, true);
    }

    if (notice.isNotEmpty())
    {
        g.setColour (juce::Colour (text));
        g.setFont (uiFont (11.0f, false));
        g.drawFittedText (notice, noticeRect, juce::Justification::centredLeft, 1);
    }

    if (unreadable || loading)
    {
        // These are the heights of the top bar, head and tab row together: 30 + 62 + 30 = 122, or
        // 30 + 84 + 30 = 144 with warnings. A change to one of the rows has to be made here too.
        const int top = hasWarnings() ? 144 : 122;
        const auto message = unreadable
                                 ? TRANS ("Project NAME could not be read. Details are in the log.").replace ("NAME", name)
                                 : facts;
        g.setColour (juce::Colour (text));
        g.setFont (uiFont (11.0f, false));
        g.drawFittedText (message, x, y + top, w, juce::jmax (0, h - top), juce::Justification::centred, 2);
    }
}

void ProjectDetailView::resized()
{
    // The link may move or go away, so its old area and hover state are dropped first; the next
    // mouse move sets the hover again.
    linkHover = false;
    linkArea = {};
    const auto bounds = getLocalBounds();
    const int x = bounds.getX(), w = bounds.getWidth();
    int top = bounds.getY();
    int left = bounds.getHeight();
    // Cuts rows from the top and gives no more than is left. At a height of 100 the top bar gets
    // 30, the head 62 and the tabs the last 8, and what follows gets 0, so no height turns
    // negative.
    const auto takeRow = [&] (int wanted)
    {
        const int got = juce::jmax (0, juce::jmin (wanted, left));
        const juce::Rectangle<int> row (x, top, w, got);
        top += got;
        left -= got;
        return row;
    };

    // Top bar: back button, location link, Actions button.
    const auto bar = takeRow (topBarHeight);
    back.setCompact (true);
    actions.setCompact (true);
    const int buttonHeight = SarnikButton::heightFor (true);
    const int backSlot = juce::jmin (w, back.getIdealWidth());
    back.setBounds (juce::Rectangle<int> (x + 8, bar.getY(), backSlot, bar.getHeight())
                        .withSizeKeepingCentre (back.getIdealWidth(), buttonHeight));
    // Leaves 8 px free at the right edge. In a 600 px frame with a 90 px back button and an 80 px
    // Actions button, space is 502 and the Actions slot runs from 512 to 592.
    const int space = juce::jmax (w - backSlot - 8, 0);
    const int actionsSlot = juce::jmin (space, actions.getIdealWidth());
    actions.setBounds (juce::Rectangle<int> (x + backSlot + space - actionsSlot, bar.getY(), actionsSlot, bar.getHeight())
                           .withSizeKeepingCentre (actions.getIdealWidth(), buttonHeight));
    if (!unreadable && hasLocation())
    {
        // Needs both buttons placed already, as it is the gap between them less 16 px on the left
        // and 12 px on the right. Under 44 px the link is left out, and its empty area also turns
        // off its drawing, hover and click.
        const int available = (actions.getX() - 12) - (back.getRight() + 16);
        if (available >= 44)
        {
            juce::String location;
            for (const auto& item : items)
                if (item.kind == HeadItem::Kind::location)
                    location = item.text;
            // The 22 px cover the 20 px that paint uses for icon and gap, with 2 px to spare, so a
            // text that fits is not shortened. A text 100.3 px wide asks for 101 + 22 = 123 px.
            const int wanted = (int) std::ceil (uiFont (12.0f, false).getStringWidthFloat (location)) + 22;
            linkArea = {back.getRight() + 16, bar.getY(), juce::jmin (available, wanted), bar.getHeight()};
        }
    }

    // Head, with the master strip at its right when there is room and a master.
    const int headHeight = hasWarnings() ? 84 : 62;
    const auto headRow = takeRow (headHeight);
    headInfo.setBounds (x + 2, headRow.getY() + 6, juce::jmax (0, w - 4), juce::jmax (0, headRow.getHeight() - 12));
    const int stripWidth = masterStripWidth (w);
    // Visibility is settled here on each layout, so a strip made visible from outside is hidden
    // again when there is no master state or no room.
    const bool stripShown = !unreadable && stripWidth > 0 && headStrip != nullptr && masterHasState;
    if (stripShown)
    {
        // The head keeps its full width and lies under the strip too, so its text gets a limit of
        // its own. At 600 px this is 584 - 245 - 12 = 327 px.
        headInfo.setTextWidthLimit ((w - 16) - stripWidth - 12);
        headStrip->setBounds (x + w - stripWidth, headRow.getY() + 10, stripWidth - 12, 42);
        headStrip->setVisible (true);
    }
    else
    {
        headInfo.setTextWidthLimit (w - 16);
        if (headStrip != nullptr)
        {
            headStrip->setVisible (false);
            headStrip->setBounds ({});
        }
    }
    headInfo.repaint();

    // Tabs: as many shown in full as the row holds.
    tabRow = takeRow (tabHeight);
    int full = tabBar.getNumTabs();
    // Drops one expanded tab at a time until the rest fit the row. The count can reach 0, which
    // ends the loop even when the row has no width.
    while (full > 0 && tabBar.getWidthFor (full) > tabRow.getWidth())
        --full;
    tabBar.setExpandedCount (full);
    tabBar.setBounds (tabRow);

    // The row exists only while there is a text, and the pages take its place otherwise. This is
    // why setNotice has to lay out again and not just repaint.
    if (notice.isNotEmpty())
    {
        const auto row = takeRow (noticeHeight);
        noticeRect = {x + 8, row.getY(), juce::jmax (0, w - 16), row.getHeight()};
    }
    else
        noticeRect = {};

    pagesRect = {x, top, w, left};
    // Hidden pages get their bounds as well, so changing the tab needs only a change of
    // visibility.
    for (int id = 0; id <= 6; ++id)
        pageOf (id)->setBounds (pagesRect);
}

juce::String ProjectDetailView::tooltipAt (juce::Point<int> position)
{
    // The link is tested first because it belongs to this view; other points are converted to the
    // head's own coordinates before it is asked.
    if (linkArea.contains (position))
        return revealInFileBrowserLabel() + "\n" + texts[6];
    return headInfo.tooltipAt (headInfo.getLocalPoint (this, position));
}

void ProjectDetailView::mouseMove (const juce::MouseEvent& event)
{
    const bool hovered = linkArea.contains (event.getPosition());
    setMouseCursor (hovered ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    if (hovered != linkHover)
    {
        linkHover = hovered;
        // The 6 px on both sides take in the hover background, which paint draws wider than the
        // link. Without them its edges would stay behind when the mouse leaves.
        repaint (linkArea.getX() - 6, linkArea.getY(), linkArea.getWidth() + 12, linkArea.getHeight());
    }
}

void ProjectDetailView::mouseExit (const juce::MouseEvent&)
{
    if (!linkHover)
        return;
    linkHover = false;
    repaint (linkArea.getX() - 6, linkArea.getY(), linkArea.getWidth() + 12, linkArea.getHeight());
}

void ProjectDetailView::mouseUp (const juce::MouseEvent& event)
{
    releasedAt (event.getPosition(), event.mouseWasDraggedSinceMouseDown());
}

void ProjectDetailView::releasedAt (juce::Point<int> position, bool dragged)
{
    if (!dragged && linkArea.contains (position))
    {
        // A path that is no full path of this system names no file to show.
        if (onShowInExplorer && juce::File::isAbsolutePath (texts[6]))
            onShowInExplorer (juce::File (texts[6]));
        // A plain click on the link ends here even when its path cannot be shown, so the head does
        // not see it as well. A drag that ends over the link goes on to the head, which receives
        // the dragged flag.
        return;
    }
    headInfo.releasedAt (headInfo.getLocalPoint (this, position), dragged);
}

} // namespace sarnik
