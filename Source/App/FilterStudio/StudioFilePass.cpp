/*
 * Filters the sample rows and counts their facets in a single walk. StudioFileColumns first
 * flattens the rows into arrays indexed by row position, with small numbers standing for kinds,
 * projects and programs. runStudioFilePass answers the filters once per kind and project place,
 * lets walkFileRows fill raw counters and the kept positions, then turns the counters into named
 * facets. Each facet leaves out its own filter, so its counts show what another choice there would
 * give. Columns, orders and positions only make sense with the very rows they were built from.
 */
#include "App/FilterStudio/StudioFilePass.h"

#include "Core/Analysis/Music/KeyDetection.h"
#include "Core/Analysis/Sound/KeyFromSound.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace sarnik
{

// Gathers the keys from the file name and from the sound into one mask: bits 0 to 11 are major
// tonics, 12 to 23 minor ones, so tonic 9 in minor is bit 21. The flag is true as soon as either
// source gives a key; when both do, the file counts under all of their keys.
std::pair<std::uint64_t, bool> sampleKeySet (const SarnikStudioQueries::StudioSampleRow& row)
{
    std::uint64_t bits = 0;
    bool known = false;
    if (row.keyFromName.has_value())
        if (const auto key = parseKeyName (*row.keyFromName))
        {
            bits |= std::uint64_t (1) << (key->tonic + (key->minor ? 12 : 0));
            known = true;
        }
    if (row.soundKeyFits.ok && !row.soundKeyFits.items.empty())
    {
        bits |= keyFitsMask (row.soundKeyFits.items);
        known = true;
    }
    return {bits, known};
}

StudioFileColumns::StudioFileColumns (const Rows& rows, const std::map<std::int64_t, std::string>& applications)
{
    // The map runs by ascending id, so placeIds is sorted. The binary search in placeOf and the
    // order of the matching projects depend on that.
    placeIds.reserve (applications.size());
    std::vector<std::int32_t> application;
    application.reserve (applications.size());
    // The views point at the map's own strings, which stay put during construction; views into
    // names could dangle when it grows.
    std::unordered_map<std::string_view, std::int32_t> placeOfText;
    for (const auto& [id, name] : applications)
    {
        placeIds.push_back (id);
        if (name.empty())
        {
            // The project still has a place, so it can be in scope or matched, but it counts under
            // no program.
            application.push_back (-1);
            continue;
        }
        // Projects with the same program name share one number, the name's index in names.
        const auto [entry, added] = placeOfText.emplace (name, (std::int32_t) names.size());
        if (added)
            names.push_back (name);
        application.push_back (entry->second);
    }
    // Ids lie close together in a library: a place per id beats a search per project.
    if (!placeIds.empty() && placeIds.back() - placeIds.front() < 4 * (std::int64_t) placeIds.size() + 1024)
    {
        // Ids 10, 11 and 14 give the five entries 0, 1, -1, -1, 2. Widely scattered ids leave the
        // table empty, which sends placeOf to its binary search.
        densePlaces.assign ((std::size_t) (placeIds.back() - placeIds.front() + 1), -1);
        for (std::size_t i = 0; i < placeIds.size(); ++i)
            densePlaces[(std::size_t) (placeIds[i] - placeIds.front())] = (std::int32_t) i;
    }

    const auto n = rows.size();
    keys.resize (n);
    kindOf.resize (n);
    clipCounts.resize (n);
    instrumentCounts.resize (n);
    shared.resize (n);
    projectStart.reserve (n + 1);
    programStart.reserve (n + 1);
    // Row p owns the entries from start[p] up to, but not including, start[p + 1]. The leading 0
    // gives the first row its start, and a row without projects gets two equal numbers.
    projectStart.push_back (0);
    programStart.push_back (0);
    std::map<std::tuple<StudioTypeSet, bool, StudioTypeSet>, std::uint32_t> kindPlaces;
    // Neighbouring rows mostly share their kind: the last one is at hand.
    auto lastKind = kindPlaces.end();
    // Rows of one read share their label lists and verdict texts: the last ones' bits are kept.
    const void* lastLabels = nullptr;
    const void* lastShot = nullptr;
    StudioTypeSet labelBits = 0, shotBit = 0;
    for (std::size_t p = 0; p < n; ++p)
    {
        const auto& row = rows[p];
        const auto [bits, known] = sampleKeySet (row);
        // The flag travels in the same word as the key bits, so any walk over the keys has to mask
        // it out first.
        keys[p] = (std::uint32_t) bits | (known ? keyKnownBit : 0u);
        // Addresses are compared, not contents: an equal list stored elsewhere is merely worked
        // out again.
        if (&row.labels.get() != lastLabels)
        {
            lastLabels = &row.labels.get();
            labelBits = studioTypeSetOf (row.labels);
        }
        if (&row.shotKind.get() != lastShot)
        {
            lastShot = &row.shotKind.get();
            shotBit = studioTypeBit (row.shotKind.get());
        }
        const auto kindKey = std::make_tuple (labelBits, row.sampleTypeCurrent, shotBit);
        // The emptiness test must come first, because lastKind is the end iterator until a kind
        // has been added. Later insertions leave map iterators valid.
        if (kindPlaces.empty() || kindKey != lastKind->first)
        {
            // The number offered is the next free index in kinds. Getting it back means the kind
            // is new and has to be appended; a known kind returns its older number.
            lastKind = kindPlaces.emplace (kindKey, (std::uint32_t) kinds.size()).first;
            if (lastKind->second == kinds.size())
                kinds.push_back ({labelBits, row.sampleTypeCurrent, shotBit});
        }
        kindOf[p] = lastKind->second;
        clipCounts[p] = row.clipCount;
        instrumentCounts[p] = row.instrumentCount;
        shared[p] = row.projectCount > 1 ? 1 : 0;
        const auto firstProgram = programs.size();
        for (const auto project : row.projectIds)
        {
            const auto place = placeOf (project);
            projectIds.push_back (project);
            projectPlaces.push_back (place);
            // A single project without a place clears this for good, and runStudioFilePass then
            // may not use the bare walk.
            everyProjectPlaced = everyProjectPlaced && place >= 0;
            if (place >= 0 && application[(std::size_t) place] >= 0)
                programs.push_back (application[(std::size_t) place]);
        }
        if (programs.size() - firstProgram > 1)
        {
            // Only the part this row appended is sorted and thinned. Projects made with programs
            // 2, 0, 2 leave 0, 2, so a file counts once per program however many of its projects
            // use it.
            std::sort (programs.begin() + (std::ptrdiff_t) firstProgram, programs.end());
            programs.erase (std::unique (programs.begin() + (std::ptrdiff_t) firstProgram, programs.end()), programs.end());
        }
        projectStart.push_back ((std::uint32_t) projectIds.size());
        programStart.push_back ((std::uint32_t) programs.size());
        // One pair of neighbours that does not strictly rise is enough to make order compare the
        // keys themselves on ties.
        if (p > 0 && !(rows[p - 1].sampleKey < row.sampleKey))
            byKey = false;
    }
}

std::int32_t StudioFileColumns::placeOf (std::int64_t id) const
{
    // Ids outside the table and gaps inside it both give -1, the same answer as the search below.
    if (!densePlaces.empty())
        return id >= placeIds.front() && id - placeIds.front() < (std::int64_t) densePlaces.size()
                   ? densePlaces[(std::size_t) (id - placeIds.front())]
                   : -1;
    const auto at = std::lower_bound (placeIds.begin(), placeIds.end(), id);
    return at != placeIds.end() && *at == id ? (std::int32_t) (at - placeIds.begin()) : -1;
}

std::int32_t StudioFileColumns::placeOfName (const std::string& name) const
{
    // A linear search will do, since a pass asks for one name only. -1 means that no project has
    // this program.
    const auto at = std::find (names.begin(), names.end(), name);
    return at != names.end() ? (std::int32_t) (at - names.begin()) : -1;
}

const std::vector<std::uint32_t>& StudioFileColumns::order (int sortOrder, const Rows& rows) const
{
    // Every value outside 1 to 3 means most used first.
    const auto which = (std::size_t) (sortOrder >= 1 && sortOrder <= 3 ? sortOrder : 0);
    // Each order is made on first use and then kept; callers arriving at the same time wait for
    // it. Later calls do not look at rows again, so they must pass the same ones.
    std::call_once (made[which],
                    [&]
                    {
                        auto& list = orders[which];
                        list.resize (rows.size());
                        for (std::size_t p = 0; p < rows.size(); ++p)
                            list[p] = (std::uint32_t) p;
                        // The rows come by sample key, so the key's tie is their place; rows made
                        // otherwise compare their keys.
                        auto keyBefore = [&] (std::uint32_t a, std::uint32_t b)
                        {
                            return byKey || rows[a].sampleKey == rows[b].sampleKey ? a < b
                                                                                    : rows[a].sampleKey < rows[b].sampleKey;
                        };
                        auto uses = [&] (std::uint32_t p) { return clipCounts[p] + instrumentCounts[p]; };
                        if (which == 1)
                        {
                            // Each name made a text once, not twice per comparison.
                            std::vector<juce::String> texts (rows.size());
                            for (std::size_t p = 0; p < rows.size(); ++p)
                                texts[p] = juce::String::fromUTF8 (rows[p].fileName.c_str());
                            // Stability keeps files with equal names in row order.
                            std::stable_sort (list.begin(), list.end(), [&] (std::uint32_t a, std::uint32_t b)
                                              { return texts[a].compareNatural (texts[b], false) < 0; });
                        }
                        else if (which == 2 || which == 3)
                        {
                            const bool shorter = which == 2;
                            std::sort (list.begin(), list.end(),
                                       [&] (std::uint32_t a, std::uint32_t b)
                                       {
                                           const auto& la = rows[a].headerDuration;
                                           const auto& lb = rows[b].headerDuration;
                                           // Files of unknown length go last, whether short or
                                           // long ones lead.
                                           if (la.has_value() != lb.has_value())
                                               return la.has_value();
                                           // Equal lengths have to be ruled out first: for
                                           // "longer" the test reads "not less", which would put
                                           // two equal rows before each other and break the sort.
                                           if (la.has_value() && *la != *lb)
                                               return (*la < *lb) == shorter;
                                           return keyBefore (a, b);
                                       });
                        }
                        else
                        {
                            std::sort (list.begin(), list.end(),
                                       [&] (std::uint32_t a, std::uint32_t b)
                                       { return uses (a) != uses (b) ? uses (a) > uses (b) : keyBefore (a, b); });
                        }
                    });
    return orders[which];
}

namespace
{
/** What a walk over the file rows reads besides the columns, and where it counts. */
struct FileWalk
{
    const StudioFileColumns* columns = nullptr;
    const std::vector<SarnikStudioQueries::StudioSampleRow>* rows = nullptr;
    const StudioFilters* filters = nullptr;
    /** The display order; null walks the rows as they lie. */
    const std::uint32_t* order = nullptr;
    const std::unordered_set<std::string>* matchingKeys = nullptr;
    // Keyed by the complement of the row position: row 0 is -1, row 5 is -6. Null means there is
    // no similarity test.
    const std::map<std::int64_t, std::int32_t>* similarity = nullptr;
    std::optional<Key> chosenKey;
    // Bit and program number are looked up once before the walk. A program of -1 with the filter
    // on matches no row.
    std::uint32_t chosenKeyBit = 0;
    std::int32_t chosenProgram = -1;
    /** Per kind whether the type and the one-shot tests pass; per project place whether it is in scope. */
    const std::uint8_t* typeOk = nullptr;
    const std::uint8_t* shotOk = nullptr;
    const std::uint8_t* placeInScope = nullptr;

    // Type and one-shot counts are per kind, the others per program, per key bit and per project
    // place. The caller sizes and zeroes them, as the walk only adds.
    std::int32_t* typeCounts = nullptr;
    std::int32_t* shotCounts = nullptr;
    std::int32_t* programCounts = nullptr;
    std::int32_t* keyCounts = nullptr;
    std::uint8_t* matchedPlaces = nullptr;
    std::vector<std::int64_t>* matchedElsewhere = nullptr;
    /** Room for every row's position. */
    std::size_t* kept = nullptr;
};

struct FileWalkCounts
{
    std::size_t kept = 0;
    std::int32_t several = 0, knownKeys = 0, keyHidden = 0;
    std::int64_t clipUses = 0, instrumentUses = 0;
};

/** One walk over the rows. The bare walk, for no filter but the kinds' over rows whose
    projects all have a place, leaves out the tests and with them every call: the loop then
    keeps its columns and counters in registers, where a call would have them spilled. */
template <bool bare>
FileWalkCounts walkFileRows (const FileWalk& walk)
{
    const auto& c = *walk.columns;
    const auto& rows = *walk.rows;
    const auto& filters = *walk.filters;
    const auto* const order = walk.order;
    const auto* const keysOf = c.keys.data();
    const auto* const projectStart = c.projectStart.data();
    const auto* const projectPlaces = c.projectPlaces.data();
    const auto* const projectIds = c.projectIds.data();
    const auto* const programStart = c.programStart.data();
    const auto* const programs = c.programs.data();
    const auto* const kindOf = c.kindOf.data();
    const auto* const shared = c.shared.data();
    const auto* const clipCounts = c.clipCounts.data();
    const auto* const instrumentCounts = c.instrumentCounts.data();
    const auto* const typeOkOf = walk.typeOk;
    const auto* const shotOkOf = walk.shotOk;
    const auto* const scopeOf = walk.placeInScope;
    auto* const typeCounts = walk.typeCounts;
    auto* const shotCounts = walk.shotCounts;
    auto* const programCounts = walk.programCounts;
    auto* const keyCounts = walk.keyCounts;
    auto* const marked = walk.matchedPlaces;
    auto* const kept = walk.kept;
    const bool keyChosen = walk.chosenKey.has_value();
    const auto chosenKeyBit = walk.chosenKeyBit;
    const auto chosenProgram = walk.chosenProgram;
    const auto rowCount = rows.size();

    std::size_t keptCount = 0;
    // What "Only in 2+ projects" would keep: every test but its own, which such a row passes.
    std::int32_t several = 0, knownKeys = 0, keyHidden = 0;
    std::int64_t clipUses = 0, instrumentUses = 0;
    for (std::size_t i = 0; i < rowCount; ++i)
    {
        const std::size_t p = order != nullptr ? order[i] : i;
        const auto keys = keysOf[p];
        const bool keyKnown = (keys & StudioFileColumns::keyKnownBit) != 0;
        const auto projectsBegin = projectStart[p], projectsEnd = projectStart[p + 1];
        const auto* const programsBegin = programs + programStart[p];
        const auto* const programsEnd = programs + programStart[p + 1];
        bool inScope = true, programOk = true, keyOk = true;
        if constexpr (!bare)
        {
            if (filters.projectScopeActive)
            {
                // One project in scope is enough. A project without a place is looked up by id in
                // the filter's own set.
                inScope = false;
                for (auto j = projectsBegin; j < projectsEnd && !inScope; ++j)
                    inScope = projectPlaces[j] >= 0 ? scopeOf[(std::size_t) projectPlaces[j]] != 0
                                                    : filters.projectScope.count (projectIds[j]) > 0;
            }
        }
        // Counted ahead of all tests but the scope, so it tells how many files in scope have a
        // key, whatever else is filtered.
        if (keyKnown && inScope)
            ++knownKeys;
        if constexpr (!bare)
        {
            // The search, similarity and "several" tests drop the row outright, so it adds to none
            // of the facets below.
            const bool excluded = (filters.clipRestrictionActive && walk.matchingKeys->count (rows[p].sampleKey) == 0)
                                  || (walk.similarity != nullptr
                                      && walk.similarity->count (~static_cast<std::int64_t> (p)) == 0);
            if (excluded || (filters.several && shared[p] == 0))
                continue;
            // A chosen program that no project has keeps nothing, rather than acting as if the
            // filter were off.
            programOk = !filters.program.has_value()
                        || (chosenProgram >= 0 && std::find (programsBegin, programsEnd, chosenProgram) != programsEnd);
            // A key name that could not be parsed matches nothing, and neither does a file without
            // a known key.
            keyOk = !filters.key.has_value() || (keyKnown && keyChosen && (keys & chosenKeyBit) != 0);
        }
        const auto kind = kindOf[p];
        const bool typeOk = typeOkOf[kind] != 0, shotOk = shotOkOf[kind] != 0;

        // This stands before the scope check on purpose: projects outside the scope must still be
        // found as matching, or the scope would hide every other choice. All projects of the row
        // are marked, not just those in scope.
        if (programOk && keyOk && typeOk && shotOk)
            for (auto j = projectsBegin; j < projectsEnd; ++j)
            {
                // In the bare walk every project has a place, so the test drops out when compiled.
                if (bare || projectPlaces[j] >= 0)
                    marked[(std::size_t) projectPlaces[j]] = 1;
                else if constexpr (!bare)
                    walk.matchedElsewhere->push_back (projectIds[j]);
            }
        if (!inScope)
            continue;
        // The program test is left out here. With one program chosen, a file used only in another
        // still counts under that other one.
        if (keyOk && typeOk && shotOk)
            for (const auto* program = programsBegin; program != programsEnd; ++program)
                ++programCounts[(std::size_t) *program];
        if (!programOk)
            continue;
        // Each step clears the lowest set bit, so a file counts once under each of its keys: a
        // mask with bits 0 and 9 adds to both. keyOk is not asked, as this is the key facet
        // itself.
        if (typeOk && shotOk && keyKnown)
            for (auto bits = keys & ~StudioFileColumns::keyKnownBit; bits != 0; bits &= bits - 1)
                ++keyCounts[(std::size_t) std::countr_zero (bits)];
        if (keyOk)
        {
            // The type count skips the type test and the one-shot count skips the one-shot test;
            // every other filter has passed by now.
            if (shotOk)
                ++typeCounts[kind];
            if (typeOk)
                ++shotCounts[kind];
        }
        if (!typeOk || !shotOk)
            continue;
        if (!keyOk)
        {
            // Files that pass everything else and are missing only because no key is known for
            // them, not because their key differs.
            if (!keyKnown)
                ++keyHidden;
            continue;
        }
        // Positions are written in walk order, so the list needs no sorting when an order was
        // given.
        kept[keptCount++] = p;
        several += shared[p] != 0 ? 1 : 0;
        clipUses += clipCounts[p];
        instrumentUses += instrumentCounts[p];
    }
    return {keptCount, several, knownKeys, keyHidden, clipUses, instrumentUses};
}
} // namespace

StudioFilePassResult runStudioFilePass (const StudioData& data, const StudioFilePassInput& input)
{
    StudioFilePassResult result;
    const StudioFilters& filters = *input.filters;
    const auto& rows = data.samples;

    // A snapshot holds its columns; rows set up otherwise get theirs made here.
    std::unique_ptr<StudioFileColumns> madeHere;
    const StudioFileColumns* columns = data.fileColumns.get();
    // Columns with another row count cannot belong to these rows. The ones made here must live
    // until the end of the function, because the walk and the orders point into them.
    if (columns == nullptr || columns->rowCount() != rows.size())
    {
        madeHere = std::make_unique<StudioFileColumns> (rows, data.projectApplications);
        columns = madeHere.get();
    }
    const auto& c = *columns;

    std::unordered_set<std::string> matchingKeys;
    // When the restriction is on but there are no hits, the set stays empty and the walk drops
    // every row.
    if (filters.clipRestrictionActive && input.searchHits != nullptr)
        for (const auto item : *input.searchHits)
            if (const auto found = data.itemSampleKeys.find (item); found != data.itemSampleKeys.end())
                matchingKeys.insert (found->second.begin(), found->second.end());
    std::optional<Key> chosenKey;
    if (filters.key.has_value())
        chosenKey = parseKeyName (*filters.key);
    // Must use the same bit layout as sampleKeySet, or the test in the walk compares different
    // keys.
    const std::uint32_t chosenKeyBit = chosenKey.has_value() ? std::uint32_t (1) << (chosenKey->tonic + (chosenKey->minor ? 12 : 0)) : 0;
    const auto chosenProgram = filters.program.has_value() ? c.placeOfName (*filters.program) : -1;

    // The type and one-shot tests answer alike for rows of one kind: once per kind.
    std::vector<std::uint8_t> kindTypeOk (c.kinds.size()), kindShotOk (c.kinds.size());
    for (std::size_t k = 0; k < c.kinds.size(); ++k)
    {
        kindTypeOk[k] = studioTypeMatches (filters, c.kinds[k].labels, c.kinds[k].current) ? 1 : 0;
        kindShotOk[k] = studioShotMatches (filters, c.kinds[k].shot) ? 1 : 0;
    }
    std::vector<std::int32_t> kindTypeCounts (c.kinds.size(), 0), kindShotCounts (c.kinds.size(), 0);
    std::vector<std::uint8_t> placeInScope;
    if (filters.projectScopeActive)
    {
        placeInScope.assign (c.placeIds.size(), 0);
        // Scope ids without a place are passed over here; the walk finds them by id.
        for (const auto id : filters.projectScope)
            if (const auto place = c.placeOf (id); place >= 0)
                placeInScope[(std::size_t) place] = 1;
    }
    std::vector<std::int32_t> programCounts (c.names.size(), 0);
    std::vector<std::uint8_t> matchedPlaces (c.placeIds.size(), 0);
    std::vector<std::int64_t> matchedElsewhere;
    std::array<std::int32_t, 24> keyCounts {};

    // The rows are walked in the display order, so the kept ones come sorted; the similar order
    // depends on the grid and is sorted after.
    const bool bySimilarity = input.sortOrder == 4;
    const std::vector<std::uint32_t>* order = bySimilarity ? nullptr : &c.order (input.sortOrder, rows);
    FileWalk walk;
    walk.columns = &c;
    walk.rows = &rows;
    walk.filters = &filters;
    walk.order = order != nullptr ? order->data() : nullptr;
    walk.matchingKeys = &matchingKeys;
    walk.similarity = input.similarity;
    walk.chosenKey = chosenKey;
    walk.chosenKeyBit = chosenKeyBit;
    walk.chosenProgram = chosenProgram;
    walk.typeOk = kindTypeOk.data();
    walk.shotOk = kindShotOk.data();
    walk.placeInScope = placeInScope.data();
    walk.typeCounts = kindTypeCounts.data();
    walk.shotCounts = kindShotCounts.data();
    walk.programCounts = programCounts.data();
    walk.keyCounts = keyCounts.data();
    walk.matchedPlaces = matchedPlaces.data();
    walk.matchedElsewhere = &matchedElsewhere;
    // The walk writes through a raw pointer, so there must be room for every row beforehand; the
    // list is cut to the kept count afterwards.
    result.positions.resize (rows.size());
    walk.kept = result.positions.data();
    // Each test inside the walk's non-bare blocks needs its condition here, or the bare walk would
    // silently ignore that filter. Type and one-shot filters may be on, since their answers are
    // ready per kind.
    const bool bare = !filters.projectScopeActive && !filters.clipRestrictionActive && input.similarity == nullptr
                      && !filters.several && !filters.program.has_value() && !filters.key.has_value() && c.everyProjectPlaced;
    const auto counts = bare ? walkFileRows<true> (walk) : walkFileRows<false> (walk);
    result.positions.resize (counts.kept);
    result.filesWithKnownKey = counts.knownKeys;
    result.keyHidden = counts.keyHidden;
    result.clipUses = counts.clipUses;
    result.instrumentUses = counts.instrumentUses;
    const auto several = counts.several;
    // Turns the bits back into keys: bit 21 is tonic 9 in minor. Keys without files get no entry.
    for (int bit = 0; bit < 24; ++bit)
        if (keyCounts[(std::size_t) bit] > 0)
            result.facets.keys[keyName (Key{bit % 12, bit >= 12})] += keyCounts[(std::size_t) bit];
    for (std::size_t i = 0; i < programCounts.size(); ++i)
        if (programCounts[i] > 0)
            result.facets.programs[c.names[i]] += programCounts[i];
    // Kinds that differ only in their verdict count once into the type facets, as labels with
    // the same bits count once into the one-shot facet.
    std::map<std::pair<StudioTypeSet, bool>, std::int32_t> typeSets;
    std::map<StudioTypeSet, std::int32_t> shotSets;
    for (std::size_t k = 0; k < c.kinds.size(); ++k)
    {
        if (kindTypeCounts[k] > 0)
            typeSets[{c.kinds[k].labels, c.kinds[k].current}] += kindTypeCounts[k];
        if (kindShotCounts[k] > 0)
            shotSets[c.kinds[k].labels | c.kinds[k].shot] += kindShotCounts[k];
    }
    for (const auto& [set, times] : typeSets)
        countStudioTypes (filters, set.first, set.second, result.facets, times);
    for (const auto& [set, times] : shotSets)
        countStudioShot (set, result.facets, times);
    // Places follow ascending ids, so this list is already sorted.
    std::vector<std::int64_t> matched;
    for (std::size_t i = 0; i < matchedPlaces.size(); ++i)
        if (matchedPlaces[i] != 0)
            matched.push_back (c.placeIds[i]);
    if (!matchedElsewhere.empty())
    {
        // Only the added ids need sorting before the two sorted parts are merged. 3, 8 with 9, 5,
        // 5 becomes 3, 5, 5, 8, 9, and the unique step below leaves 3, 5, 8, 9. Duplicates are
        // expected, as the walk adds an id once per matching row.
        const auto middle = (std::ptrdiff_t) matched.size();
        matched.insert (matched.end(), matchedElsewhere.begin(), matchedElsewhere.end());
        std::sort (matched.begin() + middle, matched.end());
        std::inplace_merge (matched.begin(), matched.begin() + middle, matched.end());
    }
    matched.erase (std::unique (matched.begin(), matched.end()), matched.end());
    result.facets.matchingProjects = std::move (matched);

    if (bySimilarity)
    {
        // The place in the most-used order settles equal percentages: of two files at 80 percent
        // with ranks 7 and 2, the second comes first. Ranks are unique, so the result does not
        // depend on how the sort treats ties.
        const auto& mostUsed = c.order (0, rows);
        std::vector<std::uint32_t> rank (rows.size());
        for (std::size_t i = 0; i < mostUsed.size(); ++i)
            rank[mostUsed[i]] = (std::uint32_t) i;
        auto percent = [&] (std::size_t p)
        {
            // Without similarity data every row is at 0, which leaves plain most-used order.
            if (input.similarity == nullptr)
                return 0;
            const auto found = input.similarity->find (~static_cast<std::int64_t> (p));
            return found == input.similarity->end() ? 0 : (int) found->second;
        };
        std::sort (result.positions.begin(), result.positions.end(),
                   [&] (std::size_t a, std::size_t b)
                   { return percent (a) != percent (b) ? percent (a) > percent (b) : rank[a] < rank[b]; });
    }

    // Among the kept rows only, and with no entry at all when there are none.
    if (several > 0)
        result.facets.several["yes"] += several;
    return result;
}

} // namespace sarnik
