/*
 * Wraps one SQLite handle and caches its compiled statements by SQL text. prepare lends a cached
 * statement together with a pointer to its inUse flag, and the query helpers build on it to read a
 * single value. The handle is opened with SQLITE_OPEN_NOMUTEX, so callers must keep two threads
 * from using one connection at once.
 */
#include "Platform/CoreData/SQLiteConnection.h"

#include "Platform/CoreData/SQLiteError.h"

namespace platform {

std::unique_ptr<SQLiteConnection> SQLiteConnection::open(const std::string& path, int flags, int& code,
                                                         std::string& message) {
    sqlite3* db = nullptr;
    code = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, and its message must be copied
        // before the close frees it. A null handle has only the code's general text.
        message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_extended_result_codes(db, 1);
    return std::unique_ptr<SQLiteConnection>(new SQLiteConnection(db));
}

SQLiteConnection::~SQLiteConnection() {
    // Finalized before the close, since sqlite3_close_v2 keeps the database open while statements
    // remain.
    for (auto& entry : cache_) sqlite3_finalize(entry.second->statement);
    cache_.clear();
    sqlite3_close_v2(db_);
}

int SQLiteConnection::prepare(std::string_view sql, SQLiteStatement& statement) {
    statement = SQLiteStatement();
    auto found = cache_.find(std::string(sql));
    if (found != cache_.end() && !found->second->inUse) {
        found->second->inUse = true;
        statement = SQLiteStatement(found->second->statement, &found->second->inUse);
        return SQLITE_OK;
    }
    sqlite3_stmt* prepared = nullptr;
    // A text whose cached statement is in use, as in a nested query, gets a separate one, because
    // stepping a shared statement would disturb the outer cursor.
    int code = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                  found == cache_.end() ? SQLITE_PREPARE_PERSISTENT : 0, &prepared, nullptr);
    if (code != SQLITE_OK) {
        sqlite3_finalize(prepared);
        return code;
    }
    if (!prepared) return SQLITE_MISUSE;  // an empty text
    if (found != cache_.end()) {
        statement = SQLiteStatement(prepared, nullptr);
        return SQLITE_OK;
    }
    auto cached = std::make_unique<Cached>();
    cached->statement = prepared;
    cached->inUse = true;
    // The flag lives in the heap object, so its address survives moving the unique_ptr into the
    // map.
    bool* flag = &cached->inUse;
    cache_.emplace(std::string(sql), std::move(cached));
    statement = SQLiteStatement(prepared, flag);
    return SQLITE_OK;
}

int SQLiteConnection::exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

int SQLiteConnection::queryText(std::string_view sql, std::string& value) {
    SQLiteStatement statement;
    int code = prepare(sql, statement);
    if (code != SQLITE_OK) return code;
    code = statement.step();
    // Just the first row is read; with no row, value is left untouched.
    if (code == SQLITE_ROW) {
        value = statement.columnText(0);
        return SQLITE_OK;
    }
    return code == SQLITE_DONE ? SQLITE_NOTFOUND : code;
}

int SQLiteConnection::queryInt64(std::string_view sql, int64_t& value) {
    SQLiteStatement statement;
    int code = prepare(sql, statement);
    if (code != SQLITE_OK) return code;
    code = statement.step();
    if (code == SQLITE_ROW) {
        value = statement.columnInt64(0);
        return SQLITE_OK;
    }
    return code == SQLITE_DONE ? SQLITE_NOTFOUND : code;
}

NSError SQLiteConnection::error(int code, std::string_view attribute) const {
    // sqlite3_errmsg describes the latest failure on the handle, so it is used only when the codes
    // agree.
    if (sqlite3_extended_errcode(db_) == code) return sqliteError(code, sqlite3_errmsg(db_), attribute);
    return sqliteError(code, {}, attribute);
}

}  // namespace platform
