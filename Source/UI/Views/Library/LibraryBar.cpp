/*
 * Lays out the library's top row of folder button, search, plugin filter, add and export, and
 * passes their events on to the owner. The controls' callbacks only forward, so a click on the
 * folder button changes its look only when the owner answers with setFoldersShown. The widths are
 * shared out in resized, which runs again when the plugin filter's state changes. As space runs
 * out, the export button first loses its label and then disappears.
 */
#include "UI/Views/Library/LibraryBar.h"

#include "UI/Controls/SmallControls.h"

namespace sarnik
{
namespace
{
/** Cuts a slot of up to n px off one side of the work area. */
juce::Rectangle<int> take (juce::Rectangle<int>& work, int n, bool fromLeft)
{
    // The work area shrinks with each call, so the order of calls decides who gets space first.
    // Called for its effect alone, it leaves a gap.
    const int width = juce::jmin (n, work.getWidth());
    return fromLeft ? work.removeFromLeft (width) : work.removeFromRight (width);
}

/** The component at its own size, centred in the slot and in the work area's height. */
void place (juce::Component& c, juce::Rectangle<int> slot, int width, int height, const juce::Rectangle<int>& work)
{
    // A component wider than its slot sticks out evenly on both sides.
    c.setBounds (slot.getX() + (slot.getWidth() - width) / 2, work.getY() + (work.getHeight() - height) / 2, width,
                 height);
}
} // namespace

LibraryBar::LibraryBar()
    : folders (TRANS ("Show folders"), 1), search (TRANS ("Search projects")), add (TRANS ("Add projects"), 0),
      exportButton (TRANS ("Export"), 0)
{
    setTitle (TRANS ("Search projects"));
    juce::StringArray help{TRANS ("Search project, track, clip and sample names, artist, genre and comment"),
                           TRANS ("dub techno  -  either word"),
                           TRANS ("+dub +template  -  both words must appear"),
                           TRANS ("dub AND template  -  the same"),
                           TRANS ("\"dub techno\"  -  these words in this order"),
                           TRANS ("dub -template  -  dub, but not template"),
                           TRANS ("Words may be incomplete: ware finds \"Warehouse\".")};
    search.setHelpText (help.joinIntoString ("\n"));
    folders.setCompact (true);
    add.setIcon (7);
    exportButton.setIcon (6);
    exportButton.setEnabled (false);
    // Measured while the button still has its label. resized may take the label away and needs
    // this width to know when it fits again.
    exportFullWidth = exportButton.getIdealWidth();
    for (auto* c : std::initializer_list<juce::Component*>{&folders, &search, &plugins, &add, &exportButton})
        addAndMakeVisible (c);
    plugins.setFilterState ({}, 0, 0, false);
    setFoldersShown (false);

    folders.onClick = [this]
    {
        // Each callback is tested when the event comes, so the owner may leave some unset or set
        // them later.
        if (onToggleFolders)
            onToggleFolders();
    };
    add.onClick = [this]
    {
        if (onAddProjects)
            onAddProjects();
    };
    exportButton.onClick = [this]
    {
        if (onExport)
            onExport();
    };
    plugins.onClick = [this]
    {
        if (onPluginFilter)
            onPluginFilter();
    };
    plugins.onClear = [this]
    {
        if (onClearPluginFilter)
            onClearPluginFilter();
    };
    search.onTextChanged = [this] (const juce::String& text)
    {
        if (onSearchChanged)
            onSearchChanged (text);
    };
    search.onSearchCommitted = [this] (const juce::String& text)
    {
        if (onSearchCommitted)
            onSearchCommitted (text);
    };
    search.onSubmit = [this]
    {
        if (onSearchSubmit)
            onSearchSubmit();
    };
    search.onClearRecent = [this]
    {
        if (onClearRecentSearches)
            onClearRecentSearches();
    };
}

void LibraryBar::setFoldersShown (bool shown)
{
    foldersShown = shown;
    // The text names what a click will do, not the present state. The title is what a screen
    // reader reads out, so it changes along with it.
    const auto text = shown ? TRANS ("Hide folders") : TRANS ("Show folders");
    folders.setButtonText (text);
    folders.setTitle (text);
    folders.setSidebarGlyph (shown ? 1 : 2);
}

void LibraryBar::setPluginFilterState (const juce::String& label, int projectCount, int mode, bool waiting)
{
    plugins.setFilterState (label, projectCount, mode, waiting);
    // resized reads the plugin control's minimum and preferred width, so they are shared out again
    // after a new state.
    resized();
}

void LibraryBar::setPluginFilterOpen (bool open)
{
    plugins.popupOpen = open;
    // popupOpen is a plain field, so setting it draws nothing by itself.
    plugins.repaint();
}

void LibraryBar::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff333840));
    g.fillRect (0, getHeight() - juce::jmin (getHeight(), 1), getWidth(), juce::jmin (getHeight(), 1));
}

void LibraryBar::resized()
{
    const int W = getWidth();
    const bool narrow = W < 600;
    const int pad = narrow ? 8 : 16;
    juce::Rectangle<int> work (pad, 0, juce::jmax (W - 2 * pad, 0), juce::jmax (getHeight(), 0));

    // The arguments' order of evaluation doesn't matter here: take changes only the sides of work,
    // while place reads only its top and height from it.
    place (folders, take (work, 26, true), 26, SarnikButton::heightFor (true), work);
    const int g1 = narrow ? 4 : 12;
    take (work, g1, true);
    const int a = add.getIdealWidth();
    const int g2 = narrow ? 4 : 8;
    const int m = plugins.minimumWidth();
    // What the middle must keep: the plugin control at its minimum, 180 px of search and the gaps.
    const int need = m + 2 * g2 + 180;

    // The label is set before the button's width is read, as that width depends on it. The test
    // uses the full width measured at the start, not the current one, so the label can come back.
    exportButton.setButtonText (work.getWidth() - 2 * g1 - exportFullWidth - a >= need ? TRANS ("Export") : juce::String());
    const int e = exportButton.getIdealWidth();
    // Without the label the button may still be too wide; then it is hidden and takes neither
    // width nor gap.
    const bool exportShown = work.getWidth() - e - g2 - a - g1 >= need;
    exportButton.setVisible (exportShown);
    if (exportShown)
    {
        place (exportButton, take (work, e, false), e, SarnikButton::heightFor (false), work);
        take (work, g2, false);
    }
    place (add, take (work, a, false), a, SarnikButton::heightFor (false), work);
    take (work, g1, false);
    const int r = work.getWidth() - g1;
    // The plugin control gets its preferred width as long as 180 px remain for the search, but
    // never less than its minimum. With r = 688, g2 = 8, m = 100 and 160 preferred, f is 160 and
    // the search gets its limit of 320. With r = 250, f falls to 100 and the search to 142.
    const int f = juce::jmax (m, juce::jmin (r - g2 - 180, plugins.preferredWidth()));
    // The search stops growing at 320 px, and the rest stays free to the right of the plugin
    // control. The lower limit keeps the width from going negative in a very narrow bar.
    const int s = juce::jlimit (0, 320, r - f - g2);
    place (search, take (work, s, true), s, SarnikTextField::preferredHeight(), work);
    take (work, g2, true);
    place (plugins, take (work, f, true), f, 28, work);
}
} // namespace sarnik
