/*
 * Finds scene headers by testing positions after the last pattern, then uses them to fix the class
 * numbers and the end of the scene list. With those known, each scene's stretch is searched for
 * pattern references that stand in a scene slot. The section list is read differently: a cursor
 * starts where the last scene ends and checks a fixed sequence of numbers. readMaschineSections
 * therefore needs the records as readMaschineScenes returns them, with their final end positions.
 * A contradiction throws Unreadable instead of giving a partial list.
 */
#include "Core/Readers/Maschine/MaschineScenes.h"

#include "Core/Readers/Maschine/MaschinePatterns.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace sarnik::maschine
{
namespace
{
struct SceneHeader
{
    bool ok = false;
    SceneRecord scene;
};

// Reads the name at q and the numbers after it, then derives the object number and confirms it by
// the run of numbers before the name. Chance matches are thus turned away from both sides.
SceneHeader readSceneHeader (ArchiveView view, std::uint64_t q, std::uint32_t version)
{
    SceneHeader header;
    const std::int64_t k = isLateVersion (version) ? 1 : 0;
    const auto name = tryTextAt (view, q, 80);
    if (!name.ok)
        return header;
    const auto c = tryNumberAt (view, name.end);
    if (!c.ok)
        return header;
    auto at = c.end;
    // Upper bounds of the three numbers that follow the counter, in order; each must also be at
    // least 0.
    const std::int64_t maxima[3] { 15, 1, 100 };
    for (const auto maximum : maxima)
    {
        const auto small = tryNumberAt (view, at);
        if (!small.ok || small.value < 0 || small.value > maximum)
            return header;
        at = small.end;
    }
    // Keeps the object number at 1 or more. For a late version k is 1, so a counter of 12 gives
    // object 12 - 1 - 2 = 9, and 4 is the smallest counter accepted.
    if (c.value < k + 3)
        return header;
    const auto g = c.value - k - 2;
    // The counter equals g plus the count passed here, so the numbers before the name and the one
    // after it have to fit together.
    const auto start = objectRunBefore (view, q, g, (int)k + 2, k == 1);
    if (!start)
        return header;
    header.ok = true;
    header.scene.objectNumber = g;
    header.scene.name = maschineNameText (name.text);
    header.scene.start = *start;
    header.scene.end = at;
    return header;
}

// Tells whether the numbers that end exactly at o form the head of a scene slot. Encoded numbers
// vary in width and cannot be read backwards, so each start from 2 to 16 bytes before o is tried.
// The limit d <= o keeps the start inside the archive.
bool isSceneSlotReference (ArchiveView view, std::uint64_t o, std::int64_t slotClass)
{
    for (std::uint64_t d = 2; d <= 16 && d <= o; ++d)
    {
        std::vector<std::int64_t> numbers;
        auto position = o - d;
        while (position < o)
        {
            const auto number = tryNumberAt (view, position);
            if (!number.ok)
                break;
            numbers.push_back (number.value);
            position = number.end;
        }
        // A decoding that stops early or runs past o does not count, even if it begins with the
        // right class.
        if (position != o || numbers.empty() || numbers[0] != slotClass)
            continue;
        // The short form is class and object number. The long form below puts 1 and a number from
        // 0 to 9 between them, the shape findSceneSlotClass looks for.
        if (numbers.size() == 2 && numbers[1] > 0)
            return true;
        if (numbers.size() == 4 && numbers[1] == 1 && numbers[2] >= 0 && numbers[2] <= 9 && numbers[3] > 0)
            return true;
    }
    return false;
}

// Returns the class of the first place that reads as a slot in long form, followed either by -1 or
// by a reference to a known pattern.
std::int64_t findSceneSlotClass (ArchiveView view, std::uint64_t from, std::uint64_t limit, std::int64_t patternClass,
                                 const std::set<std::int64_t>& patternNumbers)
{
    for (auto p = from; p < limit; ++p)
    {
        std::int64_t n[5] {};
        auto at = p;
        bool decoded = true;
        for (auto& number : n)
        {
            const auto next = tryNumberAt (view, at);
            if (!next.ok)
            {
                decoded = false;
                break;
            }
            number = next.value;
            at = next.end;
        }
        if (!decoded || n[0] <= 0 || n[1] != 1 || n[2] < 0 || n[2] > 9 || n[3] <= 0)
            continue;
        // -1 stands where the pattern class would be, so a slot without a pattern also reveals the
        // class.
        if (n[4] == -1)
            return n[0];
        if (n[4] == patternClass)
        {
            // The pattern class alone could be a chance value; the number after it must name a
            // pattern that was read.
            const auto pattern = tryNumberAt (view, at);
            if (pattern.ok && patternNumbers.count (pattern.value) != 0)
                return n[0];
        }
    }
    throw Unreadable ("class of the scene slots");
}
} // namespace

// Works in passes, since each needs the result of the one before: headers, scene class, end of the
// list, slot class, then the pattern references of each scene.
std::vector<SceneRecord> readMaschineScenes (ArchiveView view, std::uint32_t version,
                                             const std::vector<PatternRecord>& patterns)
{
    std::vector<SceneRecord> scenes;
    if (patterns.empty())
        return scenes;
    for (auto q = patterns.back().end; q < view.size; ++q)
    {
        // A name of at most 80 bytes has a size byte of 0 or 1, so most positions are dismissed
        // without decoding anything.
        if (view.data[q] > 1)
            continue;
        auto header = readSceneHeader (view, q, version);
        if (header.ok)
            scenes.push_back (std::move (header.scene));
    }
    if (scenes.empty())
        throw Unreadable ("no scene");
    const auto sceneClass = findClassHeaderBefore (view, scenes.front().start);
    const auto encodedClass = encodeArchiveNumber (sceneClass);
    for (std::size_t i = 1; i < scenes.size(); ++i)
    {
        const auto start = scenes[i].start;
        // Every later scene must have the first scene's class number directly before its start.
        // The size test comes first so that the comparison does not begin before the archive.
        if (start < encodedClass.size() ||
            std::memcmp (view.data + start - encodedClass.size(), encodedClass.data(), encodedClass.size()) != 0)
            throw Unreadable ("scene class");
    }

    std::set<std::int64_t> sceneNumbers;
    for (const auto& scene : scenes)
        sceneNumbers.insert (scene.objectNumber);
    // The list ends at the first place after the last header where the scene class is followed by
    // a known scene number. The position kept is that of the class number itself.
    std::optional<std::uint64_t> listEnd;
    for (auto at = scenes.back().end; at < view.size && !listEnd; ++at)
    {
        const auto c = tryNumberAt (view, at);
        if (!c.ok || c.value != sceneClass)
            continue;
        const auto number = tryNumberAt (view, c.end);
        if (number.ok && sceneNumbers.count (number.value) != 0)
            listEnd = at;
    }
    if (!listEnd)
        throw Unreadable ("end of the scene list");

    const auto patternClass = findClassHeaderBefore (view, patterns.front().start);
    // The pointers refer to elements of the caller's vector, which is not changed while they are
    // in use.
    std::map<std::int64_t, const PatternRecord*> patternMap;
    std::set<std::int64_t> patternNumbers;
    for (const auto& pattern : patterns)
    {
        patternMap.emplace (pattern.objectNumber, &pattern);
        patternNumbers.insert (pattern.objectNumber);
    }
    // The search for the slot class is confined to the first scene.
    const auto firstLimit = scenes.size() > 1 ? scenes[1].start : *listEnd;
    const auto slotClass = findSceneSlotClass (view, scenes.front().end, firstLimit, patternClass, patternNumbers);

    const auto encodedPattern = encodeArchiveNumber (patternClass);
    for (std::size_t i = 0; i < scenes.size(); ++i)
    {
        auto& scene = scenes[i];
        const auto partEnd = i + 1 < scenes.size() ? scenes[i + 1].start : *listEnd;
        std::set<std::vector<std::int64_t>> keys;
        for (const auto o : findAllBytes (view, encodedPattern, scene.end, partEnd))
        {
            const auto h = tryNumberAt (view, o + encodedPattern.size());
            if (!h.ok)
                continue;
            // Both signs must agree. When both hold it is a reference, when neither holds the
            // bytes matched by chance, and when just one holds the scene cannot be trusted to be
            // understood.
            const bool known = patternNumbers.count (h.value) != 0;
            const bool slot = isSceneSlotReference (view, o, slotClass);
            if (known && !slot)
                throw Unreadable ("pattern reference without a scene slot");
            if (!known && slot)
                throw Unreadable ("scene slot with an unknown pattern");
            if (!known)
                continue;
            // The sixteen sounds of a pattern serve as the identity of its group, so two patterns
            // with the same sounds in one scene are rejected.
            std::vector<std::int64_t> key;
            for (const auto& patternSlot : patternMap[h.value]->slots)
                key.push_back (patternSlot.sound);
            if (!keys.insert (std::move (key)).second)
                throw Unreadable ("group twice in one scene");
            scene.patterns.push_back (h.value);
        }
        // Moved from the end of the header to the end of the whole scene only after the search
        // above, which starts at the old value. For the last scene this is where
        // readMaschineSections begins.
        scene.end = partEnd;
    }
    return scenes;
}

std::vector<SectionRecord> readMaschineSections (ArchiveView view, const std::vector<SceneRecord>& scenes)
{
    std::vector<SectionRecord> sections;
    if (scenes.empty())
        throw Unreadable ("no scene");
    std::set<std::int64_t> sceneNumbers;
    for (const auto& scene : scenes)
        sceneNumbers.insert (scene.objectNumber);
    const auto sceneClass = findClassHeaderBefore (view, scenes.front().start);
    ArchiveCursor cursor (view, scenes.back().end);
    cursor.expectNumber (sceneClass);
    if (sceneNumbers.count (cursor.readNumber()) == 0)
        throw Unreadable ("scene reference before the song");
    for (int i = 0; i < 8; ++i)
        cursor.expectNumber (0);
    const auto count = cursor.readNumber();
    // An empty song has its own short ending and no section class, so it returns before the checks
    // on sections.
    if (count == 0)
    {
        cursor.expectNumber (0);
        cursor.expectNumber (-1);
        return sections;
    }
    if (count < 0 || count > 10000)
        throw Unreadable ("number of sections");
    for (int i = 0; i < 5; ++i)
        cursor.expectNumber (0);
    std::int64_t sectionClass = 0;
    std::int64_t s = 0;
    std::set<std::int64_t> sectionNumbers;
    // The sum is checked because the base comes from the file and could lie near the largest
    // value.
    const auto expectAt = [&cursor] (std::int64_t base, std::int64_t offset)
    {
        const auto value = checkedAdd (base, offset);
        if (!value)
            throw Unreadable ("section numbers");
        cursor.expectNumber (*value);
    };
    // The first section states its class and object number in a longer form. Later ones must
    // repeat that class and carry exactly the number worked out from the section before.
    for (std::int64_t i = 0; i < count; ++i)
    {
        cursor.expectNumber (1);
        const auto c = cursor.readNumber();
        if (i == 0)
        {
            cursor.expectNumber (1);
            cursor.expectNumber (0);
            s = cursor.readNumber();
            sectionClass = c;
        }
        else
        {
            if (c != sectionClass)
                throw Unreadable ("section class");
            cursor.expectNumber (s);
        }
        SectionRecord section;
        const auto v = cursor.readNumber();
        if (v != -1)
        {
            if (v != sceneClass)
                throw Unreadable ("scene class in a section");
            section.scene = cursor.readNumber();
            if (sceneNumbers.count (section.scene) == 0)
                throw Unreadable ("section with an unknown scene");
            section.hasScene = true;
        }
        // With s = 50 the numbers 51 to 54 are expected here and 55 to 58 further down, so the
        // next section is number 59.
        for (std::int64_t k = 1; k <= 4; ++k)
            expectAt (s, k);
        cursor.expectNumber (0);
        section.length = cursor.readNumber();
        // The length is stored twice and both must be equal. The number after it is read only to
        // move past it.
        cursor.expectNumber (section.length);
        cursor.readNumber();
        cursor.expectNumber (0);
        cursor.expectNumber (0);
        for (std::int64_t k = 5; k <= 8; ++k)
            expectAt (s, k);
        cursor.skipNumbers (6);
        // The upper bound also keeps the rounding sum in songClipCount from overflowing.
        if (section.length < 1 || section.length > 100000000)
            throw Unreadable ("section length");
        sections.push_back (section);
        sectionNumbers.insert (s);
        const auto next = checkedAdd (s, 9);
        if (!next)
            throw Unreadable ("section numbers");
        s = *next;
    }
    // The list closes with a reference to one of its own sections, which confirms that the cursor
    // is still in step after the last one.
    cursor.expectNumber (sectionClass);
    if (sectionNumbers.count (cursor.readNumber()) == 0)
        throw Unreadable ("end of the section list");
    return sections;
}

} // namespace sarnik::maschine
