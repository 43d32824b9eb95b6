#pragma once
// An audio-visual asset: for now only its duration, which tests may set. File loading
// comes with the media readers.
#include <memory>
#include <mutex>
#include <string>

#include "Platform/CoreMedia/CMTime.h"
#include "Platform/Foundation/NSObject.h"

namespace platform {

class AVAsset : public NSObject {
public:
    static std::shared_ptr<AVAsset> make();
    AVAsset() = default;

    std::string className() const override { return "AVAsset"; }

    // Invalid (unknown) until known or set. Thread-safe.
    CMTime duration() const;
    void setDuration(const CMTime& duration);

private:
    mutable std::mutex mutex_;
    CMTime duration_ = CMTime::invalid();
};

}  // namespace platform
