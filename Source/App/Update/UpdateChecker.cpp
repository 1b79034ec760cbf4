/*
 * Runs one version check at a time and turns its result into the about state, a log line and,
 * where allowed, a notice. A check started here ends in onUpdateCheckResult, which stores state
 * and version before it shows the notice or runs the callback. The notice's answer then either
 * opens the download or stores the version as declined.
 */
#include "App/Update/UpdateChecker.h"

#include <utility>

namespace sarnik
{
UpdateChecker::UpdateChecker (UpdateNoticeHost& h, UpdateEnvironment environment) : host (h), env (std::move (environment))
{
    const auto read = [this] (const char* key) { return env.readSetting ? env.readSetting (key) : juce::String(); };
    composed = composeServiceAddresses (read (downloadFolderAddressKey), read (productPageAddressKey),
                                        read (privacyPageAddressKey));
}

UpdateChecker::~UpdateChecker()
{
    *alive = false;
}

void UpdateChecker::startAutomaticUpdateCheck()
{
    startUpdateCheck (true, {});
}

void UpdateChecker::startUpdateCheck (bool automatic, StateCallback callback)
{
    // A manual check inherits the permission of an automatic one it replaces; assigning automatic
    // alone would lose that notice.
    noticeAllowed = noticeAllowed || automatic;
    // The old check goes first: its result, should it still come, is dropped.
    check.reset();
    check = std::make_unique<UpdateCheck> (composed.updateAnswer, env.currentVersion,
                                           env.transports ? env.transports() : nullptr,
                                           [this, callback = std::move (callback)] (const UpdateCheckResult& result)
                                           { onUpdateCheckResult (result, callback); });
}

void UpdateChecker::onUpdateCheckResult (const UpdateCheckResult& result, const StateCallback& callback)
{
    // Taken and cleared in one step, so a later manual check does not show a notice on an old
    // permission.
    const bool mayShow = std::exchange (noticeAllowed, false);
    state = result.status == UpdateCheckResult::notNewer ? AboutUpdateState::upToDate
            : result.status == UpdateCheckResult::newer  ? AboutUpdateState::newer
                                                         : AboutUpdateState::failed;
    version = result.status == UpdateCheckResult::failed ? juce::String() : result.version;
    juce::Logger::writeToLog ("Update | server has " + (version.isEmpty() ? juce::String ("nothing readable") : version)
                              + ", this is " + env.currentVersion);
    if (mayShow && result.status == UpdateCheckResult::newer)
        showUpdateNotice (version);
    if (callback)
        callback (state, version);
}

void UpdateChecker::showUpdateNotice (const juce::String& serverVersion)
{
    // Compared as plain text: with "1.5" declined, "1.5" stays quiet and "1.6" is shown.
    if (env.readSetting && env.readSetting (updateDismissedKey) == serverVersion)
        return;
    // A blocked notice is not stored as declined, so a later automatic check can bring it up
    // again.
    if (host.updateNoticeBlocked())
        return;
    host.showUpdateNotice (serverVersion, env.currentVersion,
                           [this, flag = alive, serverVersion] (bool download)
                           {
                               // The notice may be answered after the checker is gone; the shared
                               // flag outlives it and is tested before this is used.
                               if (*flag)
                                   dismissUpdateNotice (download, serverVersion);
                           });
}

void UpdateChecker::dismissUpdateNotice (bool download, const juce::String& serverVersion)
{
    if (download)
        host.openAddress (composed.download);
    else if (env.writeSetting)
        env.writeSetting (updateDismissedKey, serverVersion);
}
} // namespace sarnik
