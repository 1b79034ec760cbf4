/*
 * Draws and drives a collapsible header with four role buttons, a plugin search and a plugin list.
 * Clicks on a role, a row or the header's cross change chosenKey, chosenRole or onlyMissing and
 * then call fire(), which hands all three to onPluginFilter. setSelection() sets the same fields
 * from outside without firing, so a listener may call it without starting a loop. refreshList()
 * derives the visible rows from plugins, the search text and chosenKey, so it has to run after
 * plugins or the search text change. Opening and closing go through resized(), which also shows or
 * hides the children.
 */
#include "UI/Views/FilterStudio/PluginFilterSection.h"

#include "UI/Look/Palette.h"
#include "UI/Look/SarnikLookAndFeel.h"

#include <cmath>

namespace sarnik
{
namespace
{
struct RoleButton
{
    const char* text;
    int role;
    bool missing;
    const char* tooltip;
};

// The order and count matter: colourButtons() takes index 3 as the missing button, and resized()
// divides the width by four. A new entry needs both adjusted.
const RoleButton roleButtons[] = {
    {"All", 0, false, "Projects with any plugin."},
    {"Instr.", 1, false, "Only plugins used as instruments."},
    {"Effects", 2, false, "Only plugins used as audio effects."},
    {"Missing", 0, true,
     "Only plugins not installed on this computer in any format. A plugin installed in another format, for "
     "example VST3 instead of AU, does not count as missing."},
};
/** The header's room for its choice; "Any" may need it wider in a translation. */
int choiceBoxWidth (bool chosen)
{
    // The 12 added here is the 12 that paint() and fixedLabels() take off the box again. A text
    // 80.3 px wide gives 81 + 12 = 93, which leaves 81 px to draw in; a text of 40 px falls back
    // to the minimum of 70.
    return chosen ? 82 : juce::jmax (70, (int) std::ceil (uiFont (13.0f, true).getStringWidthFloat (TRANS ("Any"))) + 12);
}
} // namespace

PluginFilterSection::PluginFilterSection()
{
    for (const auto& entry : roleButtons)
    {
        auto button = std::make_unique<juce::TextButton> (TRANS (entry.text));
        button->setLookAndFeel (&roleLook);
        button->setTooltip (TRANS (entry.tooltip));
        button->onClick = [this, role = entry.role, missing = entry.missing] { chooseRole (role, missing); };
        // Added hidden; resized() makes the children visible when the section is open.
        addChildComponent (*button);
        buttons.push_back (std::move (button));
    }
    search.setTextToShowWhenEmpty (TRANS ("Search plugins"), juce::Colour (palette::textDim));
    search.setColour (juce::TextEditor::backgroundColourId, juce::Colour (palette::panel));
    search.setColour (juce::TextEditor::outlineColourId, juce::Colour (palette::line));
    search.setColour (juce::TextEditor::textColourId, juce::Colour (palette::text));
    search.onTextChange = [this] { refreshList(); };
    addChildComponent (search);
    choiceList.onChoose = [this] (const juce::String& key)
    {
        // The list reports an empty key when its highlighted row is chosen again; the
        // section keeps the plugin then, since only the header's cross clears it.
        if (key.isEmpty())
            return;
        chosenKey = key;
        choiceList.setHighlight (chosenKey);
        fire();
        repaint();
    };
    addChildComponent (choiceList);
    colourButtons();
}

PluginFilterSection::~PluginFilterSection()
{
    // The buttons point at roleLook, a member of this section, so they let go of it before the
    // members are destroyed.
    for (auto& button : buttons)
        button->setLookAndFeel (nullptr);
}

// The framework squeezes a button's line to 70 % between indents of 8 px before it breaks
// it into lines the button has no height for.
constexpr float roleSqueeze = 0.7f;
constexpr int roleIndent = 8;

juce::Font PluginFilterSection::RoleButtonLook::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    const auto font = SarnikLookAndFeel::getTextButtonFont (button, buttonHeight);
    // The width a text may have before squeezing. A button 60 px wide has (60 - 16) / 0.7, about
    // 62.9 px; a name of 80 px is then drawn at about 0.95 * 62.9 / 80 = 0.75 of its height. A
    // button not laid out yet gives a negative room and keeps the normal font.
    const float room = (float) (button.getWidth() - 2 * roleIndent) / roleSqueeze;
    const float width = font.getStringWidthFloat (button.getButtonText());
    // A little under the room, as the glyphs do not shrink quite in proportion.
    return width > room && room > 0.0f ? font.withHeight (font.getHeight() * 0.95f * room / width) : font;
}

