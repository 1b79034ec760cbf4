/*
 * Turns a project into the packed forms its rows need, without touching a database: hashes of
 * outer clips, note and expression packs, analysis packs, the tempo pack and the set keys. One
 * walk over the clips fills the lists, whose entries are told apart by position alone, so a reader
 * has to walk the same project in the same order. A failed encoding is kept as an error text in
 * its own entry and does not stop the rest. Further functions check the counts against a project
 * and add up the memory held.
 */
#include "Core/Update/Store/StoreEncoding.h"

#include "Core/Analysis/Music/ContentHashOfClip.h"
#include "Core/Analysis/Music/SimilarityFeatures.h"
#include "Core/Formats/XmlTreeCharge.h"
#include "Core/Packets/ExpressionPackets.h"
#include "Core/Packets/NotesPacket.h"

namespace sarnik
{
namespace
{
juce::String utf8 (const std::string& text)
{
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

/** The store's own walk: a clip, its contents, then its inner clips depth first. */
template <typename Visit> void walkClips (const std::vector<Clip>& clips, Visit& visit)
{
    for (const auto& clip : clips)
    {
        // The clip comes before its inner clips; another order would shift the list positions that
        // stand for clips and contents.
        visit (clip);
        walkClips (clip.innerClips, visit);
    }
}

struct Counts
{
    std::size_t outerClips = 0;
    std::size_t notesContents = 0;
};

// Inner clips are left out of the outer count, but their notes contents are counted. An outer clip
// with one notes content and two inner clips with one each gives 1 and 3.
Counts countOf (const Project& project)
{
    Counts counts;
    auto count = [&] (const Clip& clip)
    {
        counts.outerClips += clip.placement != ClipPlacement::inner ? 1 : 0;
        for (const auto& content : clip.contents)
            counts.notesContents += content.kind == ContentKind::notes ? 1 : 0;
    };
    walkClips (project.clips, count);
    return counts;
}
} // namespace

// Compares numbers only: a project with other notes but equal counts also fits, so this does not
// prove that the encoding was made from it.
bool StoreEncoding::fits (const Project& project) const
{
    const auto counts = countOf (project);
    return outerClips.size() == counts.outerClips && notesContents.size() == counts.notesContents
           && analyses.size() == project.clipAnalyses.size() && setKeys.clipLabels.size() == project.clipAnalyses.size()
           && tempoChangeCount == project.tempoChanges.size();
}

// The conditions for adding an entry are those of countOf, so the result fits the project it was
// made from as long as that is not changed.
StoreEncoding encodeStoreRows (const Project& project)
{
    StoreEncoding encoding;
    auto encode = [&] (const Clip& clip)
    {
        if (clip.placement != ClipPlacement::inner)
            encoding.outerClips.push_back (hashOuterClip (clip));
        for (const auto& content : clip.contents)
            if (content.kind == ContentKind::notes)
                encoding.notesContents.push_back (encodeContentPacks (content));
    };
    walkClips (project.clips, encode);
    encoding.analyses.reserve (project.clipAnalyses.size());
    for (const auto& analysis : project.clipAnalyses)
        encoding.analyses.push_back (encodeAnalysisPacks (analysis));
    encoding.tempoPack = encodeTempoPack (project.tempoChanges);
    // Kept beside the pack because a short list of changes leaves the pack empty, and its length
    // could then not be checked.
    encoding.tempoChangeCount = project.tempoChanges.size();
    encoding.setKeys = analysisSetKeys (project);
    return encoding;
}

namespace
{
// An empty text counts as 0. For "abc" the block is 3 bytes, 1 for the terminator and 16 for the
// header, so 20 go to heapBlockBytes.
std::uint64_t errorHeapBytes (const juce::String& error)
{
    // A text of its own beside its counted header.
    return error.isEmpty() ? 0 : heapBlockBytes (error.getNumBytesAsUTF8() + 1 + 16);
}
} // namespace

// Adds the blocks of the lists themselves first, then what each entry holds in turn. A new member
// with heap memory has to be added here too, or the sum falls short.
std::uint64_t storeEncodingHeapBytes (const StoreEncoding& encoding)
{
    auto bytes = listHeapBytes (encoding.outerClips) + listHeapBytes (encoding.notesContents)
                 + listHeapBytes (encoding.analyses) + listHeapBytes (encoding.tempoPack)
                 + listHeapBytes (encoding.setKeys.clipLabels) + textHeapBytes (encoding.setKeys.calcs.key)
                 + listHeapBytes (encoding.setKeys.calcs.calcs);
    for (const auto& clip : encoding.outerClips)
        bytes += textHeapBytes (clip.hash) + errorHeapBytes (clip.error);
    for (const auto& packs : encoding.notesContents)
        bytes += listHeapBytes (packs.notes) + listHeapBytes (packs.expressions) + errorHeapBytes (packs.error);
    for (const auto& packs : encoding.analyses)
        bytes += listHeapBytes (packs.usedNotes) + listHeapBytes (packs.usedExpressions) + textHeapBytes (packs.melody)
                 + textHeapBytes (packs.rhythm) + textHeapBytes (packs.chord) + errorHeapBytes (packs.error);
    for (const auto& labels : encoding.setKeys.clipLabels)
    {
        bytes += textHeapBytes (labels.key) + listHeapBytes (labels.labels);
        for (const auto& label : labels.labels)
            bytes += textHeapBytes (label.label) + textHeapBytes (label.source);
    }
    for (const auto& [name, version] : encoding.setKeys.calcs.calcs)
        bytes += textHeapBytes (name);
    return bytes;
}

// An estimate from the note count alone: 1000 notes give 64000 bytes. A negative count is raised
// to 0 before the cast, which would otherwise turn it into a huge number.
std::uint64_t storeEncodingBytesFor (std::int64_t notes)
{
    // A note packed as it is played and as it sounds, some 20 bytes each.
    return (std::uint64_t) std::max<std::int64_t> (0, notes) * 64;
}

std::vector<std::uint8_t> encodeTempoPack (const std::vector<TempoChangeRow>& changes)
{
    std::vector<std::uint8_t> pack;
    // With fewer than tempoPackFrom changes the pack stays empty, which is not an error.
    if (changes.size() >= tempoPackFrom)
        encodeTempoPacket (changes, pack);
    return pack;
}

ContentPacks encodeContentPacks (const ClipContent& content)
{
    ContentPacks packs;
    // Expressions are tried only once the notes are packed, so the error names the first failure.
    // After a failed expression pack the notes pack is still filled.
    if (const auto error = encodeNotesPacket (content.notes, packs.notes); ! error.empty())
        packs.error = "Noten nicht verpackbar: " + utf8 (error);
    else if (const auto failed = encodeExpressionsPacket (content.notes, packs.expressions); ! failed.empty())
        packs.error = "Notenausdruecke nicht verpackbar: " + utf8 (failed);
    return packs;
}

AnalysisPacks encodeAnalysisPacks (const ClipAnalysis& analysis)
{
    AnalysisPacks packs;
    // Refused sounding notes leave their pack empty without an error; only notes that are there
    // and cannot be packed count as one.
    if (analysis.usedNotes.ok)
        if (const auto error = encodeSoundingNotes (analysis.usedNotes.items, packs.usedNotes); ! error.empty())
        {
            packs.error = "Klingende Noten nicht verpackbar: " + utf8 (error);
            return packs;
        }

    if (analysis.usedExpressions.known)
    {
        // Known expressions need exactly one entry per sounding note. Four notes with three
        // entries, or expressions beside refused notes, end in this error.
        if (! analysis.usedNotes.ok || analysis.usedExpressions.value.notes.size() != analysis.usedNotes.items.size())
        {
            packs.error = "Klingende Ausdruecke passen nicht zu den klingenden Noten";
            return packs;
        }
        if (const auto error = encodeUsedExpressionsPacket (analysis.usedExpressions.value, packs.usedExpressions);
            ! error.empty())
        {
            packs.error = "Klingende Ausdruecke nicht verpackbar: " + utf8 (error);
            return packs;
        }
    }

    // Reached only without an error above, so a failed pack also leaves the three texts empty, as
    // unknown similarity does.
    if (analysis.similarity.known)
    {
        packs.melody = featuresText (analysis.similarity.value.melody);
        packs.rhythm = featuresText (analysis.similarity.value.rhythm);
        packs.chord = featuresText (analysis.similarity.value.chord);
    }
    return packs;
}

OuterClipHash hashOuterClip (const Clip& clip)
{
    OuterClipHash hashed;
    if (const auto error = clipContentHash (clip, hashed.hash); ! error.empty())
        hashed.error = "Inhaltshash nicht zu rechnen: " + utf8 (error);
    return hashed;
}

} // namespace sarnik
