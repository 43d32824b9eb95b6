/*
 * Holds an object's values in an array parallel to its entity's attributes, with a changed flag
 * for each, and builds its identity from the numbers its context assigned. Writes by name resolve
 * to an index and end in setPrimitiveValue, which flags the attribute and reports a first change
 * to the context.
 */
#include "Platform/CoreData/NSManagedObject.h"

#include "Platform/CoreData/NSManagedObjectContext.h"

namespace platform {

NSManagedObject::NSManagedObject(std::shared_ptr<const NSEntityDescription> entity)
    : entity_(std::move(entity)), values_(entity_->attributes.size()), changed_(entity_->attributes.size(), false) {}

std::shared_ptr<NSManagedObject> NSManagedObject::make(const std::shared_ptr<const NSEntityDescription>& entity,
                                                       const std::shared_ptr<NSManagedObjectContext>& context) {
    if (!entity) return nullptr;
    auto object = entity->makeInstance();
    if (context) context->insert(object);
    return object;
}

NSManagedObjectID NSManagedObject::objectID() const {
    NSManagedObjectID identifier;
    identifier.storeIdentifier = storeIdentifier_;
    identifier.entityName = entity_->name;
    identifier.rowID = rowID_;
    // Once a save has assigned a row, the temporary number is left out, so identifiers taken
    // before and after that save differ.
    identifier.temporaryNumber = rowID_ == 0 ? temporaryNumber_ : 0;
    return identifier;
}

AttributeValue NSManagedObject::valueForKey(const std::string& key) const {
    auto index = entity_->indexOfAttribute(key);
    return index ? values_[*index] : AttributeValue();
}

void NSManagedObject::setValueForKey(AttributeValue value, const std::string& key) {
    if (auto index = entity_->indexOfAttribute(key)) setPrimitiveValue(*index, std::move(value));
}

void NSManagedObject::setPrimitiveValue(size_t attributeIndex, AttributeValue value) {
    if (attributeIndex >= values_.size()) return;
    values_[attributeIndex] = std::move(value);
    changed_[attributeIndex] = true;
    // One report per save is enough, because the save writes the whole value array of a listed
    // object.
    if (inserted_ || registeredAsUpdated_ || deleted_) return;
    if (auto context = context_.lock()) context->objectDidChange(*this);
}

bool NSManagedObject::hasChanges() const {
    if (inserted_ || deleted_) return true;
    for (bool changed : changed_) {
        if (changed) return true;
    }
    return false;
}

}  // namespace platform