void PluginFilterSection::setPlugins (std::vector<PluginChoice> list)
{
    plugins = std::move (list);
    refreshList();
}

void PluginFilterSection::setSelection (const juce::String& key, int role, bool missing)
{
    // The key has to be set before refreshList(), which keeps the chosen plugin in the list even
    // when its count is zero.
    chosenKey = key;
    chosenRole = role;
    onlyMissing = missing;
    choiceList.setHighlight (chosenKey);
    refreshList();
    colourButtons();
    repaint();
}

void PluginFilterSection::setOpen (bool shouldOpen)
{
    if (open == shouldOpen)
        return;
    open = shouldOpen;
    // Called directly because the component's own size may not have changed, and the children's
    // visibility is set there.
    resized();
    repaint();
    if (onLayoutChanged)
        onLayoutChanged();
}

// Looks in plugins rather than shown, so a search that hides the chosen row does not change the
// header. A key that is not in the list, or whose plugin has no name, reads "Any".
juce::String PluginFilterSection::headerChoiceText() const
{
    if (chosenKey.isNotEmpty())
        for (const auto& plugin : plugins)
            if (plugin.key == chosenKey && plugin.name.isNotEmpty())
                return plugin.name;
    return TRANS ("Any");
}

void PluginFilterSection::refreshList()
{
    const auto needle = search.getText().trim().toLowerCase();
    shown.clear();
    for (const auto& plugin : plugins)
    {
        // The count is compared as text. The chosen plugin is exempt from this rule but not from
        // the search below.
        if (plugin.countText == "0" && plugin.key != chosenKey)
            continue;
        if (needle.isNotEmpty() && ! plugin.name.toLowerCase().contains (needle))
            continue;
        shown.push_back (plugin);
    }
    choiceList.setItems (shown);
    choiceList.setHighlight (chosenKey);
}

void PluginFilterSection::colourButtons()
{
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        // At most one button is lit: while onlyMissing is set, the role buttons stay plain even
        // though chosenRole is 0, the same as "All".
        const bool active = i == 3 ? onlyMissing
                                   : ! onlyMissing && chosenRole == roleButtons[i].role;
        auto& button = *buttons[i];
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (active ? palette::accentSoft : palette::panel));
        button.setColour (juce::TextButton::textColourOffId, juce::Colour (active ? palette::accent : palette::text));
    }
}

void PluginFilterSection::fire()
{
    if (onPluginFilter)
        onPluginFilter (chosenKey, chosenRole, onlyMissing);
}

void PluginFilterSection::chooseRole (int role, bool missing)
{
    // The chosen plugin is kept, so role and plugin combine. The fields are set before fire(), so
    // a listener that reads the getters sees the new values.
    chosenRole = role;
    onlyMissing = missing;
    colourButtons();
    fire();
    repaint();
}

void PluginFilterSection::resized()
{
    const int w = getWidth();
    // 44 is two margins of 16 and three gaps of 4. At a width of 300 each button gets 64 px, and
    // the last one ends at 16 + 3 * 68 + 64 = 284, again 16 from the edge.
    const int bw = (w - 44) / 4;
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        buttons[i]->setBounds (16 + (int) i * (bw + 4), 42, bw, 24);
        buttons[i]->setVisible (open);
    }
    search.setBounds (16, 72, w - 32, 28);
    search.setVisible (open);
    choiceList.setBounds (16, 104, w - 32, 192);
    choiceList.setVisible (open);
}

