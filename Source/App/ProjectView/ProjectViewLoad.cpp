/*
 * Turns a request for one project into a finished ProjectViewResult on a worker and hands it to
 * the owner's callback. load() submits the request stamped with its time; the worker's job passes
 * it to one long-lived Reader, which calls readProject(), and a second lambda forwards the result.
 * A failed open, a failed read or an exception while reading comes back as text in the result's
 * error. awaitedUid stays outside the worker so that loadingUid() can name the request.
 */
#include "App/ProjectView/ProjectViewLoad.h"

#include "App/ProjectDetail/ArrangementExtras.h"
#include "App/ProjectDetail/ArrangementPlayerInput.h"
#include "App/ProjectDetail/StoredPluginStates.h"
#include "Core/Database/Queries/ProjectLoader.h"
#include "Core/Database/Queries/ProjectDetail/DetailLoad.h"
#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Database/SarnikDatabase.h"

#include <exception>

namespace sarnik
{

namespace
{
/** The worker's own read-only connection, opened at its first request. */
struct Reader
{
    juce::File databaseFile;
    SarnikDatabase db;
    bool opened = false;

    ProjectViewResult read (const juce::String& uid, std::int64_t projectId)
    {
        ProjectViewResult result;
        // A failed open leaves opened false, so the next request tries again; after a success the
        // open call is skipped.
        if (!opened && !(opened = db.open (databaseFile, SarnikDatabase::readerConnection)))
        {
            result.uid = uid;
            result.projectId = projectId;
            result.error = db.lastError();
            return result;
        }
        // A project too large for the memory left fails like a failed read.
        try
        {
            return ProjectViewLoad::readProject (db, uid, projectId);
        }
        catch (const std::exception& failure)
        {
            result = {};
            // What readProject() had filled in is lost with the exception, so the answer is
            // labelled again here.
            result.uid = uid;
            result.projectId = projectId;
            result.error = "Projektansicht nicht geladen: " + juce::String (failure.what());
        }
        return result;
    }
};
} // namespace

ProjectViewLoad::ProjectViewLoad (const juce::File& databaseFile, Delivery onLoaded)
{
    // The job lambda shares ownership of the Reader, which keeps the connection open from one
    // request to the next.
    auto reader = std::make_shared<Reader>();
    reader->databaseFile = databaseFile;
    // The model may be large: an answer nobody waits for any more is freed on the worker.
    worker = std::make_unique<Worker> (
        "ProjectViewLoad",
        [reader] (Request& request, const Worker::StopTest&) -> std::optional<ProjectViewResult>
        {
            auto result = reader->read (request.uid, request.projectId);
            // Counted from load(), so time spent queued is included: asked at 1000 ms and finished
            // at 1250 ms gives 250.
            result.elapsedMs = juce::Time::getMillisecondCounterHiRes() - request.askedAtMs;
            return result;
        },
        [deliver = std::move (onLoaded)] (ProjectViewResult&& result)
        {
            if (deliver)
                deliver (std::move (result));
        });
}

ProjectViewLoad::~ProjectViewLoad() = default;

void ProjectViewLoad::load (const juce::String& uid, std::int64_t projectId)
{
    awaitedUid = uid;
    worker->submit ({uid, projectId, juce::Time::getMillisecondCounterHiRes()});
}

void ProjectViewLoad::cancel()
{
    worker->cancel();
}

bool ProjectViewLoad::isLoading() const
{
    return worker->isAwaiting();
}

juce::String ProjectViewLoad::loadingUid() const
{
    // cancel() leaves awaitedUid as it was, so the worker has to be asked first or a dropped uid
    // would be returned.
    return worker->isAwaiting() ? awaitedUid : juce::String();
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

    // Must come before build(), so that the model is made from data that already carries the
    // flags.
    flagMissingSampleFiles (*data);
    auto details = std::make_shared<ProjectDetails>();
    details->build (*data);
    // The "Preset" badges say what the file kept for each plugin, as a preview will find it.
    if (Project source; ! data->devices.empty() && loadProjectSource (db, projectId, source))
        details->setStoredStates (storedPluginStates (source, data->devices, data->tracks));
    result.miniArrangement = buildMiniArrangement (details->arrangement);

    const std::string tempo = data->tempo.value_or (std::string());
    readArrangementWaveSlices (db, projectId, tempo, data->tempoAutomated, *details);

    std::vector<TempoChangeRow> changes;
    bool recorded = false;
    result.tempoError = readTempoChangesChecked (db, projectId, changes, recorded);
    const auto bpm = positiveNumber (tempo);
    // The map needs an error-free read, recorded changes and a known tempo; otherwise it stays
    // default. tempoRecorded does not depend on the tempo, so it can be true without a map.
    if (result.tempoError.isEmpty() && recorded && bpm.known)
        result.tempoMap = buildTempoMap (bpm.value, changes);
    result.tempoRecorded = result.tempoError.isEmpty() && recorded;
    result.tempoChanges = std::move (changes);

    // Moved out last because the steps above still use both. After a failed read they are null, so
    // check error first.
    result.data = std::move (data);
    result.details = std::move (details);
    return result;
}

} // namespace sarnik
