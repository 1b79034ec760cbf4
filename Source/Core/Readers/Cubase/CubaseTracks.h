#pragma once

// The arrangement of a Cubase archive: PArrangement, MRoot and the track list,
// folders and track-like objects with their list nodes and fields, MIDI parts
// with their notes and controller events (a part that several events name is
// read once and shared), and the dispatcher that hands every object to the
// reader of its class and counts the ones passed over. Track objects may nest
// 64 deep.

#include "Core/Readers/Cubase/CubaseArchive.h"

#include <optional>

namespace sarnik
{

void readCubaseArrangement (CubaseArchiveReader& reader);

void dispatchCubaseObject (CubaseArchiveReader& reader, const CubaseObjectHead& head, CubaseTrack* parent);

/** True for a list node of kind 1 that is not the MTrackList (linear time). */
bool readListNode (CubaseArchiveReader& reader, const CubaseObjectHead& list, CubaseTrack* parent);

void readCubaseTracks (CubaseArchiveReader& reader, const CubaseObjectHead& head);

std::optional<CubaseObjectHead> readTrackFields (CubaseArchiveReader& reader, const CubaseObjectHead& track,
                                                 std::uint64_t offset, std::optional<std::int32_t> folder,
                                                 bool wantsTrailing);

CubaseMidiPart readCubaseMidiPart (CubaseArchiveReader& reader, const CubaseObjectHead& event);

} // namespace sarnik
