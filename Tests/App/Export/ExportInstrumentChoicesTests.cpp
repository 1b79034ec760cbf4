// The choice an export gets from the instrument card under each target, and
// what the card shows of a pick.

#include "App/Export/ExportInstrumentChoices.h"

#include <gtest/gtest.h>

namespace sarnik
{
namespace
{
// The same id goes into the installed list and into the cards' picks, so a case finds its plugin
// or misses it purely by which list it is paired with.
const juce::String vst3Id = "vst3:0123456789ABCDEF0123456789ABCDEF";

ExportInstrumentSelection current (const juce::String& id, const juce::String& name, const juce::String& vendor = {})
{
    ExportInstrumentSelection s;
    s.pluginId = id;
    s.name = name;
    s.vendor = vendor;
    return s;
}

// Gives a ready list of one instrument: scanned is set and the kind is 1, so a case can fail only
// on the format, the id or the target.
InstalledPluginList installedWith (const std::string& format, const std::string& id)
{
    InstalledPluginList list;
    InstalledPlugin entry;
    entry.format = format;
    entry.pluginId = id;
    entry.name = "Synth";
    entry.nameKey = "synth";
    entry.instrumentKind = 1;
    list.entries.push_back (entry);
    list.scanned = true;
    return list;
}

// Joins the fields with bars so that one string comparison covers them all. An empty choice reads
// "|||"; "||Synth||missing" has no format, id or vendor, only the name and the mark.
std::string shown (const ExportInstrumentChoice& c)
{
    return c.format + "|" + c.pluginId + "|" + c.name + "|" + c.vendor + (c.notInstalled ? "|missing" : "");
}
} // namespace

TEST (ExportInstrumentFor, eachTargetTakesOnlyThePicksItCanUse)
{
    const std::optional<InstalledPluginList> installed = installedWith ("vst3", vst3Id.toStdString());
    const std::optional<InstalledPluginList> clapInstalled = installedWith ("clap", "clap:org.synth");
    // An empty optional is a list that is not ready, as distinct from a ready list that lacks the
    // plugin. For a plugin pick both end as missing here.
    const std::optional<InstalledPluginList> notReady;
    // This id has no "clap:" in front, so its format can only come from the matching row of the
    // card's list.
    ExportInstrumentItem clapRow;
    clapRow.pluginId = "org.synth.bare";
    clapRow.name = "Bare";
    clapRow.format = "clap";
    const std::vector<ExportInstrumentItem> list {clapRow};

    // By the labels, 1 is Ableton Live, 2 REAPER, 3 Logic Pro, 4 FL Studio and 5 DAWproject; 0 and
    // 6 lie outside and give an empty choice. A pick the target cannot use also gives "|||", while
    // a usable but uninstalled plugin keeps its name alone. Without a pick the format is still
    // "vst3". A stock id needs more than the word: plain "stock" is treated as a plugin that was
    // not found.
    struct Case
    {
        const char* label;
        ExportInstrumentSelection card;
        int target;
        const std::optional<InstalledPluginList>* installed;
        const char* expected;
    };
    // clang-format off
    const Case cases[] {
        {"vst3 installed", current (vst3Id, "Synth", "Acme"), 2, &installed, "vst3|vst3:0123456789ABCDEF0123456789ABCDEF|Synth|Acme"},
        {"Logic Pro never", current ("au:aumu:Bass:Acme", "Bass"), 3, &installed, "|||"},
        {"target 0", current (vst3Id, "Synth"), 0, &installed, "|||"},
        {"target 6", current (vst3Id, "Synth"), 6, &installed, "|||"},
        {"clap for Live", current ("clap:org.synth", "Synth"), 1, &clapInstalled, "|||"},
        {"clap for REAPER", current ("clap:org.synth", "Synth"), 2, &clapInstalled, "clap|clap:org.synth|Synth|"},
        {"clap for FL Studio", current ("clap:org.synth", "Synth"), 4, &clapInstalled, "clap|clap:org.synth|Synth|"},
        {"clap for DAWproject", current ("clap:org.synth", "Synth"), 5, &clapInstalled, "clap|clap:org.synth|Synth|"},
        {"clap by its list row", current ("org.synth.bare", "Bare"), 2, &notReady, "||Bare||missing"},
        {"ReaSynth for REAPER", current ("stock:reaper:reasynth", "ReaSynth", "Cockos"), 2, &notReady, "vst3|stock:reaper:reasynth|ReaSynth|Cockos"},
        {"ReaSynth for Live", current ("stock:reaper:reasynth", "ReaSynth", "Cockos"), 1, &installed, "|||"},
        {"five characters are no stock id", current ("stock", "Stock"), 2, &installed, "||Stock||missing"},
        {"list not ready", current (vst3Id, "Synth", "Acme"), 2, &notReady, "||Synth||missing"},
        {"not installed", current (vst3Id, "Synth", "Acme"), 5, &clapInstalled, "||Synth||missing"},
        {"no pick", current ({}, {}), 2, &installed, "vst3|||"},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ (shown (exportInstrumentFor (c.card, list, c.target, *c.installed, {})), c.expected) << c.label;

    // The id matches the row but the name does not, so the row's "clap" is not used and the
    // fallback given as the last argument comes back.
    EXPECT_EQ (currentInstrumentFormat (current ("org.synth.bare", "Other"), list, "vst3"), "vst3") << "name differs";
}

TEST (ExportInstrumentFor, theSoundStateFillsOnlyAPluginPick)
{
    const std::optional<InstalledPluginList> installed = installedWith ("vst3", vst3Id.toStdString());
    // Collects the target of every call of the fill, so the last check shows both how often it ran
    // and for which target.
    std::vector<int> asked;
    const ExportSoundStateFill fill = [&] (int target, ExportInstrumentChoice& choice)
    {
        asked.push_back (target);
        choice.presetLabel = "Lead (Song)";
    };
    EXPECT_EQ (exportInstrumentFor (current (vst3Id, "Synth"), {}, 5, installed, fill).presetLabel, "Lead (Song)");
    // A stock device is a valid pick for Live, yet it has no plugin state, so the fill is not
    // called. The next line leaves it out too, because target 3 takes no pick at all.
    EXPECT_EQ (exportInstrumentFor (current ("stock:ableton:analog", "Analog"), {}, 1, installed, fill).presetLabel, "");
    EXPECT_EQ (exportInstrumentFor (current (vst3Id, "Synth"), {}, 3, installed, fill).presetLabel, "");
    EXPECT_EQ (asked, (std::vector<int> {5}));
}

TEST (ShownInstrument, anotherWorkstationsStockDeviceClearsTheCard)
{
    const std::optional<InstalledPluginList> installed = installedWith ("vst3", vst3Id.toStdString());
    // Here a list that is not ready leaves the pick unmarked, unlike in exportInstrumentFor, which
    // reports the same situation as missing. The card must not call a plugin "not found" before
    // the scan can tell.
    const std::optional<InstalledPluginList> notReady;
    // The expected text holds the id, name, vendor and the missing mark, without the format. A
    // stock device of another workstation clears all four, while a missing plugin keeps its id and
    // name so the card can still say what was picked.
    struct Case
    {
        const char* label;
        ExportInstrumentChoice choice;
        int target;
        const std::optional<InstalledPluginList>* installed;
        const char* expected;
    };
    // clang-format off
    const Case cases[] {
        {"ReaSynth under Live", {"vst3", "stock:reaper:reasynth", "ReaSynth", "Cockos"}, 1, &installed, "|||"},
        {"ReaSynth under REAPER", {"vst3", "stock:reaper:reasynth", "ReaSynth", "Cockos"}, 2, &installed, "stock:reaper:reasynth|ReaSynth|Cockos|"},
        {"installed plugin", {"vst3", vst3Id.toStdString(), "Synth", "Acme"}, 2, &installed, "vst3:0123456789ABCDEF0123456789ABCDEF|Synth|Acme|"},
        {"missing plugin", {"clap", "clap:gone", "Gone", ""}, 2, &installed, "clap:gone|Gone||not found"},
        {"list not ready", {"clap", "clap:gone", "Gone", ""}, 2, &notReady, "clap:gone|Gone||"},
        {"no pick", {}, 2, &installed, "|||"},
    };
    // clang-format on
    for (const auto& c : cases)
    {
        const auto s = shownInstrument (c.choice, c.target, *c.installed);
        EXPECT_EQ (s.pluginId + "|" + s.name + "|" + s.vendor + "|" + (s.choiceMissing ? "not found" : ""), c.expected)
            << c.label;
    }
}
} // namespace sarnik
