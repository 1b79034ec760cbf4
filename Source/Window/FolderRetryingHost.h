#pragma once

// What the folder retry reaches beyond the library: the result box of a read.

#include "Core/Update/Scan/LibraryUpdate.h"
#include "Window/MainContentShared.h"

namespace sarnik
{
class FolderRetryingHost : public virtual MainContentShared
{
public:
    virtual bool canShowReadResult() = 0;
    virtual bool showReadResult (LibraryUpdateBoxState state, const LibraryUpdateBoxContent& content) = 0;
};
} // namespace sarnik
