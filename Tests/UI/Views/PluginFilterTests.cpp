// The plugin filter: the popup's search, footer, height and choices, and the
// button's clear zone, widths and description.

#include "UI/Views/PluginFilter.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// The press position is set to p as well, so a release built here says nothing of where the press
// began; a test that needs a drag sends its own mouseDown first.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<int> p)
{
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p.toFloat(),
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, 0, 0, 0, 0, &c, &c, {}, p.toFloat(), {}, 1, false);
}

// Typing reaches the popup through the field's change event, which the framework posts.
void typeSearch (PluginFilterPopup& popup, const juce::String& text)
{
    // The false keeps setText from posting its own change message. Calling the handler directly
    // runs the filter at once, without a message loop, but it needs the popup to have set
    // onTextChange.
    popup.searchField().setText (text, false);
    popup.searchField().onTextChange();
}

// Counts fall from 20 by one a row, so the rows arrive most used first: entries (13) ends with
// "Synth 12" at count 8.
std::vector<PluginFilterEntry> entries (int n)
{
    std::vector<PluginFilterEntry> list;
    for (int i = 0; i < n; ++i)
        list.push_back ({"key" + juce::String (i), "Synth " + juce::String (i), 20 - i, "VST3"});
    return list;
}

struct Choice
{
    juce::String kind, key, label;
    int count = 0;
};
} // namespace

TEST (PluginFilterPopup, TheSearchDecidesTheListTheFooterAndTheHeight)
{
    PluginFilterPopup popup;
    EXPECT_EQ (popup.footerText(), "0 plugins, most used first");
    EXPECT_EQ (popup.preferredHeight(), 32 + 26 + 124) << "an empty list keeps 26 px";

    popup.setPlugins ({{"u-he", "Diva", 3, "VST3, CLAP"}});
    EXPECT_EQ (popup.footerText(), "1 plugin, most used first");
    // With no match the footer drops to the plain total and leaves out both the "of" form and the
    // order.
    typeSearch (popup, "zebra");
    EXPECT_EQ (popup.choiceList().rowCount(), 0);
    EXPECT_FALSE (popup.choiceList().isVisible()) << "the \"no plugin name contains\" text shows instead";
    EXPECT_EQ (popup.footerText(), "1 plugin");

    popup.setPlugins ({{"a", "Diva", 3, ""}, {"b", "Serum", 2, ""}, {"c", "Divine Reverb", 1, ""}});
    const struct
    {
        const char* query;
        int rows;
        const char* footer;
    } searches[] = {{"  DIV ", 2, "2 of 3 plugins"}, {"rum", 1, "1 of 3 plugins"}, {"", 3, "3 plugins, most used first"}};
    // The query is trimmed and its case ignored, so "  DIV " finds Diva and Divine Reverb, and
    // "rum" matches inside Serum. The words "most used first" come back once the query is empty.
    for (const auto& s : searches)
    {
        typeSearch (popup, s.query);
        EXPECT_EQ (popup.choiceList().rowCount(), s.rows) << s.query;
        EXPECT_EQ (popup.footerText(), s.footer) << s.query;
        // The test never sets a size here, so the popup itself must follow the new row count after
        // a search.
        EXPECT_EQ (popup.getHeight(), popup.preferredHeight());
    }

    popup.setPlugins (entries (13));
    // At 24 px a row plus 2 for the outline, thirteen rows would need 314 px, so the 300 px limit
    // applies; twelve would need 290.
    EXPECT_EQ (popup.preferredHeight(), 32 + 300 + 124) << "thirteen rows scroll in 300 px";
    // No name holds an x, so the list is empty before the reset. resetSearch must then refill the
    // rows by itself, as no change event is sent for it.
    typeSearch (popup, "x");
    popup.resetSearch();
    EXPECT_EQ (popup.searchField().getText(), "");
    EXPECT_EQ (popup.choiceList().rowCount(), 13);
}

