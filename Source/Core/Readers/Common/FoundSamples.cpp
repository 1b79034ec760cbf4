/*
 * Both maps are filled and searched under the key that keyOf makes, so one path finds its entry
 * however it was stored; an answer tries the headers, then the errors, then the fallback.
 */
#include "Core/Readers/Common/FoundSamples.h"

#include "Core/Platform/SamplePathTexts.h"

namespace sarnik
{

void FoundSamples::answerUnreadWith (SampleHeaderReader reader)
{
    unread = std::move (reader);
}

void FoundSamples::answerUnreadWith (std::string text)
{
    // The closure owns the text, and the caller's header stays as it was.
    unread = [text = std::move (text)] (const std::string&, AudioHeader&) { return text; };
}

// The mode must be set before the first entry is kept: stored keys are not rewritten when it
// changes.
std::string FoundSamples::keyOf (const std::string& path) const
{
    return native ? toNativePath (path).toStdString() : path;
}

std::optional<AudioHeader> FoundSamples::header (const std::string& path) const
{
    if (const auto found = headers.find (keyOf (path)); found != headers.end())
        return found->second;
    return std::nullopt;
}

void FoundSamples::keepHeader (const std::string& path, const AudioHeader& header)
{
    headers.emplace (keyOf (path), header);
}

void FoundSamples::replaceHeader (const std::string& path, const AudioHeader& header)
{
    headers[keyOf (path)] = header;
}

void FoundSamples::keepHeaderError (const std::string& path, const std::string& error)
{
    errors.emplace (keyOf (path), error);
}

std::string FoundSamples::answer (const std::string& path, AudioHeader& header) const
{
    const auto key = keyOf (path);
    if (const auto found = headers.find (key); found != headers.end())
    {
        header = found->second;
        return {};
    }
    if (const auto found = errors.find (key); found != errors.end())
        return found->second;
    // The fallback gets the path as asked, not its key, and may fill the header itself.
    if (unread)
        return unread (path, header);
    return "kein Kopf zu diesem Pfad gelesen";
}

SampleHeaderReader FoundSamples::reader() const
{
    // Captures the object, not a copy, so entries kept after this call are answered too.
    return [this] (const std::string& path, AudioHeader& header) { return answer (path, header); };
}

void FoundSamples::addMissingTo (Project& project, const juce::File& projectFileFolder) const
{
    if (! missing.empty())
        addReferencedSamples (project, missing, missingFolder.value_or (projectFileFolder));
}

} // namespace sarnik
