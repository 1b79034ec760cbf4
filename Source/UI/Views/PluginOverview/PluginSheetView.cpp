/*
 * Draws one plugin's details and lays out its actions, notice and sound list from a private copy
 * of the row given to setPlugin(). That call refreshes the controls first and then the layout,
 * because button widths depend on their labels and the notice's height on its text. resized()
 * computes the areas and the notice's text layout, and paint() only reads them. Changes inside the
 * sound list come back through onContentChanged, which updates the tab title and the collapse
 * button before laying out again. Without a plugin the controls are hidden and only the background
 * and edge line are painted.
 */
#include "UI/Views/PluginOverview/PluginSheetView.h"

#include "App/PluginLists/PluginProjectList.h"
#include "App/PluginOverview/PluginRowTexts.h"
#include "App/Shell/InterfaceNumbers.h"
#include "Core/Database/Queries/QueryRows.h"
#include "UI/Look/SarnikLookAndFeel.h"
#include "UI/Views/Export/ExportSoundRows.h"
#include "UI/Views/PluginLook/PluginLookTile.h"

#include <algorithm>
#include <cmath>

namespace sarnik
{
namespace
{
constexpr juce::uint32 sheetFill = 0xff1a1d21;
constexpr juce::uint32 edgeLine = 0xff333840;
constexpr juce::uint32 nameColour = 0xffe6e8ea;
constexpr juce::uint32 detailColour = 0xff8b9099;
constexpr juce::uint32 noticeTextColour = 0xffb4b9c0;
constexpr juce::uint32 noticeFill = 0xff121417;
constexpr juce::uint32 noticeBar = 0xffecd23c;

constexpr int inset = 12;
constexpr int gap = 8;
// Holds the name row of 28 and the detail row, which gets the remaining 22.
constexpr int headerHeight = 50;
constexpr int nameHeight = 28;
constexpr int infoLineHeight = 18;
constexpr int tabRowHeight = 34;

// Rounds up so that a text 40.2 pixels wide gets 41 and its last letter is not cut.
int roundedUpWidth (const juce::Font& font, const juce::String& text)
{
    return (int) std::ceil (font.getStringWidthFloat (text));
}

juce::Path listIcon()
{
    juce::Path icon;
    for (const float y : {2.0f, 6.0f, 10.0f})
        icon.addRectangle (1.0f, y, 12.0f, 2.0f);
    return icon;
}

// Both texts are translation keys, so callers must pass them exactly as the translations list
// them. A count of 0 takes the plural form.
juce::String countOf (int count, const char* one, const char* many)
{
    return count == 1 ? TRANS (one) : interfaceCountedText (TRANS (many), count);
}

juce::String joined (const std::vector<juce::String>& texts, const juce::String& separator)
{
    juce::StringArray all;
    for (const auto& text : texts)
        all.add (text);
    return all.joinIntoString (separator);
}

} // namespace

PluginSheetView::PluginSheetView()
{
    tabBar.setCompact (true);
    tabBar.setTabIcons ({ listIcon() }, { false });
    addChildComponent (tabBar);

    collapseButton.setCompact (true);
    addChildComponent (collapseButton);
    collapseButton.onClick = [this] { toggleCollapse(); };

    setTitle (TRANS ("Plugins"));

    connectSoundList();
    // The sound list's rows get the picture tile of the plugin views.
    if (!ExportSoundTrackRow::lookTileMaker)
        ExportSoundTrackRow::lookTileMaker = [] { return std::make_unique<PluginLookTile>(); };

    for (auto* button : { &findClips, &exportList, &showFile })
    {
        button->setCompact (true);
        addAndMakeVisible (*button);
    }
    // The plugin and the callback are looked up at the click, so the owner may set the callback
    // after construction and the key is that of the plugin shown now.
    findClips.onClick = [this]
    {
        if (plugin && onFindClips)
            onFindClips (utf8Text (plugin->key));
    };
    exportList.onClick = [this]
    {
        if (plugin && onExportProjectList)
            onExportProjectList (utf8Text (plugin->key));
    };
    showFile.onClick = [this]
    {
        if (!plugin || !onShowPluginFile || plugin->installedFiles.empty())
            return;
        juce::StringArray files;
        for (const auto& file : plugin->installedFiles)
            files.add (utf8Text (file));
        onShowPluginFile (files);
    };

    // No plugin is set yet, so this hides the three buttons made visible above.
    refreshControls();
}

PluginSheetView::~PluginSheetView() = default;

// The row is copied, so the caller's row may change or go away afterwards. The layout is run by
// hand because a new plugin changes the notice and the controls without changing the sheet's size.
void PluginSheetView::setPlugin (const PluginOverviewRow* row, bool isBusy)
{
    busy = isBusy;
    if (row != nullptr)
        plugin = *row;
    else
        plugin.reset();
    setTooltip (plugin ? pluginInstallHint (*plugin) : juce::String());
    refreshControls();
    resized();
    repaint();
}

// Each condition adds its own sentence, in this fixed order. A row in state 3 with 3 projects and
// 1 unknown project reads "Not installed on this computer. 3 projects may not open correctly
// without it. 1 project could not be checked".
juce::String PluginSheetView::noticeText (const PluginOverviewRow& row)
{
    juce::StringArray sentences;
    if (row.installState == 3)
        sentences.add (
            row.projects == 1
                ? TRANS ("Not installed on this computer. 1 project may not open correctly without it.")
                : interfaceCountedText (
                      TRANS ("Not installed on this computer. COUNT projects may not open correctly without it."),
                      row.projects));
    // Installed, yet silent where a project put it: in an instrument slot. What it is, as its type says.
    if ((row.installState == 1 || row.installState == 4) && row.usedAsInstrument)
    {
        // Any other role adds no sentence.
        if (row.installedRole == 2)
            sentences.add (TRANS ("Projects use it as an instrument, but it is no instrument and makes no sound on its own."));
        else if (row.installedRole == 3)
            sentences.add (TRANS (
                "Projects use it as an instrument, but it says it is neither instrument nor effect and makes no sound on its own."));
    }
    // Installed, but its file told Sarnik nothing of itself: what it is here is only a guess.
    if (!row.installedFailure.empty() && row.installState != 3)
        sentences.add (TRANS ("The installed plugin file could not be read: REASON.")
                           .replace ("REASON", pluginAnswerFailureText (row.installedFailure)));
    if (!row.similarNames.empty())
        sentences.add (TRANS ("Similar installed:") + " " + joined (row.similarNames, ", "));
    if (row.unknownProjects > 0)
        sentences.add (countOf (row.unknownProjects, "1 project could not be checked", "COUNT projects could not be checked"));
    return sentences.joinIntoString (" ");
}

// An unknown year is written as "-", so the line keeps its shape.
juce::String PluginSheetView::infoLineText (const PluginOverviewRow& row)
{
    return countWithUnit (row.projects, row.tracks) + ", "
           + TRANS ("newest YEAR").replace ("YEAR", row.newestYearKnown ? juce::String (row.newestYear) : juce::String ("-"));
}

juce::String PluginSheetView::roleText (const PluginOverviewRow& row)
{
    return pluginRowKindText (row);
}

juce::String PluginSheetView::typeText (const PluginOverviewRow& row)
{
    const auto role = roleText (row);
    const auto category = pluginCategoryName (row.category);
    // An empty role gives an empty result even when there is a category.
    if (role.isEmpty() || category.isEmpty())
        return role;
    // The kind of a known plugin holds over a role a project file gave it the wrong way round.
    const auto& kinds = pluginCategories();
    const auto kind = std::find_if (kinds.begin(), kinds.end(), [&] (const auto& k) { return k.first == row.category; });
    const bool shownAsInstrument = pluginRowKinds (row).instrument;
    // When the list of categories and the row disagree about being an instrument, the role is left
    // out: a category listed as an instrument on a row shown as an effect gives the category name
    // alone. A category that is not in the list cannot disagree and is joined to the role below.
    if (kind != kinds.end() && kind->second != shownAsInstrument)
        return category;
    return role + " " + juce::String::fromUTF8 ("\xc2\xb7") + " " + category;
}

// Visibility depends on having a plugin, enabling on what each action needs. Finding clips needs a
// name that belongs to one plugin and loaded counts, exporting needs only loaded counts, and
// showing the file needs a known file even while busy.
void PluginSheetView::refreshControls()
{
    const bool shown = plugin.has_value();
    for (juce::Component* child : { (juce::Component*) &findClips, (juce::Component*) &exportList,
                                    (juce::Component*) &showFile, (juce::Component*) &tabBar })
        child->setVisible (shown);
    soundList.setVisible (shown);
    updateTabTitle();
    updateCollapseButton();
    exportList.setEnabled (shown && !busy);
    // The check of shown comes first because plugin must not be dereferenced while it is empty.
    showFile.setEnabled (shown && !plugin->installedFiles.empty());
    findClips.setEnabled (shown && plugin->distinct && !busy);
    findClips.setTooltip (shown && !plugin->distinct
                              ? TRANS ("Several plugins share this name. Choose it in the Filter studio.")
                              : juce::String());
}

// The total comes from the row and the shown count from the sound list. With a search that leaves
// 3 of 12 projects the title is "Projects (3 of 12)", without one "Projects (12)".
void PluginSheetView::updateTabTitle()
{
    const int total = plugin ? (int) plugin->uses.size() : 0;
    const auto title = soundList.hasSearchText()
                           ? interfaceCountedText (TRANS ("Projects (COUNT of TOTAL)"), soundList.shownProjectCount())
                                 .replace ("TOTAL", interfaceCountText (total))
                           : interfaceCountedText (TRANS ("Projects (COUNT)"), total);
    tabBar.setTabs (juce::StringArray { title });
}

// The label names what the next click does. The button is hidden when there are no tracks to fold,
// and only disabled when no project is shown, for instance after a search without matches.
void PluginSheetView::updateCollapseButton()
{
    collapseButton.setButtonText (soundList.allExpanded() ? TRANS ("Collapse all") : TRANS ("Expand all"));
    collapseButton.setVisible (plugin.has_value() && soundList.trackCount() > 0);
    collapseButton.setEnabled (soundList.shownProjectCount() > 0);
}

void PluginSheetView::toggleCollapse()
{
    soundList.setAllExpanded (!soundList.allExpanded());
    updateCollapseButton();
}

void PluginSheetView::resized()
{
    // Cleared before the early return, so that without a plugin the area getters give empty
    // rectangles and no old notice layout remains.
    headerArea = infoLineArea = noticeArea = listArea = {};
    noticeLayout = juce::TextLayout();
    if (!plugin)
        return;

    auto area = getLocalBounds().reduced (inset);
    area.setSize (std::max (0, area.getWidth()), std::max (0, area.getHeight()));
    const int innerWidth = area.getWidth();
    headerArea = area.removeFromTop (headerHeight);
    area.removeFromTop (gap);
    infoLineArea = area.removeFromTop (infoLineHeight);
    area.removeFromTop (gap);

    // The actions flow left to right and wrap onto further rows.
    const int buttonHeight = SarnikButton::heightFor (true);
    const int top = area.getY();
    int x = area.getX(), y = top;
    for (auto* button : { &findClips, &exportList, &showFile })
    {
        const int width = std::min (button->getIdealWidth(), innerWidth);
        // The first button of a row never wraps, so one as wide as the sheet leaves no empty row
        // above it. With 300 pixels and widths of 170, 140 and 110, the second would end at 318
        // and moves down; the third then ends at 258 and stays beside it.
        if (x != area.getX() && x + width > area.getRight())
        {
            x = area.getX();
            y += buttonHeight + gap;
        }
        button->setBounds (x, y, width, buttonHeight);
        x += width + gap;
    }
    // The height of all button rows together: two rows take two button heights plus one gap.
    area.removeFromTop (y + buttonHeight - top);
    area.removeFromTop (gap);

    const auto notice = plugin ? noticeText (*plugin) : juce::String();
    if (notice.isNotEmpty())
    {
        juce::AttributedString text;
        text.setJustification (juce::Justification::topLeft);
        text.setWordWrap (juce::AttributedString::byWord);
        text.append (notice, uiFont (12.0f, false), juce::Colour (noticeTextColour));
        // The 19 pixels are the text's insets in paint(), 11 on the left and 8 on the right; both
        // places must change together, or the lines break at the wrong width.
        noticeLayout.createLayout (text, (float) std::max (0, innerWidth - 19));
        // Adds 8 pixels above and 8 below the text: a layout 29.4 high gives an area of 30 + 16 =
        // 46.
        noticeArea = area.removeFromTop ((int) std::ceil (noticeLayout.getHeight()) + 16);
        area.removeFromTop (gap);
    }

    auto tabRow = area.removeFromTop (tabRowHeight);
    // This width is reserved even while the button is hidden, so the tab bar keeps its width when
    // the button appears.
    const int collapseWidth = std::min (collapseButton.getIdealWidth(), innerWidth);
    collapseButton.setBounds (tabRow.getRight() - collapseWidth, tabRow.getY() + (tabRow.getHeight() - buttonHeight) / 2,
                              collapseWidth, buttonHeight);
    tabBar.setBounds (tabRow.withWidth (std::max (0, tabRow.getWidth() - collapseWidth - gap)));

    listArea = area;
    soundList.setBounds (listArea);
}

void PluginSheetView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (sheetFill));
    g.setColour (juce::Colour (edgeLine));
    g.fillRect (0, 0, 1, getHeight());
    if (!plugin)
        return;
    const auto& row = *plugin;

    g.setFont (uiFont (19.0f, true));
    g.setColour (juce::Colour (nameColour));
    g.drawText (row.name, headerArea.withHeight (std::min (nameHeight, headerArea.getHeight())),
                juce::Justification::centredLeft, true);

    // The detail row: pieces that do not fit are skipped, the pen stays.
    const auto detail = headerArea.withTrimmedTop (nameHeight);
    const auto detailFont = uiFont (11.0f, false);
    int pen = detail.getX();
    // Asks for 2 spare pixels, the same 2 that drawPiece adds to the text's rectangle. From a pen
    // at 12, a text 80 wide needs the row to reach 94 and moves the pen to 102.
    const auto fits = [&] (int width) { return pen + width + 2 <= detail.getRight(); };
    const auto drawPiece = [&] (const juce::String& text, juce::Colour colour)
    {
        const int width = roundedUpWidth (detailFont, text);
        if (!fits (width))
            return false;
        g.setFont (detailFont);
        g.setColour (colour);
        g.drawText (text, pen, detail.getY(), width + 2, detail.getHeight(), juce::Justification::centredLeft, false);
        pen += width + 10;
        return true;
    };

    drawPiece (row.vendor, juce::Colour (detailColour));

    // Centres the badge of 16 in the detail row: in a row of 22 it starts 11 - 8 = 3 pixels down.
    const int badgeTop = detail.getY() + detail.getHeight() / 2 - 8;
    for (const auto& format : row.formats)
    {
        const int width = formatBadgeWidth (format);
        // Unlike the text pieces, badges stop at the first that does not fit; a narrower one after
        // it is not tried, so the formats shown are always the first ones in order.
        if (pen + width > detail.getRight())
            break;
        if (format.isNotEmpty())
            paintFormatBadge (g, { (float) pen + 0.5f, (float) badgeTop + 0.5f, (float) std::max (0, width - 1), 15.0f },
                              { pen, badgeTop, width, 16 }, format);
        pen += width + 6;
    }
    pen += 2;

    drawPiece (pluginInstallText (row), juce::Colour (pluginInstallColour (row.installState)));
    // If role and category together are too wide, the shorter role alone gets a second try at the
    // same pen position.
    if (!drawPiece (typeText (row), juce::Colour (detailColour)))
        drawPiece (roleText (row), juce::Colour (detailColour));

    g.setFont (detailFont);
    g.setColour (juce::Colour (detailColour));
    g.drawText (infoLineText (row), infoLineArea, juce::Justification::centredLeft, true);

    // resized() leaves this area empty when there is no notice text.
    if (!noticeArea.isEmpty())
    {
        g.setColour (juce::Colour (noticeFill));
        g.fillRoundedRectangle (noticeArea.toFloat(), 4.0f);
        g.setColour (juce::Colour (noticeBar));
        g.fillRect (noticeArea.withWidth (std::min (3, noticeArea.getWidth())));
        // The left inset of 11 is the bar of 3 plus the same 8 pixels as on the other sides. The
        // layout made in resized() is drawn as it is, so its width has to match this rectangle.
        auto textArea = noticeArea.withTrimmedLeft (11).withTrimmedRight (8).withTrimmedTop (8).withTrimmedBottom (8);
        textArea.setSize (std::max (0, textArea.getWidth()), std::max (0, textArea.getHeight()));
        noticeLayout.draw (g, textArea.toFloat());
    }
}

// Passes the list's events on to the sheet's own callbacks, which are read when the event comes,
// so the owner can set them later.
void PluginSheetView::connectSoundList()
{
    addChildComponent (soundList);
    soundList.onSearchCommitted = [this] (const juce::String& text)
    {
        if (onSearchCommitted)
            onSearchCommitted (text);
    };
    soundList.onClearRecentSearches = [this]
    {
        if (onClearRecentSearches)
            onClearRecentSearches();
    };
    // The label is updated before resized(), which measures it for the collapse button's width.
    // The list's area does not depend on its content, so it gets the same bounds again and this
    // layout does not set off another.
    soundList.onContentChanged = [this]
    {
        updateTabTitle();
        updateCollapseButton();
        resized();
        repaint();
    };
}

} // namespace sarnik
