#pragma once

// The note lists of a Maschine archive: the event classes and the first list,
// whose events carry their classes' named headers, and every later list at a
// position the caller names.

#include "Core/Readers/Maschine/MaschineArchive.h"
#include "Core/Readers/Maschine/MaschineRecords.h"

namespace sarnik::maschine
{

EventClassTable locateEventClasses (ArchiveView view);
/** The class of the file reference inside an audio module; never throws. */
std::optional<std::int64_t> findAudioModuleFileClass (ArchiveView view);
NoteListRecord readFirstNoteList (ArchiveView view, std::uint32_t version, const EventClassTable& table);
/** Never throws: a failure only clears ok. */
NoteListRecord readNoteList (ArchiveView view, std::uint64_t position, std::uint32_t version,
                             const EventClassTable& table);

} // namespace sarnik::maschine
