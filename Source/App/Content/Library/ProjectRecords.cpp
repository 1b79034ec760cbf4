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
    std::sort (records.begin(), records.end(),
               [] (const ProjectRecord& a, const ProjectRecord& b)
               {
                   const int c = std::strcmp (a.path.toRawUTF8(), b.path.toRawUTF8());
                   return c != 0 ? c < 0 : a.id < b.id;
               });
    return {};
}
} // namespace sarnik
