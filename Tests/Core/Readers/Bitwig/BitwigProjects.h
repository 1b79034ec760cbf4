#pragma once

// Small Bitwig projects for the converter and import tests: the root with its
// transport and track group, tracks with mixers and clip lanes, note clips
// with rows of notes, and audio clips with events, in the object layout of
// the format.

#include "Core/Readers/Bitwig/BitwigFile.h"
#include "Core/Readers/Bitwig/BitwigTestStreams.h"

#include <optional>
#include <string>
#include <vector>

namespace sarnik::bwtest
{

struct NotePlan
{
    double time;
    double duration;
    std::int64_t key;
    std::int64_t channel;
    double velocity;
};

/** A note clip (class 71) at the start with the length, its notes in one row per note. */
inline ObjPtr noteClip (double start, double length, const std::vector<NotePlan>& notes, std::string name = {})
{
    std::vector<ObjPtr> rows;
    for (const auto& note : notes)
    {
        auto n = obj (102);
        n->f (687, realV (note.time)).f (38, realV (note.duration)).f (239, realV (note.velocity));
        auto row = obj (66);
        row->f (238, intV (note.key)).f (9857, intV (note.channel)).f (543, listOf ({ n }));
        rows.push_back (row);
    }
    auto collection = obj (1740);
    collection->f (6347, listOf (rows));
    auto content = obj (191);
    content->f (1, objV (collection));
    auto clip = obj (71);
    clip->f (687, realV (start)).f (38, realV (length));
    if (! name.empty())
        clip->f (646, textV (name));
    clip->f (2, objV (content));
    return clip;
}

/** A track (class 144) of the type with a mixer (volume, pan) and a clip lane holding the clips. */
inline ObjPtr track (const std::string& name, std::int64_t type, const std::vector<Val>& clips,
                     std::optional<double> volume = std::nullopt, std::optional<double> pan = std::nullopt,
                     std::string objectName = {})
{
    auto t = obj (144, std::move (objectName));
    if (! name.empty())
        t->f (347, textV (name));
    t->f (2343, intV (type));
    if (volume || pan)
    {
        auto mixer = obj (9);
        if (volume)
        {
            auto parameter = obj (10);
            parameter->f (712, realV (*volume));
            mixer->f (420, objV (parameter));
        }
        if (pan)
        {
            auto parameter = obj (10);
            parameter->f (712, realV (*pan));
            mixer->f (421, objV (parameter));
        }
        t->f (357, objV (mixer));
    }
    if (! clips.empty())
    {
        auto lane = obj (82);
        lane->f (543, listV (clips));
        t->f (3, objV (lane));
    }
    return t;
}

/** The project root (class 46): transport with the tempo and a 4/4 signature, and the track group. */
inline ObjPtr project (const std::vector<Val>& tracks, std::optional<double> tempo = 120.0)
{
    auto transport = obj (215);
    if (tempo)
    {
        auto t = obj (1217);
        t->f (712, realV (*tempo));
        transport->f (1, objV (t));
    }
    auto signature = obj (2036);
    signature->f (7358, int64V ((4ll << 26) | (2 << 4)));
    transport->f (2, objV (signature));
    auto group = obj (477);
    group->f (1246, listV (tracks));
    auto root = obj (46);
    root->f (1, objV (transport)).f (2, objV (group));
    return root;
}

inline BwObjectTable tableOf (const ObjPtr& root, std::vector<std::pair<std::string, std::string>> meta = projectMeta())
{
    const auto bytes = bitwigFile (root, meta);
    auto stream = parseBitwigObjectStream (bytes.data(), bytes.size());
    return stream.table ? std::move (*stream.table) : BwObjectTable();
}

} // namespace sarnik::bwtest
