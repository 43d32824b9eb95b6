#pragma once
// One entity of a model: its name, its attributes in declaration order, the attribute sets
// that must be unique among rows holding values, and the factory of its managed-object class.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/CoreData/NSAttributeDescription.h"

namespace platform {

class NSManagedObject;

class NSEntityDescription : public std::enable_shared_from_this<NSEntityDescription> {
public:
    using InstanceFactory =
        std::function<std::shared_ptr<NSManagedObject>(const std::shared_ptr<const NSEntityDescription>&)>;

    std::string name;
    std::string managedObjectClassName;
    std::vector<NSAttributeDescription> attributes;
    std::vector<std::vector<std::string>> uniquenessConstraints;

    // Index of the attribute `attributeName`, none when the entity has no such attribute.
    std::optional<size_t> indexOfAttribute(const std::string& attributeName) const;
    const NSAttributeDescription* attribute(const std::string& attributeName) const;

    // The class whose instances fetches create (a plain NSManagedObject until set).
    void setInstanceFactory(InstanceFactory factory);
    std::shared_ptr<NSManagedObject> makeInstance() const;

private:
    InstanceFactory factory_;
};

}  // namespace platform
