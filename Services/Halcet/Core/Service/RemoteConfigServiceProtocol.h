#pragma once
// What the host calls on the configuration service.
#include <future>
#include <optional>

#include "Core/Model/ImageBgConfig.h"
#include "Platform/Foundation/NSObject.h"

namespace halcet {

class RemoteConfigServiceProtocol : public platform::NSObject {
public:
    // Installs the default and starts a synchronisation in the background; returns at once.
    virtual void setup() = 0;
    // The decoded background-image configuration, or none. The work starts at once in the
    // background; call get() on the future where the result is needed.
    virtual std::future<std::optional<ImageBgConfig>> fetchImageBgConfig() = 0;
};

}  // namespace halcet
