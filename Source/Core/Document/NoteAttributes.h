#pragma once

// The attributes a checked Note is read from, found in one pass: a project
// holds many notes, and one lookup per name would walk each list six times.

#include "Core/Document/DawNode.h"

#include <string>
#include <string_view>

namespace sarnik
{

/** The first attribute of each name, as findAttribute finds it; null when absent. */
struct NoteAttributes
{
    const std::string* time = nullptr;
    const std::string* duration = nullptr;
    const std::string* key = nullptr;
    const std::string* vel = nullptr;
    const std::string* channel = nullptr;
    const std::string* rel = nullptr;
};

inline NoteAttributes noteAttributes (const DawNode& note)
{
    NoteAttributes found;

    const auto take = [] (const std::string*& slot, const std::string& value)
    {
        if (slot == nullptr)
            slot = &value;
    };

    for (const auto& [name, value] : note.attributes)
    {
        const std::string_view n = name;

        switch (n.size())
        {
            case 3:
                if (n == "key")
                    take (found.key, value);
                else if (n == "vel")
                    take (found.vel, value);
                else if (n == "rel")
                    take (found.rel, value);
                break;
            case 4:
                if (n == "time")
                    take (found.time, value);
                break;
            case 7:
                if (n == "channel")
                    take (found.channel, value);
                break;
            case 8:
                if (n == "duration")
                    take (found.duration, value);
                break;
            default:
                break;
        }
    }

    return found;
}

} // namespace sarnik
