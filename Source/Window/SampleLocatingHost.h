#pragma once

// What the sample locating reaches beyond the library: the open project, its
// players and the project list.

#include "Window/MainContentShared.h"

namespace sarnik
{
class ProjectHost;
class ProjectPlayback;

class SampleLocatingHost : public virtual MainContentShared
{
public:
    virtual ProjectHost& project() = 0;
    virtual ProjectPlayback& playback() = 0;
    /** Reads the project list again and shows the table. */
    virtual bool loadProjectList() = 0;
};
} // namespace sarnik
