#pragma once

// The sounding notes of a clip (those with a positive duration) in the order an
// analysis reads them, without copying the notes.

#include "Core/Model/SoundingNote.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace sarnik
{
/** The caller's whole list when every note sounds and the list is in order already
    (the usual case), else pointers to the sounding notes, stably sorted, so that
    notes the order does not tell apart keep their places in the list. */
struct SoundingNotesInOrder
{
    std::size_t size() const noexcept { return all != nullptr ? all->size() : some.size(); }
    const SoundingNote& operator[] (std::size_t i) const noexcept { return all != nullptr ? (*all)[i] : *some[i]; }
    const SoundingNote& front() const noexcept { return (*this)[0]; }

    /** `soundingCount` and `inOrder` are what the caller found in its own pass over
        the notes: how many have a positive duration, and whether those come in the
        order that `earlier` gives. */
    template <typename Earlier>
    void take (const std::vector<SoundingNote>& notes, std::size_t soundingCount, bool inOrder, Earlier earlier)
    {
        all = nullptr;
        some.clear();
        if (soundingCount == notes.size() && inOrder)
        {
            all = &notes;
            return;
        }

        some.reserve (soundingCount);
        for (const auto& note : notes)
            if (note.duration > 0)
                some.push_back (&note);

        if (! inOrder)
            std::stable_sort (some.begin(), some.end(),
                              [&earlier] (const SoundingNote* a, const SoundingNote* b) { return earlier (*a, *b); });
    }

    const std::vector<SoundingNote>* all = nullptr;
    std::vector<const SoundingNote*> some;
};
} // namespace sarnik
