#pragma once

// The pure work of one store, which needs no database: the packets, feature
// texts and content hashes its rows carry. The library update does it beside the
// read of the project, before it queues the store, so that the one writer thread only
// binds and steps; a store given none does it itself, to the same bytes.
// Every failure is kept as the text the store ends with when it reaches the row.

#include "Core/Database/AnalysisRows.h"
#include "Core/Model/Project.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sarnik
{

/** The packets of one notes content; error empty when both were packed. */
struct ContentPacks
{
    std::vector<std::uint8_t> notes;
    std::vector<std::uint8_t> expressions;
    juce::String error;
};

/** The blobs and feature texts of one clip analysis row. */
struct AnalysisPacks
{
    std::vector<std::uint8_t> usedNotes;
    std::vector<std::uint8_t> usedExpressions;
    std::string melody;
    std::string rhythm;
    std::string chord;
    juce::String error;
};

/** The content hash of one outer clip. */
struct OuterClipHash
{
    std::string hash;
    juce::String error;
};

/** A tempo course of at least this many changes is stored as one packed row. */
inline constexpr std::size_t tempoPackFrom = 1024;

struct StoreEncoding
{
    /** Every outer clip, in writing order (depth first, as the store walks the clips). */
    std::vector<OuterClipHash> outerClips;
    /** Every notes content, in writing order. */
    std::vector<ContentPacks> notesContents;
    /** One per clip analysis row of the project. */
    std::vector<AnalysisPacks> analyses;
    /** The tempo changes' packet (encodeTempoPacket); empty when they go into rows: fewer
        than tempoPackFrom, or a course the packet refuses, whose rows then fail alike. */
    std::vector<std::uint8_t> tempoPack;
    std::size_t tempoChangeCount = 0;
    /** The keys of the shared label and calculation sets the store names. */
    AnalysisSetKeys setKeys;

    /** Whether it has one entry for every outer clip, notes content and analysis row of the
        project (and a label set key for every analysis row), and was made for as many tempo
        changes. */
    bool fits (const Project& project) const;
};

StoreEncoding encodeStoreRows (const Project& project);

/** What the encoding's packets, texts and lists take, at the room they hold. */
std::uint64_t storeEncodingHeapBytes (const StoreEncoding& encoding);

/** What the encoding of a project of that many notes is held at before it is made. */
std::uint64_t storeEncodingBytesFor (std::int64_t notes);

/** The tempo changes' packet when they are stored packed, else empty. */
std::vector<std::uint8_t> encodeTempoPack (const std::vector<TempoChangeRow>& changes);

ContentPacks encodeContentPacks (const ClipContent& content);
AnalysisPacks encodeAnalysisPacks (const ClipAnalysis& analysis);
OuterClipHash hashOuterClip (const Clip& clip);

} // namespace sarnik
