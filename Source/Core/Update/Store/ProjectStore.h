#pragma once

// Storing one freshly read project in the library: the body of the writer job
// that the library update queues for every project it has read. The store
// replaces an older row of the same path (the project keeps its uid), or gives
// a new path a fresh uid and carries the user's own data over from an
// identical copy stored elsewhere; it writes the project row, hands the model
// to the import writer, matches the user's clip data to the new clips again
// and logs the outcome in import_log.
//
// Everything runs on the writer connection inside the job's one transaction:
// an error text rolls the whole store back, the older row included.

#include "Core/Database/SarnikDatabase.h"
#include "Core/Model/Project.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace sarnik
{

struct ImportWriter;
struct StoreEncoding;

/** What storing one scanned project reports back to the scan thread. */
struct ProjectWriter
{
    /** One samples row written by the store. */
    struct NewSample
    {
        std::string path;
        bool external = false;
        std::string sampleKey;
        /** Empty when the sample is no archive member. */
        std::string archive;
    };

    /** Owned by the caller (through a shared pointer, as the job outlives the
        scan thread's wait); every store starts by resetting it, since the
        writer thread may run the same job twice. */
    struct Result
    {
        /** In writing order. */
        std::vector<NewSample> newSamples;
        juce::int64 projectId = 0;
        juce::String uid;
        /** The uid whose user data was carried over; empty when none. */
        juce::String copiedFrom;
        int carriedClipData = 0;
        /** user_clip_data rows of the uid that are live, and orphaned, after the store. */
        int activeClipData = 0;
        int orphanedClipData = 0;
        /** Use keys that name two different clips in this project. */
        int ambiguousUseKeys = 0;
        /** Outer and inner clips. */
        int clipsWritten = 0;
        int contentsWritten = 0;

        void reset() { *this = Result(); }
    };
};

/** Stores the project on the writer connection inside the caller's
    transaction; returns the empty text when stored, else the error (the caller
    rolls back). Refuses a project without path ("Das Projekt hat keinen
    Fundort") or checksum ("Das Projekt hat keine Pruefsumme") before it reads
    anything. The import time of the store is the moment the read of the file
    began (milliseconds since 1970), so that the next read can tell a file
    written again in that second; 0 takes the store's own time. `encoded` is
    the project's encodeStoreRows done beforehand (off the writer thread); one
    that does not fit the project is not used. */
juce::String storeScannedProject (SarnikDatabase& connection, const Project& project, ProjectWriter::Result& result,
                                  juce::int64 readStartedMs = 0, const StoreEncoding* encoded = nullptr);

/** Writes the projects row and sets the writer's project id. */
juce::String insertProjectRow (ImportWriter& writer);

/** One import_log row for the project's path at the store's time. */
juce::String writeImportLogRow (ImportWriter& writer, const char* outcome, const juce::String& message);

/** Copies the live clip data with their tags, the track settings and the
    embedded samples' data of the source uid to the writer's uid. */
juce::String carryOverUserData (ImportWriter& writer, const juce::String& sourceUid);

/** The user_sample_data and sample_tags of every embedded sample written in
    this store, from the source uid's keys to the writer's. */
juce::String carryOverEmbeddedSampleData (ImportWriter& writer, const juce::String& sourceUid);

/** Logs every use key that names clips of more than one content hash, then,
    when the uid may hold user clip data (an older import's or one carried over),
    matches it to the new clips again (live or orphaned) and counts both. */
juce::String flagAmbiguousUseKeys (ImportWriter& writer, bool uidHasUserData);

} // namespace sarnik
