#include "App/Content/Library/ProjectRecords.h"

#include <algorithm>
#include <cstring>

namespace sarnik
{
juce::String readProjectRecords (SarnikDatabase& reader, std::vector<ProjectRecord>& records, bool removed)
{
    records.clear();
    juce::String error;
    const bool committed = reader.transaction (
        [&]
        {
            // The pages follow the ids, the order in which the rows and their counted children
            // lie in the file; read by path, every page would jump across the whole file
            // (10,000 projects: 1.7 times the time of one plain select). The list is then put
            // into path order as the database orders paths.
            ProjectPageRequest request;
            request.availableFilter = -1;
            request.removed = removed;
            request.order = ProjectPageRequest::byId;
            std::vector<ProjectRecord> page;
            ProjectRecordPages pages (reader, request);
            for (;;)
            {
                error = pages.next (request, page);
                if (error.isNotEmpty())
                    return false;
                records.insert (records.end(), std::make_move_iterator (page.begin()),
                                std::make_move_iterator (page.end()));
                if ((int) page.size() < projectPageSize)
                    return true;
                request.firstPage = false;
                request.lastId = records.back().id;
            }
        });
    if (!committed && error.isEmpty())
    {
        error = reader.lastError();
        if (error.isEmpty())
            error = "Lesetransaktion abgebrochen";
    }
    if (error.isNotEmpty())
    {
        records.clear();
        return error;
    }
    // The sort moves small entries, not whole records; each record is moved once at the end.
    struct Entry
    {
        const char* path;
        std::int64_t id;
        std::size_t index;
    };
    std::vector<Entry> entries;
    entries.reserve (records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        entries.push_back ({records[i].path.toRawUTF8(), records[i].id, i});
    std::sort (entries.begin(), entries.end(),
               [] (const Entry& a, const Entry& b)
               {
                   const int c = std::strcmp (a.path, b.path);
                   return c != 0 ? c < 0 : a.id < b.id;
               });
    std::vector<ProjectRecord> sorted;
    sorted.reserve (records.size());
    for (const auto& entry : entries)
        sorted.push_back (std::move (records[entry.index]));
    records = std::move (sorted);
    return {};
}
} // namespace sarnik
