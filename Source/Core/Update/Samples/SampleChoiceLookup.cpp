#include "Core/Update/Samples/SampleChoiceLookup.h"

#include "Core/Platform/MessageDispatch.h"

namespace sarnik
{

SampleChoiceLookup::SampleChoiceLookup (Work searchWork)
    : juce::Thread ("Sarnik-SampleChoiceLookup"), work (std::move (searchWork))
{
    startThread();
}

SampleChoiceLookup::~SampleChoiceLookup()
{
    // Set before the thread is stopped: a result already posted finds it set
    // when it is delivered, however late.
    cancelled->exchange (true);
    signalThreadShouldExit();
    stopThread (-1);
}

void SampleChoiceLookup::run()
{
    if (work == nullptr)
        return;

    auto result = work ([this] { return threadShouldExit(); });
    if (threadShouldExit() || result == nullptr)
        return;

    platform::postToMessageThread (
        [flag = cancelled, callback = std::move (result)]
        {
            if (!flag->load())
                callback();
        });
}

} // namespace sarnik
