#pragma once

// The preview of a plugin's sound. Plugins are not hosted yet, so nothing ever
// plays and stopping has nothing to do; callers already stop it where they must.

namespace sarnik
{
class PreviewPlayback
{
public:
    void stop() {}
};
} // namespace sarnik
