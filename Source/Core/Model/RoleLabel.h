#pragma once

// A role label of a clip or sample ("drums", "bass", "pad", ...) with the
// source of its evidence ("clip_name", "track_name", "folder_name",
// "file_name", "folder_path", "notes", "key_layout").

#include <string>

namespace sarnik
{

struct RoleLabel
{
    std::string label;
    std::string source;
};

} // namespace sarnik
