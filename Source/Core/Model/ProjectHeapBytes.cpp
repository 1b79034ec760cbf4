/*
 * Adds up, field by field, the heap blocks that a Project owns. The heap overload of a record
 * hands its fields to sum, which calls heap again on each of them, so the walk goes down through
 * lists, optional texts and known values until it reaches plain texts. A record's own size is not
 * added by its overload, since it already lies inside whatever holds the record. Clips and clip
 * analyses go through itemsHeapBytes instead, which can spread them over worker threads. Nothing
 * is written to the model, but it must not change while it is being measured.
 */
#include "Core/Model/ProjectHeapBytes.h"

#include "Core/Formats/XmlTreeCharge.h"
#include "Core/Platform/WorkerPool.h"

#include <atomic>
#include <type_traits>

namespace sarnik
{
namespace
{
std::uint64_t heap (const std::string& text)
{
    return textHeapBytes (text);
}

std::uint64_t heap (const OptionalText& text)
{
    // An absent text counts nothing. One that is present but empty is still asked for its room,
    // because a cleared string can keep its block.
    return text.has_value() ? textHeapBytes (*text) : 0;
}

// Declared first, so that the templates below find every record's.
std::uint64_t heap (const ProjectTrack&);
std::uint64_t heap (const ProjectChannel&);
std::uint64_t heap (const ProjectScene&);
std::uint64_t heap (const ProjectMarker&);
std::uint64_t heap (const ClipPoint&);
std::uint64_t heap (const CurvePoint&);
std::uint64_t heap (const ClipCurve&);
std::uint64_t heap (const NoteExpression&);
std::uint64_t heap (const ContentNote&);
std::uint64_t heap (const WarpPoint&);
std::uint64_t heap (const ClipContent&);
std::uint64_t heap (const Clip&);
std::uint64_t heap (const TempoChangeRow&);
std::uint64_t heap (const NotCapturedRow&);
std::uint64_t heap (const InstrumentSample&);
std::uint64_t heap (const SampleRefRow&);
std::uint64_t heap (const MissingSample&);
std::uint64_t heap (const LocatedFile&);
std::uint64_t heap (const ChosenFile&);
std::uint64_t heap (const DateInFile&);
std::uint64_t heap (const SoundingPoint&);
std::uint64_t heap (const SoundingExpression&);
std::uint64_t heap (const SoundingNote&);
std::uint64_t heap (const SoundingCurve&);
std::uint64_t heap (const UsedExpressions&);
std::uint64_t heap (const ClipFeatures&);
std::uint64_t heap (const RoleLabel&);
std::uint64_t heap (const ProjectDevice&);
std::uint64_t heap (const CalcVersion&);
std::uint64_t heap (const SampleAnalysis&);
// Argument-dependent lookup does not find functions in an unnamed namespace, so a call inside sum
// or the list template sees just the overloads declared above it. A new record type therefore
// needs its declaration in this block.
template <typename Value> std::uint64_t heap (const Known<Value>& known);
template <typename Item> std::uint64_t heap (const ListOutcome<Item>& outcome);
template <typename Item> std::uint64_t heap (const std::vector<Item>& list);

template <typename... Fields> std::uint64_t sum (const Fields&... fields)
{
    // The closing 0 ends the fold: fields that take 32, 0 and 48 bytes give 32 + (0 + (48 + 0)) =
    // 80.
    return (heap (fields) + ... + 0);
}

std::uint64_t heap (const ProjectTrack& t)
{
    return sum (t.id, t.parentId, t.name, t.color, t.comment, t.contentType, t.loaded, t.muted, t.volume, t.pan,
                t.destination);
}

std::uint64_t heap (const ProjectChannel& c)
{
    return sum (c.id, c.name, c.role, c.color, c.muted, c.volume, c.pan, c.destination);
}

std::uint64_t heap (const ProjectScene& s)
{
    return sum (s.id, s.name, s.color, s.comment);
}

std::uint64_t heap (const ProjectMarker& m)
{
    return sum (m.time, m.name, m.color, m.comment);
}

std::uint64_t heap (const ClipPoint& p)
{
    return sum (p.time, p.value, p.interpolation, p.unit);
}

std::uint64_t heap (const CurvePoint& p)
{
    return sum (p.time, p.value, p.interpolation);
}

std::uint64_t heap (const ClipCurve& c)
{
    return sum (c.expression, c.channel, c.controller, c.key, c.unit, c.points);
}

std::uint64_t heap (const NoteExpression& e)
{
    return sum (e.expression, e.unit, e.points);
}

std::uint64_t heap (const ContentNote& n)
{
    return sum (n.time, n.duration, n.key, n.vel, n.channel, n.rel, n.expressions);
}

std::uint64_t heap (const WarpPoint& w)
{
    return sum (w.time, w.contentTime);
}

std::uint64_t heap (const ClipContent& c)
{
    return sum (c.id, c.notes, c.filePath, c.external, c.audioDuration, c.audioChannels, c.audioSampleRate,
                c.audioAlgorithm, c.warps, c.warpTimeUnit, c.warpContentTimeUnit);
}

std::uint64_t heap (const Clip& c)
{
    // Leads the list template back to the public function: the innerClips of a clip arrive here
    // one by one, and the recursion ends at clips that have none.
    return clipHeapBytes (c);
}

std::uint64_t heap (const TempoChangeRow& t)
{
    return sum (t.time, t.kind, t.tempo, t.form, t.origin);
}

std::uint64_t heap (const NotCapturedRow& n)
{
    return sum (n.element, n.id, n.sceneId, n.trackId, n.hint);
}

std::uint64_t heap (const InstrumentSample& s)
{
    return sum (s.path, s.external, s.container, s.track, s.device, s.part);
}

std::uint64_t heap (const SampleRefRow& r)
{
    return sum (r.state, r.originalPath, r.resolvedPath, r.evidence, r.originalSize, r.searchSize, r.originalCrc,
                r.searchCrc, r.lastModified, r.projectRoot);
}

std::uint64_t heap (const MissingSample& m)
{
    return sum (m.fileName, m.expectedPath, m.clipIndexes, m.lookupPath, m.lookupSize, m.lookupScope);
}

std::uint64_t heap (const LocatedFile& f)
{
    return sum (f.path, f.sampleFolder, f.matchMethod);
}

std::uint64_t heap (const ChosenFile& f)
{
    return heap (f.path);
}

std::uint64_t heap (const DateInFile& d)
{
    return heap (d.reason);
}

std::uint64_t heap (const SoundingPoint& p)
{
    return sum (p.value, p.interpolation);
}

std::uint64_t heap (const SoundingExpression& e)
{
    return sum (e.expression, e.unit, e.points);
}

std::uint64_t heap (const SoundingNote& n)
{
    // Time, key, duration and channel are numbers inside the note and own no block. The channel of
    // a SoundingCurve is a text, so it does count there.
    return sum (n.vel, n.rel, n.expressions);
}

std::uint64_t heap (const SoundingCurve& c)
{
    return sum (c.expression, c.channel, c.controller, c.key, c.unit, c.points);
}

std::uint64_t heap (const UsedExpressions& u)
{
    // The notes are full SoundingNote values even though just their rel and expressions matter
    // here, so the list's block is as large as for any other list of sounding notes.
    return sum (u.notes, u.curves);
}

std::uint64_t heap (const ClipFeatures& f)
{
    return sum (f.melody, f.rhythm, f.chord);
}

std::uint64_t heap (const RoleLabel& l)
{
    return sum (l.label, l.source);
}

std::uint64_t heap (const ProjectDevice& d)
{
    // The fields slot and enabled are left out because an optional number or flag is held inside
    // the record itself.
    return sum (d.track, d.channel, d.format, d.role, d.name, d.pluginId, d.vendor, d.fileName, d.container);
}

std::uint64_t heap (const CalcVersion& c)
{
    return heap (c.name);
}

template <typename Value> std::uint64_t heap (const Known<Value>& known)
{
    // A number costs just the room of its reason. Other values are counted without asking whether
    // they are known, since an unset value can still hold room.
    if constexpr (std::is_arithmetic_v<Value>)
        return heap (known.reason);
    else
        return heap (known.value) + heap (known.reason);
}

template <typename Item> std::uint64_t heap (const ListOutcome<Item>& outcome)
{
    return heap (outcome.items) + heap (outcome.reason);
}

std::uint64_t heap (const SampleAnalysis& a)
{
    return sum (a.path, a.nameTempo, a.nameKey, a.headerDuration, a.headerChannels, a.headerSampleRate, a.labels);
}

template <typename Item> std::uint64_t heap (const std::vector<Item>& list)
{
    // The list's block counts with its spare room: a list with room for 8 records of which 5 are
    // used is charged for 8, while the loop below adds what those 5 own.
    auto bytes = listHeapBytes (list);
    if constexpr (! std::is_arithmetic_v<Item>)
        for (const auto& item : list)
            bytes += heap (item);
    return bytes;
}
} // namespace

std::uint64_t clipHeapBytes (const Clip& c)
{
    return sum (c.track, c.scene, c.slot, c.unsupported, c.name, c.color, c.comment, c.time, c.duration, c.playStart,
                c.playStop, c.loopStart, c.loopEnd, c.timeUnit, c.contentTimeUnit, c.fadeTimeUnit, c.fadeInTime,
                c.fadeOutTime, c.enable, c.points, c.curves, c.contents, c.innerClips);
}

// ClipAnalysis has no heap overload, so its list cannot be passed to sum; projectHeapBytes hands
// this function to itemsHeapBytes instead.
std::uint64_t clipAnalysisHeapBytes (const ClipAnalysis& a)
{
    return sum (a.noteCount, a.pitchLow, a.pitchHigh, a.key, a.keyFits, a.fingerprint, a.usedTicks, a.usedNotes,
                a.usedExpressions, a.similarity, a.labels);
}

std::size_t notesWithin (const Clip& clip)
{
    std::size_t notes = 0;
    for (const auto& content : clip.contents)
        notes += content.notes.size();
    // Inner clips can hold inner clips of their own, hence the recursion. Contents of 3 and 4
    // notes with one inner clip of 5 give 3 + 4 + 5 = 12.
    for (const auto& inner : clip.innerClips)
        notes += notesWithin (inner);
    return notes;
}

namespace
{
/** The clips and their analyses hold nearly all of a large project, and an import
    measures it twice: those of many notes are measured side by side, in ranges of about
    as many notes. */
template <typename Item, typename Weight, typename Measure>
std::uint64_t itemsHeapBytes (const std::vector<Item>& items, const Weight& weight, const Measure& measure)
{
    std::size_t notes = 0;
    for (const auto& item : items)
        notes += weight (item);

    // The list's own block is added once, outside the shares, because measure covers just what a
    // single item owns.
    std::uint64_t bytes = listHeapBytes (items);
    // With fewer than two shares there is nothing to divide, so the calling thread measures all
    // items itself. Both ways give the same sum.
    if (WorkerPool::shares (notes, ShareSize::measuredNotes) < 2)
    {
        for (const auto& item : items)
            bytes += measure (item);
        return bytes;
    }

    std::atomic<std::uint64_t> below { 0 };
    // The + 1 gives items without notes a weight as well, since their texts still have to be
    // measured: 0, 0 and 9 notes weigh 1, 1 and 10.
    WorkerPool::forEachWeightedShare (items.size(), 1, [&] (std::size_t i) { return weight (items[i]) + 1; },
                                      [&] (std::size_t first, std::size_t end)
                                      {
                                          // A share sums into its own variable and touches the
                                          // shared atomic once at its end, not once per item. The
                                          // order in which shares finish does not change the sum.
                                          std::uint64_t part = 0;
                                          for (auto i = first; i < end; ++i)
                                              part += measure (items[i]);
                                          below += part;
                                      });
    // This read needs every share to have ended when forEachWeightedShare returns; the lambdas
    // also refer to variables of this call.
    return bytes + below;
}
} // namespace

std::uint64_t projectHeapBytes (const Project& p)
{
    // The clips are absent here because they are added below, and naming them twice would count
    // them twice. Any other field of Project that owns memory has to be in this list, or the total
    // falls short without an error.
    auto bytes = sum (p.path, p.sourceFormat, p.sourceChecksum, p.creator, p.schemaBuild, p.converterVersion,
                      p.applicationName, p.applicationVersion, p.title, p.artist, p.genre, p.comment, p.tempo,
                      p.timeSigNum, p.timeSigDen, p.importFindings, p.tracks, p.channels, p.scenes, p.markers,
                      p.tempoChanges, p.notCaptured, p.songKey, p.declaredKey, p.dateInFile, p.barOffset,
                      p.sampleAnalyses, p.sampleRefs, p.missingSamples, p.instrumentSamples, p.devices,
                      p.locatedFiles, p.chosenFiles, p.calcs);
    bytes += itemsHeapBytes (p.clips, notesWithin, clipHeapBytes);
    // An analysis is weighed by its used notes alone; the rest of what it holds is still measured
    // but does not influence how the ranges are cut.
    bytes += itemsHeapBytes (
        p.clipAnalyses, [] (const ClipAnalysis& a) { return a.usedNotes.items.size(); }, clipAnalysisHeapBytes);
    return bytes;
}

} // namespace sarnik
