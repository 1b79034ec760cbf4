#pragma once

// The archive of one DAWproject export while its document is built: the zip
// entries added so far, which sample file went in under which name, so a
// sample that several clips use is stored once, and the note lists that
// project.xml holds as text beside its tree.

#include "Core/Formats/XmlElementText.h"
#include "Core/Formats/ZipArchiveWriter.h"

#include <cstdint>
#include <map>
#include <string>

namespace sarnik
{

/** The content size from which a DAWproject archive is written in the Zip64 form. */
constexpr std::int64_t dawprojectZipThreshold = 3500000000;

struct DawprojectArchive
{
    explicit DawprojectArchive (std::int64_t zipThreshold = dawprojectZipThreshold) : zip (zipThreshold) {}

    ZipArchiveWriter zip;
    /** Sample file path to the entry name it was stored under. */
    std::map<std::string, std::string> samples;
    XmlListTexts lists;
};

} // namespace sarnik
