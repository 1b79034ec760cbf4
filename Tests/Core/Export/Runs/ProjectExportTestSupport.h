#pragma once

// What the tests of the one-project export share: a library in a temporary
// folder that stores projects as the library update does (from a real file or
// from a REAPER text written by the test), and an export of one of them into a
// target folder beside it.

#include "Core/Database/SarnikDatabase.h"
#include "Core/Export/Runs/ProjectExport.h"
#include "Core/Readers/Common/ReaderDispatch.h"
#include "Core/Update/Store/ProjectStore.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace sarnik::test
{
class ExportLibrary
{
public:
    ExportLibrary() { EXPECT_TRUE (db.open (folder.file ("sarnik.db"), SarnikDatabase::writerConnection)) << db.lastError(); }

    /** Reads and stores the file; 0 when it cannot be read or stored. */
    std::int64_t store (const juce::File& file)
    {
        const auto scan = scanProjectFile (file, nullptr, nullptr, {});
        if (scan.error.isNotEmpty())
            return 0;
        ProjectWriter::Result stored;
        db.exec ("BEGIN IMMEDIATE");
        if (storeScannedProject (db, scan.project, stored).isNotEmpty())
        {
            db.exec ("ROLLBACK");
            return 0;
        }
        db.exec ("COMMIT");
        return stored.projectId;
    }

    /** Copies the file into the sources folder and stores the copy; 0 when it cannot be copied,
        read or stored. */
    std::int64_t storeCopy (const juce::File& file)
    {
        const auto copy = sources().getChildFile (file.getFileName());
        return file.copyFileTo (copy) ? store (copy) : 0;
    }

    /** Writes NAME.rpp with the text in the sources folder and stores it. */
    std::int64_t storeReaper (const juce::String& name, const juce::String& text)
    {
        const auto file = sources().getChildFile (name + ".rpp");
        EXPECT_TRUE (file.replaceWithText (text));
        return store (file);
    }

    /** The stored uid of the project id; empty when none. */
    juce::String uidOf (std::int64_t id)
    {
        SarnikDatabase::Statement statement (db, ("SELECT uid FROM projects WHERE id = " + juce::String (id)).toRawUTF8());
        if (statement.stmt == nullptr || sqlite3_step (statement.stmt) != SQLITE_ROW)
            return {};
        return juce::String::fromUTF8 (reinterpret_cast<const char*> (sqlite3_column_text (statement.stmt, 0)));
    }

    void sql (const juce::String& text) { ASSERT_TRUE (db.exec (text.toRawUTF8())) << db.lastError() << "\n" << text; }

    juce::File sources() const
    {
        const auto f = folder.file ("sources");
        f.createDirectory();
        return f;
    }

    juce::File target() const { return folder.file ("target"); }

    DawExportRequest request (std::int64_t id, const juce::String& name, ExportFormat format) const
    {
        DawExportRequest r;
        r.projectId = id;
        r.projectName = name;
        r.targetFolder = target();
        r.dataFolder = folder.folder;
        r.format = (int) format;
        return r;
    }

    DawExportResult run (const DawExportRequest& r, const std::function<bool()>& shouldCancel = [] { return false; },
                         const ExportProgressCallback& progress = {}, const StretchedSectionRenderer& renderer = {})
    {
        return exportProjectToDaw (db, r, shouldCancel, {}, progress, renderer);
    }

    /** The names in the target folder, sorted. */
    juce::StringArray targetNames() const
    {
        juce::StringArray names;
        for (const auto& f : target().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }

    TempFolder folder;
    SarnikDatabase db;
};

/** A REAPER project text: the tempo line, then the track blocks. */
inline juce::String reaperText (const juce::String& tempoLine, const juce::String& tracks)
{
    return "<REAPER_PROJECT 0.1 \"7.0\" 0\n" + tempoLine + "\n" + tracks + ">\n";
}

/** One MIDI track with a one-beat item holding middle C. */
inline juce::String reaperMidiTrack (const juce::String& name)
{
    return "<TRACK\nNAME " + name
           + "\n<ITEM\nPOSITION 0\nLENGTH 1\n<SOURCE MIDI\nHASDATA 1 960 QN\nE 0 90 3c 60\nE 480 80 3c 00\n>\n>\n>\n";
}

/** One audio track with an item playing the file from its start for the length in seconds. */
inline juce::String reaperAudioTrack (const juce::String& name, const juce::File& sample, double seconds,
                                      double playRate = 1.0)
{
    return "<TRACK\nNAME " + name + "\n<ITEM\nPOSITION 0\nLENGTH " + juce::String (seconds) + "\nPLAYRATE "
           + juce::String (playRate) + " 1 0 -1 0 0.0025\n<SOURCE WAVE\nFILE \"" + sample.getFullPathName()
           + "\"\n>\n>\n>\n";
}

/** A mono 16-bit WAV of the length at 48 kHz. */
inline bool writeTestWav (const juce::File& file, double seconds)
{
    const int frames = (int) (seconds * 48000.0);
    juce::MemoryOutputStream out;
    const auto u32 = [&] (std::uint32_t v) { out.writeInt ((int) v); };
    const auto u16 = [&] (std::uint16_t v) { out.writeShort ((short) v); };
    out.write ("RIFF", 4);
    u32 (36 + (std::uint32_t) frames * 2);
    out.write ("WAVEfmt ", 8);
    u32 (16);
    u16 (1);
    u16 (1);
    u32 (48000);
    u32 (96000);
    u16 (2);
    u16 (16);
    out.write ("data", 4);
    u32 ((std::uint32_t) frames * 2);
    for (int i = 0; i < frames; ++i)
        u16 ((std::uint16_t) (std::int16_t) (8000.0 * std::sin (i * 0.05)));
    return file.replaceWithData (out.getData(), out.getDataSize());
}
} // namespace sarnik::test
