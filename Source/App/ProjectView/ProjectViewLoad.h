#pragma once

// The project view's load, off the message thread: a worker with its own
// read-only connection reads the detail data, builds the detail model, its
// mini arrangement, wave slices and tempo map, and posts the finished result
// to the message thread. Only the newest request counts: a request that is
// still queued when another comes is dropped unread, and a result for a
// project that is no longer asked for is dropped on arrival.

#include "Core/Database/Queries/ProjectDetail/DetailData.h"
#include "App/ProjectDetail/Pictures.h"
#include "App/ProjectDetail/ProjectDetails.h"
#include "Core/Analysis/Music/TempoMap.h"
#include "Core/Database/SarnikDatabase.h"
#include "Core/Platform/LatestRequestWorker.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace sarnik
{

/** Everything the project view shows of one project, ready to hand to the views. */
struct ProjectViewResult
{
    juce::String uid;
    std::int64_t projectId = 0;
    /** Empty after a successful read; otherwise the read's error text, and the
        model below is empty. */
    juce::String error;
    std::shared_ptr<ProjectDetailData> data;
    std::shared_ptr<ProjectDetails> details;
    std::shared_ptr<const MiniArrangementView> miniArrangement;
    /** Empty and invalid when the tempo changes were not recorded or the project has no tempo. */
    TempoMap tempoMap;
    /** The tempo changes as read, and whether the calculation that wrote them is the current one. */
    std::vector<TempoChangeRow> tempoChanges;
    bool tempoRecorded = false;
    /** The tempo changes' error text; the view is still shown without a tempo map. */
    juce::String tempoError;
    /** Milliseconds from the request to the finished model on the worker. */
    double elapsedMs = 0.0;
};

class ProjectViewLoad
{
public:
    using Delivery = std::function<void (ProjectViewResult&&)>;

    /** Starts the worker; results are delivered on the message thread (through
        postToMessageThread), only while this object lives. */
    ProjectViewLoad (const juce::File& databaseFile, Delivery onLoaded);
    /** Waits for a read that runs; nothing is delivered afterwards. */
    ~ProjectViewLoad();

    /** Asks for the project; every earlier request is dropped. Message thread. */
    void load (const juce::String& uid, std::int64_t projectId);
    /** Drops the request in flight, if any: nothing more is delivered for it. */
    void cancel();
    /** A request is in flight and its result has not been delivered yet. */
    bool isLoading() const;
    /** The uid of the request in flight, empty when none. */
    juce::String loadingUid() const;

    /** The reading that the worker does for one request, on its connection. */
    static ProjectViewResult readProject (SarnikDatabase& db, const juce::String& uid, std::int64_t projectId);

private:
    struct Request
    {
        juce::String uid;
        std::int64_t projectId = 0;
        double askedAtMs = 0.0;
    };
    using Worker = LatestRequestWorker<Request, ProjectViewResult>;

    /** Message thread only: the uid of the last request while the worker awaits its answer. */
    juce::String awaitedUid;
    std::unique_ptr<Worker> worker;
};

} // namespace sarnik
