#pragma once

// The audio events of a Cubase archive: the event head and either the clip it
// defines (PAudioClip with its name, time base, hitpoints, FNPath and warp
// scale) or a reference to a clip an earlier event defined, whose facts the
// reader remembers by the clip's key and shares.

#include "Core/Readers/Cubase/CubaseArchive.h"

namespace sarnik
{

CubaseAudioEvent readCubaseAudioEvent (CubaseArchiveReader& reader, const CubaseObjectHead& head);

} // namespace sarnik
