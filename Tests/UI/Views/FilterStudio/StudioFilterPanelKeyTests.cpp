// The Key section of the studio filter panel: it shows a key's translated label,
// hands the filter the key name as stored, and its title says that it counts the
// items whose notes fit a key, which need not be the key the dock shows.

#include "UI/Views/FilterStudio/StudioFilterPanel.h"

#include "App/Shell/GermanInterface.h"

#include <gtest/gtest.h>

namespace sarnik
{
TEST (StudioFilterPanel, aKeyChoiceShowsItsLabelAndGivesItsStoredName)
{
    const auto key = [] (const char* label, const char* stored, bool on)
    {
        StudioFilterChoice c;
        c.label = label;
        c.value = stored;
        c.selected = on;
        return c;
    };
    StudioFacetTexts facets;
    facets.keys = {key ("C-Dur", "C major", false), key ("A-Moll", "A minor", true), key ("Cm", "", false)};
    StudioFilterChoice program;
    program.label = "Ableton Live";
    program.value = "ableton";
    facets.programs = {program};

    StudioFilterPanel panel;
    panel.setSize (250, 100);
    panel.setValues (facets);
    EXPECT_EQ (panel.choiceText (2, 0), "C major");
    EXPECT_EQ (panel.choiceText (2, 1), "A minor");
    EXPECT_EQ (panel.choiceText (2, 2), "Cm") << "without a stored name the label is the name";
    EXPECT_EQ (panel.choiceText (3, 0), "Ableton Live") << "a program's value is its format, not the filter's text";
    EXPECT_EQ (panel.summaryOf (StudioFilterPanel::keyKind), "A-Moll");

    juce::StringArray titles;
    for (const auto& label : panel.fixedLabels())
        titles.add (label.text);
    EXPECT_TRUE (titles.contains ("Fits key")) << titles.joinIntoString (" | ");
    EXPECT_FALSE (titles.contains ("Key")) << "a bare title reads as the detected key";
}

TEST (StudioFilterPanel, aSectionTitleEndsBeforeItsWiderTranslatedSummary)
{
    // German "Beliebig" needs a wider summary than "Any": the title makes room for it.
    test::GermanInterface german;
    StudioFilterPanel panel;
    panel.setSize (250, 400);
    panel.setValues ({});
    const auto labels = panel.fixedLabels();
    ASSERT_FALSE (labels.empty());
    for (size_t i = 0; i < labels.size(); ++i)
        for (size_t j = i + 1; j < labels.size(); ++j)
            EXPECT_FALSE (labels[i].box.intersects (labels[j].box)) << labels[i].text << " and " << labels[j].text;
}
} // namespace sarnik