TEST (PluginFilterPopup, ChoicesReportTheirKindAndTheMissingRowWaitsForTheScan)
{
    PluginFilterPopup popup;
    popup.setSize (340, 200);
    std::vector<Choice> chosen;
    popup.onFilterChosen = [&] (const juce::String& kind, const juce::String& key, const juce::String& label)
    { chosen.push_back ({kind, key, label}); };
    // With false here the missing row is closed to clicks until setScanning (0) below opens it.
    popup.setCounts (12, 4, false);
    popup.setPlugins ({{"a", "Diva", 3, ""}, {"b", "Serum", 2, ""}});

    // In the popup's own coordinates y 52 lands on the row for all projects and y 82 on the one
    // for missing plugins.
    popup.mouseUp (mouseAt (popup, {100, 32 + 20}));
    popup.mouseUp (mouseAt (popup, {100, 32 + 50}));
    ASSERT_EQ (chosen.size(), 1u) << "the missing row ignores clicks while the scan runs";
    EXPECT_EQ (chosen[0].kind, "all");
    EXPECT_EQ (chosen[0].label, "Projects with plugin list");
    popup.setScanning (0);
    popup.mouseUp (mouseAt (popup, {100, 32 + 50}));
    popup.mouseUp (mouseAt (popup, {8, 32 + 50}));
    ASSERT_EQ (chosen.size(), 2u) << "left of the rows nothing is chosen";
    EXPECT_EQ (chosen[1].kind, "missing");

    chosen.clear();
    // A blank query is trimmed to nothing and keeps both rows, so Return has no single match to
    // choose. With "ser" one row is left and Return takes it.
    typeSearch (popup, " ");
    popup.searchField().onReturnKey();
    EXPECT_TRUE (chosen.empty()) << "Return with two rows does nothing";
    typeSearch (popup, "ser");
    popup.searchField().onReturnKey();
    ASSERT_EQ (chosen.size(), 1u);
    EXPECT_EQ (chosen[0].kind, "group");
    EXPECT_EQ (chosen[0].key, "b");
    EXPECT_EQ (chosen[0].label, "Serum");

    popup.setActiveFilter ("b");
    // The search still holds "ser", which leaves one row; without the reset, row 1 would lie past
    // the end and report nothing.
    popup.resetSearch();
    popup.choiceList().selectRow (1);
    ASSERT_EQ (chosen.size(), 2u);
    EXPECT_EQ (chosen[1].key, "") << "the active plugin again drops the filter";
    EXPECT_EQ (chosen[1].label, "Serum");

    int closes = 0;
    popup.onCloseRequest = [&] { ++closes; };
    popup.searchField().onEscapeKey();
    EXPECT_EQ (closes, 1);
}

TEST (PluginFilterButton, TheClearZoneTakesOnlyPressesThatStartAndEndInIt)
{
    PluginFilterButton button;
    button.setSize (200, 28);
    EXPECT_TRUE (button.clearZone().isEmpty()) << "no filter, nothing to clear";
    EXPECT_EQ (button.minimumWidth(), 88);
    EXPECT_EQ (button.description(), "Plugins");

    button.setFilterState ("Diva", 3, 1, false);
    // The zone is the last 24 px of the button at full height: 200 - 24 = 176.
    EXPECT_EQ (button.clearZone(), juce::Rectangle<int> (176, 0, 24, 28));
    EXPECT_EQ (button.description(), juce::String::fromUTF8 ("Plugin: Diva \xc2\xb7 3 projects"));
    EXPECT_GT (button.preferredWidth(), button.minimumWidth());
    // The "Plugin: " prefix appears with 1 as the third argument, but not with 3 or 2. With true
    // as the last one, the waiting note stands where the project count would be.
    button.setFilterState ("Projects with missing plugins", 1, 3, true);
    EXPECT_EQ (button.description(), "Projects with missing plugins (waiting for the plugin scan)");
    button.setFilterState ("Projects with plugin list", 1, 2, false);
    EXPECT_EQ (button.description(), juce::String::fromUTF8 ("Projects with plugin list \xc2\xb7 1 project"));

    int clears = 0;
    button.onClear = [&] { ++clears; };
    // The expected clears are a running total: the first press adds one, and the two that cross
    // the zone's edge must leave it at 1.
    const struct
    {
        juce::Point<int> down, up;
        int clears;
    } presses[] = {{{190, 14}, {190, 14}, 1}, {{190, 14}, {100, 14}, 1}, {{100, 14}, {190, 14}, 1}};
    for (const auto& p : presses)
    {
        button.mouseDown (mouseAt (button, p.down));
        button.mouseUp (mouseAt (button, p.up));
        EXPECT_EQ (clears, p.clears) << p.down.x << " to " << p.up.x;
    }
}
} // namespace sarnik
