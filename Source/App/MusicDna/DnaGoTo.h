#pragma once

// Which instruments and which effects the user reaches for: per plugin or
// workstation device, the songs of the filter that use it, the leader and its
// spread over the periods. Pure computation over the cached library.

#include "App/MusicDna/DnaSongs.h"

#include <map>

namespace sarnik
{

struct DnaGoToEntry
{
    std::string text;
    std::int64_t songs = 0;
    /** One count per period; empty when there are no periods. */
    std::vector<std::int64_t> perPeriod;
};

struct DnaGoToGroup
{
    std::string name;
    std::vector<DnaGoToEntry> entries;
};

struct DnaGoToFigure
{
    std::string title;
    std::string value = "-";
    std::int64_t topCount = 0;
    std::int64_t readableSongs = 0;
    std::vector<std::string> runnersUp;
    std::vector<DnaGoToGroup> groups;
};

struct DnaGoToFigures
{
    /** Instruments first, effects second. */
    std::vector<DnaGoToFigure> figures;
    std::int64_t songsWithoutReadablePlugins = 0;
};

DnaGoToFigures goToFigures (const std::vector<DnaDeviceRow>& devices, const std::vector<DnaProject>& projects,
                            const std::vector<DnaSong>& songs, const std::optional<std::int64_t>& firstImportDate,
                            const std::vector<DnaPeriod>& periods);

DnaGoToFigure goToFigure (const std::string& role, const std::string& title, const std::vector<DnaDeviceRow>& devices,
                          const std::vector<DnaProject>& projects, const std::vector<DnaSong>& songs,
                          const std::optional<std::int64_t>& firstImportDate, const std::vector<DnaPeriod>& periods);

DnaGoToGroup goToGroup (const std::string& name, std::map<std::string, DnaGoToEntry>& entries);

} // namespace sarnik
