#pragma once

// Four more figures per song of the filter for the description request, read
// from the clips, markers, clip labels and tracks of each song's representative
// project: the arrangement length in bars, the song parts, the instrument types
// and the kinds of tracks. A job of its own reads them on its own connection.

#include "App/MusicDna/DnaFigures.h"
#include "Core/Database/SarnikDatabase.h"

#include <atomic>
#include <memory>
#include <set>

namespace sarnik
{

struct DnaSongExtras
{
    std::optional<double> arrangementBars;
    bool hasMarkers = false;
    bool hasSections = false;
    bool orderUnknown = false;
    std::vector<std::string> parts;
    std::set<std::string> instrumentTypes;
    std::int32_t noteTracks = 0;
    std::int32_t audioTracks = 0;
};

juce::String computeDnaExtras (SarnikDatabase& db, const std::vector<DnaSongRow>& rows, std::vector<DnaSongExtras>& extras,
                               const std::function<bool()>& stopRequested);

/** Bars of a length in quarter notes under a NUM/DEN signature; none without a usable signature. */
std::optional<double> barsFromBeats (double beats, const std::string& timeSignature);

class DnaExtrasJob : public juce::Thread
{
public:
    using Callback = std::function<void (std::vector<DnaSongExtras>, juce::String)>;

    /** Starts the thread at once. */
    DnaExtrasJob (const juce::File& databaseFile, std::vector<DnaSongRow> rows, Callback callback);
    /** After it returns the callback is never called. */
    ~DnaExtrasJob() override;

    void run() override;

private:
    juce::File databaseFile;
    std::vector<DnaSongRow> rows;
    Callback callback;
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>> (false);
    juce::CriticalSection lock;
    SarnikDatabase connection;
    bool connectionOpen = false;

    JUCE_DECLARE_NON_COPYABLE (DnaExtrasJob)
};

} // namespace sarnik
