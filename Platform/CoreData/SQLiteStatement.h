#pragma once
// One use of a prepared SQLite statement. It is reset (and its bindings cleared) when the use
// ends, so a statement never stays stepping: a statement left mid-step would pin a WAL read
// snapshot, giving stale reads and a WAL that cannot be checkpointed. Codes are plain SQLite
// result codes. Texts bind with their byte length, so embedded NUL bytes survive.
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class SQLiteStatement {
public:
    SQLiteStatement() = default;
    SQLiteStatement(SQLiteStatement&& other) noexcept;
    SQLiteStatement& operator=(SQLiteStatement&& other) noexcept;
    SQLiteStatement(const SQLiteStatement&) = delete;
    SQLiteStatement& operator=(const SQLiteStatement&) = delete;
    ~SQLiteStatement();

    bool isValid() const { return statement_ != nullptr; }

    // Parameters are numbered from 1.
    int bindNull(int index);
    int bindInt64(int index, int64_t value);
    int bindDouble(int index, double value);
    int bindText(int index, std::string_view value);

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    // Ends the current use early: reset and clear the bindings.
    void reset();

    // Columns are numbered from 0.
    int columnCount() const;
    bool columnIsNull(int index) const;
    int64_t columnInt64(int index) const;
    double columnDouble(int index) const;
    std::string columnText(int index) const;
    // The same values, or none for NULL, asking for the column's type only when the value
    // read could be a NULL's (0, 0.0, no text): rows are read with fewer library calls.
    std::optional<int64_t> columnOptionalInt64(int index) const;
    std::optional<double> columnOptionalDouble(int index) const;
    std::optional<std::string> columnOptionalText(int index) const;

private:
    friend class SQLiteConnection;
    SQLiteStatement(sqlite3_stmt* statement, bool* inUse);
    void release();

    sqlite3_stmt* statement_ = nullptr;
    // The connection's cache flag for a cached statement; null when this use owns it.
    bool* inUse_ = nullptr;
};

}  // namespace platform
