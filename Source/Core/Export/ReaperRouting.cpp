/*
 * Turns each track's named destination into the two things REAPER can hold, a main send or a
 * receive on another track. The first pass indexes the routes by id, the second resolves each
 * destination to a route index, and the third decides per route. The third pass needs the finished
 * target table, because its loop check follows targets through routes in any position.
 */
#include "Core/Export/ReaperRouting.h"

#include <algorithm>
#include <unordered_map>

namespace sarnik
{

ReaperRouting resolveReaperRouting (const std::vector<ReaperRoute>& routes, const std::vector<std::string>& masterIds)
{
    const auto n = routes.size();
    ReaperRouting routing;
    routing.mainSend.assign (n, 0);
    routing.receives.assign (n, {});

    // The first two routes of every id: a route's target is the first route
    // of its destination's id that is not the route itself.
    std::unordered_map<std::string, std::pair<std::int64_t, std::int64_t>> byId;
    for (std::size_t i = 0; i < n; ++i)
    {
        auto [entry, added] = byId.try_emplace (routes[i].id, static_cast<std::int64_t> (i), -1);
        if (!added && entry->second.second < 0)
            entry->second.second = static_cast<std::int64_t> (i);
    }
    std::vector<std::int64_t> target (n, -1);
    for (std::size_t i = 0; i < n; ++i)
    {
        if (routes[i].destination.empty())
            continue;
        const auto found = byId.find (routes[i].destination);
        if (found == byId.end())
            continue;
        const auto [first, second] = found->second;
        // With id "x" on routes 0 and 2, route 0 sending to "x" gets 2 and route 2 gets 0. A sole
        // holder of the id gets -1, so it never targets itself.
        target[i] = first != static_cast<std::int64_t> (i) ? first : second;
    }

    std::vector<std::size_t> passedAt (n, 0);
    for (std::size_t c = 0; c < n; ++c)
    {
        const auto& route = routes[c];
        if (route.destination.empty())
            continue;
        if (std::find (masterIds.begin(), masterIds.end(), route.destination) != masterIds.end())
        {
            if (route.parent == -1)
                routing.mainSend[c] = 1;
            continue;
        }
        const auto t = target[c];
        if (t < 0)
            continue;

        // Walk the targets from t; passedAt marks the routes of this walk by c + 1.
        bool loop = false;
        auto at = t;
        for (std::size_t steps = 0; steps < n && at >= 0; ++steps)
        {
            const auto here = static_cast<std::size_t> (at);
            // A walk that ends in a circle further on counts as a loop too, even if c is not part
            // of it. Marking with c + 1 keeps the initial 0 from matching and saves clearing the
            // table for each route.
            if (here == c || passedAt[here] == c + 1)
            {
                loop = true;
                break;
            }
            passedAt[here] = c + 1;
            at = target[here];
        }
        if (loop)
            continue;
        // The folder parent already receives its children through their main send, so a receive as
        // well would carry the signal twice.
        if (route.parent == t)
            routing.mainSend[c] = 1;
        else
        {
            routing.mainSend[c] = 2;
            routing.receives[static_cast<std::size_t> (t)].push_back (static_cast<std::int32_t> (c));
        }
    }
    return routing;
}

} // namespace sarnik
