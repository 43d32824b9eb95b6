#pragma once
// Reads only a document's "version" (a required integer), ignoring everything else.
#include <cstdint>

#include "Platform/Foundation/JSONValue.h"

namespace halcet {

struct VersionStub {
    int64_t version;
    explicit VersionStub(const platform::JSONValue& decoder) : version(decoder["version"].int64Value()) {}
};

}  // namespace halcet
