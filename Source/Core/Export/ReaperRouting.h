#pragma once

// The output routing of a REAPER export. A project names, per track and
// channel, where its output goes; REAPER knows only a track's main send (to
// its folder parent or the master) and receives from other tracks. This turns
// the one into the other and leaves out every route that would form a loop.

#include <cstdint>
#include <string>
#include <vector>

namespace sarnik
{

/** One written REAPER track, in file order. */
struct ReaperRoute
{
    std::string id;
    /** The id of the track or channel its output goes to; empty for the default output. */
    std::string destination;
    /** The index of its folder parent among the routes, or -1. */
    std::int32_t parent = -1;
};

struct ReaperRouting
{
    /** Per route: 0 nothing written, 1 main send on ("MAINSEND 1 0"), 2 main send
        off because the output goes to another track as a receive ("MAINSEND 0 0"). */
    std::vector<std::int32_t> mainSend;
    /** Per route: the routes whose output it receives, in route order. */
    std::vector<std::vector<std::int32_t>> receives;
};

/** The routing of the routes. A destination resolves to the first other route
    of that id; a destination among masterIds turns the main send on for a
    route at the top and leaves a folder child alone (its parent carries it). */
ReaperRouting resolveReaperRouting (const std::vector<ReaperRoute>& routes, const std::vector<std::string>& masterIds);

} // namespace sarnik
