/*
 * Keeps enhancement records as rows of a Core Data store, looked up by taskId, and converts
 * between rows and plain records. Writes and deletions each run in a new background context, while
 * queries run in the container's view context, which merges the saved changes. Values are
 * range-checked before a write because the row holds its codes as 16-bit numbers. Failed queries
 * and writes are logged and come back as false, null or an empty list, whereas a missing or
 * mismatched model aborts the process during construction. The model must be found, checked and
 * bound to the entity class before the container is built.
 */
#include "Core/Manager/OVAIGCDataMigrationManager.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "Platform/CoreData/NSPersistentStoreCoordinator.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Log.h"

namespace nuvarin {

using platform::AttributeValue;
using platform::Date;
using platform::NSError;
using platform::NSFetchRequest;
using platform::NSPredicate;

namespace {

constexpr const char* kPrefix = "OVAIGCDataMigrationManager: ";

// Ends the process after logging. Being noreturn, it lets callers use the value they have just
// checked without another branch.
[[noreturn]] void stop(const std::string& message) {
    platform::logFatalLine(message);
    std::abort();
}

void log(const std::string& text) { platform::logLine(kPrefix + text); }

// Builds a request with one placeholder. The value travels as an argument and is not pasted into
// the format, so quotes in a task id cannot change the predicate.
NSFetchRequest requestWith(const char* format, AttributeValue argument) {
    auto request = OVAIGCEnhanceEntity::fetchRequest();
    request.predicate = NSPredicate(format, {std::move(argument)});
    return request;
}

}  // namespace

// The static is initialised once even when several threads make the first call, and each caller
// gets its own shared_ptr to the same manager.
std::shared_ptr<OVAIGCDataMigrationManager> OVAIGCDataMigrationManager::shared() {
    // Leaked on purpose: exit must not tear the store down under threads still using it.
    static auto* instance = new std::shared_ptr<OVAIGCDataMigrationManager>(std::make_shared<OVAIGCDataMigrationManager>());
    return *instance;
}

// With no store folder given, the container's default store location stays in use.
OVAIGCDataMigrationManager::OVAIGCDataMigrationManager() {
    setUpContainer(std::nullopt, platform::Bundle::forLibrary("Nuvarin"));
}

// Either argument may be absent on its own: no store folder keeps the default location, and no
// resource folder falls back to the library's bundle.
OVAIGCDataMigrationManager::OVAIGCDataMigrationManager(std::optional<std::string> storeFolder,
                                                       std::optional<std::string> resourceFolder) {
    setUpContainer(std::move(storeFolder), resourceFolder ? platform::Bundle::make(*resourceFolder)
                                                          : platform::Bundle::forLibrary("Nuvarin"));
}

// Looks for the compiled model directory. A missing bundle or model gives nullopt and leaves the
// reaction to the caller, but a lone mom or omo file aborts here with a more precise message. The
// momd check comes first, so such files do no harm beside a proper model.
std::optional<platform::URL> OVAIGCDataMigrationManager::findModelURLIn(const std::shared_ptr<platform::Bundle>& bundle) {
    if (!bundle) return std::nullopt;
    if (auto url = bundle->urlForResource("Nuvarin", "momd")) return url;
    if (bundle->urlForResource("Nuvarin", "mom"))
        stop("OVAIGCDataMigrationManager: Failed to find Nuvarin.momd in bundle. Its mom extension\xEF\xBC\x81");
    if (bundle->urlForResource("Nuvarin", "omo"))
        stop("OVAIGCDataMigrationManager: Failed to find Nuvarin.momd in bundle. Its omo extension\xEF\xBC\x81");
    return std::nullopt;
}

// Runs once from each constructor, and every other method relies on the container it leaves
// behind.
void OVAIGCDataMigrationManager::setUpContainer(std::optional<std::string> storeFolder,
                                                std::shared_ptr<platform::Bundle> bundle) {
    auto modelURL = findModelURLIn(bundle);
    if (!modelURL) stop("OVAIGCDataMigrationManager: Failed to find Nuvarin.momd in bundle");
    auto model = platform::NSManagedObjectModel::make(*modelURL);
    // The null test comes first, so the entity check never dereferences a model that failed to
    // load.
    if (!model || !OVAIGCEnhanceEntity::modelMatches(*model))
        stop("OVAIGCDataMigrationManager: Failed to load managed object model from " + modelURL->absoluteString());
    // The entity class is bound to the checked model before the container exists, so no context
    // can create or fetch rows ahead of it.
    OVAIGCEnhanceEntity::bindToModel(*model);

    auto container = platform::NSPersistentContainer::make("Nuvarin", model);
    if (!container->persistentStoreDescriptions.empty()) {
        // Taken by reference, because the settings must reach the container's own description.
        // They also have to be in place before the stores are loaded, which is when they are read.
        auto& description = container->persistentStoreDescriptions.front();
        if (storeFolder)
            description.url = platform::URL::fileURLWithPath(*storeFolder, true).appendingPathComponent("Nuvarin.sqlite");
        // Both flags are needed to open a store from an older model without a hand-written
        // mapping: the first allows the migration, the second lets Core Data infer the mapping.
        description.shouldMigrateStoreAutomatically = true;
        description.shouldInferMappingModelAutomatically = true;
        description.setValueForPragmaNamed("WAL", "journal_mode");
        // For SQLite, 1 means NORMAL. Combined with WAL, a power loss may drop the latest commits
        // but does not corrupt the database.
        description.setValueForPragmaNamed("1", "synchronous");
    }
    // The handler captures the local container by reference, so it must run before the move at the
    // end of this function. Core Data loads stores synchronously unless a description asks
    // otherwise.
    container->loadPersistentStoresCompletionHandler([&](const platform::NSPersistentStoreDescription&,
                                        const std::optional<NSError>& error) {
        // A store that fails to load is not fatal, unlike a bad model: the manager is still built
        // and keeps its container.
        if (error) {
            log("Failed to load store: " + error->description());
            return;
        }
        // Lets the view context pick up what the background contexts save, so later queries see
        // the writes.
        container->viewContext()->setAutomaticallyMergesChangesFromParent(true);
        // In a save conflict the merge goes property by property, and values changed in memory win
        // over those in the store.
        container->viewContext()->setMergePolicy(platform::NSMergeByPropertyObjectTrumpMergePolicy);
        log("Core Data stack initialized successfully");
    });
    persistentContainer_ = std::move(container);
}

// Returns the first value that the row could not hold, or nullopt. Both write paths call it before
// opening a context, because the later casts to int16_t would not complain: 40000 would turn into
// -25536.
std::optional<NSError> OVAIGCDataMigrationManager::unstorable(const OVAIGCEnhanceInformation& information) {
    // A status is one of its five cases; a number cast into the type outside them is refused
    // like any value the row cannot hold, never stored as another case.
    const int64_t status = rawValue(information.status);
    if (status > 4)
        return NSError(platform::NSCocoaErrorDomain, platform::NSValidationNumberTooLargeError,
                       "NSValidationNumberTooLargeError: the value is larger than 4 (attribute status)");
    if (status < 0)
        return NSError(platform::NSCocoaErrorDomain, platform::NSValidationNumberTooSmallError,
                       "NSValidationNumberTooSmallError: the value is smaller than 0 (attribute status)");
    // Widening to int64_t lets one loop check all the codes before anything is narrowed. 32767
    // passes and 32768 is refused.
    const std::pair<const char*, int64_t> codes[] = {
        {"sourceFlag", information.sourceFlag},
        {"mediaType", information.mediaType},
        {"channelType", information.channelType},
    };
    for (const auto& [name, value] : codes) {
        if (value > 32767)
            return NSError(platform::NSCocoaErrorDomain, platform::NSValidationNumberTooLargeError,
                           std::string("NSValidationNumberTooLargeError: the value is larger than 32767 (attribute ") +
                               name + ")");
        if (value < -32768)
            return NSError(platform::NSCocoaErrorDomain, platform::NSValidationNumberTooSmallError,
                           std::string("NSValidationNumberTooSmallError: the value is smaller than -32768 (attribute ") +
                               name + ")");
    }
    // The row's attribute names differ from the record's field names, and the error message uses
    // the row's.
    const std::pair<const char*, double> reals[] = {
        {"sourceStart", information.startOnSource},
        {"sourceEnd", information.endOnSource},
    };
    for (const auto& [name, value] : reals) {
        // Only NaN is refused; infinities pass this check.
        if (std::isnan(value))
            return NSError(platform::NSCocoaErrorDomain, platform::NSManagedObjectValidationError,
                           std::string("NSManagedObjectValidationError: NaN cannot be stored (attribute ") + name + ")");
    }
    return std::nullopt;
}

// Overwrites every stored field, so an optional that is empty in the record replaces an earlier
// value. The record must have passed unstorable first, since the casts here do not check ranges.
void OVAIGCDataMigrationManager::updateEnhanceEntityWith(OVAIGCEnhanceEntity& entity,
                                                         const OVAIGCEnhanceInformation& information) {
    entity.setTaskId(information.taskId);
    entity.setMethod(information.method);
    entity.setSourceFlag(static_cast<int16_t>(information.sourceFlag));
    entity.setStatus(static_cast<int16_t>(rawValue(information.status)));
    entity.setMediaType(static_cast<int16_t>(information.mediaType));
    entity.setChannelType(static_cast<int16_t>(information.channelType));
    entity.setRelativeFileUrl(information.relativeFileUrl);
    entity.setRelativeResultFilePath(information.relativeResultFilePath);
    entity.setIsMainBundle(information.isMainBundle);
    entity.setReferenceId(information.referenceId);
    entity.setLocalIdentifier(information.localIdentifier);
    entity.setPathOnWorkspace(information.pathOnWorkspace);
    entity.setSourceStart(information.startOnSource);
    entity.setSourceEnd(information.endOnSource);
    // One reading of the clock serves both dates, so a new row starts with equal creation and
    // update times.
    Date now = Date::now();
    entity.setUpdatedAt(now);
    // Only a row without a creation date gets one, so later updates move updatedAt and leave
    // createdAt alone.
    if (!entity.createdAt()) entity.setCreatedAt(now);
}

std::shared_ptr<OVAIGCEnhanceInformation> OVAIGCDataMigrationManager::convertEntityToModel(
    const OVAIGCEnhanceEntity& entity) {
    // The texts are read in place and copied once into the record.
    const auto* taskId = entity.storedText(OVAIGCEnhanceEntity::kTaskId);
    const auto* method = entity.storedText(OVAIGCEnhanceEntity::kMethod);
    const auto* relativeFileUrl = entity.storedText(OVAIGCEnhanceEntity::kRelativeFileUrl);
    const auto* relativeResultFilePath = entity.storedText(OVAIGCEnhanceEntity::kRelativeResultFilePath);
    // These four texts are required, and a row that lacks one gives null instead of a half-filled
    // record. An empty string counts as present.
    if (!taskId || !method || !relativeFileUrl || !relativeResultFilePath) return nullptr;
    // Keeps the difference between an absent text and an empty one, which a plain string would
    // lose.
    auto optionalText = [&](size_t index) {
        const auto* text = entity.storedText(index);
        return text ? std::optional<std::string>(*text) : std::nullopt;
    };
    auto information = OVAIGCEnhanceInformation::make();
    information->taskId = *taskId;
    information->method = *method;
    information->sourceFlag = entity.sourceFlag();
    information->mediaType = entity.mediaType();
    information->channelType = entity.channelType();
    information->status = OVAIGCEnhanceStatusFromNumber(entity.status());
    information->relativeFileUrl = *relativeFileUrl;
    information->relativeResultFilePath = *relativeResultFilePath;
    information->isMainBundle = entity.isMainBundle();
    information->referenceId = optionalText(OVAIGCEnhanceEntity::kReferenceId);
    information->localIdentifier = optionalText(OVAIGCEnhanceEntity::kLocalIdentifier);
    information->pathOnWorkspace = optionalText(OVAIGCEnhanceEntity::kPathOnWorkspace);
    information->startOnSource = entity.sourceStart();
    information->endOnSource = entity.sourceEnd();
    return information;
}

// Finds the row within the given context, so both the call and any use of the result belong inside
// that context's performAndWait. Null covers "not found" as well as a failed fetch; only the
// failure is logged here.
std::shared_ptr<OVAIGCEnhanceEntity> OVAIGCDataMigrationManager::fetchEnhanceEntityBy(
    const std::string& taskId, const OVAIGCEnhanceEntity::Context& context) {
    auto request = requestWith("taskId == %@", taskId);
    request.fetchLimit = 1;
    auto objects = context->fetch(request);
    if (!objects.ok()) {
        log("Failed to fetch enhance entity in context: " + objects.error().description());
        return nullptr;
    }
    if (objects.value().empty()) return nullptr;
    return std::dynamic_pointer_cast<OVAIGCEnhanceEntity>(objects.value().front());
}

// Inserts or updates by taskId: saving the same id twice leaves one row, with the second call's
// values and the first call's creation date.
bool OVAIGCDataMigrationManager::saveEnhanceInformation(const OVAIGCEnhanceInformation& information) {
    if (auto error = unstorable(information)) {
        log("Failed to save enhance information: " + error->description());
        return false;
    }
    // Each call gets its own context, so changes left over from a failed save vanish with it and
    // cannot slip into a later one.
    auto context = persistentContainer_->newBackgroundContext();
    bool result = true;
    // performAndWait blocks until the block has run, which is why it may capture the local result
    // and the caller's record by reference.
    context->performAndWait([&] {
        auto request = requestWith("taskId == %@", information.taskId);
        request.fetchLimit = 1;
        // Fetches directly instead of through fetchEnhanceEntityBy, whose null would not tell a
        // failed look-up from a missing row.
        auto objects = context->fetch(request);
        if (!objects.ok()) {
            // A failed look-up must not turn into a second row: report and write nothing.
            log("Failed to fetch enhance entity in context: " + objects.error().description());
            log("Failed to save enhance information: " + objects.error().description());
            result = false;
            return;
        }
        std::shared_ptr<OVAIGCEnhanceEntity> entity;
        if (!objects.value().empty()) entity = std::dynamic_pointer_cast<OVAIGCEnhanceEntity>(objects.value().front());
        // A new entity is made in the same context, so the save below writes it.
        if (!entity) entity = OVAIGCEnhanceEntity::make(context);
        updateEnhanceEntityWith(*entity, information);
        // save() returns an error or nothing, so entering this branch means that the save failed.
        if (auto error = context->save()) {
            log("Failed to save enhance information: " + error->description());
            result = false;
        }
    });
    return result;
}

// Changes an existing row only. Unlike saveEnhanceInformation it never inserts, and an unknown
// taskId gives false.
bool OVAIGCDataMigrationManager::updateEnhanceInformation(const OVAIGCEnhanceInformation& information) {
    if (auto error = unstorable(information)) {
        log("Failed to update enhance information: " + error->description());
        return false;
    }
    auto context = persistentContainer_->newBackgroundContext();
    bool result = true;
    context->performAndWait([&] {
        auto entity = fetchEnhanceEntityBy(information.taskId, context);
        // A failed fetch also arrives here, so it logs two lines: the fetch error and then this
        // one.
        if (!entity) {
            log("No existing entity found for taskId: " + information.taskId);
            result = false;
            return;
        }
        updateEnhanceEntityWith(*entity, information);
        if (auto error = context->save()) {
            log("Failed to update enhance information: " + error->description());
            result = false;
        }
    });
    return result;
}

// Shared by all the record queries. Rows are converted inside the context's block, so callers
// receive plain records that are not tied to a context. failureLine is a prefix and is followed
// directly by the error text.
std::vector<std::shared_ptr<OVAIGCEnhanceInformation>> OVAIGCDataMigrationManager::fetchRecords(
    const NSFetchRequest& request, const char* failureLine) {
    std::vector<std::shared_ptr<OVAIGCEnhanceInformation>> records;
    auto context = persistentContainer_->viewContext();
    const bool ran = context->performAndWait([&] {
        auto objects = context->fetch(request);
        if (!objects.ok()) {
            log(failureLine + objects.error().description());
            return;
        }
        records.reserve(objects.value().size());
        for (const auto& object : objects.value()) {
            const auto* entity = dynamic_cast<const OVAIGCEnhanceEntity*>(object.get());
            // Objects of another class and rows without their required texts are skipped, so the
            // result can be shorter than the number of rows fetched.
            if (!entity) continue;
            if (auto record = convertEntityToModel(*entity)) records.push_back(std::move(record));
        }
    });
    // Called off the main thread while nothing drives the main run loop: the query is dropped.
    if (!ran) log(std::string(failureLine) + "the main run loop is not running");
    return records;
}

// Null can mean no such row, a failed query or a row without its required texts.
std::shared_ptr<OVAIGCEnhanceInformation> OVAIGCDataMigrationManager::fetchEnhanceInformationBy(
    const std::string& taskId) {
    auto request = requestWith("taskId == %@", taskId);
    request.fetchLimit = 1;
    auto records = fetchRecords(request, "Failed to fetch enhance information by taskId: ");
    return records.empty() ? nullptr : records.front();
}

// Uses the entity's plain fetch request with no predicate added. An empty list can also mean that
// the query failed, which only the log shows.
std::vector<std::shared_ptr<OVAIGCEnhanceInformation>> OVAIGCDataMigrationManager::fetchAllEnhanceInformation() {
    return fetchRecords(OVAIGCEnhanceEntity::fetchRequest(), "Failed to fetch all enhance information: ");
}

std::vector<std::shared_ptr<OVAIGCEnhanceInformation>> OVAIGCDataMigrationManager::fetchEnhanceInformationBy(
    OVAIGCEnhanceStatus status) {
    // The status is stored as its raw number, so the predicate compares numbers.
    return fetchRecords(requestWith("status == %d", rawValue(status)),
                        "Failed to fetch enhance information by status: ");
}

// No fetch limit is set here, because several records may share one local identifier.
std::vector<std::shared_ptr<OVAIGCEnhanceInformation>>
OVAIGCDataMigrationManager::fetchEnhanceInformationByLocalIdentifier(const std::string& localIdentifier) {
    return fetchRecords(requestWith("localIdentifier == %@", localIdentifier),
                        "Failed to fetch enhance information by localIdentifier: ");
}

// Returns false when the row does not exist as well as when the save fails. A row that is simply
// absent is not logged.
bool OVAIGCDataMigrationManager::deleteEnhanceInformationBy(const std::string& taskId) {
    auto context = persistentContainer_->newBackgroundContext();
    bool result = true;
    std::optional<platform::NSManagedObjectID> deleted;
    context->performAndWait([&] {
        auto entity = fetchEnhanceEntityBy(taskId, context);
        if (!entity) {
            result = false;
            return;
        }
        // The ID is taken before the deletion and kept outside the block, because it is needed
        // after the background context has finished.
        deleted = entity->objectID();
        context->delete_(entity);
        if (auto error = context->save()) {
            log("Failed to delete enhance information: " + error->description());
            result = false;
        }
    });
    // The view context hears of the deletion only once the save has succeeded; otherwise it would
    // drop an object that is still in the store.
    if (result && deleted) {
        platform::NSManagedObjectContext::mergeChangesFromRemoteContextSave({{platform::NSDeletedObjectsKey, {*deleted}}},
                                                                            {persistentContainer_->viewContext()});
    }
    return result;
}

// Deletes all rows in the store with one request, without loading them as objects. There is no
// save() call, because a batch delete acts on the store directly.
bool OVAIGCDataMigrationManager::clearAllEnhanceInformation() {
    auto context = persistentContainer_->newBackgroundContext();
    bool result = true;
    context->performAndWait([&] {
        platform::NSBatchDeleteRequest request(OVAIGCEnhanceEntity::fetchRequest());
        // Asks for the IDs of the deleted rows; the merge below has nothing to work with unless
        // the result carries them.
        request.resultType = platform::NSBatchDeleteRequestResultType::resultTypeObjectIDs;
        auto executed = context->execute(request);
        if (!executed.ok()) {
            log("Failed to clear all enhance information: " + executed.error().description());
            result = false;
            return;
        }
        if (executed.value().objectIDs) {
            // A batch delete bypasses the contexts, so without this merge the view context could
            // keep objects whose rows are gone.
            platform::NSManagedObjectContext::mergeChangesFromRemoteContextSave(
                {{platform::NSDeletedObjectsKey, *executed.value().objectIDs}}, {persistentContainer_->viewContext()});
        }
    });
    return result;
}

}  // namespace nuvarin
