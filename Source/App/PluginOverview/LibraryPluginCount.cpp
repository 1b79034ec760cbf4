/*
 * Reads what the plugin count needs from the database, then works out the summary and the overview
 * model from memory. The overload that takes a file opens its own connection and hands it to the
 * other one, which does the counting. The summary also yields an install code and a file list per
 * device row, and the model takes these together with the same rows. A failed open or read ends
 * the count early with the error text set.
 */
#include "App/PluginOverview/LibraryPluginCount.h"

#include "Core/Database/Queries/DeviceUsageQueries.h"
#include "Core/Database/ReadTransaction.h"

namespace sarnik
{
namespace
{
struct LibraryReads
{
    std::vector<PresentProject> projects;
    std::vector<PluginDeviceRow> devices;
    std::set<std::int64_t> deviceData;
    std::vector<ProjectInfoRow> projectRows;
    std::map<std::int64_t, std::string> uids;
};

juce::String readLibrary (SarnikDatabase& db, LibraryReads& reads)
{
    if (!beginRead (db))
        return db.lastError();
    // Each further read runs only while the error is empty. The first failure is therefore the one
    // returned, and the later sets stay empty.
    juce::String error = readPresentProjects (db, reads.projects);
    if (error.isEmpty())
        error = readAllProjectDevices (db, reads.devices);
    if (error.isEmpty())
        error = projectsWithDeviceCalc (db, reads.deviceData);
    if (error.isEmpty())
        error = queryProjectRows (db, reads.projectRows, false);
    if (error.isEmpty())
        error = queryProjectIdsAndUids (db, reads.uids);
    // Reached after a failed read as well, so the transaction does not stay open on the
    // connection.
    commitRead (db);
    return error;
}

int msSince (double start)
{
    return juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - start);
}
} // namespace

LibraryPluginCountResult countLibraryPlugins (const juce::File& databaseFile, const InstalledPluginList* installed)
{
    SarnikDatabase db;
    if (!db.open (databaseFile, SarnikDatabase::readerConnection))
    {
        LibraryPluginCountResult result;
        // An empty error means success to the receiver, so a failure without a text of its own
        // gets this one.
        result.error = db.lastError().isNotEmpty() ? db.lastError() : juce::String ("not opened");
        juce::Logger::writeToLog ("Library | plugin counts | could not open database | " + result.error);
        return result;
    }
    return countLibraryPlugins (db, installed);
}

LibraryPluginCountResult countLibraryPlugins (SarnikDatabase& db, const InstalledPluginList* installed)
{
    const double started = juce::Time::getMillisecondCounterHiRes();
    LibraryPluginCountResult result;
    LibraryReads reads;
    if (const auto error = readLibrary (db, reads); error.isNotEmpty())
    {
        result.error = error;
        juce::Logger::writeToLog ("Library | plugin counts | read failed | " + error);
        return result;
    }
    const double summaryStart = juce::Time::getMillisecondCounterHiRes();
    result.readMs = summaryStart - started;
    // Entry i of both lists belongs to reads.devices[i]. The rows must keep their order between
    // the summary and the model.
    std::vector<int> codes;
    std::vector<std::vector<std::string>> files;
    result.summary = projectPluginSummary (reads.projects, reads.devices, reads.deviceData, installed, &codes, &files);
    const double modelStart = juce::Time::getMillisecondCounterHiRes();
    result.summaryMs = modelStart - summaryStart;
    result.model = pluginOverviewRows (reads.devices, result.summary.deviceKeys, result.summary.names, codes, installed,
                                       (std::int32_t) reads.projects.size(), files, reads.projectRows, reads.uids);
    result.modelMs = juce::Time::getMillisecondCounterHiRes() - modelStart;
    juce::Logger::writeToLog ("Library | plugin overview model | groups " + juce::String ((int) result.model.rows.size())
                              + " | ms " + juce::String (juce::roundToInt (result.modelMs)));
    result.deviceRows = (std::int32_t) reads.devices.size();
    juce::Logger::writeToLog ("Library | plugin counts | rows " + juce::String (result.deviceRows) + " | projects "
                              + juce::String ((int) reads.projects.size()) + " | ms " + juce::String (msSince (started)));
    // Moved last, because the model and the log line above still need the number of projects.
    result.projects = std::move (reads.projects);
    return result;
}

} // namespace sarnik
