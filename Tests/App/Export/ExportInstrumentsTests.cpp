// The order of the offered instruments and which of them counts as the
// current choice.

#include "App/Export/ExportInstruments.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// Marks the item as usable, so none of the results below can turn on that flag. A count left out
// stays -1 and an id left out stays empty, which is how the selection test makes plug-ins that
// have to be matched by name.
ExportInstrumentItem item (const juce::String& name, const juce::String& format, int count = -1,
                           const juce::String& id = {}, const juce::String& vendor = {})
{
    ExportInstrumentItem i;
    i.name = name;
    i.format = format;
    i.projectCount = count;
    i.pluginId = id;
    i.vendor = vendor;
    i.usable = true;
    return i;
}

// The picker returns positions in the given list, not items, so they are turned back into names
// here. One joined string then shows the order and also any item lost or doubled.
juce::String orderOf (const std::vector<ExportInstrumentItem>& items, ExportInstrumentPicker::SortMode mode)
{
    juce::StringArray names;
    for (const int i : ExportInstrumentPicker::sortedInstrumentIndices (items, mode))
        names.add (items[(size_t) i].name);
    return names.joinIntoString (",");
}
} // namespace

// The stock items keep their given order in both modes: Sampler stays before 3x Osc even when
// sorting by name. Beta and beta differ only in case and come out in list order. By use, beta
// leads with 5, and Gamma and zeta, both at 3, are settled by name.
TEST (ExportInstruments, StockFirstThenByUseThenByName)
{
    const std::vector<ExportInstrumentItem> items {
        item ("zeta", "vst3", 3),   item ("Sampler", "stock"), item ("alpha", "clap", 0),
        item ("Beta", "vst3", -1),  item ("3x Osc", "stock"),  item ("beta", "vst3", 5),
        item ("Gamma", "vst3", 3),
    };
    struct Case
    {
        ExportInstrumentPicker::SortMode mode;
        const char* order;
    } cases[] = {
        { ExportInstrumentPicker::alphabetic, "Sampler,3x Osc,alpha,Beta,beta,Gamma,zeta" },
        // Counts 0 and -1 tie and fall back to the names.
        { ExportInstrumentPicker::mostUsed, "Sampler,3x Osc,beta,Gamma,zeta,alpha,Beta" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (orderOf (items, c.mode), c.order) << c.mode;
}

// Each mark stands for one item, so 0100 means that the second alone is selected. In the first
// case the id decides although the name Other does not fit. Twin with vendor Same fits two items,
// and then neither is marked.
TEST (ExportInstruments, SelectionByIdOrByAUniqueNameAndVendor)
{
    const std::vector<ExportInstrumentItem> items {
        item ("Keys", "vst3", -1, "vst3:keys", "Maker"), item ("Pad", "vst3", -1, {}, "Maker"),
        item ("Twin", "vst3", -1, {}, "Same"),         item ("Twin", "vst3", -1, {}, "Same"),
    };
    struct Case
    {
        const char* what;
        ExportInstrumentSelection selection;
        const char* selected;
    } cases[] = {
        { "by id", { "vst3:keys", "Other", "", false, false, false }, "1000" },
        { "nothing chosen", {}, "0000" },
        { "by name and vendor", { "", "Pad", "Maker", false, false, false }, "0100" },
        { "vendor differs", { "", "Pad", "Else", false, false, false }, "0000" },
        { "two alike are never chosen by name", { "", "Twin", "Same", false, false, false }, "0000" },
    };
    for (const auto& c : cases)
    {
        juce::String marks;
        for (int i = 0; i < (int) items.size(); ++i)
            marks << (isInstrumentItemSelected (items, i, c.selection) ? "1" : "0");
        EXPECT_EQ (marks, c.selected) << c.what;
    }
    // Index 9 lies past the four items and has to give false, even though the id in the selection
    // exists in the list.
    EXPECT_FALSE (isInstrumentItemSelected (items, 9, { "vst3:keys", "", "", false, false, false }));
}

TEST (ExportInstruments, SortModeNotifiesOnlyWhenAsked)
{
    std::vector<int> heard;
    ExportInstrumentPicker::setSortModeHandler ([&heard] (ExportInstrumentPicker::SortMode mode) { heard.push_back (mode); });
    // Puts the mode on mostUsed first, so the later call to alphabetic is a real change whatever
    // mode was set before this test.
    ExportInstrumentPicker::setSortModeQuietly (ExportInstrumentPicker::mostUsed);
    EXPECT_TRUE (heard.empty());
    ExportInstrumentPicker::setSortMode (ExportInstrumentPicker::alphabetic);
    ASSERT_EQ (heard.size(), 1u);
    EXPECT_EQ (heard[0], 0);
    // The handler is set through the class, not an object, and holds a reference to the local
    // vector, so it has to be replaced before the vector goes out of scope.
    ExportInstrumentPicker::setSortModeHandler ({});
    EXPECT_EQ (instrumentDisplayName ("Surge XT.VST3"), "Surge XT");
    EXPECT_EQ (instrumentDisplayName ("Keys"), "Keys");
}
} // namespace sarnik
