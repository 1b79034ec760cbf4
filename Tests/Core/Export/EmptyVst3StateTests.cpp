/*
 * Checks when a plugin record without saved settings still gets a VST3 state that carries just its
 * class id. One record that meets every condition is accepted first; copies of it, each spoiled in
 * a single field, must then be refused.
 */
#include "Core/Export/EmptyVst3State.h"

#include <gtest/gtest.h>

using namespace sarnik;

TEST (EmptyVst3State, onlyTheChosenVst3InstrumentWithoutStateGetsOne)
{
    PluginStateRecord chosen;
    chosen.isExportInstrument = true;
    chosen.format = "vst3";
    chosen.role = "instrument";
    chosen.pluginId = "vst3:0123456789abcdefABCDEF0123456789";

    Vst3State state;
    ASSERT_TRUE (emptyVst3StateFor (chosen, state));
    // The class id is the text after "vst3:", with its mixed case kept.
    EXPECT_EQ (state.classId, "0123456789abcdefABCDEF0123456789");
    EXPECT_TRUE (state.componentState.empty());
    EXPECT_TRUE (state.hasControllerState);

    // Works on a copy, so each refusal below can only come from the one field changed.
    const auto changed = [&chosen] (auto change) {
        auto record = chosen;
        change (record);
        return record;
    };
    const struct
    {
        const char* what;
        PluginStateRecord record;
    } refused[] = {
        {"not chosen", changed ([] (PluginStateRecord& r) { r.isExportInstrument = false; })},
        {"with state bytes", changed ([] (PluginStateRecord& r) { r.state = {1}; })},
        {"an effect", changed ([] (PluginStateRecord& r) { r.role = "audioFX"; })},
        {"another format", changed ([] (PluginStateRecord& r) { r.format = "clap"; })},
        {"upper-case prefix", changed ([] (PluginStateRecord& r) { r.pluginId = "VST3:0123456789abcdefABCDEF0123456789"; })},
        {"36 characters", changed ([] (PluginStateRecord& r) { r.pluginId.pop_back(); })},
        {"not hex", changed ([] (PluginStateRecord& r) { r.pluginId.back() = 'g'; })},
    };
    for (const auto& c : refused)
    {
        // The marker shows that a refusal leaves the caller's state as it was.
        Vst3State untouched;
        untouched.classId = "kept";
        EXPECT_FALSE (emptyVst3StateFor (c.record, untouched)) << c.what;
        EXPECT_EQ (untouched.classId, "kept") << c.what;
    }
}
