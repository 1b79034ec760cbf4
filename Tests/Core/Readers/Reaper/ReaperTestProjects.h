#pragma once

// Small REAPER projects for the reader's tests: the text kept beside the
// parsed record, whose tokens point into it, and builders of the usual lines.

#include "Core/Readers/Reaper/ReaperFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace sarnik::reapertest
{
/** A parsed project with the text it points into. */
struct Parsed
{
    std::unique_ptr<std::string> text;
    ReaperProjectResult result;

    const ReaperProject& project() const { return *result.project; }
};

inline Parsed parse (std::string text)
{
    Parsed parsed;
    parsed.text = std::make_unique<std::string> (std::move (text));
    parsed.result = parseReaperProject (parsed.text->data(), parsed.text->size());
    return parsed;
}

/** A project of the given body lines, saved by REAPER 7.0 on Windows. */
inline std::string projectText (const std::string& body, const std::string& header = "0.1 \"7.0/win64\" 1700000000")
{
    return "<REAPER_PROJECT " + header + "\n" + body + ">\n";
}

/** A MIDI item: position and length in seconds, and the event lines of its source. */
inline std::string midiItem (double position, double length, const std::string& events, const std::string& extra = {},
                             const std::string& sourceExtra = {})
{
    return "<ITEM\nPOSITION " + std::to_string (position) + "\nLENGTH " + std::to_string (length) + "\n" + extra +
           "<SOURCE MIDI\nHASDATA 1 960 QN\n" + sourceExtra + events + ">\n>\n";
}

/** An audio item of a WAVE source naming the file. */
inline std::string audioItem (double position, double length, const std::string& file, const std::string& extra = {})
{
    return "<ITEM\nPOSITION " + std::to_string (position) + "\nLENGTH " + std::to_string (length) + "\n" + extra +
           "<SOURCE WAVE\nFILE \"" + file + "\"\n>\n>\n";
}

inline std::string track (const std::string& body)
{
    return "<TRACK\n" + body + ">\n";
}
} // namespace sarnik::reapertest
