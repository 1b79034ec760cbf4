#pragma once

// What the search for a project's samples found, kept for the import's last
// steps: the headers read while looking, the reasons a header could not be
// read, and the files not found. The pipeline answers the project's header
// reads and records its missing samples from it, unless a family says
// otherwise; a family's search fills it.

#include "Core/Media/AudioHeaderReader.h"
#include "Core/Model/AudioHeader.h"
#include "Core/Readers/Common/MissingSamples.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sarnik
{

class FoundSamples
{
public:
    /** How a path the search read nothing of is answered; "kein Kopf zu diesem
        Pfad gelesen" unless the family says otherwise. */
    void answerUnreadWith (SampleHeaderReader unread);

    /** Answers a path the search read nothing of with the text. */
    void answerUnreadWith (std::string text);

    /** Paths are told apart in the system's own form ("/" and "\" alike on
        Windows), for searches that name one file by several spellings. */
    void matchNativePaths() { native = true; }

    /** The header read for the path, if any. */
    std::optional<AudioHeader> header (const std::string& path) const;

    /** Keeps the header of the path; the first one kept for a path stays. */
    void keepHeader (const std::string& path, const AudioHeader& header);

    /** Keeps the header of the path in place of one kept before. */
    void replaceHeader (const std::string& path, const AudioHeader& header);

    /** Keeps why the header of the path could not be read; the first reason
        stays, and a header kept for the path answers before it. */
    void keepHeaderError (const std::string& path, const std::string& error);

    /** The kept header (empty text), the kept reason, or the unread answer. */
    std::string answer (const std::string& path, AudioHeader& header) const;

    /** A reader that answers from what was kept; this must outlive it. */
    SampleHeaderReader reader() const;

    /** A file the search did not find, or found without a header. */
    void addMissing (ReferencedSampleFile file) { missing.push_back (std::move (file)); }

    /** The folder below which the missing files are recorded; the project
        file's folder unless set. */
    void recordMissingBelow (const juce::File& folder) { missingFolder = folder; }

    /** Records the missing files in the project, below the set folder or else the given one. */
    void addMissingTo (Project& project, const juce::File& projectFileFolder) const;

private:
    std::string keyOf (const std::string& path) const;

    std::map<std::string, AudioHeader> headers;
    std::map<std::string, std::string> errors;
    SampleHeaderReader unread;
    std::vector<ReferencedSampleFile> missing;
    std::optional<juce::File> missingFolder;
    bool native = false;
};

} // namespace sarnik
