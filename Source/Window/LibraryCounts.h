#pragma once

// The counts of the project table that come from the library in the background:
// the MIDI clips of every project, counted on a connection of its own after each
// load of the project list, and the plugins of every project, from its stored
// devices. A result reaches the rows only while its load is still the newest.

#include "Core/Update/Store/MidiCounts.h"

#include <memory>

namespace sarnik
{
class MainContent;

class LibraryCounts
{
public:
    explicit LibraryCounts (MainContent& content);
    /** Results still on their way are dropped. */
    ~LibraryCounts();

    /** Starts the MIDI count when the library is open; the newest start wins. */
    void startMidiCounts();
    /** Counts the plugins of the loaded projects and shows them in the rows. */
    void recountLibraryPlugins();

    /** The MIDI count's generation; tests wait for a count with it. */
    int midiGeneration() const { return midi.generation(); }
    int pendingMidiJobs() const { return midi.pendingJobs(); }

private:
    MainContent& content;
    MidiCounts midi;
};
} // namespace sarnik
