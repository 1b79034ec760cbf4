/*
 * Turns one clip of a parsed project tree into the notes that sound while it plays, timed from the
 * clip's start. A locator leads to a ClipUse, whose surroundings are checked before the play range
 * and content are read. Reading is recursive: contentNotes descends through containers and calls
 * clipNotes for each nested clip, which places notes into play windows and hands them back to be
 * shifted or transposed. One PlacementCount is passed through every level, so the limits cover the
 * whole clip. Unusable input is thrown as Stop, which flattenClip turns into a refused outcome
 * when it arises while finding the use or reading notes.
 */
#include "Core/Analysis/Music/SoundingNotes.h"

#include "Core/Analysis/Music/ClipCurves.h"
#include "Core/Analysis/Music/ClipUseIndex.h"
#include "Core/Analysis/Music/MusicalTime.h"
#include "Core/Document/NoteAttributes.h"
#include "Core/Formats/NumberText.h"
#include "Core/Formats/XmlNode.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <numeric>

namespace sarnik::asused
{
namespace
{

// The unit both lane walks start from, and the one exact text that clip ranges and Notes elements
// accept.
const std::string beats = "beats";

std::string inQuotes (std::string_view text)
{
    return "\"" + std::string (text) + "\"";
}

/** A decimal whole number with an optional sign; saturates far outside any
    accepted range, so an overlong text still reads as out of range. */
std::optional<std::int64_t> parseDecimal (std::string_view text)
{
    bool negative = false;

    if (! text.empty() && (text.front() == '+' || text.front() == '-'))
    {
        negative = text.front() == '-';
        text.remove_prefix (1);
    }

    // Tested after the sign is removed, so a lone "+" or "-" is refused like empty text.
    if (text.empty())
        return std::nullopt;

    std::int64_t value = 0;

    for (const char c : text)
    {
        if (c < '0' || c > '9')
            return std::nullopt;

        // Clamping after each digit keeps the next step at 10000000009 or less, so text of any
        // length cannot overflow; the loop still visits every character and refuses a late
        // non-digit.
        value = std::min<std::int64_t> (value * 10 + (c - '0'), 1000000000);
    }

    return negative ? -value : value;
}

/** The attribute text as a whole number within [low, high], else a Stop naming
    it; `text` is null when the attribute is absent. */
std::int32_t readBoundedInteger (const std::string* text, std::string_view attribute, std::int32_t low,
                                 std::int32_t high)
{
    // An absent attribute reads as empty text, which parseDecimal refuses, so absent and empty end
    // in the same message.
    const std::string_view written = text != nullptr ? std::string_view (*text) : std::string_view();
    const auto value = parseDecimal (written);

    if (! value.has_value() || *value < low || *value > high)
        throw Stop ("fehler: " + std::string (attribute) + " " + std::string (written) + " ausserhalb " +
                    std::to_string (low) + " bis " + std::to_string (high));

    return (std::int32_t) *value;
}

/** name == text, with the length known here: a project holds many notes,
    and this compare is done for each of them. */
template <std::size_t size>
bool isText (const std::string& name, const char (&text)[size])
{
    // The array size includes the closing zero: "Note" has size 5, so four characters are
    // compared, and only once the lengths agree.
    return name.size() == size - 1 && std::memcmp (name.data(), text, size - 1) == 0;
}

// Keeps an absent attribute (no value) apart from one that is present but empty.
std::optional<std::string> optionalText (const std::string* text)
{
    if (text == nullptr)
        return std::nullopt;

    return *text;
}

// The result is a view, not a copy, so the text behind it must outlive its use; contentNotes
// copies it into a string for that reason.
std::string_view unitOf (const DawNode& node, std::string_view inherited)
{
    if (const auto* own = findAttribute (node, "timeUnit"))
        return *own;

    return inherited;
}

// One entry in leftOut is enough to refuse the node; the verdict names the first entry.
void stopOnLeftOut (const DawNode& node, std::string_view label)
{
    if (! node.leftOut.empty())
        throw Stop ("nicht_unterstuetzt: " + std::string (label) + ": " + node.leftOut.front());
}

// Looks at direct children and takes the first one with a content name; later content children are
// ignored. With null, clipNotes goes on with an empty note list.
const DawNode* firstContent (const DawNode& clip)
{
    for (const auto& child : clip.children)
        if (isContentElement (child.name))
            return &child;

    return nullptr;
}

/** The "expression" of a lane's first Target; null when there is none. */
const std::string* laneExpression (const DawNode& points)
{
    const auto* target = findChild (points, "Target");
    return target != nullptr ? findAttribute (*target, "expression") : nullptr;
}

// The index counts the Clip elements of the wanted track across its Clips elements, in walk order
// from 0. With two clips in the first and three in the second, index 3 is the second clip of the
// second. The returned use points into `root`, which must therefore outlive it.
ClipUse findArrangementUse (const DawNode& root, const ClipLocator& ref)
{
    const auto* arrangement = findChild (root, "Arrangement");

    if (arrangement == nullptr)
        throw Stop ("fehler: kein Arrangement");

    ClipUse use;
    std::int64_t number = 0;

    walkArrangementLanes (
        *arrangement, {}, beats, {},
        [&] (const DawNode& clips, const std::string& track, const std::string& unit, const LanePath& path)
        {
            if (track != ref.track)
                return;

            for (const auto& clip : clips.children)
            {
                if (clip.name != "Clip")
                    continue;

                // The left side is evaluated for every Clip of the track, so the count goes on
                // across separate calls of this callback.
                if (number++ == ref.index && use.clip == nullptr)
                {
                    use.clip = &clip;
                    use.timeUnit = unit;
                    use.path = path;
                    // The enclosing Clips element joins the path so that checkUsePath examines it
                    // along with the lanes above it.
                    use.path.push_back (&clips);
                }
            }
        });

    if (use.clip == nullptr)
        throw Stop ("fehler: keine Verwendung " + ref.track + "/" + std::to_string (ref.index));

    return use;
}

// Slots are matched by id over every scene; the locator's track plays no part. No Scenes element,
// no such id and a slot without a Clip all end in the same Stop.
ClipUse findSlotUse (const DawNode& root, const ClipLocator& ref)
{
    ClipUse use;

    if (const auto* scenes = findChild (root, "Scenes"))
    {
        for (const auto& scene : scenes->children)
        {
            walkSceneLanes (scene, {}, beats, {},
                            [&] (const DawNode& slot, const std::string&, const std::string& unit, const LanePath& path)
                            {
                                const auto* id = findAttribute (slot, "id");
                                const auto* clip = findChild (slot, "Clip");

                                // The last matching slot wins.
                                if (id == nullptr || *id != ref.slot || clip == nullptr)
                                    return;

                                use.clip = clip;
                                use.timeUnit = unit;
                                use.path = path;
                                use.path.push_back (&slot);
                            });
        }
    }

    if (use.clip == nullptr)
        throw Stop ("fehler: kein ClipSlot " + ref.slot + " mit Clip");

    return use;
}

/** A note of the content as it sounds in the window: shifted, cut at the window end, and
    with the expression points up to its new end (none once the call dropped expressions). */
/** With `take`, the note's texts and points are moved over instead of copied: for a
    note that is placed only once. */
template <bool take, typename Note>
SoundingNote placedNote (Note&& note, const PlayWindow& window, PlacementCount& counter)
{
    SoundingNote copy;
    // Moves the start from content time to clip time. With a window from 960 placed at clip offset
    // 3840, a note at 1200 lands at 3840 + 1200 - 960 = 4080.
    copy.time = window.clipOffset + note.time - window.contentStart;
    copy.key = note.key;
    // The cut is computed in content time, from the note's old start. In a window ending at 1920,
    // a note at 1200 lasting 1000 would end at 2200, so 1920 - 1200 = 720 remains. The caller must
    // pass a note that starts before the window end, or the duration would turn negative.
    copy.duration = std::min (window.contentEnd, note.time + note.duration) - note.time;
    copy.channel = note.channel;
    if constexpr (take)
    {
        copy.vel = std::move (note.vel);
        copy.rel = std::move (note.rel);
    }
    else
    {
        copy.vel = note.vel;
        copy.rel = note.rel;
    }

    if (counter.expressionsDropped)
        return copy;

    for (auto& expression : note.expressions)
    {
        SoundingExpression kept;
        if constexpr (take)
        {
            kept.expression = std::move (expression.expression);
            kept.unit = std::move (expression.unit);
        }
        else
        {
            kept.expression = expression.expression;
            kept.unit = expression.unit;
        }

        for (auto& point : expression.points)
        {
            // Point times count from the note's start, so they compare directly with the shortened
            // duration; a point exactly at the end is kept.
            if (point.time > copy.duration)
                continue;
            if constexpr (take)
                kept.points.push_back (std::move (point));
            else
                kept.points.push_back (point);
        }

        // Counts the points left after the cut, and counts them again for each loop pass that
        // places the note.
        counter.expressionPoints += (std::int64_t) kept.points.size();
        copy.expressions.push_back (std::move (kept));

        if (counter.expressionPoints > maxPlacedExpressionPoints)
        {
            // The flag stays set in the shared counter, so later notes skip their expressions at
            // once. Notes placed earlier still have theirs until flattenClip clears the whole
            // list.
            counter.expressionsDropped = true;
            copy.expressions.clear();
            break;
        }
    }

    return copy;
}

/** placedNote<true> done on the note itself. */
void placeInPlace (SoundingNote& note, const PlayWindow& window, PlacementCount& counter)
{
    // Kept because the next line overwrites note.time, while the cut still needs the start in
    // content time.
    const auto start = note.time;
    note.time = window.clipOffset + start - window.contentStart;
    note.duration = std::min (window.contentEnd, start + note.duration) - start;

    if (counter.expressionsDropped)
    {
        note.expressions.clear();
        return;
    }

    for (auto& expression : note.expressions)
    {
        // Points beyond the new end go before the count is raised, so the total agrees with what
        // placedNote would have counted.
        std::erase_if (expression.points, [&note] (const SoundingPoint& point) { return point.time > note.duration; });
        counter.expressionPoints += (std::int64_t) expression.points.size();

        if (counter.expressionPoints > maxPlacedExpressionPoints)
        {
            counter.expressionsDropped = true;
            note.expressions.clear();
            return;
        }
    }
}

// Tests the same half-open range the general placing uses: a note at contentStart is inside, one
// at contentEnd is not. An empty list passes.
bool allStartIn (const std::vector<SoundingNote>& notes, const PlayWindow& window)
{
    return std::all_of (notes.begin(), notes.end(),
                        [&window] (const SoundingNote& note)
                        { return note.time >= window.contentStart && note.time < window.contentEnd; });
}

/** Moves the notes behind those of the list, with their marks; into an empty list the whole list is moved. */
void appendNotes (FlatNotes& flat, FlatNotes& more)
{
    // The marks can move along unchanged here, since the positions of the incoming notes stay the
    // same.
    if (flat.notes.empty())
    {
        flat = std::move (more);
        return;
    }

    // Must be taken before the insert. With five notes already in the list, a mark at 2 becomes 7.
    // The shifted marks lie behind the existing ones, so the list stays ascending, which the
    // binary search in clipNotes relies on.
    const auto offset = flat.notes.size();
    for (const auto index : more.unreadable)
        flat.unreadable.push_back (offset + index);

    // A range insert grows the list geometrically, as the single pushes did.
    flat.notes.insert (flat.notes.end(), std::make_move_iterator (more.notes.begin()),
                       std::make_move_iterator (more.notes.end()));
}

SoundingNotesOutcome refusedOutcome (std::string verdict)
{
    SoundingNotesOutcome outcome;
    outcome.verdict = std::move (verdict);
    return outcome;
}

// Shared body of the four public functions. `ignoreEnable` lifts the enable check for the
// addressed clip; clips nested in its content are still skipped when disabled. `uses` may be null,
// and then the tree is searched.
SoundingNotesOutcome flattenClip (const DawNode& root, const ClipLocator& ref, bool ignoreEnable,
                                  const ClipUseIndex* uses)
{
    // The index's own entry is read in place; without an index the use is found here.
    ClipUse found;
    // Points either at the index's entry or at `found`, which is declared outside the try block so
    // that the pointer stays valid for the curves below.
    const ClipUse* usePointer = nullptr;
    PlayRange range;
    PlacementCount counter;
    FlatNotes flat;

    try
    {
        if (uses != nullptr)
        {
            usePointer = &uses->use (ref);
        }
        else
        {
            found = findClipUse (root, ref);
            usePointer = &found;
        }

        const auto& use = *usePointer;
        // A use may arrive with its path already checked. Its stored refusal is then thrown here,
        // so both routes end in the same kind of refused outcome.
        if (! use.pathChecked)
            checkUsePath (use.path);
        else if (! use.pathRefusal.empty())
            throw Stop (use.pathRefusal);
        // Needed here for the outcome's length; clipNotes reads the range again for its own
        // windows.
        range = readPlayRange (*use.clip, use.timeUnit);
        flat = clipNotes (*use.clip, use.timeUnit, counter, ignoreEnable);
    }
    catch (const Stop& stop)
    {
        return refusedOutcome (stop.verdict);
    }

    const auto& use = *usePointer;
    SoundingNotesOutcome outcome;
    const bool expressionUnreadable = ! flat.unreadable.empty();
    outcome.notes = std::move (flat.notes);

    outcome.curves = clipCurvesOutcome (*use.clip, use.timeUnit, ignoreEnable);
    addTrackCurves (outcome, root, ref, use, ignoreEnable, uses);

    // One unreadable note expression is enough to replace the complete curve result, including
    // what the track added, by a failure. The notes themselves are still delivered.
    if (expressionUnreadable)
        outcome.curves = ListOutcome<SoundingCurve>::failed ("Notenausdruck nicht lesbar");

    // Past the limit some notes were placed without their expressions; none keeps any, so the
    // notes stay consistent, and the expressions are reported as not available.
    if (counter.expressionsDropped)
    {
        for (auto& note : outcome.notes)
            note.expressions.clear();

        // Comes after the check for unreadable expressions, so this message wins when both apply.
        outcome.curves = ListOutcome<SoundingCurve>::failed ("mehr als " + std::to_string (maxPlacedExpressionPoints) +
                                                             " Ausdruckspunkte");
    }

    outcome.ok = true;
    outcome.length = range.length;
    outcome.origin = originCode (ValueOrigin::computed);
    return outcome;
}

} // namespace

// A disabled clip is not refused here: its outcome is ok and has its length, but no notes.
SoundingNotesOutcome clipSoundingNotes (const DawNode& root, const ClipLocator& ref)
{
    return flattenClip (root, ref, false, nullptr);
}

// Reads the addressed clip's notes even if its enable attribute switches it off.
SoundingNotesOutcome disabledClipSoundingNotes (const DawNode& root, const ClipLocator& ref)
{
    return flattenClip (root, ref, true, nullptr);
}

// Takes the use from the index instead of walking the tree. The index must hold uses of this same
// `root`, because the curves are gathered from both.
SoundingNotesOutcome clipSoundingNotes (const DawNode& root, const ClipLocator& ref, const ClipUseIndex& uses)
{
    return flattenClip (root, ref, false, &uses);
}

SoundingNotesOutcome disabledClipSoundingNotes (const DawNode& root, const ClipLocator& ref, const ClipUseIndex& uses)
{
    return flattenClip (root, ref, true, &uses);
}

// Any kind other than the arrangement kind is looked up as a slot.
ClipUse findClipUse (const DawNode& root, const ClipLocator& ref)
{
    if (ref.kind == ClipLocator::arrangementKind)
        return findArrangementUse (root, ref);

    return findSlotUse (root, ref);
}

// Stops at the first element that refuses, so the path's order decides which verdict is reported.
void checkUsePath (const LanePath& path)
{
    for (const auto* node : path)
        checkUseElement (*node);
}

void checkUseElement (const DawNode& node)
{
    stopOnLeftOut (node, node.name);

    for (const auto& child : node.children)
    {
        if (child.name != "Points")
            continue;

        const auto* expression = laneExpression (child);

        // The placing applies transposition found inside the clip's content only, so a lane around
        // the clip that might change keys is refused rather than passed over. That includes a
        // Points lane without a Target expression, since nothing shows it to be harmless to the
        // keys.
        if (expression == nullptr || ! isChannelExpression (*expression))
            throw Stop ("nicht_unterstuetzt: Transponierung in <" + node.name + "> ausserhalb des Clips");
    }
}

PlayRange readPlayRange (const DawNode& clip, std::string_view unit)
{
    stopOnLeftOut (clip, "Clip");

    // Checks the unit of the clip's own times; the unit of its content is handled separately in
    // clipNotes.
    if (unit != beats)
        throw Stop ("nicht_unterstuetzt: Clip liegt in Sekunden");

    PlayRange range;

    if (const auto* playStart = findAttribute (clip, "playStart"))
        range.playStart = readTicks (playStart, "playStart");

    if (const auto* playStop = findAttribute (clip, "playStop"))
        range.playStop = readTicks (playStop, "playStop");

    // A given duration takes precedence over playStop. Without it the length is the distance
    // between the two positions: playStart 960 and playStop 4800 give 3840.
    if (const auto* duration = findAttribute (clip, "duration"))
        range.length = readTicks (duration, "duration");
    else if (range.playStop.has_value())
        range.length = *range.playStop - range.playStart;
    else
        throw Stop ("nicht_unterstuetzt: Clip ohne duration und ohne playStop");

    // Zero is allowed: an unlooped clip then gets one empty window and a looped clip gets none.
    if (range.length < 0)
        throw Stop ("fehler: negative Laenge");

    return range;
}

namespace
{
/** Hands each play window of the clip to `take`, in order, with the refusals of playWindows. */
template <typename Take>
void forEachPlayWindow (const DawNode& clip, const PlayRange& range, Take&& take)
{
    const auto* loopStartText = findAttribute (clip, "loopStart");
    const auto* loopEndText = findAttribute (clip, "loopEnd");

    // The two null tests differ exactly when one limit is given without the other.
    if ((loopStartText == nullptr) != (loopEndText == nullptr))
        throw Stop ("nicht_unterstuetzt: Schleife mit nur einer Grenze");

    if (loopStartText == nullptr)
    {
        // Needed in addition to the length check: with an explicit duration the length can be
        // positive while playStop lies before playStart, which would give a window that ends
        // before it begins.
        if (range.playStop.has_value() && *range.playStop < range.playStart)
            throw Stop ("nicht_unterstuetzt: playStop vor playStart");

        // The window ends at whichever comes first. With playStart 960, length 3840 and playStop
        // 2880 it runs from 960 to 2880, although the clip's length stays 3840.
        auto end = range.playStart + range.length;

        if (range.playStop.has_value() && *range.playStop < end)
            end = *range.playStop;

        take (PlayWindow {range.playStart, end, 0});
        return;
    }

    if (range.playStop.has_value())
        throw Stop ("nicht_unterstuetzt: Schleife zusammen mit playStop");

    const auto loopStart = readTicks (loopStartText, "loopStart");
    const auto loopEnd = readTicks (loopEndText, "loopEnd");

    // A loop of positive length is what makes every repeated pass advance `filled`; without this
    // check the loop below might not end.
    if (loopEnd <= loopStart)
        throw Stop ("nicht_unterstuetzt: Schleifenende nicht nach Schleifenbeginn");

    // A playStart before loopStart is accepted and gives a lead-in that is played once. At or
    // behind loopEnd the first window would have no positive length.
    if (range.playStart >= loopEnd)
        throw Stop ("nicht_unterstuetzt: playStart hinter dem Schleifenende");

    std::int64_t count = 0;
    auto from = range.playStart;
    std::int64_t filled = 0;

    // For playStart 0, a loop from 960 to 3840 and length 8000, the windows are 0 to 3840 at
    // offset 0, 960 to 3840 at 3840, and 960 to 2240 at 6720. The last is cut because only 1280
    // ticks remain.
    while (filled < range.length)
    {
        // Checked before a window is handed over, so exactly maxPlayWindows passes are still
        // accepted. Windows already taken are not undone; the throw abandons the whole reading.
        if (count >= maxPlayWindows)
            throw Stop ("fehler: mehr als " + std::to_string (maxPlayWindows) + " Schleifendurchlaeufe");

        const auto to = std::min (loopEnd, from + (range.length - filled));
        take (PlayWindow {from, to, filled});
        ++count;
        filled += to - from;
        from = loopStart;
    }
}

/** The play windows of a clip, the usual single one held without a list. */
struct PlayWindows
{
    // Holds the first window; it is the one iterated over only while `count` is 1.
    PlayWindow only;
    /** Every window, when there is more than one. */
    std::vector<PlayWindow> several;
    // Decides which storage begin() and end() use. At 0 both fall back to the empty list, so a
    // loop over the windows does nothing.
    std::size_t count = 0;

