#pragma once

// The three layers of Digital Performer audio: audio file entries (the file's
// name, two further texts and its sample rate), soundbites (a named stretch of
// sample frames of one audio file, with a 16-byte id) and audio event sections
// (events on one audio track, each placing a soundbite by its id at a time).
// Classic files (version 0xD5 and above) and version-12 files use the same
// structures with a kind byte of 6 and 11.

#include "Core/Readers/DigitalPerformer/DpBasics.h"
#include "Core/Readers/DigitalPerformer/DpProject.h"
#include "Core/Readers/DigitalPerformer/DpVersion12.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sarnik
{

struct DpAudioFileEntry
{
    std::size_t offset = 0;
    std::string fileName;
    std::string fileText18;
    std::string fileText19;
    std::uint32_t sampleRate = 0;
};

struct DpSoundbiteEntry
{
    std::size_t offset = 0;
    std::size_t audioFile = 0;
    std::uint64_t firstFrame = 0;
    std::uint64_t endFrame = 0;
    std::uint32_t sampleRate = 0;
    std::string name;
    std::array<std::uint8_t, 16> id {};
};

/** The soundbites of a project with the first index of every id. */
struct DpSoundbiteList
{
    std::vector<DpSoundbiteEntry> entries;
    std::map<std::array<std::uint8_t, 16>, std::size_t> firstById;
};

/** The audio file entries beside the soundbites, in file order. */
std::vector<DpAudioFileEntry> findDpAudioFiles (const DpBytes& bytes, std::uint8_t kind, bool classic,
                                                DpWorkBudget& budget);

DpSoundbiteList findDpSoundbites (const DpBytes& bytes, const std::vector<DpAudioFileEntry>& audioFiles,
                                  std::uint8_t kind, DpWorkBudget& budget);

/** Appends the events of one section to the project's audioEvents, counting
    into its unreadableAudioSections and unreadableSoundbites. */
void readDpAudioEvents (const DpBytes& bytes, std::size_t sectionStart, std::size_t sectionEnd,
                        std::uint64_t audioTrack, const DpSoundbiteList& soundbites, DigitalPerformerProject& project,
                        DpWorkBudget& budget);

/** One DpSoundbite of the project per soundbite entry, in order. */
void addDpSoundbites (const DpSoundbiteList& soundbites, const std::vector<DpAudioFileEntry>& audioFiles,
                      DigitalPerformerProject& project);

/** The audio of a version-12 file, from the conductor track on. */
void readDpVersion12Audio (const DpBytes& bytes, const std::vector<DpTrackSpan>& tracks,
                           DigitalPerformerProject& project, DpWorkBudget& budget);

} // namespace sarnik
