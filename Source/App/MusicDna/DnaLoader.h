#pragma once

// Computes the Music DNA off the message thread. Each request carries a
// generation and a filter; the loader keeps the last library it built and
// rebuilds it only after a reload request, so a filter change costs only the
// figures. Results reach the callback on the message thread; a build that a
// newer reload overtook produces nothing.

#include "App/MusicDna/DnaFigures.h"
#include "Core/Database/SarnikDatabase.h"

#include <atomic>
#include <memory>
#include <optional>

namespace sarnik
{

struct DnaLoadResult
{
    int generation = 0;
    std::shared_ptr<DnaFigures> figures;
    juce::String error;
};

class DnaLoader : public juce::Thread
{
public:
    using ResultCallback = std::function<void (int, std::shared_ptr<DnaFigures>, const juce::String&)>;

    DnaLoader (const juce::File& databaseFile, ResultCallback callback);
    ~DnaLoader() override;

    void requestReload (int generation, const DnaFilter& filter);
    void requestFilter (int generation, const DnaFilter& filter);

    void run() override;
    std::optional<DnaLoadResult> loadOnce();

    /** Called on the loader thread right after a library build, before it is judged; tests hold it there. */
    std::function<void()> afterBuildHook;

private:
    void storeRequest (int generation, const DnaFilter& filter, bool stale);
    void wake();
    bool isBuildCancelled (int generation) const;

    juce::File databaseFile;
    ResultCallback resultCallback;
    juce::CriticalSection lock;
    SarnikDatabase connection;
    bool connectionOpen = false;

    int requestGeneration = 0;
    DnaFilter requestedFilter;
    bool pending = false;
    std::atomic<int> libraryGeneration { 0 };

    std::shared_ptr<DnaLibrary> cachedLibrary;
    int cachedGeneration = 0;

    JUCE_DECLARE_NON_COPYABLE (DnaLoader)
};

} // namespace sarnik
