// The size rule that every plugin-state reader ends with: one state up to
// 32 MiB, a project's taken states together up to 256 MiB, in list order.

#include "Core/Export/PluginStates/PluginStateLimits.h"

#include "Core/Export/PluginStates/PluginStateTakers.h"

#include <gtest/gtest.h>

using namespace sarnik;

namespace
{
PluginStateRecord taken (std::size_t size, std::string omission = {})
{
    PluginStateRecord record;
    record.trackKey = "t1";
    record.format = "vst3";
    record.stateKind = "vstpreset";
    record.state.assign (size, 1);
    record.omission = std::move (omission);
    return record;
}
} // namespace

TEST (PluginStateLimits, StatesPastEitherLimitLoseTheirState)
{
    constexpr std::size_t mib = 1024 * 1024;
    std::vector<PluginStateRecord> records;
    records.push_back (taken (32 * mib));
    records.push_back (taken (32 * mib + 1));
    // Already left out: neither judged nor counted.
    records.push_back (taken (40 * mib, pluginStateReason::mismatch));
    for (int i = 0; i < 7; ++i)
        records.push_back (taken (32 * mib));
    // 256 MiB are taken now; one more byte is past the project's limit, an empty state is not.
    records.push_back (taken (1));
    records.push_back (taken (0));

    applyPluginStateLimits (records);
    const auto kept = [] (const PluginStateRecord& record) { return record.omission.empty() && !record.state.empty(); };
    EXPECT_TRUE (kept (records[0]));
    EXPECT_EQ (records[1].omission, pluginStateReason::tooLarge);
    EXPECT_TRUE (records[1].state.empty());
    EXPECT_EQ (records[2].omission, pluginStateReason::mismatch);
    for (std::size_t i = 3; i < 10; ++i)
        EXPECT_TRUE (kept (records[i])) << i;
    EXPECT_EQ (records[10].omission, pluginStateReason::tooLarge);
    EXPECT_EQ (records[11].omission, "");
}
