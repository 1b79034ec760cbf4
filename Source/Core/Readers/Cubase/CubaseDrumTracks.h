#pragma once

// The drum patterns of Cubase tracks: the value trees of their MPatternEvent
// objects and the track's FAttributes tree found by where it ends, handed to
// the drum-pattern converter, with counts of what could not be read.

#include "Core/Readers/Cubase/CubaseArchive.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

/** One named value of a stored value tree. */
struct CubaseAttributeNode
{
    std::string name;
    /** 0 integer, 1 the 8 raw bytes of a stored type 4, 2 text, 3 list. */
    std::int32_t kind = 3;
    std::int64_t integer = 0;
    std::uint64_t real = 0;
    std::string text;
    std::vector<CubaseAttributeNode> children;
};

/** Moves the node to the end of the list. */
void appendAttributeNode (std::vector<CubaseAttributeNode>& list, CubaseAttributeNode&& node);

/** A list node read from the offset, which it moves past the tree; failures
    are "Drum pattern byte " + offset + what is wrong. */
CubaseAttributeNode parseCubaseValueTree (CubaseArchiveReader& reader, std::uint64_t& offset, std::uint64_t limit);

struct CubaseDrumConversion
{
    std::vector<CubaseMidiPart> parts;
    std::int32_t unreadPatterns = 0;
    std::int32_t invalidNotes = 0;
};

/** Drum patterns are not turned into parts yet: every pattern counts as unread. */
CubaseDrumConversion convertCubaseDrumPatterns (const CubaseAttributeNode& trackAttributes,
                                                const std::vector<CubaseAttributeNode>& patterns);

void readCubaseDrumTrack (CubaseArchiveReader& reader, const CubaseObjectHead& track, std::uint64_t lowerBound,
                          CubaseTrack& target);

std::optional<CubaseAttributeNode> readDrumTrackAttributes (CubaseArchiveReader& reader, const CubaseObjectHead& track,
                                                            std::uint64_t lowerBound);

struct CubaseObjectEnding
{
    std::uint64_t objectStart = 0;
    std::uint64_t payloadStart = 0;
};

/** The objects of the class whose payload ends exactly at the end, nearest first. */
std::vector<CubaseObjectEnding> findObjectsEndingAt (CubaseArchiveReader& reader, const std::string& className,
                                                     std::uint64_t lowerBound, std::uint64_t end);

} // namespace sarnik
