#pragma once

// What the project head shows besides the name: the fact pills, the warning
// chips with the link to the sample folders setting, the project's folder for
// the top bar, and the tooltip of the missing-samples chip.

#include "App/ProjectDetail/DetailRows.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace sarnik
{

/** 0 name, 1 tempo, 2 time signature, 3 workstation id, 4 workstation name,
    5 version, 6 project file path, 7 missing samples, 8 missing plugins; an
    empty text is not shown. */
using ProjectHeadTexts = std::array<juce::String, 9>;

ProjectHeadTexts headTextsOf (const ProjectHeader& header);

/** The tempo pill of a tempo text ("120", "120 varies"): "120 BPM", "120 BPM varies", the
    number as the interface language writes it. */
juce::String headTempoText (const juce::String& tempo);

struct HeadItem
{
    enum class Kind
    {
        fact,
        warning,
        foldersLink,
        location,
    };
    Kind kind = Kind::fact;
    juce::String text;

    bool operator== (const HeadItem&) const = default;
};

/** The facts, then the missing-samples warning with the folders link right
    after it, the missing-plugins warning and the location, each only when
    its text is not empty. */
std::vector<HeadItem> buildHeadItems (const ProjectHeadTexts& texts, bool sampleFoldersSet);

/** The folder that holds the project file with the folder above it ("Work\Songs"
    for D:\Work\Songs\Song.als), in the path's own separator. */
juce::String headLocationText (const juce::String& projectPath);

/** The missing-samples chip's tooltip: the first ten names one a line and how
    many more, or the chip's text when no names are known. */
juce::String missingSamplesTooltip (const std::vector<juce::String>& missingNames, const juce::String& missingText);

} // namespace sarnik
