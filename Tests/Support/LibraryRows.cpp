// Reading a whole library into comparable row texts; see LibraryRows.h.

#include "Support/LibraryRows.h"

#include <sqlite3.h>

#include <algorithm>
#include <set>

namespace sarnik::test
{
namespace
{
// Turns a SQLite library into sorted row texts grouped by owning project, and compares such lists.
// Reader first loads the tables and views into memory, then gives row ids their labels, and then
// writes each row as text with ids, uids and times replaced by those labels. The order matters:
// project rows are labelled first because the labels of other rows carry the project's path, and
// rowText finds references through the labels made so far. The comparison functions at the end
// work on the sorted lists that Reader leaves behind.
struct Table
{
    juce::String name;
    // Position c here matches position c in each inner vector of values, integers and isInteger.
    juce::StringArray columns;
    /** Every row, each value already in text form; integers are kept as numbers too. */
    std::vector<std::vector<juce::String>> values;
    // A NULL is stored as 0 here, so isInteger has to be asked before a number is taken as a real
    // id.
    std::vector<std::vector<juce::int64>> integers;
    std::vector<std::vector<bool>> isInteger;

    // Gives -1 when the table has no such column, so an optional column needs a check before it is
    // used as an index.
    int column (const juce::String& columnName) const { return columns.indexOf (columnName); }
};

// What a row id stands for.
struct RowLabel
{
    juce::String label;
    // Path of the project the row belongs to; empty when nothing in the row led to a project.
    juce::String owner;
};

// Quotes text the SQL way, so that the text '12' stays distinct from the number 12 and the text
// 'NULL' from a real NULL.
juce::String quoted (const char* text, int bytes)
{
    return "'" + juce::String::fromUTF8 (text, bytes).replace ("'", "''") + "'";
}

juce::String valueText (sqlite3_stmt* statement, int index)
{
    switch (sqlite3_column_type (statement, index))
    {
        case SQLITE_NULL:
            return "NULL";
        case SQLITE_INTEGER:
            return juce::String ((juce::int64) sqlite3_column_int64 (statement, index));
        case SQLITE_FLOAT:
        {
            char buffer[40];
            // Seventeen significant digits tell any two different doubles apart; 0.1 reads
            // 0.10000000000000001.
            std::snprintf (buffer, sizeof (buffer), "%.17g", sqlite3_column_double (statement, index));
            return buffer;
        }
        case SQLITE_TEXT:
            return quoted ((const char*) sqlite3_column_text (statement, index), sqlite3_column_bytes (statement, index));
        default:
        {
            // What remains is a blob, written as hex without gaps: the bytes 01 AB give x'01ab'.
            const auto* bytes = static_cast<const unsigned char*> (sqlite3_column_blob (statement, index));
            const auto size = (size_t) sqlite3_column_bytes (statement, index);
            return "x'" + juce::String::toHexString (bytes, (int) size, 0) + "'";
        }
    }
}

// Fills the columns and rows of a table whose name is already set. Returns an empty string on
// success, otherwise the table's name with SQLite's message.
juce::String readTable (sqlite3* connection, Table& table)
{
    const auto sql = "SELECT * FROM \"" + table.name + "\"";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2 (connection, sql.toRawUTF8(), -1, &statement, nullptr) != SQLITE_OK)
        return table.name + ": " + juce::String::fromUTF8 (sqlite3_errmsg (connection));

    const auto count = sqlite3_column_count (statement);
    for (int i = 0; i < count; ++i)
        table.columns.add (juce::String::fromUTF8 (sqlite3_column_name (statement, i)));

