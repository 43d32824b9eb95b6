#pragma once
// One object of an entity, belonging to one context: the values of its attributes, read and
// written by attribute name (or by attribute index), and its identity in the store. Setting a
// value records the change in the object's context until that context saves.
// Used on its context's thread only.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/CoreData/AttributeValue.h"
#include "Platform/CoreData/NSEntityDescription.h"
#include "Platform/CoreData/NSManagedObjectID.h"
#include "Platform/Foundation/NSObject.h"

namespace platform {

class NSManagedObjectContext;

class NSManagedObject : public NSObject {
public:
    // A free object of `entity`; insert it into a context to store it. Every attribute starts
    // with no value.
    explicit NSManagedObject(std::shared_ptr<const NSEntityDescription> entity);

    // A new object of `entity` inserted into `context`.
    static std::shared_ptr<NSManagedObject> make(const std::shared_ptr<const NSEntityDescription>& entity,
                                                 const std::shared_ptr<NSManagedObjectContext>& context);

    const std::shared_ptr<const NSEntityDescription>& entity() const { return entity_; }
    NSManagedObjectID objectID() const;
    // Null once the object was deleted by a save or a merge, or when it was never inserted.
    std::shared_ptr<NSManagedObjectContext> managedObjectContext() const { return context_.lock(); }

    // No value for an unknown name.
    AttributeValue valueForKey(const std::string& key) const;
    // Ignored for an unknown name. A value of another kind than the attribute's fails the save.
    void setValueForKey(AttributeValue value, const std::string& key);
    const AttributeValue& primitiveValue(size_t attributeIndex) const { return values_[attributeIndex]; }
    void setPrimitiveValue(size_t attributeIndex, AttributeValue value);

    bool isInserted() const { return inserted_; }
    bool isDeleted() const { return deleted_; }
    bool hasChanges() const;

    std::string className() const override { return "NSManagedObject"; }

private:
    friend class NSManagedObjectContext;

    std::shared_ptr<const NSEntityDescription> entity_;
    std::vector<AttributeValue> values_;
    std::vector<bool> changed_;
    int64_t rowID_ = 0;
    uint64_t storeIdentifier_ = 0;
    uint64_t temporaryNumber_ = 0;
    bool inserted_ = false;
    bool deleted_ = false;
    bool registeredAsUpdated_ = false;
    std::weak_ptr<NSManagedObjectContext> context_;
};

}  // namespace platform
