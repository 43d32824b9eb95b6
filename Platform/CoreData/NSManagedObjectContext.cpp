/*
 * Tracks the unsaved inserts, updates and deletions of a group of objects and writes them to the
 * store through a shared coordinator. Objects with pending changes are held strongly in three
 * lists, while a registry of weak pointers, keyed by entity name and row number, lets a fetch hand
 * back the live object a row already has. Saves and batch deletions run through one helper that
 * brackets the work with the coordinator's writer lock and a transaction. After a save, the
 * coordinator is given the changes per entity, and main-queue contexts merge them into their live
 * objects. Where both locks are needed, the recursive context mutex is taken before the registry
 * mutex, which is not recursive.
 */
#include "Platform/CoreData/NSManagedObjectContext.h"

#include <algorithm>
#include <condition_variable>
#include <set>
#include <unordered_set>

#include "Platform/Dispatch/RunLoop.h"

namespace platform {

// Registration needs a finished shared pointer, so it happens here after construction. The
// coordinator may be null: such a context can still collect inserted objects, but fetching, saving
// and batch deletion return the not-loaded error.
std::shared_ptr<NSManagedObjectContext> NSManagedObjectContext::make(
    NSManagedObjectContextConcurrencyType type, std::shared_ptr<NSPersistentStoreCoordinator> coordinator) {
    auto context = platform::make<NSManagedObjectContext>(type);
    context->coordinator_ = std::move(coordinator);
    if (context->coordinator_) context->coordinator_->registerContext(context);
    return context;
}

// The writer lock must not outlive the context that holds it, or the next lockWriter call would
// find it still taken.
NSManagedObjectContext::~NSManagedObjectContext() {
    if (blockHoldsWriter_ && coordinator_) coordinator_->unlockWriter();
}

// A private-queue context has no thread of its own: every thread counts as its queue, and the
// context mutex does the serialising. A main-queue context accepts just the thread the main run
// loop is bound to.
bool NSManagedObjectContext::onOwnQueue() const {
    return type_ == NSManagedObjectContextConcurrencyType::privateQueueConcurrencyType ||
           RunLoop::main().isBoundToCurrentThread();
}

namespace {
// One limit shared by all main-queue contexts, in seconds. It is atomic because the waiting
// threads read it while another thread may set it.
std::atomic<double> mainQueueWaitSeconds{30.0};
}  // namespace

double NSManagedObjectContext::mainQueueWaitLimit() { return mainQueueWaitSeconds.load(); }

void NSManagedObjectContext::setMainQueueWaitLimit(double seconds) { mainQueueWaitSeconds.store(seconds); }

// Runs the block under the context mutex on the calling thread, or, for a main-queue context
// called from elsewhere, posts it to the main run loop and waits up to the limit. The posted call
// enters this method again, now on the right thread, and takes the lock there. The result is then
// that of postAndWait, so callers have to check it. An empty block counts as done.
bool NSManagedObjectContext::performAndWait(const std::function<void()>& block) {
    if (!block) return true;
    if (!onOwnQueue()) {
        auto self = strongSelf<NSManagedObjectContext>();
        return RunLoop::main().postAndWait([&] { self->performAndWait(block); }, mainQueueWaitLimit());
    }
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    ++blockDepth_;
    // Ends the block from a destructor so that the depth is restored even when the block throws.
    // It is declared after the lock guard and therefore runs before the mutex is released.
    struct EndBlock {
        NSManagedObjectContext* context;
        ~EndBlock() { context->endBlock(); }
    } endBlock{this};
    block();
    return true;
}

// Nested blocks share one hold on the writer: with one call inside another the depth goes 1, 2, 1,
// 0, and the writer is given back at 0. Called with the context mutex held.
void NSManagedObjectContext::endBlock() {
    if (--blockDepth_ > 0) return;
    if (blockHoldsWriter_) {
        // Drops a transaction that a fetch in the block may have opened and nothing committed. It
        // must come before the unlock, so that the next writer doesn't meet a transaction still
        // open.
        coordinator_->rollbackWrite();
        coordinator_->unlockWriter();
        blockHoldsWriter_ = false;
    }
}

// Makes sure the current block owns the writer and has a transaction open. The two are checked
// separately because a commit or rollback inside the block ends the transaction but keeps the
// writer, so the next fetch or save needs just a new transaction. If beginWrite fails, the writer
// stays held until endBlock releases it.
std::optional<NSError> NSManagedObjectContext::enterBlockWrite() {
    if (!blockHoldsWriter_) {
        if (auto error = coordinator_->lockWriter()) return error;
        blockHoldsWriter_ = true;
    }
    if (!coordinator_->isWriting()) return coordinator_->beginWrite();
    return std::nullopt;
}

// Runs the work in a transaction and commits it if the work succeeds and commit is true; otherwise
// it rolls back. Inside a private-queue block the writer is kept afterwards for the rest of the
// block. In every other case it is taken for this call alone, and each exit after taking it must
// unlock it again.
std::optional<NSError> NSManagedObjectContext::inWrite(const std::function<std::optional<NSError>()>& work,
                                                       bool commit) {
    bool temporary = false;
    if (type_ == NSManagedObjectContextConcurrencyType::privateQueueConcurrencyType && blockDepth_ > 0) {
        if (auto error = enterBlockWrite()) return error;
    } else {
        if (auto error = coordinator_->lockWriter()) return error;
        temporary = true;
        if (auto error = coordinator_->beginWrite()) {
            coordinator_->unlockWriter();
            return error;
        }
    }
    std::optional<NSError> error = work();
    if (error || !commit)
        coordinator_->rollbackWrite();
    else
        error = coordinator_->commitWrite();
    if (temporary) coordinator_->unlockWriter();
    return error;
}

// Returns one object per matching row, reusing the live object where there is one. The list is
// built from the coordinator's rows alone, so objects inserted but not yet saved don't appear in
// it.
Result<std::vector<std::shared_ptr<NSManagedObject>>> NSManagedObjectContext::fetch(const NSFetchRequest& request) {
    if (!coordinator_ || !coordinator_->hasLoadedStore()) return NSPersistentStoreCoordinator::notLoadedError();
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto entity = coordinator_->entityNamed(request.entityName);
    std::optional<Result<std::vector<NSPersistentStoreCoordinator::StoreRow>>> rows;
    // Private-queue fetches go through the writer, and inside a block they also open the block's
    // transaction, so a later save in that block continues in it. Main-queue fetches never wait
    // for the writer here.
    if (type_ == NSManagedObjectContextConcurrencyType::privateQueueConcurrencyType) {
        if (blockDepth_ > 0) {
            if (auto error = enterBlockWrite()) return *error;
            rows.emplace(coordinator_->fetchRows(request, true));
        } else {
            if (auto error = coordinator_->lockWriter()) return *error;
            rows.emplace(coordinator_->fetchRows(request, true));
            coordinator_->unlockWriter();
        }
    } else {
        rows.emplace(coordinator_->fetchRows(request, false));
    }
    if (!rows->ok()) return rows->error();

    // Rows whose deletion is still waiting for a save exist in the store, so they are filtered out
    // here by row number.
    std::unordered_set<int64_t> pendingDeletes;
    for (const auto& object : deleted_) {
        if (object->entity_ == entity) pendingDeletes.insert(object->rowID_);
    }
    std::vector<std::shared_ptr<NSManagedObject>> objects;
    objects.reserve(rows->value().size());
    auto self = weakSelf<NSManagedObjectContext>();
    std::lock_guard<std::mutex> registryLock(registryMutex_);
    auto& registry = registry_[request.entityName];
    for (auto& row : rows->value()) {
        if (!pendingDeletes.empty() && pendingDeletes.count(row.rowID)) continue;
        // Indexing creates an empty slot for a row not seen before, and an empty slot locks to
        // null just as an expired one does. Both cases therefore lead to a new object that fills
        // the slot, which keeps a row from having two live objects in this context.
        auto& slot = registry[row.rowID];
        auto object = slot.lock();
        if (object) {
            for (size_t i = 0; i < object->values_.size() && i < row.values.size(); ++i) {
                // Attributes with unsaved changes keep their value and the others take the stored
                // one. If an object's first attribute was edited and its second was not, a fetch
                // refreshes just the second.
                if (!object->changed_[i]) object->values_[i] = std::move(row.values[i]);
            }
        } else {
            object = entity->makeInstance();
            object->values_ = std::move(row.values);
            object->rowID_ = row.rowID;
            object->storeIdentifier_ = coordinator_->storeIdentifier();
            object->context_ = self;
            slot = object;
        }
        objects.push_back(std::move(object));
    }
    // Registry entries stay behind when their objects die, so they are swept once the count passes
    // a threshold. The new threshold is twice the survivors but at least 4096: 3000 survivors give
    // 6000, 1000 give 4096. Without the doubling, a context with many live objects would sweep on
    // every fetch.
    size_t total = 0;
    for (const auto& [name, entries] : registry_) total += entries.size();
    if (total > sweepThreshold_) {
        total = 0;
        for (auto& [name, entries] : registry_) {
            std::erase_if(entries, [](const auto& entry) { return entry.second.expired(); });
            total += entries.size();
        }
        sweepThreshold_ = std::max<size_t>(4096, total * 2);
    }
    return objects;
}

// Does nothing for an object that belongs to another living context, is already inserted, or has a
// row number. Since forget leaves the row number in place, an object that was saved and then
// deleted can't be inserted again.
void NSManagedObjectContext::insert(const std::shared_ptr<NSManagedObject>& object) {
    if (!object) return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    auto owner = object->context_.lock();
    if (owner && owner.get() != this) return;
    if (object->inserted_ || object->rowID_ != 0) return;
    object->context_ = weakSelf<NSManagedObjectContext>();
    object->inserted_ = true;
    object->deleted_ = false;
    // Tells unsaved objects apart until a save gives them a row number.
    object->temporaryNumber_ = nextTemporaryNumber_++;
    object->storeIdentifier_ = coordinator_ ? coordinator_->storeIdentifier() : 0;
    inserted_.push_back(object);
}

void NSManagedObjectContext::delete_(const std::shared_ptr<NSManagedObject>& object) {
    if (!object) return;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (object->context_.lock().get() != this || object->deleted_) return;
    // An object that was never saved has no row to delete, so taking it off the insert list and
    // detaching it is enough. A stored object is marked instead, and its row goes at the next
    // save.
    if (object->inserted_) {
        std::erase(inserted_, object);
        object->inserted_ = false;
        object->context_.reset();
        return;
    }
    object->deleted_ = true;
    deleted_.push_back(object);
}

// The flag keeps an object from being listed twice however many attributes change. The list's
// strong pointer keeps an edited object alive until the save even if the caller drops it. The
// object must itself be owned by a shared pointer for shared_from_this to work.
void NSManagedObjectContext::objectDidChange(NSManagedObject& object) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (object.registeredAsUpdated_) return;
    object.registeredAsUpdated_ = true;
    updated_.push_back(std::static_pointer_cast<NSManagedObject>(object.shared_from_this()));
}

