#include "Core/Database/UsageCounters.h"

#include "Core/Database/RowWriter.h"
#include "Core/Formats/JsonVar.h"
#include "Core/Platform/WholeFile.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace sarnik
{
namespace
{
void log (const juce::String& text)
{
    juce::Logger::writeToLog (text);
}

/** The value as a 64-bit whole number as the framework converts it; a fraction or exponent
    outside that range reads as 0, where the framework's cast would be undefined. */
std::int64_t wholeNumber (const juce::var& value)
{
    if (!value.isDouble())
        return (juce::int64) value;
    const auto number = (double) value;
    constexpr double limit = 9223372036854775808.0;
    return std::isfinite (number) && number >= -limit && number < limit ? (std::int64_t) number : 0;
}

/** The value as a 32-bit count: a number too wide keeps its low bits. */
std::int32_t countOf (const juce::var& value)
{
    return value.isDouble() ? (std::int32_t) wholeNumber (value) : (std::int32_t) (int) value;
}

juce::String textOf (std::string_view text)
{
    return juce::String::fromUTF8 (text.data(), (int)text.size());
}

/** A value as the framework's where that costs nothing per member: an array or object
    reads as void, which every conversion here takes as 0 and false. */
juce::var scalarVar (const JsonValue* value)
{
    if (value == nullptr || value->kind() == JsonValue::kindArray || value->kind() == JsonValue::kindObject)
        return {};
    return jsonVar (*value);
}

/** The value of the last member with the key, as the framework keeps a repeated key; null when none has it. */
const JsonValue* lastMember (const JsonValue& object, std::string_view key)
{
    const JsonValue* found = nullptr;
    for (const auto& member : object.members())
        if (member.key == key)
            found = &member.value;
    return found;
}

/** The members of an object whose values read as a count above 0, a repeated key by its
    last value, at most usageCountKeysLimit keys. Read from the parsed text directly: the
    framework's objects search their members on every one added. */
std::map<juce::String, std::int32_t> positiveCounts (const JsonValue* value)
{
    std::map<juce::String, std::int32_t> counts;
    if (value == nullptr || value->kind() != JsonValue::kindObject)
        return counts;
    for (const auto& member : value->members())
    {
        if (member.key.empty())
            continue;
        auto key = textOf (member.key);
        if (counts.size() >= (std::size_t)usageCountKeysLimit && counts.count (key) == 0)
            continue;
        counts[std::move (key)] = countOf (scalarVar (&member.value));
    }
    std::erase_if (counts, [] (const auto& entry) { return entry.second <= 0; });
    return counts;
}

/** Whether the value and the tree below it hold more values than are left; counts no further. */
bool holdsMoreValues (const JsonValue& value, std::size_t& left)
{
    if (left == 0)
        return true;
    --left;
    for (const auto& item : value.items())
        if (holdsMoreValues (item, left))
            return true;
    for (const auto& member : value.members())
        if (holdsMoreValues (member.value, left))
            return true;
    return false;
}

/** Adds without running past the largest count: a count kept for years must not wrap negative. */
void addCount (std::int32_t& count, std::int64_t amount)
{
    count = (std::int32_t) juce::jlimit<std::int64_t> (0, std::numeric_limits<std::int32_t>::max(), (std::int64_t) count + amount);
}

juce::var countsObject (const std::map<juce::String, std::int32_t>& counts)
{
    auto object = juce::DynamicObject::Ptr (new juce::DynamicObject());
    for (const auto& [key, count] : counts)
        object->setProperty (key, count);
    return object.get();
}

} // namespace

int usageConsentFromText (const juce::String& stored)
{
    if (stored == "granted")
        return consentGranted;
    if (stored == "denied")
        return consentDenied;
    return consentNotAsked;
}

juce::String consentName (int consent)
{
    return consent == consentGranted ? "granted" : consent == consentDenied ? "denied" : "";
}

void UsageCounters::beginRun (UsageCounters loaded, std::int64_t nowMs, bool enable)
{
    *this = std::move (loaded);
    enabled = enable;
    if (lastSendMs > nowMs)
        lastSendMs = nowMs;
    if (!enabled)
        clear();
    else if (running)
        addCount (errors["app.unclean_exit"], 1);
    running = true;
    changed = true;
}

void UsageCounters::countError (const juce::String& key)
{
    if (!enabled)
        return;
    addCount (errors[key], 1);
    changed = true;
}

void UsageCounters::countFileErrors (const juce::String& fileKey, const juce::StringArray& keys)
{
    if (!enabled || countedFiles.contains (fileKey))
        return;
    countedFiles.add (fileKey);
    if (countedFiles.size() > usageCountedFilesLimit)
        countedFiles.remove (0);
    for (const auto& key : keys)
        addCount (errors[key], 1);
    changed = true;
}

void UsageCounters::countFeature (const juce::String& key, int amount)
{
    if (!enabled || amount <= 0)
        return;
    addCount (features[key], amount);
    changed = true;
}

void UsageCounters::setEnabled (bool enable)
{
    enabled = enable;
    if (!enable)
        clear();
    changed = true;
}

bool UsageCounters::isSendDue (std::int64_t nowMs) const
{
    // Compared without the difference, which overflows for a time far in the past.
    return hasPending() || lastSendMs <= nowMs - 86400000;
}

void UsageCounters::setPendingPackage (juce::var package)
{
    pending = std::move (package);
    attempts = 0;
    errors.clear();
    features.clear();
    changed = true;
}

void UsageCounters::noteSendResult (int outcome, std::int64_t nowMs)
{
    if (outcome == 2)
        attempts += 1;
    else
    {
        pending = juce::var();
        attempts = 0;
        lastSendMs = nowMs;
    }
    changed = true;
}

void UsageCounters::noteCleanExit()
{
    running = false;
    changed = true;
}

void UsageCounters::clear()
{
    errors.clear();
    features.clear();
    pending = juce::var();
    attempts = 0;
    countedFiles.clear();
}

UsageCounters loadUsageCounters (const juce::File& file)
{
    if (!file.exists())
        return {};
    juce::MemoryBlock bytes;
    if (readWholeFile (file, bytes, usageFileLimit).failure != WholeFileFailure::none)
    {
        log ("Usage | usage.json not readable, starting fresh");
        return {};
    }
    return usageCountersFromText (static_cast<const char*> (bytes.getData()), bytes.getSize());
}

UsageCounters usageCountersFromText (const char* text, std::size_t length)
{
    UsageCounters counters;
    // The program's strict reader bounds the depth; the framework's parser would recurse without a bound.
    const auto parsed = parseJson (text, length);
    if (!parsed.value.has_value() || parsed.value->kind() != JsonValue::kindObject)
    {
        log ("Usage | usage.json not readable, starting fresh");
        return counters;
    }
    const auto& root = *parsed.value;

    counters.errors = positiveCounts (lastMember (root, "errors"));
    counters.features = positiveCounts (lastMember (root, "features"));
    counters.lastSendMs = wholeNumber (scalarVar (lastMember (root, "lastSendMs")));
    const auto* running = lastMember (root, "running");
    counters.running = running != nullptr && (running->kind() == JsonValue::kindArray ||
                                              running->kind() == JsonValue::kindObject || (bool)scalarVar (running));
    counters.attempts = countOf (scalarVar (lastMember (root, "attempts")));
    if (const auto* files = lastMember (root, "countedFiles");
        files != nullptr && files->kind() == JsonValue::kindArray)
    {
        // The newest keys stand last; only as many as are ever kept are taken.
        const auto items = files->items();
        const auto kept = items.subspan (items.size() - std::min (items.size(), (std::size_t)usageCountedFilesLimit));
        counters.countedFiles.ensureStorageAllocated ((int)kept.size());
        for (const auto& key : kept)
            if (key.kind() != JsonValue::kindArray && key.kind() != JsonValue::kindObject)
                counters.countedFiles.add (scalarVar (&key).toString());
    }

    const auto* pending = lastMember (root, "pending");
    if (pending != nullptr && pending->kind() == JsonValue::kindObject)
    {
        const auto* schema = lastMember (*pending, "schema");
        // A package this program built holds a few hundred values; a larger one is not its own.
        auto valuesLeft = usagePackageValuesLimit;
        if (schema != nullptr && schema->kind() == JsonValue::kindNumber &&
            jsonNumber (schema) == (double)usagePackageSchema && !holdsMoreValues (*pending, valuesLeft))
            counters.pending = jsonVar (*pending);
        else
        {
            log ("Usage | old package dropped");
            counters.attempts = 0;
        }
    }
    return counters;
}

juce::String usageJsonText (const juce::var& value)
{
    // Every line ends in CR LF, in one pass: String::replace builds the text anew at each match.
    const auto text = juce::JSON::toString (value, false, 15).toStdString();
    std::string lines;
    lines.reserve (text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (text[i] == '\n')
            lines += '\r';
        lines += text[i];
    }
    return juce::String::fromUTF8 (lines.data(), (int) lines.size());
}

bool replaceFileWithText (const juce::File& file, const juce::String& text)
{
    const auto temporary = file.getSiblingFile (file.getFileName() + ".neu");
    temporary.deleteFile();
    bool written = false;
    {
        juce::FileOutputStream stream (temporary);
        if (stream.openedOk())
        {
            const auto* utf8 = text.toRawUTF8();
            written = stream.write (utf8, std::strlen (utf8));
            stream.flush();
            written = written && stream.getStatus().wasOk();
        }
    }
    // Renamed over the old file in one step: a crash finds the old text or the new one.
    if (written && temporary.replaceFileIn (file))
        return true;
    temporary.deleteFile();
    return false;
}

juce::String usageCountersText (const UsageCounters& counters)
{
    auto object = juce::DynamicObject::Ptr (new juce::DynamicObject());
    object->setProperty ("errors", countsObject (counters.errors));
    object->setProperty ("features", countsObject (counters.features));
    object->setProperty ("lastSendMs", (juce::int64) counters.lastSendMs);
    object->setProperty ("running", counters.running);
    if (counters.hasPending())
        object->setProperty ("pending", counters.pending);
    object->setProperty ("attempts", counters.attempts);
    juce::Array<juce::var> files;
    for (const auto& key : counters.countedFiles)
        files.add (key);
    object->setProperty ("countedFiles", files);
    return usageJsonText (object.get());
}

bool saveUsageCounters (const juce::File& file, const UsageCounters& counters)
{
    if (replaceFileWithText (file, usageCountersText (counters)))
        return true;
    log ("Usage | usage.json not written");
    return false;
}

juce::String usageLibraryNumbers (SarnikDatabase& reader, std::map<juce::String, int>& numbers)
{
    numbers.clear();
    SarnikDatabase::Statement statement (
        reader, "SELECT p.source_format, count(*) FROM projects p WHERE p.available = 1 AND NOT EXISTS "
                "(SELECT 1 FROM user_project_data u WHERE u.project_uid = p.uid AND u.removed_at IS NOT NULL) "
                "GROUP BY p.source_format");
    if (statement.stmt == nullptr)
        return reader.lastError().isNotEmpty() ? reader.lastError() : juce::String ("query not prepared");
    std::map<juce::String, int> read;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step (statement.stmt)) == SQLITE_ROW)
        read[columnText (statement.stmt, 0)] = sqlite3_column_int (statement.stmt, 1);
    if (rc != SQLITE_DONE)
        return juce::String::fromUTF8 (sqlite3_errmsg (sqlite3_db_handle (statement.stmt)));
    numbers = std::move (read);
    return {};
}
} // namespace sarnik
