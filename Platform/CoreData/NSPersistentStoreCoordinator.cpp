/*
 * Keeps one SQLite store behind two connections: a writer, used by one thread at a time, and a
 * read connection shared under a mutex. addPersistentStore builds the SQL for the model's
 * entities, opens and checks the file, migrates it if needed and sets loaded_ last. Writes then
 * follow a fixed order: lockWriter, beginWrite, row operations, commitWrite or rollbackWrite,
 * unlockWriter; row operations outside an open write are refused. Fetches use the read connection,
 * or the write connection when the caller must see its own uncommitted rows. After a save,
 * contextDidSave passes the changes to the other contexts that merge automatically.
 */
#include "Platform/CoreData/NSPersistentStoreCoordinator.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "Platform/CoreData/NSManagedObjectContext.h"
#include "Platform/CoreData/SQLiteError.h"
#include "Platform/CoreData/SQLiteTransaction.h"

namespace platform {
namespace {

// Busy timeouts belong to a connection, so both the writer and the reader set this one.
constexpr int kBusyTimeoutMilliseconds = 5000;

// A function-local static is initialised on first use, so coordinators made during static
// initialisation get a working counter. Counting starts at 1, which leaves 0, the default
// storeIdentifier of an NSManagedObjectID, to mean no store.
std::atomic<uint64_t>& nextStoreIdentifier() {
    static std::atomic<uint64_t> next{1};
    return next;
}

// The quotes let a name that is also an SQL keyword work as a table or column. Quotes inside the
// name are not doubled, so the name must be a plain identifier, as the model's rules demand.
std::string sqlName(const std::string& name) { return "\"" + name + "\""; }

// These texts are also what verifySchema and migrate compare with the declared column types.
// Changing one makes existing stores mismatch, and migrate then refuses the column as a changed
// type.
const char* sqlType(NSAttributeType type) {
    switch (type) {
        case NSAttributeType::string: return "TEXT";
        case NSAttributeType::integer16:
        case NSAttributeType::boolean: return "INTEGER";
        case NSAttributeType::double_:
        case NSAttributeType::date: return "REAL";
    }
    return "TEXT";
}

std::string numberText(double value) {
    char buffer[40];
    // 17 significant digits are enough for a finite double to read back as the same value. The
    // longest result, such as -1.2345678901234567e-308, has 24 characters and fits the buffer.
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

// A literal for a model default (the model's own values, never caller text).
std::string defaultLiteral(const AttributeValue& value) {
    if (auto* text = std::get_if<std::string>(&value)) {
        std::string literal = "'";
        for (char c : *text) {
            // A quote inside an SQL string literal is written twice: it's becomes 'it''s'.
            if (c == '\'') literal += '\'';
            literal += c;
        }
        return literal + "'";
    }
    if (auto* number = std::get_if<int64_t>(&value)) return std::to_string(*number);
    if (auto* flag = std::get_if<bool>(&value)) return *flag ? "1" : "0";
    if (auto* real = std::get_if<double>(&value)) return numberText(*real);
    if (auto* date = std::get_if<Date>(&value)) return numberText(date->secondsSince1970);
    return "NULL";
}

// Builds one column for CREATE TABLE or ADD COLUMN. A required integer16 b with default 0 gives,
// with withDefault set: "b" INTEGER NOT NULL DEFAULT 0 CHECK ("b" BETWEEN -32768 AND 32767).
std::string columnDefinition(const NSAttributeDescription& attribute, bool withDefault) {
    std::string name = sqlName(attribute.name);
    std::string definition = name + " " + sqlType(attribute.attributeType);
    if (!attribute.isOptional) definition += " NOT NULL";
    if (withDefault && hasValue(attribute.defaultValue)) definition += " DEFAULT " + defaultLiteral(attribute.defaultValue);
    // SQLite's INTEGER holds 64 bits, so the 16-bit range has to be enforced by the table. A CHECK
    // that evaluates to NULL passes, so an optional attribute can still be empty.
    if (attribute.attributeType == NSAttributeType::integer16)
        definition += " CHECK (" + name + " BETWEEN -32768 AND 32767)";
    if (attribute.attributeType == NSAttributeType::boolean) definition += " CHECK (" + name + " IN (0, 1))";
    return definition;
}

// An index the model asks for. Its name is its identity: verifySchema looks for the name, and IF
// NOT EXISTS skips creation when the name is taken.
struct IndexPlan {
    std::string name;
    std::vector<std::string> columns;
    bool unique = false;
};

// Derives index names from the model, so the same model gives the same names at each load. For an
// entity T, the constraint [a, b] gives T_a_b_unique and an indexed attribute a gives T_a_index.
// Changing this scheme makes every existing store that has such indexes fail verifySchema and go
// through migrate.
std::vector<IndexPlan> indexesFor(const NSEntityDescription& entity) {
    std::vector<IndexPlan> plans;
    for (const auto& constraint : entity.uniquenessConstraints) {
        IndexPlan plan{entity.name, constraint, true};
        for (const auto& column : constraint) plan.name += "_" + column;
        plan.name += "_unique";
        plans.push_back(plan);
    }
    for (const auto& attribute : entity.attributes) {
        if (attribute.isIndexed) plans.push_back({entity.name + "_" + attribute.name + "_index", {attribute.name}, false});
    }
    return plans;
}

// IF NOT EXISTS lets migrate run this for all planned indexes, including those the table already
// has.
std::string createIndexSQL(const std::string& table, const IndexPlan& plan) {
    std::string sql = plan.unique ? "CREATE UNIQUE INDEX IF NOT EXISTS " : "CREATE INDEX IF NOT EXISTS ";
    sql += sqlName(plan.name) + " ON " + sqlName(table) + " (";
    for (size_t i = 0; i < plan.columns.size(); ++i) sql += (i ? ", " : "") + sqlName(plan.columns[i]);
    return sql + ")";
}

// The declared type as SQLite reports it, compared as text with sqlType.
struct ColumnInfo {
    std::string type;
};

int readColumns(SQLiteConnection& connection, const std::string& table, std::map<std::string, ColumnInfo>& columns,
                bool& exists) {
    columns.clear();
    SQLiteStatement statement;
    int code = connection.prepare("SELECT name, type FROM pragma_table_info(?)", statement);
    if (code != SQLITE_OK) return code;
    statement.bindText(1, table);
    while ((code = statement.step()) == SQLITE_ROW) columns[statement.columnText(0)] = {statement.columnText(1)};
    exists = !columns.empty();
    // Stepping ends with SQLITE_DONE on success, which is turned into SQLITE_OK so that callers
    // test for one success code.
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

// Collects the names of all indexes on the table. Indexes that SQLite made itself or that the
// model does not plan may be among them; verifySchema just looks up the planned names.
int readIndexes(SQLiteConnection& connection, const std::string& table, std::set<std::string>& names) {
    names.clear();
    SQLiteStatement statement;
    int code = connection.prepare("SELECT name FROM sqlite_schema WHERE type = 'index' AND tbl_name = ?", statement);
    if (code != SQLITE_OK) return code;
    statement.bindText(1, table);
    while ((code = statement.step()) == SQLITE_ROW) names.insert(statement.columnText(0));
    return code == SQLITE_DONE ? SQLITE_OK : code;
}

NSError cocoaError(int64_t code, const std::string& text) { return NSError(NSCocoaErrorDomain, code, text); }

std::optional<std::string> synchronousValue(const std::string& value) {
    static const std::set<std::string> accepted = {"0", "1", "2", "3", "OFF", "NORMAL", "FULL", "EXTRA"};
    if (accepted.count(value)) return value;
    return std::nullopt;
}

}  // namespace

// The identifier comes from a process-wide counter, so two coordinators differ even when they open
// the same file, and it is not stable between runs.
NSPersistentStoreCoordinator::NSPersistentStoreCoordinator(std::shared_ptr<NSManagedObjectModel> model)
    : model_(std::move(model)), identifier_(nextStoreIdentifier().fetch_add(1)) {}

NSPersistentStoreCoordinator::~NSPersistentStoreCoordinator() = default;

NSError NSPersistentStoreCoordinator::notLoadedError() {
    return cocoaError(NSCoreDataError, "NSCoreDataError: the persistent store is not loaded");
}

std::optional<NSError> NSPersistentStoreCoordinator::configureConnection(
    SQLiteConnection& connection, bool isWriter, const NSPersistentStoreDescription& description) {
    sqlite3_busy_timeout(connection.handle(), kBusyTimeoutMilliseconds);
    std::string journal;
    int code = connection.queryText("PRAGMA journal_mode=WAL", journal);
    if (code != SQLITE_OK) return connection.error(code);
    for (auto& c : journal) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (journal != "wal")
        return sqliteError(SQLITE_CANTOPEN, "the store cannot be kept in write-ahead-log mode (mode " + journal + ")");
    std::string synchronous = "2";
    // synchronousValue returns a value here because addPersistentStore has already refused
    // descriptions with any other setting; without that check this would dereference an empty
    // optional.
    if (auto found = description.pragmas.find("synchronous"); found != description.pragmas.end())
        synchronous = *synchronousValue(found->second);
    std::string sql = "PRAGMA synchronous=" + synchronous;
    code = connection.exec(sql.c_str());
    if (code != SQLITE_OK) return connection.error(code);
    // The reader may be opened with read-write flags, so query_only is what stops it from changing
    // the store.
    if (!isWriter) {
        code = connection.exec("PRAGMA query_only=1");
        if (code != SQLITE_OK) return connection.error(code);
    }
    return std::nullopt;
}

// Loads the store in stages, each returning its error at once. The members that hold the
// connections are filled after the last check, so a failed load leaves the coordinator unloaded
// and the local connections go away on return.
std::optional<NSError> NSPersistentStoreCoordinator::addPersistentStore(const NSPersistentStoreDescription& description) {
    std::lock_guard<std::mutex> lock(loadMutex_);
    // attempted_ is set before any check, so a failed load also uses up the one attempt; a retry
    // needs a new coordinator.
    if (attempted_) return cocoaError(NSPersistentStoreOperationError, "NSPersistentStoreOperationError: a store was already added");
    attempted_ = true;
    if (description.type != "SQLite")
        return cocoaError(NSPersistentStoreOpenError, "NSPersistentStoreOpenError: unsupported store type");
    if (!description.url || !description.url->isFileURL() || description.url->path().empty())
        return cocoaError(NSPersistentStoreOpenError, "NSPersistentStoreOpenError: the store URL is not a file URL");
    for (const auto& [name, value] : description.pragmas) {
        bool known = (name == "journal_mode" && (value == "WAL" || value == "wal")) ||
                     (name == "synchronous" && synchronousValue(value));
        if (!known) return cocoaError(NSPersistentStoreOpenError, "NSPersistentStoreOpenError: unsupported pragma " + name);
    }
    // Prepares the statement texts once per entity. For attributes a and b the update reads:
    // UPDATE "T" SET "a" = ?, "b" = ? WHERE id = ?. The attribute order here is the order
    // bindValues binds in and runFetch reads in, so the three must change together.
    for (const auto& entity : model_->entities) {
        EntitySQL sql;
        sql.table = sqlName(entity->name);
        sql.columns = "id";
        std::string placeholders, assignments;
        for (size_t i = 0; i < entity->attributes.size(); ++i) {
            const auto& name = sqlName(entity->attributes[i].name);
            sql.columns += ", " + name;
            placeholders += (i ? ", ?" : "?");
            assignments += (i ? ", " : "") + name + " = ?";
        }
        // Skips the four characters of the leading "id, ": from id, "a", "b" this keeps "a", "b".
        // SQLite assigns the id itself, so the insert does not name it.
        std::string attributeColumns = sql.columns.substr(4);
        sql.insert = "INSERT INTO " + sql.table + " (" + attributeColumns + ") VALUES (" + placeholders + ")";
        sql.update = "UPDATE " + sql.table + " SET " + assignments + " WHERE id = ?";
        sql.deleteByID = "DELETE FROM " + sql.table + " WHERE id = ?";
        // The key is the address of the model's entity object. Look-ups therefore need that very
        // object, and the model must not replace its entities afterwards.
        sql_[entity.get()] = std::move(sql);
    }

    const std::string path = description.url->path();
    // A failure to create the folder is not reported here; if the folder is really missing,
    // opening the file fails next and gives the error.
    std::error_code ignored;
    if (!description.isReadOnly) std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);

    int code = SQLITE_OK;
    std::string message;
    int flags = description.isReadOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    auto writer = SQLiteConnection::open(path, flags, code, message);
    if (!writer) return sqliteError(code, message);
    // configureConnection sets the timeout again, but the reads before it already need to wait for
    // a lock held by another process.
    sqlite3_busy_timeout(writer->handle(), kBusyTimeoutMilliseconds);

    // Read the version before anything writes: switching a rollback-mode file to WAL
    // rewrites its header, and a newer store must stay untouched.
    int64_t storedVersion = 0;
    code = writer->queryInt64("PRAGMA user_version", storedVersion);
    if (code != SQLITE_OK) return writer->error(code);
    if (storedVersion > model_->version)
        return cocoaError(NSPersistentStoreIncompatibleVersionHashError,
                          "NSPersistentStoreIncompatibleVersionHashError: the store was made by a newer model (version " +
                              std::to_string(storedVersion) + ", model version " + std::to_string(model_->version) + ")");
    // A file whose pages were damaged opens like a sound one, and look-ups through a broken
    // index then miss rows without a word. The check only reads, so the bytes stay as found.
    std::string finding;
    code = writer->queryText("PRAGMA quick_check(1)", finding);
    if (code != SQLITE_OK) return writer->error(code);
    if (finding != "ok") return sqliteError(SQLITE_CORRUPT, "the store failed its integrity check: " + finding);
    if (auto error = configureConnection(*writer, true, description)) return error;

    bool matches = false;
    if (auto error = verifySchema(*writer, matches)) return error;
    // Both must agree. A right schema with an older version number still goes through migrate,
    // which then changes no columns and just writes the new number.
    if (!matches || storedVersion != model_->version) {
        // Asks the connection and not the description, because SQLite may open a write-protected
        // file read-only even when read-write access was requested.
        if (writer->isReadOnly())
            return sqliteError(SQLITE_READONLY, "the store needs creating or migrating but is read-only");
        bool isNewStore = false;
        {
            int64_t tables = 0;
            code = writer->queryInt64("SELECT count(*) FROM sqlite_schema", tables);
            if (code != SQLITE_OK) return writer->error(code);
            // An empty schema means the file was just created or never filled. Such a store is set
            // up even when the description forbids automatic migration, since there is nothing to
            // migrate.
            isNewStore = tables == 0;
        }
        if (!isNewStore && !description.shouldMigrateStoreAutomatically)
            return cocoaError(NSPersistentStoreIncompatibleVersionHashError,
                              "NSPersistentStoreIncompatibleVersionHashError: the store needs migration");
        if (auto error = migrate(*writer, storedVersion)) return error;
        // migrate works column by column, so the result is checked as a whole before the store
        // counts as usable.
        if (auto error = verifySchema(*writer, matches)) return error;
        if (!matches)
            return cocoaError(NSMigrationError, "NSMigrationError: the store's schema does not match the model");
    }

    // No create flag: the writer has opened the file by now, and if it vanished meanwhile the
    // reader must fail rather than make an empty one.
    int readerFlags = writer->isReadOnly() ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    auto reader = SQLiteConnection::open(path, readerFlags, code, message);
    if (!reader) return sqliteError(code, message);
    if (auto error = configureConnection(*reader, false, description)) return error;
    // The schema must read on the reader too (it sees the same file).
    bool readerMatches = false;
    if (auto error = verifySchema(*reader, readerMatches)) return error;
    if (!readerMatches) return cocoaError(NSMigrationError, "NSMigrationError: the store's schema does not match the model");

    readOnly_ = writer->isReadOnly();
    writer_ = std::move(writer);
    reader_ = std::move(reader);
    // Set after both connections are in place, because beginWrite and fetchRows test loaded_
    // before they use them.
    loaded_ = true;
    return std::nullopt;
}

// Compares column names, declared types and index names with the model. A difference is reported
// through matches while the return value stays empty; an error means the schema could not be read.
// Tables the model does not know are ignored.
std::optional<NSError> NSPersistentStoreCoordinator::verifySchema(SQLiteConnection& connection, bool& matches) {
    matches = true;
    for (const auto& entity : model_->entities) {
        std::map<std::string, ColumnInfo> columns;
        bool exists = false;
        int code = readColumns(connection, entity->name, columns, exists);
        if (code != SQLITE_OK) return connection.error(code);
        // The extra column is id: an entity with 3 attributes needs exactly 4 columns. With equal
        // counts, finding id and all attributes below also proves that there is no surplus column.
        if (!exists || columns.size() != entity->attributes.size() + 1 || !columns.count("id")) {
            matches = false;
            return std::nullopt;
        }
        for (const auto& attribute : entity->attributes) {
            auto found = columns.find(attribute.name);
            if (found == columns.end() || found->second.type != sqlType(attribute.attributeType)) {
                matches = false;
                return std::nullopt;
            }
        }
        std::set<std::string> indexes;
        code = readIndexes(connection, entity->name, indexes);
        if (code != SQLITE_OK) return connection.error(code);
        for (const auto& plan : indexesFor(*entity)) {
            if (!indexes.count(plan.name)) {
                matches = false;
                return std::nullopt;
            }
        }
    }
    return std::nullopt;
}

// Brings tables, columns, indexes and the version number to the model's state in one transaction,
// so other connections see either the old schema or the complete new one. It works from the tables
// as they are and not from version steps, so a store can skip versions.
std::optional<NSError> NSPersistentStoreCoordinator::migrate(SQLiteConnection& connection, int64_t storedVersion) {
    SQLiteTransaction transaction(connection);
    int code = transaction.beginImmediate();
    if (code != SQLITE_OK) return connection.error(code);
    // Another process may have migrated meanwhile: decide again inside the transaction.
    int64_t version = storedVersion;
    // If another process has finished the same migration, the version is now equal and the loop
    // below finds nothing to add or drop.
    code = connection.queryInt64("PRAGMA user_version", version);
    if (code != SQLITE_OK) return connection.error(code);
    if (version > model_->version)
        return cocoaError(NSPersistentStoreIncompatibleVersionHashError,
                          "NSPersistentStoreIncompatibleVersionHashError: the store was made by a newer model");
    for (const auto& entity : model_->entities) {
        std::map<std::string, ColumnInfo> columns;
        bool exists = false;
        code = readColumns(connection, entity->name, columns, exists);
        if (code != SQLITE_OK) return connection.error(code);
        std::string table = sqlName(entity->name);
        if (!exists) {
            // AUTOINCREMENT keeps SQLite from giving a deleted row's id to a later row, so an
            // object identity held by a context cannot come to mean another object.
            std::string sql = "CREATE TABLE " + table + " (id INTEGER PRIMARY KEY AUTOINCREMENT";
            // A new table gets no DEFAULT clauses: there are no old rows to fill, and insertRow
            // binds a value or NULL for every attribute, so a default would not be used.
            for (const auto& attribute : entity->attributes) sql += ", " + columnDefinition(attribute, false);
            sql += ")";
            code = connection.exec(sql.c_str());
            if (code != SQLITE_OK) return connection.error(code);
        } else {
            for (const auto& attribute : entity->attributes) {
                auto found = columns.find(attribute.name);
                if (found == columns.end()) {
                    // Here the default is needed: existing rows take it, and SQLite refuses to add
                    // a NOT NULL column without a non-null default.
                    std::string sql = "ALTER TABLE " + table + " ADD COLUMN " + columnDefinition(attribute, true);
                    code = connection.exec(sql.c_str());
                    if (code != SQLITE_OK) return connection.error(code, attribute.name);
                } else if (found->second.type != sqlType(attribute.attributeType)) {
                    // Stored values are not converted. A changed type fails the migration before
                    // the version is written or anything is committed.
                    return cocoaError(NSMigrationError, "NSMigrationError: the type of an attribute changed (attribute " +
                                                            attribute.name + ")");
                }
            }
            // Columns the model no longer has are dropped together with their data.
            for (const auto& [column, info] : columns) {
                if (column == "id" || entity->indexOfAttribute(column)) continue;
                // Indexes over a dropped column go first; SQLite refuses to drop an indexed column.
                SQLiteStatement statement;
                // Origin c stands for indexes made by CREATE INDEX, the kind DROP INDEX accepts.
                // An index over several columns is found through any one of them, so T_a_b_unique
                // goes when just b is dropped.
                code = connection.prepare(
                    "SELECT DISTINCT il.name FROM pragma_index_list(?1) AS il, pragma_index_info(il.name) AS ii "
                    "WHERE ii.name = ?2 AND il.origin = 'c'",
                    statement);
                if (code != SQLITE_OK) return connection.error(code);
                statement.bindText(1, entity->name);
                statement.bindText(2, column);
                // The names are gathered first and the statement is reset, because SQLite will not
                // drop an index while a query is still running on the connection.
                std::vector<std::string> indexes;
                while ((code = statement.step()) == SQLITE_ROW) indexes.push_back(statement.columnText(0));
                statement.reset();
                if (code != SQLITE_DONE) return connection.error(code);
                for (const auto& index : indexes) {
                    std::string sql = "DROP INDEX " + sqlName(index);
                    code = connection.exec(sql.c_str());
                    if (code != SQLITE_OK) return connection.error(code, column);
                }
                std::string sql = "ALTER TABLE " + table + " DROP COLUMN " + sqlName(column);
                code = connection.exec(sql.c_str());
                if (code != SQLITE_OK) return connection.error(code, column);
            }
        }
        // Runs after the column changes, since a planned index may cover a column added above. A
        // unique index cannot be built over rows that already hold duplicates; that fails the
        // migration.
        for (const auto& plan : indexesFor(*entity)) {
            std::string sql = createIndexSQL(entity->name, plan);
            code = connection.exec(sql.c_str());
            if (code != SQLITE_OK) return connection.error(code);
        }
    }
    std::string sql = "PRAGMA user_version=" + std::to_string(model_->version);
    code = connection.exec(sql.c_str());
    if (code != SQLITE_OK) return connection.error(code);
    code = transaction.commit();
    if (code != SQLITE_OK) return connection.error(code);
    return std::nullopt;
}

// Blocks until the writer is free. A second call on the owning thread returns an error, because
// locking the mutex again there could hang. Reading the owner without the mutex is enough for this
// test: no other thread ever stores this thread's id.
std::optional<NSError> NSPersistentStoreCoordinator::lockWriter() {
    if (writerOwner_.load() == std::this_thread::get_id())
        return sqliteError(SQLITE_MISUSE, "this thread is already writing to the store");
    writerMutex_.lock();
    writerOwner_ = std::this_thread::get_id();
    return std::nullopt;
}

// Does nothing on a thread that does not own the lock, so clean-up code may call it without
// checking.
void NSPersistentStoreCoordinator::unlockWriter() {
    if (writerOwner_.load() != std::this_thread::get_id()) return;
    // An open transaction must end before the lock is released; otherwise the next owner would
    // find writing_ set and carry on with this thread's changes.
    if (writing_) rollbackWrite();
    // The owner is cleared while the mutex is still held. Done after the unlock, it could wipe out
    // the id the next owner has just stored.
    writerOwner_ = std::thread::id();
    writerMutex_.unlock();
}

bool NSPersistentStoreCoordinator::writerHeldByCurrentThread() const {
    return writerOwner_.load() == std::this_thread::get_id();
}

// Needs the writer lock. Calling it again while a write is open succeeds and joins that write, so
// the first fetch of a block and its later save can share one transaction.
std::optional<NSError> NSPersistentStoreCoordinator::beginWrite() {
    if (!loaded_) return notLoadedError();
    if (!writerHeldByCurrentThread()) return sqliteError(SQLITE_MISUSE, "the writer lock is not held");
    if (writing_) return std::nullopt;
    // IMMEDIATE takes SQLite's write lock now. Competition with another process thus shows up
    // here, after the busy timeout, and not halfway through a read that is followed by a write.
    int code = writer_->exec("BEGIN IMMEDIATE");
    if (code != SQLITE_OK) return writer_->error(code);
    writing_ = true;
    return std::nullopt;
}

// Ends the write whatever the result: after a failure the changes are rolled back and a new
// beginWrite is needed. The writer lock stays with the caller.
std::optional<NSError> NSPersistentStoreCoordinator::commitWrite() {
    if (!writing_) return sqliteError(SQLITE_MISUSE, "no write is open");
    writing_ = false;
    // A countdown of simulated failures. With 2 set, the next two commits roll back and report an
    // I/O error, and the third runs normally.
    if (failingCommits_.load() > 0) {
        failingCommits_.fetch_sub(1);
        if (!writer_->autocommit()) writer_->exec("ROLLBACK");
        return sqliteError(SQLITE_IOERR, "disk I/O error");
    }
    int code = writer_->exec("COMMIT");
    if (code == SQLITE_OK) return std::nullopt;
    // The error is taken before ROLLBACK, which would replace the connection's message with its
    // own result.
    NSError error = writer_->error(code);
    // Some failures, such as a busy store, leave the transaction open, while others have already
    // made SQLite roll back. Autocommit is off just while a transaction is open, so this avoids a
    // ROLLBACK without one.
    if (!writer_->autocommit()) writer_->exec("ROLLBACK");
    return error;
}

// Harmless when no write is open, so unlockWriter and callers' error paths can use it freely.
void NSPersistentStoreCoordinator::rollbackWrite() {
    if (!writing_) return;
    writing_ = false;
    if (!writer_->autocommit()) writer_->exec("ROLLBACK");
}

// Gives null for an entity object that is not this model's own. The row methods use the result
// without a test, so they must be passed entities from this coordinator's model.
const NSPersistentStoreCoordinator::EntitySQL* NSPersistentStoreCoordinator::sqlFor(const NSEntityDescription& entity) const {
    auto found = sql_.find(&entity);
    return found == sql_.end() ? nullptr : &found->second;
}

// The write connection sees the uncommitted changes of its open transaction. The reader sees the
// last committed state and, in write-ahead-log mode, does not have to wait for a writer.
Result<std::vector<NSPersistentStoreCoordinator::StoreRow>> NSPersistentStoreCoordinator::fetchRows(
    const NSFetchRequest& request, bool onWriteConnection) {
    if (!loaded_) return notLoadedError();
    // Simulated failures are counted down here and not in runFetch, so the look-up inside
    // deleteRows does not use one up.
    if (failingFetches_.load() > 0) {
        failingFetches_.fetch_sub(1);
        return sqliteError(SQLITE_IOERR, "disk I/O error");
    }
    if (onWriteConnection) {
        if (!writerHeldByCurrentThread()) return sqliteError(SQLITE_MISUSE, "the writer lock is not held");
        return runFetch(*writer_, request);
    }
    // One read connection serves all threads, so its fetches run one after another.
    std::lock_guard<std::mutex> lock(readMutex_);
    return runFetch(*reader_, request);
}

// Turns a request into a single SELECT and its rows into typed values. The caller must hold the
// lock that belongs to the connection passed in. Names in the SQL come from the model, and the
// predicate's argument is bound.
Result<std::vector<NSPersistentStoreCoordinator::StoreRow>> NSPersistentStoreCoordinator::runFetch(
    SQLiteConnection& connection, const NSFetchRequest& request) {
    auto entity = model_->entityNamed(request.entityName);
    if (!entity)
        return cocoaError(NSCoreDataError, "NSCoreDataError: the model has no entity named " + request.entityName);
    const EntitySQL* sql = sqlFor(*entity);
    std::string text = "SELECT " + sql->columns + " FROM " + sql->table;
    const NSAttributeDescription* attribute = nullptr;
    if (request.predicate) {
        const auto& predicate = *request.predicate;
        if (predicate.formatError())
            return cocoaError(NSCoreDataError, "NSCoreDataError: " + *predicate.formatError());
        attribute = entity->attribute(predicate.attributeName());
        if (!attribute)
            return cocoaError(NSCoreDataError, "NSCoreDataError: the entity has no such attribute (attribute " +
                                                   predicate.attributeName() + ")");
        const auto& argument = predicate.argument();
        bool fits = false;
        // Decides which comparisons are supported. Dates are the one type that may use less-than;
        // strings, integers and booleans need equality, and a boolean is compared through an
        // integer argument. Predicates on doubles are refused.
        switch (attribute->attributeType) {
            case NSAttributeType::string:
                fits = std::holds_alternative<std::string>(argument) &&
                       predicate.comparison() == NSPredicate::Operator::equalTo;
                break;
            case NSAttributeType::date: fits = std::holds_alternative<Date>(argument); break;
            case NSAttributeType::integer16:
            case NSAttributeType::boolean:
                fits = std::holds_alternative<int64_t>(argument) &&
                       predicate.comparison() == NSPredicate::Operator::equalTo;
                break;
            case NSAttributeType::double_: fits = false; break;
        }
        if (!fits)
            return cocoaError(NSCoreDataError, "NSCoreDataError: predicate argument does not fit the attribute (attribute " +
                                                   attribute->name + ")");
        text += " WHERE " + sqlName(attribute->name) +
                (predicate.comparison() == NSPredicate::Operator::equalTo ? " = ?1" : " < ?1");
    }
    // Ids grow with insertion, so rows come back oldest first and a limit picks the same rows each
    // time for the same store state.
    text += " ORDER BY id LIMIT ?2";
    SQLiteStatement statement;
    int code = connection.prepare(text, statement);
    if (code != SQLITE_OK) return connection.error(code);
    if (attribute) {
        const auto& argument = request.predicate->argument();
        if (auto* value = std::get_if<std::string>(&argument))
            statement.bindText(1, *value);
        else if (auto* date = std::get_if<Date>(&argument))
            statement.bindDouble(1, date->secondsSince1970);
        else if (auto* number = std::get_if<int64_t>(&argument))
            statement.bindInt64(1, *number);
    }
    // A negative LIMIT means no limit in SQLite, so a fetchLimit of 0 or less returns all rows.
    // The parameter keeps number 2 even when no predicate uses number 1.
    statement.bindInt64(2, request.fetchLimit > 0 ? request.fetchLimit : -1);
    std::vector<StoreRow> rows;
    const size_t count = entity->attributes.size();
    while ((code = statement.step()) == SQLITE_ROW) {
        StoreRow row;
        row.rowID = statement.columnInt64(0);
        // A NULL column leaves its default-constructed value in place, which is how an empty
        // attribute reaches the caller.
        row.values.resize(count);
        for (size_t i = 0; i < count; ++i) {
            // Column 0 is the id, so attribute i stands in column i + 1.
            int column = static_cast<int>(i) + 1;
            auto& value = row.values[i];
            switch (entity->attributes[i].attributeType) {
                case NSAttributeType::string:
                    if (auto text = statement.columnOptionalText(column)) value = std::move(*text);
                    break;
                case NSAttributeType::integer16:
                    if (auto number = statement.columnOptionalInt64(column)) value = *number;
                    break;
                case NSAttributeType::boolean:
                    if (auto number = statement.columnOptionalInt64(column)) value = *number != 0;
                    break;
                case NSAttributeType::double_:
                    if (auto number = statement.columnOptionalDouble(column)) value = *number;
                    break;
                case NSAttributeType::date:
                    if (auto seconds = statement.columnOptionalDouble(column)) value = Date{*seconds};
                    break;
            }
        }
        rows.push_back(std::move(row));
    }
    // An error partway discards the rows read so far; the caller gets a complete result or an
    // error.
    if (code != SQLITE_DONE) return connection.error(code);
    return rows;
}

// Binds one parameter per attribute in model order, starting at 1. The kind of the value decides
// the binding, not the attribute's type, so range faults surface when the statement runs: 70000
// for an integer16 binds well and then fails the column's CHECK.
std::optional<NSError> NSPersistentStoreCoordinator::bindValues(SQLiteConnection& connection,
                                                                SQLiteStatement& statement,
                                                                const NSEntityDescription& entity,
                                                                const std::vector<AttributeValue>& values) {
    for (size_t i = 0; i < entity.attributes.size(); ++i) {
        int index = static_cast<int>(i) + 1;
        // A list shorter than the entity's attributes is filled up with empty values, bound as
        // NULL; surplus values are ignored.
        const auto& value = i < values.size() ? values[i] : AttributeValue();
        int code = SQLITE_OK;
        if (auto* text = std::get_if<std::string>(&value))
            code = statement.bindText(index, *text);
        else if (auto* number = std::get_if<int64_t>(&value))
            code = statement.bindInt64(index, *number);
        else if (auto* flag = std::get_if<bool>(&value))
            code = statement.bindInt64(index, *flag ? 1 : 0);
        else if (auto* real = std::get_if<double>(&value))
            code = statement.bindDouble(index, *real);
        else if (auto* date = std::get_if<Date>(&value))
            code = statement.bindDouble(index, date->secondsSince1970);
        else
            code = statement.bindNull(index);
        if (code != SQLITE_OK) return connection.error(code, entity.attributes[i].name);
    }
    return std::nullopt;
}

namespace {

// The attribute a constraint failure names ("NOT NULL constraint failed: T.a").
std::string failedAttribute(SQLiteConnection& connection, const NSEntityDescription& entity) {
    // The message describes the connection's latest failure, so it must be read before another
    // statement runs on it.
    std::string message = sqlite3_errmsg(connection.handle());
    for (const auto& attribute : entity.attributes) {
        std::string qualified = entity.name + "." + attribute.name;
        auto at = message.find(qualified);
        if (at != std::string::npos) {
            size_t end = at + qualified.size();
            // Guards against names that begin alike. For T.ab the search for T.a also hits, but
            // the following b shows that the name goes on, so attribute a is passed over.
            if (end == message.size() || !(std::isalnum(static_cast<unsigned char>(message[end])) || message[end] == '_'))
                return attribute.name;
        }
        // Covers messages without the table name, such as a CHECK failure that quotes the
        // expression from columnDefinition, where the column stands in double quotes.
        if (message.find("(" + attribute.name + ")") != std::string::npos ||
            message.find("\"" + attribute.name + "\"") != std::string::npos)
            return attribute.name;
    }
    // Empty when no attribute is recognised. If a message names several columns, as for a
    // constraint over a and b, the first in the entity's order is returned.
    return {};
}

}  // namespace

// Returns the id SQLite gave the new row. The id is read from the connection after the insert,
// which is reliable because the writer lock keeps other threads from inserting in between.
Result<int64_t> NSPersistentStoreCoordinator::insertRow(const NSEntityDescription& entity,
                                                        const std::vector<AttributeValue>& values) {
    if (!writing_ || !writerHeldByCurrentThread()) return sqliteError(SQLITE_MISUSE, "no write is open");
    SQLiteStatement statement;
    int code = writer_->prepare(sqlFor(entity)->insert, statement);
    if (code != SQLITE_OK) return writer_->error(code);
    if (auto error = bindValues(*writer_, statement, entity, values)) return *error;
    code = statement.step();
    if (code != SQLITE_DONE) return writer_->error(code, failedAttribute(*writer_, entity));
    return writer_->lastInsertRowId();
}

// Writes all attributes of the row, not just the changed ones, so values must hold the complete
// row: a missing entry is stored as NULL.
std::optional<NSError> NSPersistentStoreCoordinator::updateRow(const NSEntityDescription& entity, int64_t rowID,
                                                               const std::vector<AttributeValue>& values) {
    if (!writing_ || !writerHeldByCurrentThread()) return sqliteError(SQLITE_MISUSE, "no write is open");
    SQLiteStatement statement;
    int code = writer_->prepare(sqlFor(entity)->update, statement);
    if (code != SQLITE_OK) return writer_->error(code);
    if (auto error = bindValues(*writer_, statement, entity, values)) return error;
    // The id is the last placeholder: with 2 attributes they take parameters 1 and 2, and the id
    // takes 3.
    statement.bindInt64(static_cast<int>(entity.attributes.size()) + 1, rowID);
    code = statement.step();
    if (code != SQLITE_DONE) return writer_->error(code, failedAttribute(*writer_, entity));
    return std::nullopt;
}

// An id without a row deletes nothing and still succeeds, so deleting a row that is already gone
// is no error.
std::optional<NSError> NSPersistentStoreCoordinator::deleteRow(const NSEntityDescription& entity, int64_t rowID) {
    if (!writing_ || !writerHeldByCurrentThread()) return sqliteError(SQLITE_MISUSE, "no write is open");
    SQLiteStatement statement;
    int code = writer_->prepare(sqlFor(entity)->deleteByID, statement);
    if (code != SQLITE_OK) return writer_->error(code);
    statement.bindInt64(1, rowID);
    code = statement.step();
    if (code != SQLITE_DONE) return writer_->error(code);
    return std::nullopt;
}

// Returns the ids of the deleted rows, so that the caller can tell contexts which objects are
// gone. After an error, rows deleted earlier in the call stay deleted within the open write until
// it is rolled back.
Result<std::vector<int64_t>> NSPersistentStoreCoordinator::deleteRows(const NSFetchRequest& request) {
    if (!writing_ || !writerHeldByCurrentThread()) return sqliteError(SQLITE_MISUSE, "no write is open");
    auto entity = model_->entityNamed(request.entityName);
    if (!entity)
        return cocoaError(NSCoreDataError, "NSCoreDataError: the model has no entity named " + request.entityName);
    std::vector<int64_t> deleted;
    // Without a filter or limit one statement empties the table, and RETURNING reports the ids, so
    // the rows need not be loaded first.
    if (!request.predicate && request.fetchLimit <= 0) {
        SQLiteStatement statement;
        std::string text = "DELETE FROM " + sqlFor(*entity)->table + " RETURNING id";
        int code = writer_->prepare(text, statement);
        if (code != SQLITE_OK) return writer_->error(code);
        while ((code = statement.step()) == SQLITE_ROW) deleted.push_back(statement.columnInt64(0));
        if (code != SQLITE_DONE) return writer_->error(code);
        return deleted;
    }
    // A filtered deletion: the rows the fetch names, deleted by identity.
    auto rows = runFetch(*writer_, request);
    if (!rows.ok()) return rows.error();
    for (const auto& row : rows.value()) {
        if (auto error = deleteRow(*entity, row.rowID)) return *error;
        deleted.push_back(row.rowID);
    }
    return deleted;
}

// Contexts are held weakly, so registration does not keep them alive. Entries of destroyed
// contexts are removed here, which keeps the list from growing with each short-lived background
// context.
void NSPersistentStoreCoordinator::registerContext(const std::shared_ptr<NSManagedObjectContext>& context) {
    std::lock_guard<std::mutex> lock(contextsMutex_);
    std::erase_if(contexts_, [](const auto& weak) { return weak.expired(); });
    contexts_.push_back(context);
}

// The saving context is left out, since it already holds its own changes.
void NSPersistentStoreCoordinator::contextDidSave(const NSManagedObjectContext* source, const SavedChanges& changes) {
    std::vector<std::shared_ptr<NSManagedObjectContext>> targets;
    {
        // The targets are copied under the lock and called after it is released. Merging runs
        // context code, which may wait for the main queue or come back to registerContext, and
        // that would block on this mutex. The shared pointers keep the targets alive until they
        // are done.
        std::lock_guard<std::mutex> lock(contextsMutex_);
        for (const auto& weak : contexts_) {
            auto context = weak.lock();
            if (context && context.get() != source && context->automaticallyMergesChangesFromParent())
                targets.push_back(std::move(context));
        }
    }
    for (const auto& target : targets) target->mergeSavedChanges(changes);
}

// Caps the file's size so that writes needing more pages fail as on a full disk. Zero or a
// negative count lifts the cap again. SQLite does not set the cap below the file's present size.
std::optional<NSError> NSPersistentStoreCoordinator::setMaximumPageCountForTesting(int64_t pages) {
    if (!loaded_) return notLoadedError();
    if (auto error = lockWriter()) return error;
    std::string sql = "PRAGMA max_page_count=" + std::to_string(pages > 0 ? pages : 4294967294LL);
    int code = writer_->exec(sql.c_str());
    // The error is kept in a variable so that both outcomes pass through unlockWriter, and it is
    // read while the connection still belongs to this thread.
    std::optional<NSError> result;
    if (code != SQLITE_OK) result = writer_->error(code);
    unlockWriter();
    return result;
}

}  // namespace platform
