#pragma once

// Three small readers over a REAPER item and its sources: the takes of an
// item (REAPER writes the first take's lines into the item and starts every
// further take with a TAKE line), the colour text of a PEAKCOL or COLOR line,
// and the paths at which the file of an audio source may lie.

#include "Core/Readers/Reaper/ReaperText.h"

#include <string>
#include <string_view>
#include <vector>

namespace sarnik
{

/** One take of an item; the references point into the project's tree. */
struct ReaperTake
{
    const ReaperNode* source = nullptr;
    const ReaperNode* offsetLine = nullptr;
    const ReaperNode* rateLine = nullptr;
    std::string name;
    /** Seconds into the source (SOFFS token 0). */
    double offset = 0.0;
    /** Quarter notes (SOFFS token 1). */
    double offset2 = 0.0;
    /** PLAYRATE token 0. */
    double rate = 1.0;
    /** The TAKE line holds the word SEL. */
    bool selected = false;
    /** The TAKE line holds the word NULL. */
    bool empty = false;
    bool hasOffset2 = false;
    bool hasStretchMarkers = false;
    bool pitchShifted = false;
};

/** The takes of an item, never none; lines before the first TAKE belong to the first take. */
std::vector<ReaperTake> splitReaperTakes (const ReaperNode& item);

/** "#rrggbb" of a colour line whose bit 24 is set, else empty. A track colour
    (PEAKCOL) holds red in its low byte and is not read in a project saved on
    Linux; an item colour (COLOR, token 1 "B") holds red in its third byte. A
    number fault goes into the error text. */
std::string reaperColourText (const ReaperNode* line, bool trackColour, bool savedOnLinux, std::string& error);

/** The paths to try for an audio source's file, in order: the path as written
    when it is absolute, then the path re-rooted in the project folder; empty
    when the path is empty or names no audio file by its extension. */
std::vector<std::string> reaperAudioCandidates (std::string_view path, std::string_view folder);

} // namespace sarnik
