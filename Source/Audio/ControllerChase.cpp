/*
 * Scans a programme's events from the front to work out which messages and notes are in force at a
 * given time. Both functions stop at the first event that is not before that time, so the list
 * must be sorted by seconds.
 */
#include "Audio/ControllerChase.h"

#include <algorithm>
#include <map>
#include <utility>

namespace sarnik
{

std::vector<ProgrammeEvent> chaseEventsBefore (const std::vector<ProgrammeEvent>& events, double start)
{
    std::map<std::pair<int, int>, std::size_t> latest;
    for (std::size_t i = 0; i < events.size() && events[i].seconds < start; ++i)
    {
        const auto& e = events[i];
        const int kind = e.status & 0xF0;
        // The whole status byte is in the key, which keeps channels apart; later events overwrite
        // earlier positions.
        if (kind == 0xA0 || kind == 0xB0)
            latest[{ e.status, e.data1 }] = i;
        else if (kind == 0xC0 || kind == 0xD0 || kind == 0xE0)
            latest[{ e.status, -1 }] = i;
    }
    std::vector<std::size_t> positions;
    positions.reserve (latest.size());
    for (const auto& entry : latest)
        positions.push_back (entry.second);
    // Back to programme order, because the map's order would send a reset (controller 121) after
    // controller 1 and wipe it.
    std::sort (positions.begin(), positions.end());
    std::vector<ProgrammeEvent> chased;
    chased.reserve (positions.size());
    for (auto p : positions)
        chased.push_back (events[p]);
    return chased;
}

std::vector<ProgrammeEvent> heldNotesAt (const std::vector<ProgrammeEvent>& events, double time)
{
    std::vector<ProgrammeEvent> held;
    for (const auto& e : events)
    {
        if (! (e.seconds < time))
            break;
        const int kind = e.status & 0xF0;
        if (kind == 0x90 && e.data2 > 0)
        {
            auto copy = e;
            copy.seconds = time;
            held.push_back (copy);
        }
        else if (kind == 0x80 || kind == 0x90)
        {
            // A note-on with velocity 0 ends notes like a note-off. A note whose end falls exactly
            // at the time still counts as held.
            held.erase (std::remove_if (held.begin(), held.end(),
                                        [&] (const ProgrammeEvent& n)
                                        { return (n.status & 0x0F) == (e.status & 0x0F) && n.data1 == e.data1; }),
                        held.end());
        }
    }
    return held;
}

} // namespace sarnik