// Returns the first problem found, in attribute order. A missing value passes the kind check, so
// the separate test for required attributes has to follow it. It relies on the values lying in the
// same order as the entity's attributes.
std::optional<NSError> NSManagedObjectContext::validate(const NSManagedObject& object) const {
    const auto& attributes = object.entity_->attributes;
    for (size_t i = 0; i < attributes.size(); ++i) {
        const auto& attribute = attributes[i];
        const auto& value = object.values_[i];
        if (!attributeValueFits(attribute.attributeType, value))
            return NSError(NSCocoaErrorDomain, NSManagedObjectValidationError,
                           "NSManagedObjectValidationError: a value of the wrong kind (attribute " + attribute.name + ")");
        if (!attribute.isOptional && !hasValue(value))
            return NSError(NSCocoaErrorDomain, NSValidationMissingMandatoryPropertyError,
                           "NSValidationMissingMandatoryPropertyError: a value is required (attribute " +
                               attribute.name + ")");
        if (attribute.attributeType == NSAttributeType::integer16) {
            // An optional attribute without a value yields null here and skips the range check.
            // Both bounds are inclusive: 32767 passes and 32768 is refused.
            if (auto* number = std::get_if<int64_t>(&value)) {
                if (*number > 32767)
                    return NSError(NSCocoaErrorDomain, NSValidationNumberTooLargeError,
                                   "NSValidationNumberTooLargeError: the value is larger than 32767 (attribute " +
                                       attribute.name + ")");
                if (*number < -32768)
                    return NSError(NSCocoaErrorDomain, NSValidationNumberTooSmallError,
                                   "NSValidationNumberTooSmallError: the value is smaller than -32768 (attribute " +
                                       attribute.name + ")");
            }
        }
    }
    return std::nullopt;
}

