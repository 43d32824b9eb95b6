/*
 * Runs one prepared SQLite statement and gives it back when the use ends. Callers bind values,
 * step, then read columns of the current row. Parameter indexes start at 1, column indexes at 0.
 * Bind and step results are plain SQLite codes for the caller to check.
 */
#include "Platform/CoreData/SQLiteStatement.h"

#include <utility>

namespace platform {

// A non-null inUse marks a borrowed cached statement, and the flag must outlive this object. With
// null, this object owns the statement and finalizes it.
SQLiteStatement::SQLiteStatement(sqlite3_stmt* statement, bool* inUse) : statement_(statement), inUse_(inUse) {}

SQLiteStatement::SQLiteStatement(SQLiteStatement&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)), inUse_(std::exchange(other.inUse_, nullptr)) {}

SQLiteStatement& SQLiteStatement::operator=(SQLiteStatement&& other) noexcept {
    if (this != &other) {
        // Gives back the statement held so far before taking the new one; the self check above
        // keeps a self-move from losing it.
        release();
        statement_ = std::exchange(other.statement_, nullptr);
        inUse_ = std::exchange(other.inUse_, nullptr);
    }
    return *this;
}

SQLiteStatement::~SQLiteStatement() { release(); }

void SQLiteStatement::release() {
    if (!statement_) return;
    if (inUse_) {
        sqlite3_reset(statement_);
        // Reset alone keeps bound values, so without this the next use of the cached statement
        // would inherit them.
        sqlite3_clear_bindings(statement_);
        *inUse_ = false;
    } else {
        sqlite3_finalize(statement_);
    }
    statement_ = nullptr;
    inUse_ = nullptr;
}

int SQLiteStatement::bindNull(int index) { return sqlite3_bind_null(statement_, index); }

int SQLiteStatement::bindInt64(int index, int64_t value) {
    return sqlite3_bind_int64(statement_, index, static_cast<sqlite3_int64>(value));
}

int SQLiteStatement::bindDouble(int index, double value) { return sqlite3_bind_double(statement_, index, value); }

int SQLiteStatement::bindText(int index, std::string_view value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may end before step().
    return sqlite3_bind_text64(statement_, index, value.data(), static_cast<sqlite3_uint64>(value.size()),
                               SQLITE_TRANSIENT, SQLITE_UTF8);
}

int SQLiteStatement::step() { return sqlite3_step(statement_); }

// Allows another run within the same use. Parameters not bound again are NULL.
void SQLiteStatement::reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

int SQLiteStatement::columnCount() const { return sqlite3_column_count(statement_); }

bool SQLiteStatement::columnIsNull(int index) const { return sqlite3_column_type(statement_, index) == SQLITE_NULL; }

int64_t SQLiteStatement::columnInt64(int index) const { return sqlite3_column_int64(statement_, index); }

double SQLiteStatement::columnDouble(int index) const { return sqlite3_column_double(statement_, index); }

std::string SQLiteStatement::columnText(int index) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, index));
    // Read after the text call, so the length counts the UTF-8 form, including embedded zero
    // bytes.
    int length = sqlite3_column_bytes(statement_, index);
    if (!text || length <= 0) return {};
    return std::string(text, static_cast<size_t>(length));
}

std::optional<int64_t> SQLiteStatement::columnOptionalInt64(int index) const {
    int64_t value = sqlite3_column_int64(statement_, index);
    // NULL reads as 0, so only a 0 needs the type check: 5 returns at once, a stored 0 stays 0.
    if (value == 0 && columnIsNull(index)) return std::nullopt;
    return value;
}

std::optional<double> SQLiteStatement::columnOptionalDouble(int index) const {
    double value = sqlite3_column_double(statement_, index);
    if (value == 0.0 && columnIsNull(index)) return std::nullopt;
    return value;
}

std::optional<std::string> SQLiteStatement::columnOptionalText(int index) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, index));
    if (!text) {
        // The column type, not the null pointer, decides between no value and empty text.
        if (columnIsNull(index)) return std::nullopt;
        return std::string();
    }
    int length = sqlite3_column_bytes(statement_, index);
    if (length <= 0) return std::string();
    return std::string(text, static_cast<size_t>(length));
}

}  // namespace platform
