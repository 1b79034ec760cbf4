#include "App/ProjectView/ProjectViewLoad.h"

#include "App/ProjectDetail/ArrangementExtras.h"
#include "App/ProjectDetail/ArrangementPlayback.h"
#include "App/ProjectDetail/DetailLoad.h"
#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Database/SarnikDatabase.h"
#include "Core/Platform/MessageDispatch.h"

#include <exception>
#include <mutex>

namespace sarnik
{

struct ProjectViewLoad::Shared
{
    std::mutex lock;
    /** Raised for every request; a result carries the ticket it was read for. */
    std::uint64_t ticket = 0;
    /** The ticket whose result is still awaited, 0 when none. */
    std::uint64_t awaited = 0;
    juce::String awaitedUid;
    /** The request the worker has not taken yet. */
    bool queued = false;
    juce::String queuedUid;
    std::int64_t queuedId = 0;
    double queuedAtMs = 0.0;
    Delivery deliver;
};

class ProjectViewLoad::Worker : public juce::Thread
{
public:
    Worker (const juce::File& file, std::shared_ptr<Shared> state)
        : juce::Thread ("ProjectViewLoad"), databaseFile (file), shared (std::move (state))
    {
    }

    void run() override
    {
        while (!threadShouldExit())
        {
            juce::String uid;
            std::int64_t projectId = 0;
            std::uint64_t ticket = 0;
            double askedAt = 0.0;
            {
                std::lock_guard<std::mutex> hold (shared->lock);
                if (shared->queued)
                {
                    shared->queued = false;
                    uid = shared->queuedUid;
                    projectId = shared->queuedId;
                    ticket = shared->ticket;
                    askedAt = shared->queuedAtMs;
                }
            }
            if (ticket == 0)
            {
                wake.wait (-1);
                continue;
            }

            ProjectViewResult result;
            if (!opened && !(opened = db.open (databaseFile, SarnikDatabase::readerConnection)))
            {
                result.uid = uid;
                result.projectId = projectId;
                result.error = db.lastError();
            }
            else
            {
                // A project too large for the memory left fails like a failed read.
                try
                {
                    result = readProject (db, uid, projectId);
                }
                catch (const std::exception& failure)
                {
                    result = {};
                    result.uid = uid;
                    result.projectId = projectId;
                    result.error = "Projektansicht nicht geladen: " + juce::String (failure.what());
                }
            }
            result.elapsedMs = juce::Time::getMillisecondCounterHiRes() - askedAt;

            // The model may be large: when nobody waits for it any more it is
            // freed here rather than on the message thread.
            std::weak_ptr<Shared> weak = shared;
            auto held = std::make_shared<ProjectViewResult> (std::move (result));
            {
                std::lock_guard<std::mutex> hold (shared->lock);
                if (shared->awaited != ticket)
                    continue;
            }
            platform::postToMessageThread ([weak, ticket, held]() mutable {
                auto state = weak.lock();
                if (state == nullptr)
                    return;
                {
                    std::lock_guard<std::mutex> hold (state->lock);
                    if (state->awaited != ticket)
                        return;
                    state->awaited = 0;
                    state->awaitedUid.clear();
                }
                if (state->deliver)
                    state->deliver (std::move (*held));
            });
        }
    }

    void notify() { wake.signal(); }

private:
    juce::File databaseFile;
    std::shared_ptr<Shared> shared;
    SarnikDatabase db;
    bool opened = false;
    juce::WaitableEvent wake;
};

ProjectViewLoad::ProjectViewLoad (const juce::File& databaseFile, Delivery onLoaded) : shared (std::make_shared<Shared>())
{
    shared->deliver = std::move (onLoaded);
    worker = std::make_unique<Worker> (databaseFile, shared);
    worker->startThread();
}

ProjectViewLoad::~ProjectViewLoad()
{
    {
        std::lock_guard<std::mutex> hold (shared->lock);
        shared->awaited = 0;
        shared->queued = false;
        shared->deliver = nullptr;
    }
    worker->signalThreadShouldExit();
    worker->notify();
    worker->stopThread (-1);
}

void ProjectViewLoad::load (const juce::String& uid, std::int64_t projectId)
{
    {
        std::lock_guard<std::mutex> hold (shared->lock);
        shared->awaited = ++shared->ticket;
        shared->awaitedUid = uid;
        shared->queued = true;
        shared->queuedUid = uid;
        shared->queuedId = projectId;
        shared->queuedAtMs = juce::Time::getMillisecondCounterHiRes();
    }
    worker->notify();
}

void ProjectViewLoad::cancel()
{
    std::lock_guard<std::mutex> hold (shared->lock);
    shared->awaited = 0;
    shared->awaitedUid.clear();
    shared->queued = false;
}

bool ProjectViewLoad::isLoading() const
{
    std::lock_guard<std::mutex> hold (shared->lock);
    return shared->awaited != 0;
}

juce::String ProjectViewLoad::loadingUid() const
{
    std::lock_guard<std::mutex> hold (shared->lock);
    return shared->awaitedUid;
}

ProjectViewResult ProjectViewLoad::readProject (SarnikDatabase& db, const juce::String& uid, std::int64_t projectId)
{
    ProjectViewResult result;
    result.uid = uid;
    result.projectId = projectId;

    auto data = std::make_shared<ProjectDetailData>();
    const auto read = loadProjectDetailData (db, projectId, *data, projectViewNoteLimit);
    if (read.failed())
    {
        result.error = read.getErrorMessage();
        return result;
    }

    flagMissingSampleFiles (*data);
    auto details = std::make_shared<ProjectDetails>();
    details->build (*data);
    result.miniArrangement = buildMiniArrangement (details->arrangement);

    const std::string tempo = data->tempo.value_or (std::string());
    readArrangementWaveSlices (db, projectId, tempo, data->tempoAutomated, *details);

    std::vector<TempoChangeRow> changes;
    bool recorded = false;
    result.tempoError = readTempoChangesChecked (db, projectId, changes, recorded);
    const auto bpm = positiveNumber (tempo);
    if (result.tempoError.isEmpty() && recorded && bpm.known)
        result.tempoMap = buildTempoMap (bpm.value, changes);
    result.tempoRecorded = result.tempoError.isEmpty() && recorded;
    result.tempoChanges = std::move (changes);

    result.data = std::move (data);
    result.details = std::move (details);
    return result;
}

} // namespace sarnik