// Writes all pending changes in one transaction. Everything is validated before the writer is
// taken, and the objects and lists are touched only after the commit, so a failed save leaves the
// changes pending and the caller can correct them and save again.
std::optional<NSError> NSManagedObjectContext::save() {
    if (!coordinator_ || !coordinator_->hasLoadedStore()) return NSPersistentStoreCoordinator::notLoadedError();
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (inserted_.empty() && updated_.empty() && deleted_.empty()) return std::nullopt;
    for (const auto& object : inserted_) {
        if (auto error = validate(*object)) return error;
    }
    for (const auto& object : updated_) {
        if (object->deleted_ || object->inserted_) continue;
        if (auto error = validate(*object)) return error;
    }
    // Runs parallel to the insert list: entry i is the row given to inserted object i. The numbers
    // wait here until the commit has succeeded, because an object carrying a row number would no
    // longer count as new.
    std::vector<int64_t> newRows;
    auto error = inWrite(
        [&]() -> std::optional<NSError> {
            for (const auto& object : inserted_) {
                auto row = coordinator_->insertRow(*object->entity_, object->values_);
                if (!row.ok()) return row.error();
                newRows.push_back(row.value());
            }
            for (const auto& object : updated_) {
                // An object that was inserted, edited and then deleted before any save can still
                // be on this list with row number 0; it has no row to update. Objects still marked
                // inserted were written in full by the loop above.
                if (object->deleted_ || object->inserted_ || object->rowID_ == 0) continue;
                if (auto failure = coordinator_->updateRow(*object->entity_, object->rowID_, object->values_))
                    return failure;
            }
            for (const auto& object : deleted_) {
                if (object->rowID_ == 0) continue;
                if (auto failure = coordinator_->deleteRow(*object->entity_, object->rowID_)) return failure;
            }
            return std::nullopt;
        },
        true);
    if (error) return error;

    std::map<const NSEntityDescription*, NSPersistentStoreCoordinator::SavedChanges> changes;
    auto self = weakSelf<NSManagedObjectContext>();
    {
        // This lock must end with the block, because forget, called further down, takes the same
        // non-recursive mutex.
        std::lock_guard<std::mutex> registryLock(registryMutex_);
        for (size_t i = 0; i < inserted_.size(); ++i) {
            auto& object = inserted_[i];
            object->rowID_ = newRows[i];
            object->inserted_ = false;
            object->registeredAsUpdated_ = false;
            std::fill(object->changed_.begin(), object->changed_.end(), false);
            registry_[object->entity_->name][object->rowID_] = object;
            auto& entry = changes[object->entity_.get()];
            entry.entity = object->entity_.get();
            entry.updated.emplace_back(object->rowID_, object->values_);
        }
    }
    for (auto& object : updated_) {
        object->registeredAsUpdated_ = false;
        if (object->deleted_ || object->rowID_ == 0) continue;
        std::fill(object->changed_.begin(), object->changed_.end(), false);
        auto& entry = changes[object->entity_.get()];
        entry.entity = object->entity_.get();
        entry.updated.emplace_back(object->rowID_, object->values_);
    }
    // Moved to a local list because forget erases from the member list, which would invalidate a
    // loop running over it.
    auto deleted = std::move(deleted_);
    for (auto& object : deleted) {
        auto& entry = changes[object->entity_.get()];
        entry.entity = object->entity_.get();
        entry.deleted.push_back(object->rowID_);
        forget(object);
    }
    inserted_.clear();
    updated_.clear();
    deleted_.clear();
    // The pending lists are already empty at this point, so code reached from the notification
    // sees a context without changes. There is one call per entity that changed.
    for (const auto& [entity, change] : changes) coordinator_->contextDidSave(this, change);
    return std::nullopt;
}

