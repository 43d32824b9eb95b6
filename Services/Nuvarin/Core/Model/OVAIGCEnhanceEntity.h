#pragma once
// One stored task row of the entity "OVAIGCEnhanceEntity" (16 attributes), with typed
// accessors and the class-level queries the host may run in a context of its own. The
// queries run at once on the calling thread in the given context, sort nothing (rows come in
// store order) and report failures with one line and their empty result.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/CoreData/NSFetchRequest.h"
#include "Platform/CoreData/NSManagedObject.h"
#include "Platform/CoreData/NSManagedObjectContext.h"
#include "Platform/CoreData/NSManagedObjectModel.h"
#include "Platform/Foundation/Date.h"

namespace nuvarin {

class OVAIGCEnhanceEntity : public platform::NSManagedObject {
public:
    static constexpr const char* kEntityName = "OVAIGCEnhanceEntity";

    explicit OVAIGCEnhanceEntity(std::shared_ptr<const platform::NSEntityDescription> entity)
        : NSManagedObject(std::move(entity)) {}

    // init(context:): a new row inserted into `context`; null when its model lacks the entity.
    static std::shared_ptr<OVAIGCEnhanceEntity> make(const std::shared_ptr<platform::NSManagedObjectContext>& context);

    // Whether `model` holds the entity with exactly the 16 attributes (names, types, optionality).
    static bool modelMatches(const platform::NSManagedObjectModel& model);
    // Makes fetches of `model`'s entity create OVAIGCEnhanceEntity objects.
    static void bindToModel(const platform::NSManagedObjectModel& model);

    std::optional<std::string> taskId() const { return text(kTaskId); }
    void setTaskId(const std::optional<std::string>& value) { setText(kTaskId, value); }
    std::optional<std::string> method() const { return text(kMethod); }
    void setMethod(const std::optional<std::string>& value) { setText(kMethod, value); }
    int16_t status() const { return integer(kStatus); }
    void setStatus(int16_t value) { setInteger(kStatus, value); }
    int16_t sourceFlag() const { return integer(kSourceFlag); }
    void setSourceFlag(int16_t value) { setInteger(kSourceFlag, value); }
    int16_t mediaType() const { return integer(kMediaType); }
    void setMediaType(int16_t value) { setInteger(kMediaType, value); }
    int16_t channelType() const { return integer(kChannelType); }
    void setChannelType(int16_t value) { setInteger(kChannelType, value); }
    std::optional<std::string> relativeFileUrl() const { return text(kRelativeFileUrl); }
    void setRelativeFileUrl(const std::optional<std::string>& value) { setText(kRelativeFileUrl, value); }
    std::optional<std::string> relativeResultFilePath() const { return text(kRelativeResultFilePath); }
    void setRelativeResultFilePath(const std::optional<std::string>& value) { setText(kRelativeResultFilePath, value); }
    bool isMainBundle() const;
    void setIsMainBundle(bool value) { setPrimitiveValue(kIsMainBundle, value); }
    std::optional<std::string> referenceId() const { return text(kReferenceId); }
    void setReferenceId(const std::optional<std::string>& value) { setText(kReferenceId, value); }
    std::optional<std::string> localIdentifier() const { return text(kLocalIdentifier); }
    void setLocalIdentifier(const std::optional<std::string>& value) { setText(kLocalIdentifier, value); }
    std::optional<std::string> pathOnWorkspace() const { return text(kPathOnWorkspace); }
    void setPathOnWorkspace(const std::optional<std::string>& value) { setText(kPathOnWorkspace, value); }
    double sourceStart() const { return real(kSourceStart); }
    void setSourceStart(double value) { setPrimitiveValue(kSourceStart, value); }
    double sourceEnd() const { return real(kSourceEnd); }
    void setSourceEnd(double value) { setPrimitiveValue(kSourceEnd, value); }
    std::optional<platform::Date> createdAt() const { return date(kCreatedAt); }
    void setCreatedAt(const std::optional<platform::Date>& value) { setDate(kCreatedAt, value); }
    std::optional<platform::Date> updatedAt() const { return date(kUpdatedAt); }
    void setUpdatedAt(const std::optional<platform::Date>& value) { setDate(kUpdatedAt, value); }

    using Entities = std::vector<std::shared_ptr<OVAIGCEnhanceEntity>>;
    using Context = std::shared_ptr<platform::NSManagedObjectContext>;

    static platform::NSFetchRequest fetchRequest();
    static std::shared_ptr<OVAIGCEnhanceEntity> findEntityBy(const std::string& taskId, const Context& context);
    static Entities findEntitiesBy(int16_t status, const Context& context);
    static Entities fetchAllEntitiesIn(const Context& context);
    // Deletes the rows whose updatedAt lies before now moved back `olderThan` calendar days
    // and saves `context` (also when none matched); the number of rows fetched. 0, touching
    // nothing, when no cutoff can be formed. A failed save leaves the deletions pending.
    static int64_t deleteExpiredEntitiesOlderThan(int64_t olderThan, const Context& context);
    // Stored status number -> rows (numbers outside 0...4 included).
    static std::map<int16_t, int64_t> countByStatusIn(const Context& context);
    static Entities findEntitiesByRelativeFileUrl(const std::string& relativeFileUrl, const Context& context);
    // Rows whose derived absolute path (with the current folders) equals the text.
    static Entities findEntitiesByAbsoluteFileUrl(const std::string& absoluteFileUrl, const Context& context);
    static Entities findEntitiesByRelativeResultFilePath(const std::string& relativeResultFilePath,
                                                         const Context& context);
    static Entities findEntitiesByAbsoluteResultFilePath(const std::string& absoluteResultFilePath,
                                                         const Context& context);
    static Entities findEntitiesByLocalIdentifier(const std::string& localIdentifier, const Context& context);

    std::string className() const override { return kEntityName; }

    // The stored text of a text attribute, borrowed from this object (null without one): a
    // record built from a fetched row copies each text once.
    const std::string* storedText(size_t index) const { return std::get_if<std::string>(&primitiveValue(index)); }

    // Attribute positions in the model.
    enum Attribute : size_t {
        kTaskId,
        kMethod,
        kStatus,
        kSourceFlag,
        kMediaType,
        kChannelType,
        kRelativeFileUrl,
        kRelativeResultFilePath,
        kIsMainBundle,
        kReferenceId,
        kLocalIdentifier,
        kPathOnWorkspace,
        kSourceStart,
        kSourceEnd,
        kCreatedAt,
        kUpdatedAt,
        kAttributeCount,
    };

private:
    std::optional<std::string> text(size_t index) const;
    void setText(size_t index, const std::optional<std::string>& value);
    int16_t integer(size_t index) const;
    void setInteger(size_t index, int16_t value) { setPrimitiveValue(index, int64_t(value)); }
    double real(size_t index) const;
    std::optional<platform::Date> date(size_t index) const;
    void setDate(size_t index, const std::optional<platform::Date>& value);
};

}  // namespace nuvarin
