// The plugin section of the filter panel: which plugins the list shows, the
// role buttons, and the header's clicks, clear zone and drag hand-off.

#include "UI/Views/FilterStudio/PluginFilterSection.h"

#include "Tests/UI/Views/FilterStudio/StudioMouse.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// The count goes in as display text, so a zero count reaches the section as the string "0".
PluginChoice plugin (const juce::String& key, const juce::String& name, const juce::String& count)
{
    PluginChoice p;
    p.key = key;
    p.name = name;
    p.countText = count;
    return p;
}

// Joins the keys in the order the section lists them, so a comparison checks order as well as
// content. An empty list gives "".
juce::String shownKeys (const PluginFilterSection& section)
{
    juce::StringArray keys;
    for (const auto& p : section.shownPlugins())
        keys.add (p.key);
    return keys.joinIntoString (" ");
}

// The callbacks capture this, so a Log must stay where it was built while the section can still
// fire. All three write to one list, which makes the order between different events testable.
struct Log
{
    juce::StringArray lines;
    explicit Log (PluginFilterSection& s)
    {
        s.onPluginFilter = [this] (const juce::String& key, int role, bool missing)
        { lines.add ("filter '" + key + "' " + juce::String (role) + (missing ? " missing" : "")); };
        s.onLayoutChanged = [this] { lines.add ("layout"); };
        s.onHeaderMouseUp = [this] (const juce::MouseEvent&) { lines.add ("up"); };
    }
    juce::String text() const { return lines.joinIntoString (", "); }
};
} // namespace

// A plugin with count "0" is left out unless it is the chosen one, hence b appears just in the
// second case. The search ignores case and outer spaces: " verb " finds ValhallaVerb and Room
// Verb, and three spaces filter nothing.
TEST (PluginFilterSection, showsPluginsByCountChoiceAndSearch)
{
    const struct
    {
        juce::String chosen, search, expected;
    } cases[] = {
        {"", "", "a c d"},
        {"b", "", "a b c d"},
        {"", "SERUM", "a"},
        {"", "   ", "a c d"},
        {"", " verb ", "c d"},
        {"", "nothing", ""},
    };
    for (const auto& c : cases)
    {
        PluginFilterSection section;
        section.setSize (300, PluginFilterSection::openHeight);
        // The count "10" ends in a zero character yet d must stay listed, so the whole text has to
        // be compared.
        section.setPlugins ({plugin ("a", "Serum", "4"), plugin ("b", "Zero", "0"), plugin ("c", "ValhallaVerb", "2"),
                             plugin ("d", "Room Verb", "10")});
        section.setSelection (c.chosen, 0, false);
        section.searchBox().setText (c.search, false);
        // setText with false sends no change message, so the handler is called by hand and the
        // list is filtered before the next line reads it.
        section.searchBox().onTextChange();
        EXPECT_EQ (shownKeys (section), c.expected) << c.chosen << "/" << c.search;
    }
}

// One section runs through all the cases, so each click starts from the state the last one left.
// Button 3 must take role 2 back to 0 while it sets missing, and button 0 must then clear missing.
TEST (PluginFilterSection, roleButtonsSetRoleAndMissingAndColourTheActiveOne)
{
    const struct
    {
        int button, role;
        bool missing;
    } cases[] = {{1, 1, false}, {2, 2, false}, {3, 0, true}, {0, 0, false}};
    PluginFilterSection section;
    section.setSize (300, PluginFilterSection::openHeight);
    section.setSelection ("k", 0, false);
    Log log (section);
    for (const auto& c : cases)
    {
        section.roleButton (c.button).onClick();
        EXPECT_EQ (section.role(), c.role);
        EXPECT_EQ (section.missing(), c.missing);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (section.roleButton (i).findColour (juce::TextButton::textColourOffId).getARGB(),
                       i == c.button ? 0xffff8c00u : 0xffe6e8eau)
                << c.button << " " << i;
    }
    EXPECT_EQ (log.text(), "filter 'k' 1, filter 'k' 2, filter 'k' 0 missing, filter 'k' 0");

    // The stored choice arrives without an event, even when nothing changed.
    section.setSelection ("k", 2, false);
    // The four lines counted below are those of the four clicks, so neither call may add one.
    section.setSelection ("k", 2, false);
    EXPECT_EQ (log.lines.size(), 4);
    EXPECT_EQ (section.roleButton (2).findColour (juce::TextButton::textColourOffId).getARGB(), 0xffff8c00u);
}

// The section is 300 px wide: x 100 lies on the plain header, while 275 and 290 lie in the clear
// zone at its right end.
TEST (PluginFilterSection, headerClicksToggleOrClearAndHandDragsToThePanel)
{
    PluginFilterSection section;
    section.setSize (300, PluginFilterSection::openHeight);
    section.resized();
    section.setPlugins ({plugin ("a", "Serum", "4")});
    Log log (section);
    studiotest::Mouse mouse {section, {}};

    EXPECT_EQ (section.headerChoiceText(), "Any");
    mouse.click ({100, 17});
    EXPECT_FALSE (section.isOpen());
    EXPECT_FALSE (section.searchBox().isVisible());
    EXPECT_EQ (section.preferredHeight(), PluginFilterSection::closedHeight);
    mouse.click ({290, 17});
    EXPECT_TRUE (section.isOpen()) << "without a plugin the cross zone toggles";
    // The section acts on the click first and then passes the release on, so "layout" comes before
    // "up" each time.
    EXPECT_EQ (log.text(), "layout, up, layout, up");

    log.lines.clear();
    section.setSelection ("a", 1, false);
    EXPECT_EQ (section.headerChoiceText(), "Serum");
    mouse.click ({275, 17});
    EXPECT_EQ (section.pluginKey(), "");
    EXPECT_TRUE (section.isOpen());
    // Clearing empties the key but keeps role 1, and the section stays open, so no "layout" is
    // logged.
    EXPECT_EQ (log.text(), "filter '' 1, up");

    // While the panel drags (or has just cancelled a drag) a release is no click.
    log.lines.clear();
    bool panelDragging = true;
    // The flag is captured by reference, so changing the variable later is enough to end the drag.
    section.isPanelDragging = [&] { return panelDragging; };
    mouse.click ({100, 17});
    EXPECT_TRUE (section.isOpen());
    EXPECT_EQ (log.text(), "up");

    // Below the header nothing reaches the panel; a chosen key not in the list shows "Any".
    log.lines.clear();
    // With the drag flag off, the silence below can come just from the click's position and not
    // from the drag check.
    panelDragging = false;
    mouse.click ({100, 200});
    section.setSelection ("gone", 0, false);
    EXPECT_EQ (section.headerChoiceText(), "Any");
    EXPECT_EQ (log.text(), "");
}
} // namespace sarnik
