#include "Platform/CoreData/SQLiteTransaction.h"

namespace platform {

int SQLiteTransaction::beginImmediate() {
    if (active_) return SQLITE_MISUSE;
    int code = connection_.exec("BEGIN IMMEDIATE");
    if (code == SQLITE_OK) active_ = true;
    return code;
}

int SQLiteTransaction::commit() {
    if (!active_) return SQLITE_MISUSE;
    int code = connection_.exec("COMMIT");
    if (code == SQLITE_OK) {
        active_ = false;
        return code;
    }
    // A failed COMMIT may leave the transaction open (for example SQLITE_BUSY): end it.
    if (!connection_.autocommit()) connection_.exec("ROLLBACK");
    active_ = false;
    return code;
}

void SQLiteTransaction::rollback() {
    if (!active_) return;
    if (!connection_.autocommit()) connection_.exec("ROLLBACK");
    active_ = false;
}

}  // namespace platform