    const PlayWindow* begin() const noexcept { return count == 1 ? &only : several.data(); }
    const PlayWindow* end() const noexcept { return begin() + (count == 1 ? 1 : several.size()); }
};

PlayWindows playWindowsOf (const DawNode& clip, const PlayRange& range)
{
    PlayWindows windows;
    forEachPlayWindow (clip, range,
                       [&windows] (const PlayWindow& window)
                       {
                           if (windows.count == 0)
                           {
                               windows.only = window;
                           }
                           else
                           {
                               // The second window brings the first one along into the list, which
                               // from then on holds every window in playing order.
                               if (windows.count == 1)
                                   windows.several.push_back (windows.only);
                               windows.several.push_back (window);
                           }
                           ++windows.count;
                       });
    return windows;
}
} // namespace

std::vector<PlayWindow> playWindows (const DawNode& clip, const PlayRange& range)
{
    std::vector<PlayWindow> windows;
    forEachPlayWindow (clip, range, [&windows] (const PlayWindow& window) { windows.push_back (window); });
    return windows;
}

FlatNotes clipNotes (const DawNode& clip, std::string_view unit, PlacementCount& counter, bool ignoreEnable)
{
    // Read before the enable check, so a disabled clip with an unusable range is refused rather
    // than treated as empty.
    const auto range = readPlayRange (clip, unit);
    // The content may have a unit of its own; the clip's range above is still judged by the unit
    // it lies in.
    const std::string contentUnit (contentTimeUnitOf (clip, unit));

    if (! ignoreEnable && isDisabledClip (clip))
        return {};

    FlatNotes flat;

    // The times returned are in content time. Notes of nested clips have already been through
    // their own windows and counted there.
    if (const auto* content = firstContent (clip))
        flat = contentNotes (*content, contentUnit, counter);

    auto& notes = flat.notes;

    const auto windows = playWindowsOf (clip, range);

    // The common case, one pass that holds every note, changes the notes where
    // they are: the same placing in the same order, without a second list.
    if (windows.count == 1 && allStartIn (notes, windows.only))
    {
        for (auto& note : notes)
        {
            placeInPlace (note, windows.only, counter);

            // Counts placings over all levels, not notes in the result: a note from a clip nested
            // one level deep is counted there and again here.
            if (++counter.notes > maxPlacedNotes)
                throw Stop ("fehler: mehr als " + std::to_string (maxPlacedNotes) + " Noten");
        }

        // No note was removed or reordered, so the marks in flat.unreadable still point at the
        // right notes.
        return flat;
    }

    // The notes by start time, so that each of up to 100000 windows finds its notes
    // without looking at all of them; within a window they are placed in content order.
    std::vector<size_t> byStart (notes.size());
    std::iota (byStart.begin(), byStart.end(), size_t (0));
    // Sorts positions instead of notes, leaving `notes` in content order; the marks and the later
    // sort by position depend on that.
    std::stable_sort (byStart.begin(), byStart.end(),
                      [&notes] (size_t a, size_t b) { return notes[a].time < notes[b].time; });

    const auto startsBefore = [&notes] (size_t index, std::int64_t time) { return notes[index].time < time; };
    FlatNotes placed;
    // With one window the note count is an upper bound. With several, the total is not known yet,
    // so nothing is reserved.
    placed.notes.reserve (windows.count == 1 ? notes.size() : 0);
    // Binary search is possible because marks are added in rising order by contentNotes and
    // appendNotes.
    const auto isUnreadable = [&flat] (std::size_t index)
    { return ! flat.unreadable.empty() && std::binary_search (flat.unreadable.begin(), flat.unreadable.end(), index); };
    std::vector<size_t> inWindow;

    for (const auto& window : windows)
    {
        // Both bounds take the first note not before the given time, so a window from 960 to 3840
        // includes a start at 960 and leaves out one at 3840. A note that starts before the window
        // is not placed, even if it would still sound inside it.
        inWindow.assign (std::lower_bound (byStart.begin(), byStart.end(), window.contentStart, startsBefore),
                         std::lower_bound (byStart.begin(), byStart.end(), window.contentEnd, startsBefore));
        // Positions in ascending order are content order, which undoes the sorting by time within
        // this window.
        std::sort (inWindow.begin(), inWindow.end());

        for (const auto index : inWindow)
        {
            // Must come before the push, while the size is still the position the note is about to
            // get. A looped note is marked once for each pass.
            if (isUnreadable (index))
                placed.unreadable.push_back (placed.notes.size());

            // One window places every note at most once, so its fields can be moved.
            if (windows.count == 1)
                placed.notes.push_back (placedNote<true> (notes[index], window, counter));
            else
                placed.notes.push_back (placedNote<false> (std::as_const (notes[index]), window, counter));

            if (++counter.notes > maxPlacedNotes)
                throw Stop ("fehler: mehr als " + std::to_string (maxPlacedNotes) + " Noten");
        }
    }

    return placed;
}

FlatNotes contentNotes (const DawNode& element, std::string_view unit, PlacementCount& counter)
{
    stopOnLeftOut (element, element.name);

    // The element's own timeUnit, if present, replaces the inherited one for everything below it.
    const std::string ownUnit (unitOf (element, unit));
    const auto& name = element.name;
    FlatNotes flat;
    auto& notes = flat.notes;

    if (name == "Notes")
    {
        // Containers in another unit get this far without complaint; the refusal falls at the
        // first Notes element, even if it holds no notes.
        if (ownUnit != beats)
            throw Stop ("nicht_unterstuetzt: Zeiten in Sekunden");

        notes.reserve (element.children.size());
        for (const auto& child : element.children)
        {
            if (! isText (child.name, "Note"))
                continue;

            bool unreadable = false;
            notes.push_back (readNote (child, unreadable));
            if (unreadable)
                flat.unreadable.push_back (notes.size() - 1);
        }
    }
    else if (name == "Lanes")
    {
        // Applies to every child lane of this element. Nested Lanes elements add up, because their
        // notes pass through this step once per level.
        const auto transposition = lanesTransposition (element);

        for (const auto& child : element.children)
        {
            if (child.name == "Points")
                continue;

            auto childNotes = contentNotes (child, ownUnit, counter);

            for (auto& note : childNotes.notes)
            {
                const auto key = (std::int64_t) note.key + transposition;

                // Checked at each level, so intermediate keys must fit too: key 120 raised by 12
                // in an inner Lanes is refused even if an outer one would lower it by 12 again.
                if (key < 0 || key > 127)
                    throw Stop ("nicht_unterstuetzt: transponierte Tonhoehe " + std::to_string (key) +
                                " ausserhalb 0 bis 127");

                note.key = (std::int32_t) key;
            }

            appendNotes (flat, childNotes);
        }
    }
    else if (name == "Clips")
    {
        for (const auto& child : element.children)
        {
            if (child.name != "Clip")
                continue;

            // Read before the nested clip is examined, so a missing or unreadable time stops the
            // reading even for a disabled clip.
            const auto offset = readTicks (findAttribute (child, "time"), "time");

            // The false makes a nested clip's own enable attribute count, even when the outer clip
            // is read regardless of its own.
            auto childNotes = clipNotes (child, ownUnit, counter, false);

            // Nested notes arrive timed from their clip's start; adding its position expresses
            // them in the time of the surrounding content.
            for (auto& note : childNotes.notes)
                note.time += offset;

            appendNotes (flat, childNotes);
        }
    }
    else if (name == "Warps")
    {
        // Warps without any Note below it is accepted and simply yields no notes.
        if (containsNote (element))
            throw Stop ("nicht_unterstuetzt: Noten unter Warps");
    }
    else if (name != "Points" && name != "Audio" && name != "markers")
    {
        // Also reached by ClipSlot, which isContentElement lets through as clip content but no
        // branch here can read.
        throw Stop ("nicht_unterstuetzt: <" + name + "> als Inhalt");
    }

    return flat;
}

// Key, time and duration are required and stop the reading when missing or unusable; channel, vel
// and rel may be absent. `expressionUnreadable` is set to true on failure but not reset, so the
// caller starts it at false.
SoundingNote readNote (const DawNode& note, bool& expressionUnreadable)
{
    stopOnLeftOut (note, "Note");

    const auto attributes = noteAttributes (note);
    SoundingNote result;
    result.key = readBoundedInteger (attributes.key, "key", 0, 127);

    if (attributes.channel != nullptr)
        result.channel = readBoundedInteger (attributes.channel, "channel", 0, 15);

    result.duration = readTicks (attributes.duration, "Note duration");

    // Dereferencing the duration text is possible here because readTicks has already thrown if it
    // was null.
    if (result.duration < 0)
        throw Stop ("fehler: negative Notendauer " + *attributes.duration);

    result.time = readTicks (attributes.time, "Note time");
    result.vel = optionalText (attributes.vel);
    result.rel = optionalText (attributes.rel);

    if (! note.children.empty())
        readNoteExpressions (note, result, expressionUnreadable);

    return result;
}

void readNoteExpressions (const DawNode& node, SoundingNote& note, bool& unreadable)
{
    for (const auto& child : node.children)
    {
        if (child.name != "Points")
        {
            // Descends through any element that is not Points, so expressions are found at any
            // depth below the note.
            readNoteExpressions (child, note, unreadable);
            continue;
        }

        const auto* expressionName = laneExpression (child);

        if (expressionName == nullptr)
            continue;

        SoundingExpression expression;
        expression.expression = *expressionName;
        expression.unit = attributeText (child, "unit");
        expression.points.reserve ((std::size_t) std::count_if (child.children.begin(), child.children.end(),
                                                                [] (const DawNode& point)
                                                                { return point.name == "RealPoint"; }));
        bool readable = true;

        for (const auto& point : child.children)
        {
            if (point.name != "RealPoint")
                continue;

            const auto* time = findAttribute (point, "time");
            const auto* value = findAttribute (point, "value");

            // A missing time or value refuses the whole clip, whereas one that is present but
            // unreadable costs the note this expression and marks it.
            if (time == nullptr)
                throw Stop ("fehler: Notenausdruck-Zeit fehlt");

            if (value == nullptr)
                throw Stop ("fehler: Notenausdruck-Wert fehlt");

            const auto ticks = beatsToTicks (*time);

            // One unreadable point drops the whole expression; the rest of the lane is not read.
            if (! ticks.known || ! parseNumberText (*value).has_value())
            {
                readable = false;
                break;
            }

            // The time is converted to ticks, but the value keeps its original text; parsing it
            // above was only a test.
            expression.points.push_back ({ticks.value, *value, attributeText (point, "interpolation")});
        }

        if (readable)
            note.expressions.push_back (std::move (expression));
        else
            unreadable = true;
    }
}

std::int64_t readTicks (const std::string* text, std::string_view name)
{
    if (text == nullptr)
        throw Stop ("fehler: " + std::string (name) + " fehlt");

    const auto ticks = beatsToTicks (*text);

    if (! ticks.known)
        throw Stop ("fehler: " + std::string (name) + " " + inQuotes (*text) + " ist keine endliche Zahl");

    return ticks.value;
}

// Adds the constant values of the transpose lanes among the direct children: one lane with points
// 12 and 12 and another with 7 give 19. A lane without points adds nothing.
std::int64_t lanesTransposition (const DawNode& lanes)
{
    std::int64_t sum = 0;

    for (const auto& lane : lanes.children)
    {
        if (lane.name != "Points")
            continue;

        const auto* expression = laneExpression (lane);

        if (expression == nullptr || *expression != "transpose")
            continue;

        // An absent unit is accepted and treated as semitones.
        if (const auto* laneUnit = findAttribute (lane, "unit"); laneUnit != nullptr && *laneUnit != "semitones")
            throw Stop ("nicht_unterstuetzt: Transponierung in " + *laneUnit);

        std::optional<std::int32_t> laneValue;

        for (const auto& point : lane.children)
        {
            if (point.name != "RealPoint")
                continue;

            const auto value = parseTransposition (findAttribute (point, "value"));

            // A note gets one fixed shift, so points of a lane may repeat a value but not change
            // it.
            if (laneValue.has_value() && *laneValue != value)
                throw Stop ("nicht_unterstuetzt: Transponierung aendert sich im Clip");

            laneValue = value;
        }

        if (laneValue.has_value())
            sum += *laneValue;
    }

    return sum;
}

// Accepts a whole number with an optional sign and a fraction of zeros: "-12.00" and "-12" both
// give -12 and "7." gives 7, while "1.5" and ".0" are refused. Null is treated as empty text and
// refused.
std::int32_t parseTransposition (const std::string* text)
{
    const std::string written = text != nullptr ? *text : std::string();
    const auto refuse = [&written]
    { return Stop ("nicht_unterstuetzt: Transponierung " + inQuotes (written) + " ist keine ganze Zahl"); };

    std::string_view whole (written);
    const auto point = whole.find ('.');

    if (point != std::string_view::npos)
    {
        for (const char c : whole.substr (point + 1))
            if (c != '0')
                throw refuse();

        whole = whole.substr (0, point);
    }

    bool negative = false;

    if (! whole.empty() && (whole.front() == '+' || whole.front() == '-'))
    {
        negative = whole.front() == '-';
        whole.remove_prefix (1);
    }

    // Three digits at most keep the result within -999 to 999, so the int32 arithmetic cannot
    // overflow. Leading zeros count as digits, so "0012" is refused.
    if (whole.empty() || whole.size() > 3)
        throw refuse();

    std::int32_t value = 0;

    for (const char c : whole)
    {
        if (c < '0' || c > '9')
            throw refuse();

        value = value * 10 + (c - '0');
    }

    return negative ? -value : value;
}

bool isContentElement (std::string_view name)
{
    return name == "Lanes" || name == "Notes" || name == "Clips" || name == "ClipSlot" || name == "markers" ||
           name == "Warps" || name == "Audio" || name == "Points";
}

// Tests the node itself and then its descendants at any depth, ending at the first Note found.
bool containsNote (const DawNode& node)
{
    if (node.name == "Note")
        return true;

    return std::any_of (node.children.begin(), node.children.end(),
                        [] (const DawNode& child) { return containsNote (child); });
}

// The expressions checkUseElement tolerates on lanes around a clip; any other name there leads to
// a refusal.
bool isChannelExpression (std::string_view expression)
{
    return expression == "pitchBend" || expression == "channelController" || expression == "channelPressure" ||
           expression == "polyPressure";
}

// Only the exact texts "false" and "0" disable a clip; an absent attribute or any other text
// leaves it enabled.
bool isDisabledClip (const DawNode& clip)
{
    const auto* enable = findAttribute (clip, "enable");
    return enable != nullptr && (*enable == "false" || *enable == "0");
}

// Like unitOf, returns a view of the attribute text or of `unit`, so clipNotes copies it before
// passing it down.
std::string_view contentTimeUnitOf (const DawNode& clip, std::string_view unit)
{
    if (const auto* own = findAttribute (clip, "contentTimeUnit"))
        return *own;

    return unit;
}

} // namespace sarnik::asused