    int rc = SQLITE_OK;
    while ((rc = sqlite3_step (statement)) == SQLITE_ROW)
    {
        std::vector<juce::String> values;
        std::vector<juce::int64> integers;
        std::vector<bool> isInteger;
        for (int i = 0; i < count; ++i)
        {
            // valueText reads the value in its stored type, so the type asked for on the next line
            // is still the original one. The integer read comes last because it may convert the
            // value.
            values.push_back (valueText (statement, i));
            isInteger.push_back (sqlite3_column_type (statement, i) == SQLITE_INTEGER);
            integers.push_back (sqlite3_column_int64 (statement, i));
        }
        table.values.push_back (std::move (values));
        table.integers.push_back (std::move (integers));
        table.isInteger.push_back (std::move (isInteger));
    }
    // The loop ends on any result but a row, so only SQLITE_DONE means that the whole table was
    // read. The message is taken before the statement is finalized, while it still belongs to the
    // failed step.
    const auto error = rc == SQLITE_DONE ? juce::String()
                                         : table.name + ": " + juce::String::fromUTF8 (sqlite3_errmsg (connection));
    sqlite3_finalize (statement);
    return error;
}

// Undoes quoted: the outer quotes go and doubled ones become single, so 'it''s' gives it's. Values
// without a leading quote, such as numbers and NULL, come back unchanged.
juce::String plainText (const juce::String& quotedText)
{
    if (! quotedText.startsWithChar ('\''))
        return quotedText;
    return quotedText.substring (1, quotedText.length() - 1).replace ("''", "'");
}

/** A search document's id is coded from the row it names (ref id * 4 + the
    kind's code), so its rank among a project's documents follows how the ids
    of tracks, clips and samples interleave, which differs between libraries. */
bool hasCodedIds (const Table& table)
{
    return table.name == "search_documents";
}

/** "<coded>" when the document's id is the code of its kind and ref id, else the id itself. */
juce::String codedIdText (const Table& table, size_t row)
{
    const auto id = table.column ("id"), kind = table.column ("kind"), ref = table.column ("ref_id");
    if (id < 0 || kind < 0 || ref < 0 || ! table.isInteger[row][(size_t) ref])
        return id >= 0 ? table.values[row][(size_t) id] : juce::String();
    // The position in this list is the kind's code, so the order must stay as it is. A clip with
    // ref_id 7 has the code 7 * 4 + 2 = 30; a document with another id, or of an unlisted kind,
    // keeps its raw id and so shows up in a comparison.
    const juce::StringArray kinds { "project", "track", "clip", "sample" };
    const auto code = kinds.indexOf (plainText (table.values[row][(size_t) kind]));
    const auto value = table.integers[row][(size_t) id];
    return code >= 0 && value == table.integers[row][(size_t) ref] * 4 + code ? juce::String ("<coded>")
                                                                               : table.values[row][(size_t) id];
}

// Holds the tables and labels of one read. The connection is borrowed and must stay open until
// read returns.
class Reader
{
public:
    explicit Reader (sqlite3* db) : connection (db) {}

    LibraryRows read()
    {
        LibraryRows rows;
        // On an error the result carries the message and no rows.
        rows.error = loadTables();
        if (rows.error.isNotEmpty())
            return rows;

        labelProjectRows();
        labelOwnRows();

        for (const auto& [name, table] : tables)
        {
            for (size_t row = 0; row < table.values.size(); ++row)
            {
                juce::String owner;
                // rowText also finds the owner while it writes the columns. A row that leads to no
                // project stays under the empty owner.
                const auto text = rowText (table, row, owner);
                rows.byOwner[owner].push_back (text);
            }
        }

        // rowDifference and rowsIncluded use set algorithms that need sorted input.
        for (auto& [owner, texts] : rows.byOwner)
            std::sort (texts.begin(), texts.end());
        return rows;
    }

private:
    juce::String loadTables()
    {
        // The calculations and clip labels are read as the rows of their views, not as the shared sets that hold them.
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2 (connection,
                                "SELECT name, sql FROM sqlite_master WHERE type IN ('table', 'view') AND name NOT LIKE "
                                "'sqlite_%' AND name NOT IN ('calc_sets', 'calc_set_entries', 'project_calc_sets', "
                                "'label_sets', 'label_set_entries', 'clip_label_sets')",
                                -1, &statement, nullptr)
            != SQLITE_OK)
            return juce::String::fromUTF8 (sqlite3_errmsg (connection));

        // Names are collected first and tables read afterwards, because a shadow table can be
        // listed before the virtual table it belongs to.
        juce::StringArray names;
        juce::StringArray virtualNames;
        while (sqlite3_step (statement) == SQLITE_ROW)
        {
            const auto name = juce::String::fromUTF8 ((const char*) sqlite3_column_text (statement, 0));
            const auto sql = juce::String::fromUTF8 ((const char*) sqlite3_column_text (statement, 1));
            if (sql.trimStart().startsWithIgnoreCase ("CREATE VIRTUAL TABLE"))
                virtualNames.add (name);
            else
                names.add (name);
        }
        sqlite3_finalize (statement);

        for (const auto& name : names)
        {
            // With a virtual table named docs, docs_data and docs_idx are skipped, and so is any
            // other table or view whose name starts with docs_. The virtual table itself is not
            // read either.
            const bool shadow = std::any_of (virtualNames.begin(), virtualNames.end(),
                                             [&] (const juce::String& v) { return name.startsWith (v + "_"); });
            if (shadow)
                continue;
            Table table;
            table.name = name;
            const auto error = readTable (connection, table);
            if (error.isNotEmpty())
                return error;
            tables[name] = std::move (table);
        }
        // Without projects there are no paths to label or group the other rows by.
        if (tables.count ("projects") == 0)
            return "no projects table";
        return {};
    }

