#pragma once

// The worker thread of one sample search (the candidates of a locate box, the
// same-folder search after a choice): it runs the search away from the message
// thread and posts the result back there, unless the lookup was deleted first.
//
// The work runs on the lookup's thread and must use only what it captured by
// value. A result that arrives after its lookup is gone is dropped.

#include "Core/Platform/LatestRequestWorker.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace sarnik
{

class SampleChoiceLookup
{
public:
    /** Runs on the message thread once the search is done. */
    using Result = std::function<void()>;
    /** Receives the stop test (true once the lookup is being deleted) and returns
        the result callback; an empty callback posts nothing. */
    using Work = std::function<Result (const std::function<bool()>& shouldStop)>;

    /** Starts the thread at once. */
    explicit SampleChoiceLookup (Work work);

    /** Cancels the posted result, asks the work to stop and waits for it without
        a time limit. */
    ~SampleChoiceLookup();

private:
    LatestRequestWorker<Work, Result> worker;

    JUCE_DECLARE_NON_COPYABLE (SampleChoiceLookup)
};

} // namespace sarnik
