#pragma once

// What the main content keeps of the update checks: the one running check (a new
// one replaces it), whether an automatic check may still show its notice, the about
// state with the server's version, and the declined version ("update_dismissed").
// The window shows the notice and opens the download through the host.

#include "App/Update/UpdateAddresses.h"
#include "App/Update/UpdateCheck.h"

#include <functional>
#include <memory>

namespace sarnik
{
/** The setting with the version of the last notice closed with "Not now". */
inline constexpr const char* updateDismissedKey = "update_dismissed";

/** The about card's update states. */
enum class AboutUpdateState
{
    noResult = 0,
    checking = 1,
    upToDate = 2,
    newer = 3,
    failed = 4
};

/** What the checker asks of the window. */
class UpdateNoticeHost
{
public:
    virtual ~UpdateNoticeHost() = default;
    /** True while the tour shows its example projects or a modal component is active. */
    virtual bool updateNoticeBlocked() = 0;
    /** Shows the notice; done receives true for "Download", false for any other close. */
    virtual void showUpdateNotice (const juce::String& version, const juce::String& currentVersion,
                                   std::function<void (bool download)> done) = 0;
    /** Opens the address in the default web browser. */
    virtual void openAddress (const juce::String& address) = 0;
};

/** The settings and the transports the checker uses; tests hand in their own. */
struct UpdateEnvironment
{
    std::function<juce::String (const juce::String& key)> readSetting;
    std::function<void (const juce::String& key, const juce::String& value)> writeSetting;
    ServiceTransportFactory transports = [] { return makeServiceTransport(); };
    juce::String currentVersion;
};

class UpdateChecker
{
public:
    /** The addresses are composed here, once. The host must outlive the checker. */
    UpdateChecker (UpdateNoticeHost& host, UpdateEnvironment environment);
    ~UpdateChecker();

    using StateCallback = std::function<void (AboutUpdateState state, const juce::String& version)>;

    /** The check after the window appeared: may show the notice. */
    void startAutomaticUpdateCheck();
    /** Starts a check at once, replacing a running one (whose result is dropped). The
        callback runs once with the result unless a later check replaced this one first. A
        manual check never takes the notice away from an automatic one it replaced. */
    void startUpdateCheck (bool automatic, StateCallback callback);
    /** The handling of a result on the message thread. */
    void onUpdateCheckResult (const UpdateCheckResult& result, const StateCallback& callback);

    AboutUpdateState aboutState() const { return state; }
    juce::String serverVersion() const { return version; }
    const ServiceAddresses& addresses() const { return composed; }
    bool isChecking() const { return check != nullptr && check->isRunning(); }

private:
    void showUpdateNotice (const juce::String& serverVersion);
    void dismissUpdateNotice (bool download, const juce::String& serverVersion);

    UpdateNoticeHost& host;
    UpdateEnvironment env;
    ServiceAddresses composed;
    std::unique_ptr<UpdateCheck> check;
    bool noticeAllowed = false;
    AboutUpdateState state = AboutUpdateState::noResult;
    juce::String version;
    /** Tells a notice's answer whether the checker still exists. */
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};
} // namespace sarnik
