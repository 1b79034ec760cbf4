#pragma once

// Opening a file the program wrote with the system's default program for its
// type (the browser for a page, the editor for a text). Tests put a recording
// layer in its place.

#include <juce_core/juce_core.h>

namespace sarnik
{
class SystemOpener
{
public:
    virtual ~SystemOpener() = default;
    /** Starts the default program on the file, without arguments; false when none started. */
    virtual bool openWithSystem (const juce::File& file) = 0;
};

class DefaultSystemOpener final : public SystemOpener
{
public:
    /** On Linux the opener program gets the path as its one argument, never through a shell:
        a file name made from a project title may hold "$(...)" or backquotes. */
    bool openWithSystem (const juce::File& file) override;
};
} // namespace sarnik
