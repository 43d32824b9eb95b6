#pragma once
// One SQLite connection (RAII over sqlite3*). Prepared statements are cached by their SQL
// text and handed out as self-resetting uses. Used by one thread at a time; the owner locks.
// Codes stay plain SQLite result codes; error() turns one into an error value.
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Platform/CoreData/SQLiteStatement.h"
#include "Platform/Foundation/NSError.h"

namespace platform {

class SQLiteConnection {
public:
    // Opens `path` with sqlite3_open_v2 `flags` (SQLITE_OPEN_NOMUTEX is added). On failure
    // `code` is set and null is returned; `message` gets SQLite's text.
    static std::unique_ptr<SQLiteConnection> open(const std::string& path, int flags, int& code,
                                                  std::string& message);
    ~SQLiteConnection();
    SQLiteConnection(const SQLiteConnection&) = delete;
    SQLiteConnection& operator=(const SQLiteConnection&) = delete;

    sqlite3* handle() const { return db_; }

    // A use of the statement for `sql`, from the cache (prepared on first use). When the
    // cached one is in use (a nested use), a private one is prepared for this use.
    int prepare(std::string_view sql, SQLiteStatement& statement);
    // Runs statements without results (constant SQL only).
    int exec(const char* sql);
    // The first column of the first row of `sql` as text / integer.
    int queryText(std::string_view sql, std::string& value);
    int queryInt64(std::string_view sql, int64_t& value);

    // An error for `code`, with the connection's message when it belongs to that code.
    NSError error(int code, std::string_view attribute = {}) const;

    bool autocommit() const { return sqlite3_get_autocommit(db_) != 0; }
    bool isReadOnly() const { return sqlite3_db_readonly(db_, "main") == 1; }
    int64_t lastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }

private:
    explicit SQLiteConnection(sqlite3* db) : db_(db) {}

    struct Cached {
        sqlite3_stmt* statement = nullptr;
        bool inUse = false;
    };
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, std::unique_ptr<Cached>> cache_;
};

}  // namespace platform
