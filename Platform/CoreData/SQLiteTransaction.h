#pragma once
// A transaction guard on one connection: begun with BEGIN IMMEDIATE (the write lock is taken
// at the start, so a look-up and the write that follows it see the same store), rolled back
// by the destructor unless committed. A failed COMMIT that leaves the transaction open is
// rolled back, so nothing of a failed write stays.
#include "Platform/CoreData/SQLiteConnection.h"

namespace platform {

class SQLiteTransaction {
public:
    explicit SQLiteTransaction(SQLiteConnection& connection) : connection_(connection) {}
    SQLiteTransaction(const SQLiteTransaction&) = delete;
    SQLiteTransaction& operator=(const SQLiteTransaction&) = delete;
    ~SQLiteTransaction() { rollback(); }

    int beginImmediate();
    // SQLITE_OK when committed; otherwise the transaction is rolled back.
    int commit();
    void rollback();
    bool isActive() const { return active_; }

private:
    SQLiteConnection& connection_;
    bool active_ = false;
};

}  // namespace platform
