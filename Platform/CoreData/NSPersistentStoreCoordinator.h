#pragma once
// The one SQLite store of a container and the connections to it. One table per entity (named
// after it) with an "id INTEGER PRIMARY KEY AUTOINCREMENT" column as the row identity, never
// reused. Texts are TEXT, 16-bit integers and Booleans INTEGER NOT NULL with CHECK ranges,
// doubles REAL NOT NULL (SQLite keeps NaN as NULL, so NaN cannot be stored), dates REAL
// holding Date's own seconds. The model version is the file's user_version.
//
// Writes go through one write connection under one writer lock per store: the holder keeps
// BEGIN IMMEDIATE from its first read to its commit. Reads of main-queue contexts use a read
// connection of their own. Every statement is a constant text with "?" parameters; column
// and table names come from the model only.
#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Platform/CoreData/AttributeValue.h"
#include "Platform/CoreData/NSFetchRequest.h"
#include "Platform/CoreData/NSManagedObjectID.h"
#include "Platform/CoreData/NSManagedObjectModel.h"
#include "Platform/CoreData/NSPersistentStoreDescription.h"
#include "Platform/CoreData/SQLiteConnection.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/Result.h"

namespace platform {

class NSManagedObjectContext;

// Core Data's own error codes used by the stand-in (domain NSCocoaErrorDomain).
inline constexpr int64_t NSManagedObjectValidationError = 1550;
inline constexpr int64_t NSValidationMissingMandatoryPropertyError = 1570;
inline constexpr int64_t NSValidationNumberTooLargeError = 1610;
inline constexpr int64_t NSValidationNumberTooSmallError = 1620;
inline constexpr int64_t NSPersistentStoreOpenError = 134080;
inline constexpr int64_t NSPersistentStoreIncompatibleVersionHashError = 134100;
inline constexpr int64_t NSMigrationError = 134110;
inline constexpr int64_t NSPersistentStoreOperationError = 134070;
inline constexpr int64_t NSCoreDataError = 134060;

class NSPersistentStoreCoordinator : public std::enable_shared_from_this<NSPersistentStoreCoordinator> {
public:
    struct StoreRow {
        int64_t rowID = 0;
        std::vector<AttributeValue> values;
    };
    // What one save changed, handed to the other contexts.
    struct SavedChanges {
        std::vector<std::pair<int64_t, std::vector<AttributeValue>>> updated;  // by row, with values
        std::vector<int64_t> deleted;
        const NSEntityDescription* entity = nullptr;
    };

    explicit NSPersistentStoreCoordinator(std::shared_ptr<NSManagedObjectModel> model);
    ~NSPersistentStoreCoordinator();
    NSPersistentStoreCoordinator(const NSPersistentStoreCoordinator&) = delete;
    NSPersistentStoreCoordinator& operator=(const NSPersistentStoreCoordinator&) = delete;

    const std::shared_ptr<NSManagedObjectModel>& managedObjectModel() const { return model_; }

    // Opens, creates or migrates the store and reads its schema back; only then is the store
    // loaded. Synchronous. A second store is refused.
    std::optional<NSError> addPersistentStore(const NSPersistentStoreDescription& description);
    bool hasLoadedStore() const { return loaded_.load(); }
    // Whether the store file could only be opened for reading.
    bool isReadOnly() const { return readOnly_; }
    uint64_t storeIdentifier() const { return identifier_; }

    // The error every operation gets while no store is loaded.
    static NSError notLoadedError();

    // The writer lock; an error when the calling thread already holds it.
    std::optional<NSError> lockWriter();
    void unlockWriter();
    bool writerHeldByCurrentThread() const;
    // BEGIN IMMEDIATE / COMMIT / ROLLBACK on the write connection (writer held).
    std::optional<NSError> beginWrite();
    std::optional<NSError> commitWrite();
    void rollbackWrite();
    bool isWriting() const { return writing_; }

    // Rows matching `request`, in row order. `onWriteConnection` needs the writer held.
    Result<std::vector<StoreRow>> fetchRows(const NSFetchRequest& request, bool onWriteConnection);
    // Inside a write (writer held, transaction begun).
    Result<int64_t> insertRow(const NSEntityDescription& entity, const std::vector<AttributeValue>& values);
    std::optional<NSError> updateRow(const NSEntityDescription& entity, int64_t rowID,
                                     const std::vector<AttributeValue>& values);
    std::optional<NSError> deleteRow(const NSEntityDescription& entity, int64_t rowID);
    // DELETE ... RETURNING id (inside a write).
    Result<std::vector<int64_t>> deleteRows(const NSFetchRequest& request);

    std::shared_ptr<NSEntityDescription> entityNamed(const std::string& name) const { return model_->entityNamed(name); }

    // Contexts over this store, told about each other's saves.
    void registerContext(const std::shared_ptr<NSManagedObjectContext>& context);
    void contextDidSave(const NSManagedObjectContext* source, const SavedChanges& changes);

    // Tests: limits the write connection's pages (disk full); 0 restores the default.
    std::optional<NSError> setMaximumPageCountForTesting(int64_t pages);
    // Tests: the next `count` fetches fail with SQLITE_IOERR.
    void failNextFetchesForTesting(int count) { failingFetches_ = count; }
    // Tests: the next `count` commits fail with SQLITE_IOERR (the write is rolled back).
    void failNextCommitsForTesting(int count) { failingCommits_ = count; }

private:
    struct EntitySQL {
        std::string table;
        std::string columns;  // "id", "a", "b", ...
        std::string insert;
        std::string update;
        std::string deleteByID;
    };

    std::optional<NSError> configureConnection(SQLiteConnection& connection, bool isWriter,
                                               const NSPersistentStoreDescription& description);
    std::optional<NSError> migrate(SQLiteConnection& connection, int64_t storedVersion);
    std::optional<NSError> verifySchema(SQLiteConnection& connection, bool& matches);
    Result<std::vector<StoreRow>> runFetch(SQLiteConnection& connection, const NSFetchRequest& request);
    std::optional<NSError> bindValues(SQLiteConnection& connection, SQLiteStatement& statement,
                                      const NSEntityDescription& entity, const std::vector<AttributeValue>& values);
    const EntitySQL* sqlFor(const NSEntityDescription& entity) const;

    std::shared_ptr<NSManagedObjectModel> model_;
    uint64_t identifier_;
    std::atomic<bool> loaded_{false};
    bool readOnly_ = false;
    bool attempted_ = false;
    std::mutex loadMutex_;
    std::unordered_map<const NSEntityDescription*, EntitySQL> sql_;

    std::mutex writerMutex_;
    std::atomic<std::thread::id> writerOwner_{};
    std::unique_ptr<SQLiteConnection> writer_;
    bool writing_ = false;

    std::mutex readMutex_;
    std::unique_ptr<SQLiteConnection> reader_;

    std::mutex contextsMutex_;
    std::vector<std::weak_ptr<NSManagedObjectContext>> contexts_;

    std::atomic<int> failingFetches_{0};
    std::atomic<int> failingCommits_{0};
};

}  // namespace platform