    // Labels a project by its path, which two libraries of the same files share, rather than by
    // its id.
    void labelProjectRows()
    {
        const auto& projects = tables["projects"];
        const auto id = projects.column ("id");
        const auto path = projects.column ("path");
        const auto uid = projects.column ("uid");
        for (size_t row = 0; row < projects.values.size(); ++row)
        {
            const auto projectPath = plainText (projects.values[row][(size_t) path]);
            labels["projects"][projects.integers[row][(size_t) id]] = { "project:" + projectPath, projectPath };
            // The key keeps the quoted form of the value, so rowText can look up a column's value
            // as it stands.
            if (uid >= 0)
                uidPaths[projects.values[row][(size_t) uid]] = projectPath;
        }
    }

    // Rows of a project: their table, rank among the project's rows and the
    // project. Rows of tables without a project are labelled after all others,
    // by their content.
    void labelOwnRows()
    {
        for (auto& [name, table] : tables)
        {
            const auto id = table.column ("id");
            const auto project = table.column ("project_id");
            if (name == "projects" || id < 0 || project < 0 || hasCodedIds (table))
                continue;

            // Ranks count within one table and one project, so rows of other projects do not shift
            // them. The ids 5, 9 and 12 of one project become ranks 0, 1 and 2.
            std::map<juce::int64, std::vector<juce::int64>> idsByProject;
            for (size_t row = 0; row < table.values.size(); ++row)
                idsByProject[table.integers[row][(size_t) project]].push_back (table.integers[row][(size_t) id]);
            for (auto& [projectId, ids] : idsByProject)
            {
                std::sort (ids.begin(), ids.end());
                // A project_id without a projects row gets a placeholder owner with the number in
                // it, so such rows stay in a group of their own.
                const auto found = labels["projects"].find (projectId);
                const auto owner = found != labels["projects"].end() ? found->second.owner
                                                                      : "<no project " + juce::String (projectId) + ">";
                for (size_t rank = 0; rank < ids.size(); ++rank)
                    labels[name][ids[rank]] = { name + "#" + juce::String ((int) rank) + "@" + owner, owner };
            }
        }

        // This pass comes second because a row's content may point at project rows, whose labels
        // must exist by then. Rows with equal content get equal labels.
        for (auto& [name, table] : tables)
        {
            const auto id = table.column ("id");
            if (id < 0 || table.column ("project_id") >= 0 || name == "projects")
                continue;
            for (size_t row = 0; row < table.values.size(); ++row)
            {
                juce::String owner;
                // The id is left out, since it is the very thing the label replaces.
                const auto text = rowText (table, row, owner, true);
                labels[name][table.integers[row][(size_t) id]] = { text, owner };
            }
        }
    }

    /** The table a column points into, or empty. */
    juce::String targetTable (const Table& table, size_t row, const juce::String& column) const
    {
        // For ref_id the row's own kind names the table: the kind clip leads to clips.
        if (column == "ref_id")
        {
            const auto kind = table.column ("kind");
            return kind >= 0 ? plainText (table.values[row][(size_t) kind]) + "s" : juce::String();
        }
        if (! column.endsWith ("_id"))
            return {};
        // Drops "_id" and a leading "parent_", then adds an s: parent_clip_id becomes clip and
        // then clips. The two names below do not follow that pattern.
        auto base = column.dropLastCharacters (3);
        if (base.startsWith ("parent_"))
            base = base.substring (7);
        if (base == "missing")
            return "missing_samples";
        if (base == "choice")
            return "user_sample_choices";
        const auto plural = base + "s";
        // A guessed name counts only if that table was loaded and has an id; otherwise the column
        // is shown as a plain number.
        const auto found = tables.find (plural);
        return found != tables.end() && found->second.column ("id") >= 0 ? plural : juce::String();
    }

