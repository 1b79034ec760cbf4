#pragma once

// The cached pictures of the data folder: the wave cache ("wavecache") and the
// plugin pictures ("look_cache"). Only costs time to lose, so the General page
// shows their size and empties both. Symbolic links are neither counted nor
// followed, so a link cycle cannot hang the walk and the size says what
// clearing frees.

#include <juce_core/juce_core.h>

namespace sarnik
{
/** The two cache folders directly in the data folder, in the order they are cleared. */
juce::Array<juce::File> cachedPictureFolders (const juce::File& dataFolder);

/** The bytes of every file below the folder, without entering or counting symbolic
    links; a missing folder counts 0. */
juce::int64 folderSizeInBytes (const juce::File& folder);

/** Both cache folders together. */
juce::int64 cachedPicturesSize (const juce::File& dataFolder);

/** "Clear (SIZE)" with the size described, or "Clear (empty)" for nothing. */
juce::String clearButtonText (juce::int64 size);

/** Deletes both folders with what they hold (links are deleted, not followed) and makes
    them again, empty. Failures are silent: the size afterwards says what is left. */
void clearCachedPictures (const juce::File& dataFolder);
} // namespace sarnik