void PluginFilterSection::paint (juce::Graphics& g)
{
    const int w = getWidth();
    g.fillAll (juce::Colour (palette::panelLight));
    g.setColour (juce::Colour (palette::line));
    g.fillRect (0, 0, w, 1);

    juce::Path chevron;
    if (open)
    {
        chevron.startNewSubPath (14.0f, 15.5f);
        chevron.lineTo (17.0f, 18.5f);
        chevron.lineTo (20.0f, 15.5f);
    }
    else
    {
        chevron.startNewSubPath (15.0f, 14.0f);
        chevron.lineTo (18.0f, 17.0f);
        chevron.lineTo (15.0f, 20.0f);
    }
    g.setColour (juce::Colour (palette::textDim));
    g.strokePath (chevron, juce::PathStrokeType (1.5f));

    const bool chosen = chosenKey.isNotEmpty();
    const auto colour = juce::Colour (chosen ? palette::accent : palette::text);
    auto plug = plugIconPath();
    plug.applyTransform (juce::AffineTransform::translation (24.0f, 9.0f));
    g.setColour (colour);
    g.strokePath (plug, juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setFont (uiFont (13.0f, true));
    g.drawText (TRANS ("Plugins"), 48, 0, w - 138, 34, juce::Justification::centredLeft, true);
    const int box = choiceBoxWidth (chosen);
    g.drawText (headerChoiceText(), w - 24 - box, 0, box - 12, 34, juce::Justification::centredRight, true);
    if (chosen)
    {
        // The cross spans w - 23 to w - 17; mouseUp() accepts clicks on it from w - 30 to the
        // right edge.
        g.drawLine ((float) w - 23.0f, 14.0f, (float) w - 17.0f, 20.0f, 1.4f);
        g.drawLine ((float) w - 17.0f, 14.0f, (float) w - 23.0f, 20.0f, 1.4f);
    }
    // The grip dots show only while the mouse is over the section itself, not over one of its
    // children.
    if (isMouseOver (false))
    {
        g.setColour (juce::Colour (palette::textDim));
        for (const int x : {w - 13, w - 10})
            for (const int y : {12, 17, 22})
                g.fillRect (x, y, 2, 2);
    }
    if (open)
    {
        g.setFont (uiFont (11.0f, false));
        g.setColour (juce::Colour (palette::textDim));
        g.drawFittedText (TRANS ("Projects from formats without plugin readers have no plugin data."), 16, getHeight() - 43,
                          w - 32, 40, juce::Justification::topLeft, 2);
    }
}

std::vector<StudioLabel> PluginFilterSection::fixedLabels() const
{
    const int w = getWidth();
    const int box = choiceBoxWidth (chosenKey.isNotEmpty());
    // These boxes repeat the numbers in paint() and have to change together with them.
    std::vector<StudioLabel> labels { { TRANS ("Plugins"), { 48, 0, w - 138, 34 }, 13.0f, true },
                                      { headerChoiceText(), { w - 24 - box, 0, box - 12, 34 }, 13.0f, true } };
    for (const auto& button : buttons)
    {
        StudioLabel label { button->getButtonText(), button->getBounds().reduced (roleIndent, 4) };
        label.minimumScale = roleSqueeze;
        label.font = roleLook.getTextButtonFont (*button, button->getHeight());
        labels.push_back (label);
    }
    return labels;
}

void PluginFilterSection::mouseDown (const juce::MouseEvent& e)
{
    // Remembers that the press began in the header, so drags and releases that started lower down
    // are not passed on.
    headerPressed = e.y < closedHeight && ! e.mods.isRightButtonDown();
    if (headerPressed && onHeaderMouseDown)
        onHeaderMouseDown (e);
}

void PluginFilterSection::mouseDrag (const juce::MouseEvent& e)
{
    if (headerPressed && onHeaderMouseDrag)
        onHeaderMouseDrag (e);
}

void PluginFilterSection::mouseUp (const juce::MouseEvent& e)
{
    // A click counts only if it also ends in the header and did not become a panel drag. The drag
    // is asked about before onHeaderMouseUp runs, so a listener that ends its drag there still
    // suppresses the click here.
    if (headerPressed && e.y >= 0 && e.y < closedHeight && ! (isPanelDragging && isPanelDragging()))
    {
        // Clearing leaves the role, the missing flag and the open state alone. Without a chosen
        // plugin this area toggles the section like the rest of the header.
        if (chosenKey.isNotEmpty() && e.x >= getWidth() - 30)
        {
            chosenKey.clear();
            choiceList.setHighlight ({});
            fire();
            repaint();
        }
        else
        {
            open = ! open;
            resized();
            repaint();
            if (onLayoutChanged)
                onLayoutChanged();
        }
    }
    if (headerPressed && onHeaderMouseUp)
        onHeaderMouseUp (e);
    headerPressed = false;
}
} // namespace sarnik
