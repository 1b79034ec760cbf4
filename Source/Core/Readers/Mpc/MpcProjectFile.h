#pragma once

// The XML files of an MPC 2 project: the project file (".xpj") and the list of
// sequences and songs ("All Sequences & Songs.xal"), and the record that joins
// them with the bytes of the sequence and program files for the conversion,
// whether the project lies in a folder or in an ".xpa" archive.

#include "Core/Readers/Mpc/MpcInserts.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** One to six digits 0 to 9 as their value; -1 for any other text or none. */
std::int32_t mpcSmallDecimal (const std::string* text);

struct MpcProjectFile
{
    std::string fileVersion;
    std::string applicationVersion;
    std::vector<std::string> fileList;
    std::optional<std::string> masterTempoEnabled;
    std::optional<std::string> masterTempoValue;
    /** Submix number above 0 to its program name. */
    std::map<std::int32_t, std::string> submixPrograms;
    /** The program name of every mixer element with inserts, and its inserts. */
    std::vector<std::pair<std::string, std::vector<MpcInsert>>> mixerChannels;
};

struct MpcProjectFileRead
{
    std::optional<MpcProjectFile> project;
    std::string error;
    bool isMpc3 = false;
};

struct MpcSequenceEntry
{
    std::int32_t number = -1;
    bool active = false;
    std::string name;
};

struct MpcSongStep
{
    /** 0-based: it names the sequence numbered sequenceIndex + 1; -1 when unreadable. */
    std::int32_t sequenceIndex = -1;
    std::int32_t repeat = -1;
};

struct MpcSong
{
    std::string name;
    std::string tempoIgnore;
    std::vector<MpcSongStep> steps;
};

struct MpcSequenceList
{
    std::vector<MpcSequenceEntry> sequences;
    std::vector<MpcSong> songs;
};

struct MpcSequenceListRead
{
    std::optional<MpcSequenceList> list;
    std::string error;
};

struct MpcProjectInput
{
    MpcProjectFile file;
    std::vector<MpcSequenceEntry> sequences;
    std::vector<MpcSong> songs;
    std::map<std::int32_t, std::vector<std::uint8_t>> sequenceFiles;
    std::map<std::string, std::vector<std::uint8_t>> programFiles;
    /** The folder that holds the project file or the archive, "/" separated. */
    std::string projectFolder;
    /** Sequences whose file is there but could not be read. */
    std::set<std::int32_t> unreadableSequenceNumbers;
};

/** Gzip's two leading bytes mark an MPC 3 project, whatever follows. */
MpcProjectFileRead readMpcProjectXml (const void* bytes, std::size_t length);

MpcSequenceListRead readMpcSequenceList (const void* bytes, std::size_t length);

/** The number of a sequence file name ("007.sxq" is 7), or none for any other name. */
std::optional<std::int32_t> mpcSequenceFileNumber (std::string_view fileName);

/** The file name's extension is ".xpm", letter case ignored. */
bool isMpcProgramFileName (std::string_view fileName);

} // namespace sarnik
