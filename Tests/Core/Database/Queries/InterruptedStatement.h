#pragma once

// Makes one statement of a connection fail while it steps, as a busy or
// interrupted database does: every statement whose SQL holds the given text is
// interrupted while it runs; every other statement, BEGIN and COMMIT included,
// runs as usual.

#include <sqlite3.h>

#include <cstring>
#include <string>

namespace sarnik::test
{

class InterruptedStatement
{
public:
    InterruptedStatement (sqlite3* connection, std::string sqlPart) : db (connection), part (std::move (sqlPart))
    {
        sqlite3_progress_handler (db, 1, &InterruptedStatement::check, this);
    }

    ~InterruptedStatement() { sqlite3_progress_handler (db, 0, nullptr, nullptr); }

private:
    static int check (void* self)
    {
        const auto& guard = *static_cast<InterruptedStatement*> (self);
        for (auto* stmt = sqlite3_next_stmt (guard.db, nullptr); stmt != nullptr; stmt = sqlite3_next_stmt (guard.db, stmt))
            if (sqlite3_stmt_busy (stmt) && std::strstr (sqlite3_sql (stmt), guard.part.c_str()) != nullptr)
                return 1;
        return 0;
    }

    sqlite3* db;
    std::string part;
};

} // namespace sarnik::test
