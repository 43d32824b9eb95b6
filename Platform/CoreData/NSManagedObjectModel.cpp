/*
 * Turns a JSON model document into a checked tree of entities and attributes, or into null at the
 * first thing that does not fit. A URL is read to text and handed to the text parser, which checks
 * the version and then builds the entities one at a time through the helpers above it. No partly
 * built model is returned, so code that gets a model from here can rely on the limits on names,
 * types and defaults without testing them again. Entities are shared pointers, and a lookup by
 * name returns the same object that the model holds.
 */
#include "Platform/CoreData/NSManagedObjectModel.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

namespace platform {
namespace {

// Accepts 1 to 128 ASCII letters, digits and underscores, with no digit first: "a1" passes, "1a"
// fails at i = 0. The store places these names between double quotes in SQL without escaping, so
// letting a quote through here would break those statements.
bool isIdentifier(const std::string& name) {
    if (name.empty() || name.size() > 128) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0)) return false;
    }
    // "id" is the store's own row identity.
    return name != "id";
}

// An empty result means the JSON value does not suit the type, and the caller then rejects the
// whole entity. Nothing is converted from text: "5" is no default for an integer16.
std::optional<AttributeValue> defaultFromJSON(NSAttributeType type, const nlohmann::json& value) {
    switch (type) {
        case NSAttributeType::string:
            if (value.is_string()) return AttributeValue(value.get<std::string>());
            break;
        case NSAttributeType::integer16:
            if (value.is_number_integer()) {
                auto number = value.get<int64_t>();
                // The same range as the column's CHECK in the store, so 32767 is accepted and
                // 32768 refuses the model here, before any row could fail on it.
                if (number >= -32768 && number <= 32767) return AttributeValue(number);
            }
            break;
        case NSAttributeType::boolean:
            if (value.is_boolean()) return AttributeValue(value.get<bool>());
            break;
        case NSAttributeType::double_:
            // Whole numbers count as numbers too, so a default of 3 is stored as 3.0.
            if (value.is_number()) return AttributeValue(value.get<double>());
            break;
        case NSAttributeType::date:
            if (value.is_number()) {
                double seconds = value.get<double>();
                if (std::isfinite(seconds)) return AttributeValue(Date{seconds});
            }
            break;
    }
    return std::nullopt;
}

std::shared_ptr<NSEntityDescription> entityFromJSON(const nlohmann::json& json) {
    if (!json.is_object()) return nullptr;
    auto entity = std::make_shared<NSEntityDescription>();
    auto name = json.find("name");
    if (name == json.end() || !name->is_string()) return nullptr;
    entity->name = name->get<std::string>();
    if (!isIdentifier(entity->name)) return nullptr;
    // The entity name stands in when the document gives no class name. A given class name only has
    // to be a string; it is not held to the identifier rule.
    entity->managedObjectClassName = entity->name;
    if (auto className = json.find("managedObjectClassName"); className != json.end()) {
        if (!className->is_string()) return nullptr;
        entity->managedObjectClassName = className->get<std::string>();
    }
    auto attributes = json.find("attributes");
    if (attributes == json.end() || !attributes->is_array() || attributes->empty()) return nullptr;
    std::set<std::string> names;
    for (const auto& item : *attributes) {
        if (!item.is_object()) return nullptr;
        NSAttributeDescription attribute;
        auto attributeName = item.find("name");
        auto typeName = item.find("type");
        if (attributeName == item.end() || !attributeName->is_string() || typeName == item.end() ||
            !typeName->is_string())
            return nullptr;
        attribute.name = attributeName->get<std::string>();
        // insert reports false for a name already in the set, which is how a repeated attribute is
        // caught. The set is used again below to check the constraints.
        if (!isIdentifier(attribute.name) || !names.insert(attribute.name).second) return nullptr;
        auto type = attributeTypeFromName(typeName->get<std::string>());
        if (!type) return nullptr;
        attribute.attributeType = *type;
        if (auto optional = item.find("optional"); optional != item.end()) {
            if (!optional->is_boolean()) return nullptr;
            attribute.isOptional = optional->get<bool>();
        }
        if (auto indexed = item.find("indexed"); indexed != item.end()) {
            if (!indexed->is_boolean()) return nullptr;
            attribute.isIndexed = indexed->get<bool>();
        }
        auto defaultValue = item.find("default");
        // An explicit null counts as no default. That is fine for an optional attribute but
        // refuses a non-optional one, because adding a NOT NULL column to existing rows needs a
        // value to fill in.
        if (defaultValue != item.end() && !defaultValue->is_null()) {
            auto value = defaultFromJSON(attribute.attributeType, *defaultValue);
            if (!value) return nullptr;
            attribute.defaultValue = *value;
        } else if (!attribute.isOptional) {
            return nullptr;
        }
        entity->attributes.push_back(std::move(attribute));
    }
    // Read after the attributes because each member must be found in the finished set of names. An
    // empty constraint is refused, as it would give an index without columns.
    if (auto constraints = json.find("uniquenessConstraints"); constraints != json.end()) {
        if (!constraints->is_array()) return nullptr;
        for (const auto& constraint : *constraints) {
            if (!constraint.is_array() || constraint.empty()) return nullptr;
            std::vector<std::string> members;
            for (const auto& member : constraint) {
                if (!member.is_string() || !names.count(member.get<std::string>())) return nullptr;
                members.push_back(member.get<std::string>());
            }
            entity->uniquenessConstraints.push_back(std::move(members));
        }
    }
    return entity;
}

}  // namespace

std::shared_ptr<NSManagedObjectModel> NSManagedObjectModel::makeFromJSONText(const std::string& text) {
    // With exceptions turned off, malformed text comes back as a discarded value instead of
    // throwing.
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return nullptr;
    auto model = std::make_shared<NSManagedObjectModel>();
    auto version = json.find("version");
    if (version == json.end() || !version->is_number_integer()) return nullptr;
    model->version = version->get<int64_t>();
    // The version is kept in SQLite's user_version, a signed 32-bit field that reads 0 in a fresh
    // file. Starting at 1 keeps a fresh file distinct from a store of any model version.
    if (model->version < 1 || model->version > std::numeric_limits<int32_t>::max()) return nullptr;
    auto entities = json.find("entities");
    if (entities == json.end() || !entities->is_array() || entities->empty()) return nullptr;
    std::set<std::string> names;
    for (const auto& item : *entities) {
        auto entity = entityFromJSON(item);
        if (!entity || !names.insert(entity->name).second) return nullptr;
        model->entities.push_back(std::move(entity));
    }
    return model;
}

std::shared_ptr<NSManagedObjectModel> NSManagedObjectModel::make(const URL& contentsOf) {
    if (!contentsOf.isFileURL()) return nullptr;
    std::filesystem::path path = contentsOf.path();
    std::error_code error;
    // The error_code overloads return false on failure instead of throwing, so a missing path ends
    // in the null return below.
    if (std::filesystem::is_directory(path, error)) path /= "model.json";
    if (!std::filesystem::is_regular_file(path, error)) return nullptr;
    std::ifstream file(path, std::ios::binary);
    if (!file) return nullptr;
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) return nullptr;
    return makeFromJSONText(text.str());
}

// Exact, case-sensitive search in document order. Callers should keep using the returned object,
// since the coordinator finds its prepared SQL by the entity's address.
std::shared_ptr<NSEntityDescription> NSManagedObjectModel::entityNamed(const std::string& name) const {
    for (const auto& entity : entities) {
        if (entity->name == name) return entity;
    }
    return nullptr;
}

}  // namespace platform
