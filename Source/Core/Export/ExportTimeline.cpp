#include "Core/Export/ExportTimeline.h"

namespace sarnik
{

double ExportTimeline::secondsAtBeat (double beat) const
{
    return buildTempoMap (tempo, tempoChanges).secondsAt (beat);
}

} // namespace sarnik
