#pragma once
// A scratch pad of managed objects over the store. A main-queue context belongs to the main
// thread (the main run loop's): performAndWait runs its block at once there and, from any
// other thread, posts it to the main queue and waits for the main thread to run it, at most
// mainQueueWaitLimit() seconds (a main loop nobody drives fails the call instead of hanging
// it). A private-queue context runs its blocks on the calling thread, one at a
// time; inside a block, its first store access takes the store's writer lock and opens
// BEGIN IMMEDIATE, held until the save commits or the block ends (a look-up and the write it
// decides on see one store state).
//
// No row cache: every fetch reads the store. Objects fetched while an earlier fetch's object
// of the same row is still alive come back as that object, refreshed in the attributes it
// has not changed itself. Objects inserted and not saved do not take part in fetches;
// objects deleted and not saved are left out. A failed save keeps its pending changes.
// Changes saved by other contexts are merged into main-queue contexts that set
// automaticallyMergesChangesFromParent (on the main queue, for the objects they hold).
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/CoreData/NSBatchDeleteRequest.h"
#include "Platform/CoreData/NSBatchDeleteResult.h"
#include "Platform/CoreData/NSFetchRequest.h"
#include "Platform/CoreData/NSManagedObject.h"
#include "Platform/CoreData/NSMergePolicy.h"
#include "Platform/CoreData/NSPersistentStoreCoordinator.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/Result.h"

namespace platform {

enum class NSManagedObjectContextConcurrencyType { mainQueueConcurrencyType, privateQueueConcurrencyType };

// Keys of a change set handed to mergeChangesFromRemoteContextSave.
inline constexpr const char* NSInsertedObjectsKey = "inserted";
inline constexpr const char* NSUpdatedObjectsKey = "updated";
inline constexpr const char* NSDeletedObjectsKey = "deleted";

class NSManagedObjectContext : public NSObject {
public:
    explicit NSManagedObjectContext(NSManagedObjectContextConcurrencyType type) : type_(type) {}
    static std::shared_ptr<NSManagedObjectContext> make(NSManagedObjectContextConcurrencyType type,
                                                        std::shared_ptr<NSPersistentStoreCoordinator> coordinator);
    ~NSManagedObjectContext() override;

    NSManagedObjectContextConcurrencyType concurrencyType() const { return type_; }
    const std::shared_ptr<NSPersistentStoreCoordinator>& persistentStoreCoordinator() const { return coordinator_; }

    bool automaticallyMergesChangesFromParent() const { return automaticallyMerges_.load(); }
    void setAutomaticallyMergesChangesFromParent(bool value) { automaticallyMerges_ = value; }
    NSMergePolicy mergePolicy() const { return mergePolicy_.load(); }
    void setMergePolicy(NSMergePolicy policy) { mergePolicy_ = policy; }

    // Runs `block` on the context's queue and returns when it has finished: true. False when
    // the block could not run: a main-queue context called off the main thread while the main
    // run loop did not start it within mainQueueWaitLimit() (it is dropped, never run later).
    bool performAndWait(const std::function<void()>& block);
    // How long, in seconds of real time, a call off the main thread waits for the main run
    // loop to start its block (30 by default; tests lower it).
    static double mainQueueWaitLimit();
    static void setMainQueueWaitLimit(double seconds);

    Result<std::vector<std::shared_ptr<NSManagedObject>>> fetch(const NSFetchRequest& request);
    void insert(const std::shared_ptr<NSManagedObject>& object);
    void delete_(const std::shared_ptr<NSManagedObject>& object);
    // Writes every pending change in one transaction; nothing of a failed save stays in the
    // store. Also an empty save fails while the store is not loaded.
    std::optional<NSError> save();
    Result<NSBatchDeleteResult> execute(const NSBatchDeleteRequest& request);

    bool hasChanges() const;
    std::vector<std::shared_ptr<NSManagedObject>> insertedObjects() const;
    std::vector<std::shared_ptr<NSManagedObject>> updatedObjects() const;
    std::vector<std::shared_ptr<NSManagedObject>> deletedObjects() const;
    // The live object of `objectID` this context holds, or null.
    std::shared_ptr<NSManagedObject> registeredObject(const NSManagedObjectID& objectID) const;
    // Drops every pending change and registered object.
    void reset();

    // Makes `contexts` drop the objects listed under NSDeletedObjectsKey (and refresh nothing
    // else: every fetch reads the store anyway). Main-queue contexts do it on the main queue.
    static void mergeChangesFromRemoteContextSave(
        const std::map<std::string, std::vector<NSManagedObjectID>>& changes,
        const std::vector<std::shared_ptr<NSManagedObjectContext>>& contexts);

    std::string className() const override { return "NSManagedObjectContext"; }

    // Store side.
    void objectDidChange(NSManagedObject& object);
    void mergeSavedChanges(const NSPersistentStoreCoordinator::SavedChanges& changes);

private:
    using Registry = std::unordered_map<int64_t, std::weak_ptr<NSManagedObject>>;

    bool onOwnQueue() const;
    // Runs `work` inside a write: the writer lock (kept to the end of a private block) and
    // an open transaction, committed when `work` succeeds and rolled back when it fails.
    std::optional<NSError> inWrite(const std::function<std::optional<NSError>()>& work, bool commit);
    // For reads inside a private block: the writer lock and a transaction, kept open.
    std::optional<NSError> enterBlockWrite();
    void endBlock();
    std::optional<NSError> validate(const NSManagedObject& object) const;
    void forget(const std::shared_ptr<NSManagedObject>& object);
    void applyDeletions(const std::string& entityName, const std::vector<int64_t>& rows);
    void applyUpdates(const NSPersistentStoreCoordinator::SavedChanges& changes);
    std::vector<std::shared_ptr<NSManagedObject>> liveObjects(const std::string& entityName,
                                                              const std::vector<int64_t>& rows) const;

    NSManagedObjectContextConcurrencyType type_;
    std::shared_ptr<NSPersistentStoreCoordinator> coordinator_;
    std::atomic<bool> automaticallyMerges_{false};
    std::atomic<NSMergePolicy> mergePolicy_{NSMergePolicy::errorMergePolicy};

    mutable std::recursive_mutex mutex_;
    int blockDepth_ = 0;
    bool blockHoldsWriter_ = false;
    std::vector<std::shared_ptr<NSManagedObject>> inserted_;
    std::vector<std::shared_ptr<NSManagedObject>> updated_;
    std::vector<std::shared_ptr<NSManagedObject>> deleted_;
    uint64_t nextTemporaryNumber_ = 1;

    mutable std::mutex registryMutex_;
    std::unordered_map<std::string, Registry> registry_;
    size_t sweepThreshold_ = 4096;
};

}  // namespace platform
