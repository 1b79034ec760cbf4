/*
 * Shows one project below a back button: its name, a line of facts, the master strip, and a tab
 * bar with one page visible at a time. It is either loading, loaded, or reduced to a name and a
 * reason, and the method that enters a state sets the texts and flags that paint reads. A loaded
 * model first builds the tabs, then fills the pages, and only then is a page chosen. Pages are
 * chosen by tab id, not by position, because a project may bring just some of the tabs. The last
 * tab picked is remembered so that the next project can open on it.
 */
#include "App/Window/ProjectDetailView.h"

#include "Core/Platform/WorkerPool.h"
#include "UI/Look/SarnikLookAndFeel.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace sarnik
{
namespace
{
constexpr std::uint32_t background = 0xff17191c;
constexpr std::uint32_t panel = 0xff1e2125;
constexpr std::uint32_t line = 0xff333840;
constexpr std::uint32_t text = 0xffe6e8ea;
constexpr std::uint32_t textDim = 0xff8b9099;
constexpr std::uint32_t missingRed = 0xffe0524a;
constexpr std::uint32_t playHead = 0xffff8c00;
constexpr std::uint32_t missingBand = 0xff101214;
// paint and resized both rely on these heights, so the drawn texts meet the components: the head
// runs from y 40 to 96 and the tabs from 96 to 126.
constexpr int topBarHeight = 40;
constexpr int headHeight = 56;
constexpr int tabHeight = 30;
} // namespace

ProjectDetailView::ProjectDetailView()
    : back (TRANS ("Back"), 2), tabBar ({}, TRANS ("Project tabs"))
{
    setOpaque (true);
    addAndMakeVisible (back);
    addAndMakeVisible (tabBar);
    addAndMakeVisible (master);
    // Added hidden, unlike the parts above; showPageOf makes one visible.
    for (auto* page : std::initializer_list<juce::Component*>{&arrangement, &samples, &clips, &session, &plugins, &notes,
                                                               &instruments})
        addChildComponent (page);
    back.onClick = [this]
    {
        if (onBack)
            onBack();
    };
    tabBar.onTabChanged = [this] (int index)
    {
        // The bar reports a position, which tabIds turns into an id. The id is stored before
        // onTabChanged runs, so a listener finds the new page already showing.
        if (index < 0 || index >= (int) tabIds.size())
            return;
        keptTabId = tabIds[(size_t) index];
        showPageOf (keptTabId);
        if (onTabChanged)
            onTabChanged (keptTabId);
    };
}

ProjectDetailView::~ProjectDetailView() = default;

void ProjectDetailView::setBackTitle (const juce::String& title)
{
    back.setButtonText (title);
    resized();
}

// Leaves the model and tabs of the previous project in place until showProject or showNameOnly
// replaces them.
void ProjectDetailView::showLoading (const juce::String& projectName)
{
    name = projectName;
    facts = TRANS ("Reading the project...");
    loading = true;
    unreadable = false;
    master.setMaster ({});
    repaint();
}

void ProjectDetailView::showNameOnly (const juce::String& projectName, const juce::String& why)
{
    if (model != nullptr)
        WorkerPool::discard (std::move (model));
    name = projectName;
    reason = why;
    facts.clear();
    loading = false;
    unreadable = true;
    master.setMaster ({});
    tabIds.clear();
    tabBar.setTabs ({});
    tabBar.setVisible (false);
    // No page has the id -1, so this hides them all.
    showPageOf (-1);
    repaint();
}

void ProjectDetailView::showProject (std::shared_ptr<const ProjectDetails> details)
{
    // A large model takes a while to free: not on the message thread.
    if (model != nullptr)
        WorkerPool::discard (std::move (model));
    // The details must not be null, as the header is read right after this.
    model = std::move (details);
    loading = false;
    unreadable = false;
    reason.clear();
    const auto& head = model->header;
    name = head.name;
    juce::StringArray parts;
    // Blank parts are skipped, so no separator is left dangling: an application without a version,
    // a tempo and two empty texts give two parts with one dot between them.
    for (const auto& part : {head.applicationName + (head.applicationVersion.isEmpty() ? "" : " " + head.applicationVersion),
                             head.tempoText, head.timeSignatureText, head.missingSamplesText})
        if (part.trim().isNotEmpty())
            parts.add (part.trim());
    facts = parts.joinIntoString ("  \xc2\xb7  ");

    juce::StringArray captions;
    tabIds.clear();
    for (const auto& tab : model->tabs)
    {
        captions.add (tab.caption);
        tabIds.push_back (tab.tabId);
    }
    tabBar.setTabs (captions);
    tabBar.setVisible (!tabIds.empty());
    fillPages();
    // With tab ids 0, 2, 4 and a kept id of 4 the index is 2; a kept id of 3 is not found, so the
    // first tab opens.
    const auto kept = std::find (tabIds.begin(), tabIds.end(), keptTabId);
    const int index = kept != tabIds.end() ? (int) (kept - tabIds.begin()) : 0;
    if (!tabIds.empty())
    {
        tabBar.setCurrentTab (index);
        showPageOf (tabIds[(size_t) index]);
    }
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
    plugins.setPlugins (describeProjectDevices (model->plugins.devices, nullptr, model->plugins.sourceFormat));

    notes.setNotes (model->importNotes);

    instruments.resetTracks (model->instrumentRows);
}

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

// An unknown id gives a null page and hides everything. The loop uses pageOf unchecked, so each id
// from 0 to 6 needs a case there; a new page also has to join the constructor's list and the loop
// in resized.
void ProjectDetailView::showPageOf (int tabId)
{
    auto* shown = pageOf (tabId);
    for (int id = 0; id <= 6; ++id)
        pageOf (id)->setVisible (pageOf (id) == shown);
}

int ProjectDetailView::currentTabId() const
{
    const int index = tabBar.getCurrentTab();
    return index >= 0 && index < (int) tabIds.size() ? tabIds[(size_t) index] : -1;
}

// Returns false and changes nothing when the project has no such tab.
bool ProjectDetailView::showTab (int tabId)
{
    const auto found = std::find (tabIds.begin(), tabIds.end(), tabId);
    if (found == tabIds.end())
        return false;
    tabBar.setCurrentTab ((int) (found - tabIds.begin()));
    keptTabId = tabId;
    showPageOf (tabId);
    return true;
}

void ProjectDetailView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (background));
    // The inset leaves 48 of the 56 pixels: 28 for the name and 20 for the line below it.
    auto area = getLocalBounds().withTrimmedTop (topBarHeight).removeFromTop (headHeight).reduced (16, 4);
    g.setColour (juce::Colour (text));
    g.setFont (uiFont (18.0f, true));
    g.drawText (name, area.removeFromTop (28), juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (unreadable ? missingRed : textDim));
    g.setFont (uiFont (12.0f, false));
    g.drawText (unreadable ? reason : facts, area, juce::Justification::centredLeft, true);
    g.setColour (juce::Colour (line));
    g.drawHorizontalLine (topBarHeight - 1, 0.0f, (float) getWidth());
}

void ProjectDetailView::resized()
{
    auto area = getLocalBounds();
    auto top = area.removeFromTop (topBarHeight).reduced (8, 6);
    back.setBounds (top.removeFromLeft (std::max (80, back.getIdealWidth())));
    const auto head = area.removeFromTop (headHeight).reduced (16, 0);
    // Sits at the right edge, at most 420 wide and never over half the head: a head of 1000 gives
    // 420, one of 600 gives 300.
    master.setBounds (head.withTrimmedLeft (head.getWidth() - std::min (420, head.getWidth() / 2)).withSizeKeepingCentre (
        std::min (420, head.getWidth() / 2), 32));
    tabBar.setBounds (area.removeFromTop (tabHeight).reduced (8, 0));
    // Hidden pages get their bounds too, so switching tabs needs no new layout.
    for (int id = 0; id <= 6; ++id)
        pageOf (id)->setBounds (area);
}

} // namespace sarnik