// Deletes straight in the store and commits at once, without saving this context's pending
// changes. Live objects of the deleted rows are detached in this context alone; to update others,
// ask for object identifiers and pass them to mergeChangesFromRemoteContextSave.
Result<NSBatchDeleteResult> NSManagedObjectContext::execute(const NSBatchDeleteRequest& request) {
    if (!coordinator_ || !coordinator_->hasLoadedStore()) return NSPersistentStoreCoordinator::notLoadedError();
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::vector<int64_t> rows;
    auto error = inWrite(
        [&]() -> std::optional<NSError> {
            auto deleted = coordinator_->deleteRows(request.fetchRequest);
            if (!deleted.ok()) return deleted.error();
            rows = std::move(deleted.value());
            return std::nullopt;
        },
        true);
    if (error) return *error;
    applyDeletions(request.fetchRequest.entityName, rows);
    NSBatchDeleteResult result;
    result.resultType = request.resultType;
    switch (request.resultType) {
        case NSBatchDeleteRequestResultType::resultTypeObjectIDs: {
            std::vector<NSManagedObjectID> identifiers;
            identifiers.reserve(rows.size());
            for (int64_t row : rows) {
                NSManagedObjectID identifier;
                identifier.storeIdentifier = coordinator_->storeIdentifier();
                identifier.entityName = request.fetchRequest.entityName;
                identifier.rowID = row;
                identifiers.push_back(std::move(identifier));
            }
            result.objectIDs = std::move(identifiers);
            break;
        }
        case NSBatchDeleteRequestResultType::resultTypeCount: result.count = static_cast<int64_t>(rows.size()); break;
        case NSBatchDeleteRequestResultType::resultTypeStatusOnly: break;
    }
    return result;
}

