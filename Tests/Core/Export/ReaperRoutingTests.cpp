// The output routing of a REAPER export: destinations become main sends and
// receives, a folder child reaches its parent and the master through its main
// send, and routes that would loop are left out.

#include "Core/Export/ReaperRouting.h"

#include <gtest/gtest.h>

namespace
{
using namespace sarnik;

struct RoutingCase
{
    const char* name;
    std::vector<ReaperRoute> routes;
    std::vector<std::string> masterIds;
    std::vector<std::int32_t> mainSend;
    std::vector<std::vector<std::int32_t>> receives;
};

TEST (ReaperRouting, EveryDestinationBecomesAMainSendAReceiveOrNothing)
{
    const std::vector<RoutingCase> cases{
        {"to the master at the top", {{"a", "m", -1}}, {"m"}, {1}, {{}}},
        {"to the master inside a folder", {{"f", "", -1}, {"a", "m", 0}}, {"m"}, {0, 0}, {{}, {}}},
        {"to its folder parent", {{"f", "", -1}, {"a", "f", 0}}, {}, {0, 1}, {{}, {}}},
        {"to a bus that goes to the master", {{"a", "bus", -1}, {"bus", "m", -1}}, {"m"}, {2, 1}, {{}, {0}}},
        {"to a track that is not its folder parent",
         {{"f", "", -1}, {"a", "b", 0}, {"b", "", -1}},
         {},
         {0, 2, 0},
         {{}, {}, {1}}},
        {"two tracks naming each other", {{"a", "b", -1}, {"b", "a", -1}}, {}, {0, 0}, {{}, {}}},
        {"a chain that ends in a circle",
         {{"a", "b", -1}, {"b", "c", -1}, {"c", "b", -1}},
         {},
         {0, 0, 0},
         {{}, {}, {}}},
        {"a track routed to its own id", {{"a", "a", -1}}, {}, {0}, {{}}},
        {"a destination no route has", {{"a", "nowhere", -1}}, {}, {0}, {{}}},
        {"two routes of one id: the first other one",
         {{"a", "x", -1}, {"x", "", -1}, {"x", "", -1}},
         {},
         {2, 0, 0},
         {{}, {0}, {}}},
        {"a route of a repeated id skips itself", {{"x", "x", -1}, {"x", "", -1}}, {}, {2, 0}, {{}, {0}}},
        {"several senders in route order",
         {{"a", "bus", -1}, {"b", "bus", -1}, {"bus", "", -1}},
         {},
         {2, 2, 0},
         {{}, {}, {0, 1}}},
    };
    for (const auto& c : cases)
    {
        const auto routing = resolveReaperRouting (c.routes, c.masterIds);
        EXPECT_EQ (routing.mainSend, c.mainSend) << c.name;
        EXPECT_EQ (routing.receives, c.receives) << c.name;
    }
}

TEST (ReaperRouting, ALongChainIsFollowedToItsEndWithoutRunningInACircle)
{
    // 2,000 routes, each sending to the next: every one is a receive of the next.
    std::vector<ReaperRoute> routes;
    for (int i = 0; i < 2000; ++i)
        routes.push_back ({"t" + std::to_string (i), i + 1 < 2000 ? "t" + std::to_string (i + 1) : "", -1});
    const auto routing = resolveReaperRouting (routes, {});
    for (int i = 0; i + 1 < 2000; ++i)
    {
        ASSERT_EQ (routing.mainSend[(std::size_t)i], 2) << i;
        ASSERT_EQ (routing.receives[(std::size_t)i + 1], std::vector<std::int32_t>{i}) << i;
    }
    EXPECT_EQ (routing.mainSend.back(), 0);

    // Closing the chain into a ring leaves every route out.
    routes.back().destination = "t0";
    const auto ring = resolveReaperRouting (routes, {});
    for (std::size_t i = 0; i < routes.size(); ++i)
        ASSERT_EQ (ring.mainSend[i], 0) << i;
}

} // namespace
