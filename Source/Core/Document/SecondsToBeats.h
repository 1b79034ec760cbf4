#pragma once

// Rewrites a checked project whose arrangement is timed in seconds so that it
// reads as beats, for a project with one fixed tempo: every time of the
// affected elements is multiplied by beats per second and their units become
// "beats". Audio content keeps its seconds and says so on its clip. Works on
// the checked tree only.

#include "Core/Document/DawNode.h"

#include <string_view>

namespace sarnik
{

/** Converts when the Arrangement's first Lanes says timeUnit "seconds" and the
    tempo text is a number above 0; otherwise leaves the tree unchanged. */
void convertSecondsToBeats (DawNode& project, std::string_view tempoText);

/** The recursive rewrite of one subtree; inherited is the time unit in force
    above the node ("beats" or "seconds"). */
void convertNodeToBeats (DawNode& node, std::string_view inherited, double factor);

/** Multiplies the first attribute of that name by the factor when it is a
    number whose product has a text; otherwise leaves it as it is. */
void scaleTimeAttribute (DawNode& node, std::string_view attributeName, double factor);

} // namespace sarnik
