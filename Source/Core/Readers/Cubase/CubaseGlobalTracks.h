#pragma once

// The three global tracks of a Cubase archive (tempo, time signature,
// markers), the tail of the MRoot object that names them, and the readers of
// objects known only by their key before the reader has met them.

#include "Core/Readers/Cubase/CubaseArchive.h"

#include <initializer_list>
#include <optional>
#include <string>

namespace sarnik
{

void readCubaseTempoTrack (CubaseArchiveReader& reader, const CubaseObjectHead& head);

/** Record size 16 for "MSignatureTrackEvent", 8 for "TSignatureTrack". */
void readCubaseSignatureTrack (CubaseArchiveReader& reader, const CubaseObjectHead& head, std::uint32_t recordSize);

/** Never throws: a marker that cannot be read counts in unreadMarkers. */
void readCubaseMarker (CubaseArchiveReader& reader, const CubaseObjectHead& head);

/** The rest of MRoot from the end of its MTrackList. */
void readCubaseRootTail (CubaseArchiveReader& reader, const CubaseObjectHead& root, std::uint64_t offset);

/** The class of the object whose length word is at the key, or empty; never throws. */
std::string classNameBeforeObject (CubaseArchiveReader& reader, std::uint64_t key,
                                   std::initializer_list<const char*> candidates);

/** The object of that class whose length word is at the key, as its head; none
    when the key names no such object or its body runs past the limit. */
std::optional<CubaseObjectHead> cubaseObjectAtKey (CubaseArchiveReader& reader, std::uint64_t key,
                                                   const std::string& className);

void readCubaseObjectAtKey (CubaseArchiveReader& reader, std::uint64_t key, const std::string& expected);

/** Reads the track a list slot names by key when it was not read yet; never throws. */
void readCubaseTrackReference (CubaseArchiveReader& reader, std::uint64_t offset);

} // namespace sarnik
