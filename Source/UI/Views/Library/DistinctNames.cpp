/*
 * Finds how much of its start and end each name shares with the others, and uses that to cut a
 * name without losing what sets it apart. sharedNameEnds runs once over the whole list; its result
 * for a name then goes to shortenKeepingDifference with that name, the font and the width. Both
 * count in whole characters, so the numbers of the first can be used as positions in the second.
 */
#include "UI/Views/Library/DistinctNames.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <string>

namespace sarnik
{
namespace
{
// One element per character, to match the positions that length and substring use on a
// juce::String.
std::u32string codePoints (const juce::String& text)
{
    std::u32string out;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
        out.push_back ((char32_t)p.getAndAdvance());
    return out;
}

int commonStart (const std::u32string& a, const std::u32string& b)
{
    const auto n = std::min (a.size(), b.size());
    std::size_t i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    return (int)i;
}

/** For each text the longest start it shares with a different text: in sorted
    order that is always a neighbour of its run of equal texts. */
std::vector<int> longestSharedStarts (const std::vector<std::u32string>& texts)
{
    std::vector<std::size_t> order (texts.size());
    std::iota (order.begin(), order.end(), std::size_t (0));
    std::sort (order.begin(), order.end(), [&texts] (std::size_t a, std::size_t b) { return texts[a] < texts[b]; });

    std::vector<int> shared (texts.size(), 0);
    for (std::size_t first = 0; first < order.size();)
    {
        // Equal texts are handled as one run and compared only with the texts just before and
        // after it. For "bass", "bass", "bassline" the run is the first two, and all three get 4.
        auto end = first + 1;
        while (end < order.size() && texts[order[end]] == texts[order[first]])
            ++end;
        const auto& text = texts[order[first]];
        int longest = 0;
        if (first > 0)
            longest = commonStart (text, texts[order[first - 1]]);
        if (end < order.size())
            longest = std::max (longest, commonStart (text, texts[order[end]]));
        for (auto i = first; i < end; ++i)
            shared[order[i]] = longest;
        first = end;
    }
    return shared;
}
} // namespace

std::vector<SharedNameEnds> sharedNameEnds (const std::vector<juce::String>& names)
{
    std::vector<std::u32string> texts;
    texts.reserve (names.size());
    for (const auto& name : names)
        texts.push_back (codePoints (name));
    const auto heads = longestSharedStarts (texts);
    // Reversed in place, so shared ends become shared starts for the second pass; the heads must
    // be taken before this. "Kick 01 mix" and "Kick 02 mix" get head 6 and tail 4.
    for (auto& text : texts)
        std::reverse (text.begin(), text.end());
    const auto tails = longestSharedStarts (texts);

    std::vector<SharedNameEnds> result (names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        result[i] = {heads[i], tails[i]};
    return result;
}

juce::String shortenKeepingDifference (const juce::String& text, SharedNameEnds shared, const juce::Font& font,
                                       int width)
{
    const auto fits = [&font, width] (const juce::String& s) { return font.getStringWidthFloat (s) <= (float)width; };
    if (fits (text))
        return text;

    const auto dots = juce::String::charToString ((juce::juce_wchar)0x2026);
    const int length = text.length();
    const auto cut = [&] (int front, int back)
    { return text.substring (0, front) + dots + text.substring (length - back); };

    // The most of both ends that fits, keeping at least the given characters at each.
    const auto widest = [&] (int minFront, int minBack) -> std::optional<juce::String>
    {
        const auto frontOf = [minFront] (int k) { return std::max (minFront, k); };
        const auto backOf = [minBack] (int k) { return std::max (minBack, k); };
        // When the required characters already make up the whole text there is nothing to cut, and
        // when they do not fit no longer cut will.
        if (minFront + minBack >= length || !fits (cut (minFront, minBack)))
            return std::nullopt;
        int lo = 0, hi = length;
        while (lo < hi)
        {
            // Rounded up so that lo = k always moves on; rounding down would loop forever at hi =
            // lo + 1. For "Kick 01 mix" with a minimum front of 7, k = 2 tries "Kick 01…ix", and k
            // = 4 fails as nothing would be left out.
            const int k = (lo + hi + 1) / 2;
            if (frontOf (k) + backOf (k) < length && fits (cut (frontOf (k), backOf (k))))
                lo = k;
            else
                hi = k - 1;
        }
        return cut (frontOf (lo), backOf (lo));
    };

    if (auto front = widest (shared.head + 1, 0))
        return *front;
    if (auto back = widest (0, shared.tail + 1))
        return *back;

    // Both shared ends are too long to show: the part from the difference on.
    const int start = std::clamp (shared.head, 0, std::max (0, length - 1));
    int lo = 0, hi = length - start;
    while (lo < hi)
    {
        const int m = (lo + hi + 1) / 2;
        if (fits (dots + text.substring (start, start + m) + dots))
            lo = m;
        else
            hi = m - 1;
    }
    // One character is shown even when it does not fit the width.
    return dots + text.substring (start, start + std::max (lo, 1)) + dots;
}
} // namespace sarnik