bool NSManagedObjectContext::hasChanges() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return !inserted_.empty() || !updated_.empty() || !deleted_.empty();
}

std::vector<std::shared_ptr<NSManagedObject>> NSManagedObjectContext::insertedObjects() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return inserted_;
}

std::vector<std::shared_ptr<NSManagedObject>> NSManagedObjectContext::updatedObjects() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::vector<std::shared_ptr<NSManagedObject>> objects;
    for (const auto& object : updated_) {
        // An object can be on both the update list and another one, so those to be inserted or
        // deleted are left out here and show up in just one of the three results.
        if (!object->deleted_ && !object->inserted_) objects.push_back(object);
    }
    return objects;
}

std::vector<std::shared_ptr<NSManagedObject>> NSManagedObjectContext::deletedObjects() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return deleted_;
}

// Looks in memory only and never asks the store: null means that no live object is known here, not
// that the row is gone. Temporary identifiers are searched among the unsaved inserts, since the
// registry is keyed by row number.
std::shared_ptr<NSManagedObject> NSManagedObjectContext::registeredObject(const NSManagedObjectID& objectID) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (objectID.isTemporaryID()) {
        for (const auto& object : inserted_) {
            if (object->objectID() == objectID) return object;
        }
        return nullptr;
    }
    if (!coordinator_ || objectID.storeIdentifier != coordinator_->storeIdentifier()) return nullptr;
    std::lock_guard<std::mutex> registryLock(registryMutex_);
    auto entity = registry_.find(objectID.entityName);
    if (entity == registry_.end()) return nullptr;
    auto found = entity->second.find(objectID.rowID);
    return found == entity->second.end() ? nullptr : found->second.lock();
}

// Drops all pending changes and detaches every live object. Callers that still hold such objects
// keep them with their current values, but their context is null from then on; a later fetch
// creates new ones.
void NSManagedObjectContext::reset() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    for (auto& object : inserted_) {
        object->inserted_ = false;
        object->context_.reset();
    }
    for (auto& object : updated_) object->registeredAsUpdated_ = false;
    for (auto& object : deleted_) object->deleted_ = false;
    inserted_.clear();
    updated_.clear();
    deleted_.clear();
    std::lock_guard<std::mutex> registryLock(registryMutex_);
    for (auto& [name, entries] : registry_) {
        for (auto& [row, weak] : entries) {
            if (auto object = weak.lock()) object->context_.reset();
        }
    }
    registry_.clear();
}

// Detaches an object whose row is gone. The caller holds the context mutex but not the registry
// mutex, and must pass a pointer from a list of its own: a reference into one of the pending lists
// would be lost by the erases below.
void NSManagedObjectContext::forget(const std::shared_ptr<NSManagedObject>& object) {
    {
        std::lock_guard<std::mutex> registryLock(registryMutex_);
        auto entity = registry_.find(object->entity_->name);
        if (entity != registry_.end()) entity->second.erase(object->rowID_);
    }
    std::erase(updated_, object);
    std::erase(deleted_, object);
    object->registeredAsUpdated_ = false;
    object->deleted_ = true;
    object->context_.reset();
}

