/*
 * Implements the task row as index-based access to attribute slots, plus the queries that fetch
 * such rows. The attribute table is what a loaded model is checked against, and the accessors then
 * trust its positions. Once the model's entity is bound to this class, fetches produce objects of
 * it, and the queries pass through one helper that runs the request, logs a failure and casts the
 * results. Lookups on stored columns filter by predicate, while lookups by absolute path load the
 * rows and compare derived paths in memory.
 */
#include "Core/Model/OVAIGCEnhanceEntity.h"

#include <limits>

#include "Core/Public/OVAIGCEnhanceInformation.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Log.h"

namespace nuvarin {

using platform::AttributeValue;
using platform::Date;
using platform::NSAttributeType;
using platform::NSFetchRequest;
using platform::NSPredicate;

namespace {

// What one attribute must look like in the model: its name, stored type and whether it may be
// empty.
struct KnownAttribute {
    const char* name;
    NSAttributeType type;
    bool optional;
};

// The order here must equal the Attribute enum, because accessors address values by position:
// kStatus is 2, and entry 2 is "status". Reordering one side alone would make modelMatches compare
// against the wrong layout.
constexpr KnownAttribute kAttributes[] = {
    {"taskId", NSAttributeType::string, true},
    {"method", NSAttributeType::string, true},
    {"status", NSAttributeType::integer16, false},
    {"sourceFlag", NSAttributeType::integer16, false},
    {"mediaType", NSAttributeType::integer16, false},
    {"channelType", NSAttributeType::integer16, false},
    {"relativeFileUrl", NSAttributeType::string, true},
    {"relativeResultFilePath", NSAttributeType::string, true},
    {"isMainBundle", NSAttributeType::boolean, false},
    {"referenceId", NSAttributeType::string, true},
    {"localIdentifier", NSAttributeType::string, true},
    {"pathOnWorkspace", NSAttributeType::string, true},
    {"sourceStart", NSAttributeType::double_, false},
    {"sourceEnd", NSAttributeType::double_, false},
    {"createdAt", NSAttributeType::date, true},
    {"updatedAt", NSAttributeType::date, true},
};
// Catches an entry added or removed on one side only. Two swapped entries still compile, so the
// order has to be kept by hand.
static_assert(std::size(kAttributes) == OVAIGCEnhanceEntity::kAttributeCount);

constexpr const char* kPrefix = "OVAIGCEnhanceEntity: ";

// Runs the request and narrows the results to this class. A null context yields an empty list with
// no log line and leaves `failed` untouched; a fetch error logs `failure` followed by the error
// text and sets `failed` when given. Callers that must tell "no rows" from "fetch failed" pass the
// flag.
OVAIGCEnhanceEntity::Entities fetchEntities(const NSFetchRequest& request,
                                            const OVAIGCEnhanceEntity::Context& context, const char* failure,
                                            bool* failed = nullptr) {
    OVAIGCEnhanceEntity::Entities entities;
    if (!context) return entities;
    auto objects = context->fetch(request);
    if (!objects.ok()) {
        platform::logLine(std::string(kPrefix) + failure + objects.error().description());
        if (failed) *failed = true;
        return entities;
    }
    entities.reserve(objects.value().size());
    for (auto& object : objects.value()) {
        // An object not created as this class is dropped silently, so rows appear here only if the
        // entity's instance factory builds OVAIGCEnhanceEntity, which bindToModel arranges.
        if (auto entity = std::dynamic_pointer_cast<OVAIGCEnhanceEntity>(object)) entities.push_back(std::move(entity));
    }
    return entities;
}

// Builds a request with a one-placeholder condition. The value travels as an argument and is not
// spliced into the format text.
NSFetchRequest requestWith(const char* format, AttributeValue argument) {
    auto request = OVAIGCEnhanceEntity::fetchRequest();
    request.predicate = NSPredicate(format, {std::move(argument)});
    return request;
}

}  // namespace

// The description comes from the context's own coordinator, so the row belongs to the model that
// context uses. The row is only inserted; storing it takes a later save of the context.
std::shared_ptr<OVAIGCEnhanceEntity> OVAIGCEnhanceEntity::make(
    const std::shared_ptr<platform::NSManagedObjectContext>& context) {
    if (!context || !context->persistentStoreCoordinator()) return nullptr;
    auto entity = context->persistentStoreCoordinator()->entityNamed(kEntityName);
    if (!entity) return nullptr;
    auto object = std::make_shared<OVAIGCEnhanceEntity>(entity);
    object->didCreate();
    context->insert(object);
    return object;
}

// Compares position by position, so a model with the same attributes in another order is rejected
// too. The size check comes first and keeps the loop's index within the entity's list.
bool OVAIGCEnhanceEntity::modelMatches(const platform::NSManagedObjectModel& model) {
    auto entity = model.entityNamed(kEntityName);
    if (!entity || entity->attributes.size() != kAttributeCount) return false;
    for (size_t i = 0; i < kAttributeCount; ++i) {
        const auto& attribute = entity->attributes[i];
        if (attribute.name != kAttributes[i].name || attribute.attributeType != kAttributes[i].type ||
            attribute.isOptional != kAttributes[i].optional)
            return false;
    }
    return true;
}

// Does nothing when the model lacks the entity. The factory captures nothing and so keeps no model
// alive.
void OVAIGCEnhanceEntity::bindToModel(const platform::NSManagedObjectModel& model) {
    auto entity = model.entityNamed(kEntityName);
    if (!entity) return;
    entity->setInstanceFactory([](const std::shared_ptr<const platform::NSEntityDescription>& description) {
        return platform::make<OVAIGCEnhanceEntity>(description);
    });
}

std::optional<std::string> OVAIGCEnhanceEntity::text(size_t index) const {
    if (const auto* value = storedText(index)) return *value;
    return std::nullopt;
}

// No value is stored as an empty AttributeValue, while "" is stored as a string, so the two remain
// distinct.
void OVAIGCEnhanceEntity::setText(size_t index, const std::optional<std::string>& value) {
    setPrimitiveValue(index, value ? AttributeValue(*value) : AttributeValue());
}

// Integers are held as int64_t and clamped on reading instead of wrapped: 40000 reads as 32767 and
// -40000 as -32768. A slot without an integer reads as 0.
int16_t OVAIGCEnhanceEntity::integer(size_t index) const {
    if (auto* value = std::get_if<int64_t>(&primitiveValue(index))) {
        if (*value > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
        if (*value < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
        return static_cast<int16_t>(*value);
    }
    return 0;
}

bool OVAIGCEnhanceEntity::isMainBundle() const {
    if (auto* value = std::get_if<bool>(&primitiveValue(kIsMainBundle))) return *value;
    return false;
}

double OVAIGCEnhanceEntity::real(size_t index) const {
    if (auto* value = std::get_if<double>(&primitiveValue(index))) return *value;
    return 0.0;
}

std::optional<Date> OVAIGCEnhanceEntity::date(size_t index) const {
    if (auto* value = std::get_if<Date>(&primitiveValue(index))) return *value;
    return std::nullopt;
}

void OVAIGCEnhanceEntity::setDate(size_t index, const std::optional<Date>& value) {
    setPrimitiveValue(index, value ? AttributeValue(*value) : AttributeValue());
}

NSFetchRequest OVAIGCEnhanceEntity::fetchRequest() { return NSFetchRequest(kEntityName); }

// Null means either no match or a failed fetch; only the log line tells them apart.
std::shared_ptr<OVAIGCEnhanceEntity> OVAIGCEnhanceEntity::findEntityBy(const std::string& taskId,
                                                                       const Context& context) {
    auto request = requestWith("taskId == %@", taskId);
    // If several rows share the taskId, one of them is returned and the rest go unnoticed.
    request.fetchLimit = 1;
    auto entities = fetchEntities(request, context, "Failed to find entity by taskId: ");
    return entities.empty() ? nullptr : entities.front();
}

// The status is widened to int64_t, the form in which setInteger stores it.
OVAIGCEnhanceEntity::Entities OVAIGCEnhanceEntity::findEntitiesBy(int16_t status, const Context& context) {
    return fetchEntities(requestWith("status == %d", int64_t(status)), context, "Failed to find entities by status: ");
}

OVAIGCEnhanceEntity::Entities OVAIGCEnhanceEntity::fetchAllEntitiesIn(const Context& context) {
    return fetchEntities(fetchRequest(), context, "Failed to fetch all entities: ");
}

int64_t OVAIGCEnhanceEntity::deleteExpiredEntitiesOlderThan(int64_t olderThan, const Context& context) {
    // The smallest int64_t has no positive counterpart, so negating it below would overflow.
    if (!context || olderThan == std::numeric_limits<int64_t>::min()) return 0;
    // With `olderThan` 30 the cutoff is this moment 30 calendar days ago; 0 gives now, and a
    // negative count gives a cutoff in the future, which also takes in recently updated rows.
    auto cutoff = platform::Calendar::current().dateByAddingDays(-olderThan, Date::now());
    if (!cutoff) return 0;
    bool failed = false;
    auto expired = fetchEntities(requestWith("updatedAt < %@", *cutoff), context,
                                 "Failed to delete expired entities: ", &failed);
    // Leaves before the save, so a failed fetch does not commit other changes pending in the
    // caller's context.
    if (failed) return 0;
    for (const auto& entity : expired) context->delete_(entity);
    // Deletion only marks the rows; this save commits them, along with whatever else is pending in
    // the context.
    if (auto error = context->save()) {
        platform::logLine(std::string(kPrefix) + "Failed to delete expired entities: " + error->description());
        return 0;
    }
    return static_cast<int64_t>(expired.size());
}

// Counts in memory over all fetched rows. Only statuses that occur get a key: rows with 1, 1 and 3
// give {1: 2, 3: 1}. A failed fetch gives an empty map.
std::map<int16_t, int64_t> OVAIGCEnhanceEntity::countByStatusIn(const Context& context) {
    std::map<int16_t, int64_t> counts;
    bool failed = false;
    auto entities = fetchEntities(fetchRequest(), context, "Failed to count by status: ", &failed);
    for (const auto& entity : entities) ++counts[entity->status()];
    return counts;
}

OVAIGCEnhanceEntity::Entities OVAIGCEnhanceEntity::findEntitiesByRelativeFileUrl(const std::string& relativeFileUrl,
                                                                                 const Context& context) {
    return fetchEntities(requestWith("relativeFileUrl == %@", relativeFileUrl), context,
                         "Failed to find entities by relativeFileUrl: ");
}

// The absolute path is not a stored attribute, so no predicate can select on it: each call loads
// all rows and derives a path per row, using that row's isMainBundle to pick the folder. The cost
// grows with the whole table.
OVAIGCEnhanceEntity::Entities OVAIGCEnhanceEntity::findEntitiesByAbsoluteFileUrl(const std::string& absoluteFileUrl,
                                                                                 const Context& context) {
    Entities matching;
    for (auto& entity : fetchEntities(fetchRequest(), context, "Failed to find entities by absoluteFileUrl: ")) {
        auto relative = entity->relativeFileUrl();
        if (!relative) continue;
        auto path = OVAIGCEnhanceInformation::absolutePathForFile(entity->isMainBundle(), *relative);
        // The comparison is exact text equality, so another spelling of the same location does not
        // match. A row whose folder is unknown has no path and is skipped.
        if (path && *path == absoluteFileUrl) matching.push_back(std::move(entity));
    }
    return matching;
}

OVAIGCEnhanceEntity::Entities OVAIGCEnhanceEntity::findEntitiesByRelativeResultFilePath(
    const std::string& relativeResultFilePath, const Context& context) {
    return fetchEntities(requestWith("relativeResultFilePath == %@", relativeResultFilePath), context,
                         "Failed to find entities by relativeResultFilePath: ");
}

// Works like the file lookup, except that isMainBundle plays no part in deriving a result path.
OVAIGCEnhanceEntity::Entities OVAIGCEnhanceEntity::findEntitiesByAbsoluteResultFilePath(
    const std::string& absoluteResultFilePath, const Context& context) {
    Entities matching;
    for (auto& entity :
         fetchEntities(fetchRequest(), context, "Failed to find entities by absoluteResultFilePath: ")) {
        auto relative = entity->relativeResultFilePath();
        if (!relative) continue;
        auto path = OVAIGCEnhanceInformation::absolutePathForResult(*relative);
        if (path && *path == absoluteResultFilePath) matching.push_back(std::move(entity));
    }
    return matching;
}

OVAIGCEnhanceEntity::Entities OVAIGCEnhanceEntity::findEntitiesByLocalIdentifier(const std::string& localIdentifier,
                                                                                 const Context& context) {
    return fetchEntities(requestWith("localIdentifier == %@", localIdentifier), context,
                         "Failed to find entities by localIdentifier: ");
}

}  // namespace nuvarin
