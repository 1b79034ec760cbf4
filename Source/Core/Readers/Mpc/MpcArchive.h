#pragma once

// An MPC 2 project packed into one ".xpa" zip: the top-level project file,
// its data folder written with "\" separators, the sequence and program files
// below it. Listed once; everything unpacked counts against one budget.

#include "Core/Readers/Mpc/MpcProjectFile.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace sarnik
{

class UnpackBudget;

struct MpcArchiveRead
{
    std::optional<MpcProjectInput> project;
    /** Entries whose names end with ".wav", letter case ignored, anywhere in the archive. */
    std::int64_t wavEntryCount = 0;
    std::string error;
};

MpcArchiveRead readMpcArchive (const void* bytes, std::size_t length, const std::string& projectFolder,
                               UnpackBudget& budget);

} // namespace sarnik
