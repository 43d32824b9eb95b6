/*
 * Finds attributes by a linear scan on their names, the first match winning, and creates managed
 * objects that share ownership of their entity.
 */
#include "Platform/CoreData/NSEntityDescription.h"

#include "Platform/CoreData/NSManagedObject.h"

namespace platform {

std::optional<size_t> NSEntityDescription::indexOfAttribute(const std::string& attributeName) const {
    for (size_t i = 0; i < attributes.size(); ++i) {
        if (attributes[i].name == attributeName) return i;
    }
    return std::nullopt;
}

const NSAttributeDescription* NSEntityDescription::attribute(const std::string& attributeName) const {
    auto index = indexOfAttribute(attributeName);
    return index ? &attributes[*index] : nullptr;
}

void NSEntityDescription::setInstanceFactory(InstanceFactory factory) { factory_ = std::move(factory); }

std::shared_ptr<NSManagedObject> NSEntityDescription::makeInstance() const {
    // Throws std::bad_weak_ptr unless a shared_ptr already owns the entity.
    auto self = shared_from_this();
    if (factory_) {
        // A factory that returns null falls through to a plain NSManagedObject.
        if (auto object = factory_(self)) return object;
    }
    return make<NSManagedObject>(self);
}

}  // namespace platform
