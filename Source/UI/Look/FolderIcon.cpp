/*
 * Builds the closed folder as one closed outline, and the open one as two parts.
 */
#include "UI/Look/FolderIcon.h"

namespace sarnik
{
juce::Path folderIconPath (bool open)
{
    juce::Path p;
    if (!open)
    {
        p.startNewSubPath (1.5f, 4.5f);
        p.lineTo (5.8f, 4.5f);
        p.lineTo (7.3f, 3.0f);
        p.lineTo (14.5f, 3.0f);
        p.lineTo (14.5f, 13.0f);
        p.lineTo (1.5f, 13.0f);
        p.closeSubPath();
        return p;
    }
    // The back is left unclosed, ending at y 6.5 where the slanted front's upper edge runs, so a
    // stroke draws no line across the front.
    p.startNewSubPath (1.5f, 13.0f);
    p.lineTo (1.5f, 3.0f);
    p.lineTo (5.8f, 3.0f);
    p.lineTo (7.3f, 4.5f);
    p.lineTo (13.0f, 4.5f);
    p.lineTo (13.0f, 6.5f);
    p.startNewSubPath (1.5f, 13.0f);
    p.lineTo (3.8f, 6.5f);
    p.lineTo (15.0f, 6.5f);
    p.lineTo (12.7f, 13.0f);
    p.closeSubPath();
    return p;
}
} // namespace sarnik
