// The blocks of a plugin's project page: every text from a project escaped, the
// chips and data attributes the page's grouping reads, and the page's file name.

#include "App/PluginLists/PluginProjectPage.h"
#include "App/PluginLists/PluginReportFiles.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;

// The format is fixed to "ableton", which the block shows as "Ableton Live". The optional year
// splits into a flag and a number, with 0 when it is unknown.
PluginProjectEntry entry (const char* title, const char* path, std::optional<int> year,
                          std::vector<juce::String> places = {})
{
    PluginProjectEntry e;
    e.title = title;
    e.format = "ableton";
    e.path = path;
    e.yearKnown = year.has_value();
    e.year = year.value_or (0);
    e.places = std::move (places);
    return e;
}
} // namespace

TEST (PluginProjectPage, aProjectBlockEscapesItsTextsAndCarriesWhatTheGroupingReads)
{
    // The folder for grouping is the one above the project's own: "/music/Alb'um/Set/song.als"
    // gives "/music/Alb'um". The apostrophe is escaped too, as the path stands inside an
    // attribute.
    const auto dated = pluginProjectEntryHtml (
        entry ("<b>Song</b> & \"Co\"", "/music/Alb'um/Set/song.als", 2021, {"Bass", "On channel: <Master>"}));
    EXPECT_TRUE (dated.startsWith (
        "<div class=\"proj\" data-daw=\"Ableton Live\" data-year=\"2021\" data-folder=\"/music/Alb&#39;um\">"));
    EXPECT_TRUE (dated.contains ("<div class=\"title\">&lt;b&gt;Song&lt;/b&gt; &amp; &quot;Co&quot;"));
    EXPECT_TRUE (dated.contains ("<span class=\"chip year\">2021</span>"));
    EXPECT_TRUE (dated.contains ("<div class=\"tracks\">Tracks: Bass, On channel: &lt;Master&gt;</div>"));
    EXPECT_TRUE (dated.contains ("data-path=\"/music/Alb&#39;um/Set/song.als\""));
    EXPECT_FALSE (dated.contains ("<b>"));

    // Without year and places the block drops the chip and the tracks line but keeps an empty
    // data-year, so the grouping still finds the attribute.
    const auto undated = pluginProjectEntryHtml (entry ("Loose", "/song.als", std::nullopt));
    EXPECT_TRUE (undated.contains ("data-year=\"\"")) << "grouped under the list's Unknown text";
    EXPECT_FALSE (undated.contains ("chip year"));
    EXPECT_FALSE (undated.contains ("class=\"tracks\""));
    EXPECT_TRUE (undated.contains ("data-folder=\"/\"")) << "a file in the root has the root as its folder";

    juce::String line;
    // Adds the colon after the label and escapes the value, so callers pass both as plain text.
    htmlLabelLine (line, "Maker", "A<B> & C");
    EXPECT_EQ (line, "<div><strong>Maker:</strong> A&lt;B&gt; &amp; C</div>");
    // Folder and workstation names reach the headings as text, never as markup.
    EXPECT_FALSE (pluginPageScript().contains ("innerHTML"));
    EXPECT_TRUE (pluginPageScript().contains ("textContent"));
}

// Characters unfit for file names become underscores, so "Mix: A/B" gives "Mix_ A_B". Since the
// base ends in "projects", a number can follow directly even for the name "Take 2".
TEST (PluginProjectPage, pagesOfOnePluginTakeNumberedNames)
{
    test::TempFolder temp;
    const struct
    {
        juce::String name;
        juce::StringArray files;
    } cases[] = {
        {"Diva", {"Diva projects.html", "Diva projects2.html"}},
        {"Mix: A/B", {"Mix_ A_B projects.html"}},
        {"Take 2", {"Take 2 projects.html", "Take 2 projects2.html"}},
    };
    for (const auto& c : cases)
        for (const auto& expected : c.files)
        {
            // Each call writes its page, and that file is what pushes the next page of the same
            // name to the number 2.
            const auto file = writeReportPage (temp.folder, pluginProjectPageBase (c.name), false, "<!doctype html>");
            EXPECT_EQ (file.getFileName(), expected);
        }
}
