/*
 * Turns SQLite result codes into error values that can be read in a log. A code is first spelled
 * as the name of its SQLite macro, then joined with a message and, when one is given, the
 * attribute concerned. The text and the unchanged number go into one NSError. No state is kept
 * between calls.
 */
#include "Platform/CoreData/SQLiteError.h"

#include <sqlite3.h>

namespace platform {

// Extended codes are separate case values, since they carry the primary code in their low byte:
// SQLITE_CONSTRAINT_NOTNULL is 19 + 5 * 256 = 1299, not 19.
std::string sqliteCodeName(int code) {
    switch (code) {
// `#c` keeps the macro's spelling because its operand is not expanded, while `case c` expands to
// the number. Two names with the same value would not compile.
#define NAME(c) \
    case c:     \
        return #c;
        NAME(SQLITE_OK)
        NAME(SQLITE_ERROR)
        NAME(SQLITE_INTERNAL)
        NAME(SQLITE_PERM)
        NAME(SQLITE_ABORT)
        NAME(SQLITE_BUSY)
        NAME(SQLITE_LOCKED)
        NAME(SQLITE_NOMEM)
        NAME(SQLITE_READONLY)
        NAME(SQLITE_INTERRUPT)
        NAME(SQLITE_IOERR)
        NAME(SQLITE_CORRUPT)
        NAME(SQLITE_NOTFOUND)
        NAME(SQLITE_FULL)
        NAME(SQLITE_CANTOPEN)
        NAME(SQLITE_PROTOCOL)
        NAME(SQLITE_EMPTY)
        NAME(SQLITE_SCHEMA)
        NAME(SQLITE_TOOBIG)
        NAME(SQLITE_CONSTRAINT)
        NAME(SQLITE_MISMATCH)
        NAME(SQLITE_MISUSE)
        NAME(SQLITE_NOLFS)
        NAME(SQLITE_AUTH)
        NAME(SQLITE_FORMAT)
        NAME(SQLITE_RANGE)
        NAME(SQLITE_NOTADB)
        NAME(SQLITE_NOTICE)
        NAME(SQLITE_WARNING)
        NAME(SQLITE_ROW)
        NAME(SQLITE_DONE)
        NAME(SQLITE_ERROR_MISSING_COLLSEQ)
        NAME(SQLITE_ERROR_RETRY)
        NAME(SQLITE_ERROR_SNAPSHOT)
        NAME(SQLITE_IOERR_READ)
        NAME(SQLITE_IOERR_SHORT_READ)
        NAME(SQLITE_IOERR_WRITE)
        NAME(SQLITE_IOERR_FSYNC)
        NAME(SQLITE_IOERR_DIR_FSYNC)
        NAME(SQLITE_IOERR_TRUNCATE)
        NAME(SQLITE_IOERR_FSTAT)
        NAME(SQLITE_IOERR_UNLOCK)
        NAME(SQLITE_IOERR_RDLOCK)
        NAME(SQLITE_IOERR_DELETE)
        NAME(SQLITE_IOERR_NOMEM)
        NAME(SQLITE_IOERR_ACCESS)
        NAME(SQLITE_IOERR_LOCK)
        NAME(SQLITE_IOERR_CLOSE)
        NAME(SQLITE_IOERR_SHMOPEN)
        NAME(SQLITE_IOERR_SHMSIZE)
        NAME(SQLITE_IOERR_SHMMAP)
        NAME(SQLITE_IOERR_SEEK)
        NAME(SQLITE_IOERR_CORRUPTFS)
        NAME(SQLITE_LOCKED_SHAREDCACHE)
        NAME(SQLITE_BUSY_RECOVERY)
        NAME(SQLITE_BUSY_SNAPSHOT)
        NAME(SQLITE_BUSY_TIMEOUT)
        NAME(SQLITE_CANTOPEN_NOTEMPDIR)
        NAME(SQLITE_CANTOPEN_ISDIR)
        NAME(SQLITE_CANTOPEN_FULLPATH)
        NAME(SQLITE_CORRUPT_VTAB)
        NAME(SQLITE_CORRUPT_SEQUENCE)
        NAME(SQLITE_CORRUPT_INDEX)
        NAME(SQLITE_READONLY_RECOVERY)
        NAME(SQLITE_READONLY_CANTLOCK)
        NAME(SQLITE_READONLY_ROLLBACK)
        NAME(SQLITE_READONLY_DBMOVED)
        NAME(SQLITE_READONLY_CANTINIT)
        NAME(SQLITE_READONLY_DIRECTORY)
        NAME(SQLITE_ABORT_ROLLBACK)
        NAME(SQLITE_CONSTRAINT_CHECK)
        NAME(SQLITE_CONSTRAINT_NOTNULL)
        NAME(SQLITE_CONSTRAINT_PRIMARYKEY)
        NAME(SQLITE_CONSTRAINT_UNIQUE)
        NAME(SQLITE_CONSTRAINT_ROWID)
        NAME(SQLITE_CONSTRAINT_DATATYPE)
#undef NAME
        default:
            // An extended code without an entry is not reduced to its primary code: 787 gives
            // "SQLITE_UNKNOWN(787)", not "SQLITE_CONSTRAINT".
            return "SQLITE_UNKNOWN(" + std::to_string(code) + ")";
    }
}

// Code 5 with an empty message and attribute "name" gives "SQLITE_BUSY: database is locked
// (attribute name)".
NSError sqliteError(int code, std::string_view message, std::string_view attribute) {
    std::string text = sqliteCodeName(code);
    text += ": ";
    // sqlite3_errstr knows only the code's general meaning, so a message from the caller wins.
    text += message.empty() ? std::string_view(sqlite3_errstr(code)) : message;
    if (!attribute.empty()) {
        text += " (attribute ";
        text += attribute;
        text += ")";
    }
    return NSError(NSSQLiteErrorDomain, code, text);
}

}  // namespace platform
