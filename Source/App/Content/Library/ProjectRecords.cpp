#include "App/Content/Library/ProjectRecords.h"

namespace sarnik
{
juce::String readProjectRecords (SarnikDatabase& reader, std::vector<ProjectRecord>& records, bool removed)
{
    records.clear();
    juce::String error;
    const bool committed = reader.transaction (
        [&]
        {
            ProjectPageRequest request;
            request.availableFilter = -1;
            request.removed = removed;
            request.order = ProjectPageRequest::byPath;
            std::vector<ProjectRecord> page;
            for (;;)
            {
                error = queryProjectRecordPage (reader, request, page);
                if (error.isNotEmpty())
                    return false;
                records.insert (records.end(), std::make_move_iterator (page.begin()),
                                std::make_move_iterator (page.end()));
                if ((int) page.size() < projectPageSize)
                    return true;
                request.firstPage = false;
                request.lastText = records.back().path;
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
        records.clear();
    return error;
}
} // namespace sarnik
