/*
 * Stands in for a sound card: start registers a callback, and pump then runs it block by block on
 * the calling thread into an internal stereo buffer. Stopping, closing, losing or deleting the
 * device detaches the callback and tells it so. The device type keeps a non-owning pointer to the
 * newest device it made.
 */
#include "Audio/OfflineDevice.h"

namespace sarnik
{
OfflineDevice::OfflineDevice() : juce::AudioIODevice ("Offline", "Offline") {}

OfflineDevice::~OfflineDevice()
{
    stop();
    // A later device may have replaced this one, and its entry must stay.
    if (owner != nullptr && owner->current == this)
        owner->current = nullptr;
}

juce::String OfflineDevice::open (const juce::BigInteger&, const juce::BigInteger&, double rate, int size)
{
    sampleRate = rate > 0 ? rate : 48000.0;
    bufferSize = size > 0 ? size : 512;
    output.setSize (2, bufferSize);
    opened = true;
    return {};
}

void OfflineDevice::close()
{
    stop();
    opened = false;
}

void OfflineDevice::start (juce::AudioIODeviceCallback* newCallback)
{
    // Starting again with the running callback neither restarts it nor resets the frame count.
    if (newCallback == nullptr || callback.load() == newCallback)
        return;
    stop();
    pumped = 0;
    // The callback is prepared before it is stored, so pump cannot render through it too early.
    newCallback->audioDeviceAboutToStart (this);
    callback = newCallback;
}

void OfflineDevice::stop()
{
    // The exchange lets only one caller take the callback, so it hears of each stop once.
    if (auto* old = callback.exchange (nullptr))
        old->audioDeviceStopped();
}

void OfflineDevice::lose()
{
    stop();
}

int OfflineDevice::pump (int blocks, const std::function<void (const juce::AudioBuffer<float>&)>& sink)
{
    int run = 0;
    for (; run < blocks; ++run)
    {
        // Read anew for each block, so a stop made from the sink or the callback ends the run
        // early.
        auto* cb = callback.load();
        if (cb == nullptr)
            break;
        output.setSize (2, bufferSize, false, false, true);
        float* channels[2] = { output.getWritePointer (0), output.getWritePointer (1) };
        cb->audioDeviceIOCallbackWithContext (nullptr, 0, channels, 2, bufferSize, {});
        pumped += bufferSize;
        if (sink)
            sink (output);
    }
    return run;
}

OfflineDeviceType::OfflineDeviceType() : juce::AudioIODeviceType ("Offline") {}

juce::StringArray OfflineDeviceType::getDeviceNames (bool wantInputNames) const
{
    if (wantInputNames)
        return {};
    return { "Offline" };
}

int OfflineDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    return ! asInput && device != nullptr ? 0 : -1;
}

juce::AudioIODevice* OfflineDeviceType::createDevice (const juce::String& outputDeviceName, const juce::String&)
{
    if (outputDeviceName.isNotEmpty() && outputDeviceName != "Offline")
        return nullptr;
    auto* made = new OfflineDevice();
    made->owner = this;
    current = made;
    return made;
}

} // namespace sarnik
