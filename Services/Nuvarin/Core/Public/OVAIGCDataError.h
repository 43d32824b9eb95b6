#pragma once
// The store's error kinds, for hosts that want to raise or pass them; the store itself
// reports failures through results and log lines.
#include <string>
#include <variant>

#include "Platform/Foundation/NSError.h"

namespace nuvarin {

struct OVAIGCDataError {
    struct ContextSaveFailure {
        platform::NSError error;
    };
    struct EntityNotFound {
        std::string text;
    };
    struct InvalidParameter {
        std::string text;
    };
    struct CoreDataStackNotInitialized {};

    std::variant<ContextSaveFailure, EntityNotFound, InvalidParameter, CoreDataStackNotInitialized> value;

    static OVAIGCDataError contextSaveFailure(platform::NSError error) { return {ContextSaveFailure{std::move(error)}}; }
    static OVAIGCDataError entityNotFound(std::string text) { return {EntityNotFound{std::move(text)}}; }
    static OVAIGCDataError invalidParameter(std::string text) { return {InvalidParameter{std::move(text)}}; }
    static OVAIGCDataError coreDataStackNotInitialized() { return {CoreDataStackNotInitialized{}}; }
};

}  // namespace nuvarin