// Returns strong pointers, so the objects stay alive after the registry lock is released. It takes
// no context mutex, which lets other threads ask whether a row matters here without waiting for a
// running block.
std::vector<std::shared_ptr<NSManagedObject>> NSManagedObjectContext::liveObjects(
    const std::string& entityName, const std::vector<int64_t>& rows) const {
    std::vector<std::shared_ptr<NSManagedObject>> objects;
    std::lock_guard<std::mutex> registryLock(registryMutex_);
    auto entity = registry_.find(entityName);
    if (entity == registry_.end() || entity->second.empty()) return objects;
    for (int64_t row : rows) {
        auto found = entity->second.find(row);
        if (found == entity->second.end()) continue;
        if (auto object = found->second.lock()) objects.push_back(std::move(object));
    }
    return objects;
}

void NSManagedObjectContext::applyDeletions(const std::string& entityName, const std::vector<int64_t>& rows) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // The list is complete and the registry unlocked before the first forget call, which locks the
    // registry again.
    for (auto& object : liveObjects(entityName, rows)) forget(object);
}

void NSManagedObjectContext::applyUpdates(const NSPersistentStoreCoordinator::SavedChanges& changes) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::lock_guard<std::mutex> registryLock(registryMutex_);
    auto entity = registry_.find(changes.entity->name);
    if (entity == registry_.end()) return;
    for (const auto& [row, values] : changes.updated) {
        auto found = entity->second.find(row);
        if (found == entity->second.end()) continue;
        auto object = found->second.lock();
        if (!object) continue;
        for (size_t i = 0; i < object->values_.size() && i < values.size(); ++i) {
            // Unsaved edits in this context win over values saved elsewhere.
            if (!object->changed_[i]) object->values_[i] = values[i];
        }
    }
}

// Brings another context's save into a main-queue context. Private-queue contexts are skipped;
// their unchanged values are refreshed when they next fetch the row.
void NSManagedObjectContext::mergeSavedChanges(const NSPersistentStoreCoordinator::SavedChanges& changes) {
    if (type_ != NSManagedObjectContextConcurrencyType::mainQueueConcurrencyType || !changes.entity) return;
    std::vector<int64_t> rows = changes.deleted;
    for (const auto& entry : changes.updated) rows.push_back(entry.first);
    // Checked on the calling thread to avoid posting work to the main run loop when none of the
    // rows has a live object.
    if (liveObjects(changes.entity->name, rows).empty()) return;
    // Captures the changes by value, because a posted merge runs after the caller's reference may
    // have ended.
    auto apply = [changes](NSManagedObjectContext& context) {
        context.applyUpdates(changes);
        context.applyDeletions(changes.entity->name, changes.deleted);
    };
    if (onOwnQueue()) {
        apply(*this);
        return;
    }
    // The weak pointer keeps a waiting merge from prolonging the context's life; if the context is
    // gone by then, nothing is done.
    auto weak = weakSelf<NSManagedObjectContext>();
    RunLoop::main().post([weak, apply] {
        if (auto context = weak.lock()) apply(*context);
    });
}

// Handles the deleted-objects key and ignores the rest of the map. Contexts may belong to
// different stores, so for each one the identifiers are filtered by its store and grouped by
// entity; temporary identifiers are dropped because they name no row.
void NSManagedObjectContext::mergeChangesFromRemoteContextSave(
    const std::map<std::string, std::vector<NSManagedObjectID>>& changes,
    const std::vector<std::shared_ptr<NSManagedObjectContext>>& contexts) {
    auto found = changes.find(NSDeletedObjectsKey);
    if (found == changes.end() || found->second.empty()) return;
    for (const auto& context : contexts) {
        if (!context || !context->coordinator_) continue;
        std::map<std::string, std::vector<int64_t>> byEntity;
        for (const auto& identifier : found->second) {
            if (identifier.storeIdentifier == context->coordinator_->storeIdentifier() && !identifier.isTemporaryID())
                byEntity[identifier.entityName].push_back(identifier.rowID);
        }
        for (auto& [entityName, rows] : byEntity) {
            if (context->liveObjects(entityName, rows).empty()) continue;
            if (context->onOwnQueue()) {
                context->applyDeletions(entityName, rows);
                continue;
            }
            std::weak_ptr<NSManagedObjectContext> weak = context;
            // The name and rows are copied into the block, since the map they come from is
            // destroyed before a posted block need have run.
            RunLoop::main().post([weak, entityName = entityName, rows = rows] {
                if (auto target = weak.lock()) target->applyDeletions(entityName, rows);
            });
        }
    }
}

}  // namespace platform