    // Writes a row as "table(column=value, ...)". The branches are tried in order, and the first
    // that fits a column decides its text. The owner is taken from the first column that leads to
    // one, but a project_id that finds its project replaces an earlier choice.
    juce::String rowText (const Table& table, size_t row, juce::String& owner, bool withoutId = false)
    {
        juce::StringArray parts;
        for (int c = 0; c < table.columns.size(); ++c)
        {
            const auto& column = table.columns[c];
            const auto& value = table.values[row][(size_t) c];
            const auto integer = table.integers[row][(size_t) c];
            const bool isInteger = table.isInteger[row][(size_t) c];

            juce::String shown = value;
            if (column == "id" && isInteger && hasCodedIds (table))
            {
                // Nothing points at these rows; their content tells them apart.
                shown = codedIdText (table, row);
            }
            else if (column == "id" && isInteger)
            {
                // A row labelled by its content shows the content only.
                if (withoutId || (table.name != "projects" && table.column ("project_id") < 0))
                    continue;
                const auto& own = labels[table.name];
                const auto found = own.find (integer);
                if (found != own.end())
                {
                    shown = found->second.label;
                    if (owner.isEmpty())
                        owner = found->second.owner;
                }
            }
            else if (column.endsWith ("_at"))
            {
                // NULL stays visible, so a time that is set in one library and unset in the other
                // still counts as a difference.
                shown = value == "NULL" ? "NULL" : "<time>";
            }
            else if (column == "uid" || column.endsWith ("_uid"))
            {
                // A uid that belongs to no project of this library reads "<uid>", as its value
                // cannot be tied to a path.
                const auto found = uidPaths.find (value);
                shown = found != uidPaths.end() ? "<uid of " + found->second + ">" : juce::String ("<uid>");
                if (found != uidPaths.end() && owner.isEmpty())
                    owner = found->second;
            }
            else if (uidPaths.count (value) > 0)
            {
                // A uid in a column of another name (a lookup scope, say).
                shown = "<uid of " + uidPaths[value] + ">";
            }
            else if (column == "project_path")
            {
                // The path is shown unchanged and also serves as owner if none was found before.
                if (owner.isEmpty())
                    owner = plainText (value);
            }
            else if (isInteger)
            {
                const auto target = targetTable (table, row, column);
                if (target.isNotEmpty())
                {
                    const auto& targetLabels = labels[target];
                    const auto found = targetLabels.find (integer);
                    if (found != targetLabels.end())
                    {
                        shown = "->" + found->second.label;
                        // project_id overrides the owner that, for example, an earlier track_id
                        // gave.
                        if (owner.isEmpty() || column == "project_id")
                            owner = found->second.owner;
                    }
                    else
                    {
                        // A reference without a labelled target keeps its raw number, as in
                        // "->tracks 12 (no such row)".
                        shown = "->" + target + " " + value + " (no such row)";
                    }
                }
            }
            parts.add (column + "=" + shown);
        }
        return table.name + "(" + parts.joinIntoString (", ") + ")";
    }

    sqlite3* connection;
    std::map<juce::String, Table> tables;
    // Table name, then row id, to the label.
    std::map<juce::String, std::map<juce::int64, RowLabel>> labels;
    std::map<juce::String, juce::String> uidPaths;
};
} // namespace

// A projects row is filed under its own path, so the owner is the path wanted. The sort respects
// case.
juce::StringArray LibraryRows::projectPaths() const
{
    juce::StringArray paths;
    for (const auto& [owner, texts] : byOwner)
        for (const auto& text : texts)
            if (text.startsWith ("projects("))
                paths.add (owner);
    paths.sort (false);
    return paths;
}

std::vector<juce::String> LibraryRows::rowsOf (const juce::String& owner, const juce::String& table,
                                               bool exclude) const
{
    const auto found = byOwner.find (owner);
    if (found == byOwner.end())
        return {};
    if (table.isEmpty())
        return found->second;
    std::vector<juce::String> picked;
    // The bracket keeps the table clips from also matching a name such as clips_extra. Comparing
    // with exclude flips the choice, and the picked rows keep their sorted order.
    for (const auto& text : found->second)
        if (text.startsWith (table + "(") != exclude)
            picked.push_back (text);
    return picked;
}

LibraryRows readLibraryRows (sqlite3* connection)
{
    // A new Reader for each call keeps the labels of one library out of another's rows.
    return Reader (connection).read();
}

juce::String rowDifference (const std::vector<juce::String>& expected, const std::vector<juce::String>& actual)
{
    std::vector<juce::String> missing;
    std::vector<juce::String> extra;
    // Duplicates count: a row expected twice but found once is reported as one missing.
    std::set_difference (expected.begin(), expected.end(), actual.begin(), actual.end(), std::back_inserter (missing));
    std::set_difference (actual.begin(), actual.end(), expected.begin(), expected.end(), std::back_inserter (extra));
    if (missing.empty() && extra.empty())
        return {};

    juce::String text;
    text << (int) expected.size() << " rows expected, " << (int) actual.size() << " found; " << (int) missing.size()
         << " missing, " << (int) extra.size() << " extra";
    // At most three rows of each kind, cut to 400 characters, keep the message of a failed test
    // readable; the counts above cover them all.
    for (size_t i = 0; i < std::min<size_t> (missing.size(), 3); ++i)
        text << "\n  missing: " << missing[i].substring (0, 400);
    for (size_t i = 0; i < std::min<size_t> (extra.size(), 3); ++i)
        text << "\n  extra:   " << extra[i].substring (0, 400);
    return text;
}

bool rowsIncluded (const std::vector<juce::String>& part, const std::vector<juce::String>& whole)
{
    // Both lists must be sorted, and a row that occurs twice in part must occur at least twice in
    // whole. An empty part is included in any list.
    return std::includes (whole.begin(), whole.end(), part.begin(), part.end());
}
} // namespace sarnik::test
