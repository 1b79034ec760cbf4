#pragma once

// Small timelines for the REAPER writer's tests and the written project read
// back as its lines.

#include "Core/Export/Writers/Reaper/ReaperProjectWriter.h"
#include "Core/Export/ExportWriterTestSupport.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sarnik::test
{

inline ExportNote reaperNote (double start, double length, int key = 60, int velocity = 100, int section = 0)
{
    ExportNote note;
    note.start = start;
    note.length = length;
    note.key = key;
    note.velocity = velocity;
    note.section = section;
    return note;
}

inline ExportTrack reaperTrack (std::string name, std::string id = {}, std::string parent = {})
{
    ExportTrack track;
    track.name = std::move (name);
    track.id = std::move (id);
    track.parentId = std::move (parent);
    return track;
}

struct WrittenReaper
{
    ProjectWriteResult result;
    /** The file's bytes. */
    std::string text;
    /** The lines without their CR LF. */
    std::vector<std::string> lines;

    /** The lines of the n-th TRACK block (from 0), its opening and closing lines included. */
    std::vector<std::string> track (std::size_t n) const
    {
        std::size_t seen = 0;
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            if (lines[i] != "  <TRACK" || seen++ != n)
                continue;
            std::vector<std::string> block;
            for (auto j = i; j < lines.size(); ++j)
            {
                block.push_back (lines[j]);
                if (lines[j] == "  >")
                    break;
            }
            return block;
        }
        return {};
    }

    /** The lines that begin with the text, in order. */
    std::vector<std::string> linesStarting (const std::string& head) const
    {
        std::vector<std::string> found;
        for (const auto& line : lines)
            if (line.rfind (head, 0) == 0)
                found.push_back (line);
        return found;
    }

    std::vector<std::string> reasons() const
    {
        std::vector<std::string> found;
        for (const auto& omission : result.omissions)
            found.push_back (omission.reason);
        return found;
    }
};

/** Writes the timeline as "project.rpp" into the folder and reads the file back. */
inline WrittenReaper writeReaper (const ExportTimeline& timeline, const TempFolder& folder)
{
    WrittenReaper written;
    const auto target = folder.file ("project.rpp");
    written.result = writeReaperExport (timeline, target);
    juce::MemoryBlock bytes;
    if (target.loadFileAsData (bytes))
        written.text.assign (static_cast<const char*> (bytes.getData()), bytes.getSize());
    std::size_t from = 0;
    while (from < written.text.size())
    {
        const auto end = written.text.find ("\r\n", from);
        if (end == std::string::npos)
        {
            ADD_FAILURE() << "the last line has no CR LF";
            break;
        }
        written.lines.push_back (written.text.substr (from, end - from));
        from = end + 2;
    }
    return written;
}

} // namespace sarnik::test
