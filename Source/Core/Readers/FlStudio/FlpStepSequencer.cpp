/*
 * Turns the step events collected in the project into ordinary notes in three passes. The first
 * files velocities and keys by pattern, channel and step; the second tests each step mark and
 * either takes the step or counts a reason against it; the third writes the notes from the taken
 * steps. Patterns must already hold their recorded notes, because a channel that has some in a
 * pattern refuses steps there.
 */
#include "Core/Readers/FlStudio/FlpStepSequencer.h"

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>

namespace sarnik
{

void readFlStepSequencer (FlpProject& project, std::int32_t ppq, std::vector<ImportFinding>& findings)
{
    if (project.stepEvents.empty())
        return;

    using Place = std::tuple<std::int32_t, std::int32_t, std::int32_t>;
    using Pair = std::pair<std::int32_t, std::int32_t>;
    std::map<Place, std::int32_t> velocities;
    std::map<Place, std::int32_t> keys;
    // Runs over all events before any step mark is judged, so a velocity or key may come after its
    // mark. The low byte is the step and the next one the value: 0x6404 means step 4, value 100. A
    // later event for the same step replaces the earlier one.
    for (const auto& event : project.stepEvents)
    {
        const Place place{event.pattern, event.channel, (std::int32_t) (event.value & 0xFF)};
        const auto high = (std::int32_t) ((event.value >> 8) & 0xFF);
        if (event.id == 0x48)
            velocities[place] = high;
        else if (event.id == 0x4D)
            keys[place] = high;
    }

    // Collected before any note is added below, so the notes made from steps cannot block other
    // steps.
    std::set<Pair> withNotes;
    for (const auto& pattern : project.patterns)
        for (const auto& note : pattern.notes)
            withNotes.emplace (pattern.number, note.channel);

    // A step is a quarter of the PPQ and must be a whole number of ticks: 96 gives 24.
    const bool placeable = ppq >= 1 && ppq % 4 == 0;
    std::map<Pair, std::set<std::int32_t>> taken;
    std::map<std::string, std::int64_t> reasons;
    for (const auto& event : project.stepEvents)
    {
        if (event.id != 0x5B)
            continue;
        const auto step = (std::int32_t) (event.value & 0xFF);
        const auto kind = (std::int32_t) ((event.value >> 8) & 0xFF);
        // Marks of kind 64 are passed over without being counted as a loss.
        if (kind == 64)
            continue;
        const Place place{event.pattern, event.channel, step};
        const auto key = keys.find (place);
        const auto velocity = velocities.find (place);

        const char* reason = nullptr;
        // Declared outside the chain so that the text behind the reason pointer still exists when
        // it is counted.
        std::string kindReason;
        // The first reason that fits is the only one counted. Taking the step comes last, so a
        // mark refused for another reason does not make a later valid one a duplicate.
        if (event.pattern == -1 || event.channel == -1)
            reason = "ohne Muster oder Kanal";
        else if (kind != 1 && kind != 65)
            reason = (kindReason = "Kennzeichen " + std::to_string (kind)).c_str();
        else if (!placeable)
            reason = "PPQ nicht durch 4 teilbar";
        else if (withNotes.count ({event.pattern, event.channel}) != 0)
            reason = "Kanal hat im Muster schon Noten";
        else if (key != keys.end() && key->second >= 128)
            reason = "Tonhoehe ueber 127";
        else if (velocity != velocities.end() && velocity->second > 128)
            reason = "Anschlag ueber 128";
        else if (!taken[{event.pattern, event.channel}].insert (step).second)
            reason = "Schritt doppelt";
        if (reason != nullptr)
            ++reasons[reason];
    }

    const auto stepLength = (std::uint32_t) (placeable ? ppq / 4 : 0);
    for (const auto& [pair, steps] : taken)
    {
        if (steps.empty())
            continue;
        auto& pattern = findOrAddFlpPattern (pair.first, project);
        for (auto step = steps.begin(); step != steps.end(); ++step)
        {
            const auto next = std::next (step);
            const Place place{pair.first, pair.second, *step};
            FlpNote note;
            note.position = (std::uint32_t)*step * stepLength;
            // The set is sorted, so the next element is the next step in time. At PPQ 96, steps 0,
            // 4 and 6 start at 0, 96 and 144 and last 96, 48 and 24 ticks.
            note.length = next != steps.end() ? (std::uint32_t) (*next - *step) * stepLength : stepLength;
            note.channel = pair.second;
            const auto key = keys.find (place);
            // A step without its own key or velocity event gets key 60 and velocity 100.
            note.key = key != keys.end() ? key->second : 60;
            const auto velocity = velocities.find (place);
            note.velocity = velocity != velocities.end() ? velocity->second : 100;
            pattern.notes.push_back (note);
        }
    }

    for (const auto& [reason, count] : reasons)
        findings.push_back ({"fl_schritte_nicht_gelesen", reason + ": " + std::to_string (count) + " Schritte", count});
}

} // namespace sarnik
