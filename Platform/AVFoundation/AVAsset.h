#pragma once
// An audio-visual asset: its duration and tracks, loaded on first use or asynchronously by
// key. This base has no media of its own (no tracks; a duration only when one is set);
// AVURLAsset reads a file.
//
// setDuration is a test seam: it gives an asset a duration without a file, and that value
// wins over whatever the file says.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Platform/AVFoundation/AVAssetTrack.h"
#include "Platform/AVFoundation/AVKeyValueStatus.h"
#include "Platform/CoreMedia/CMTime.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSObject.h"

namespace platform {

class AVAsset : public NSObject {
public:
    static std::shared_ptr<AVAsset> make();
    AVAsset() = default;

    std::string className() const override { return "AVAsset"; }

    // Invalid (unknown) until known or set. Thread-safe; may read the file.
    virtual CMTime duration() const;
    void setDuration(const CMTime& duration);

    // Every track, in file order; may read the file.
    virtual std::vector<std::shared_ptr<AVAssetTrack>> tracks() const;
    std::vector<std::shared_ptr<AVAssetTrack>> tracksWithMediaType(const std::string& mediaType) const;
    // Whether the media can be read (a local file that opens as media).
    virtual bool isReadable() const;

    // Loads the values (on a global-queue thread) and calls the handler there once, after
    // every key has settled.
    virtual void loadValuesAsynchronouslyForKeys(const std::vector<std::string>& keys, std::function<void()> handler);
    // The state of a key's value; a failure's error goes to `error` when given.
    virtual AVKeyValueStatus statusOfValueForKey(const std::string& key, NSError* error) const;
    // Loads still running report `cancelled`; their handlers are still called once.
    virtual void cancelLoading();

protected:
    // The duration given through setDuration, if any.
    std::optional<CMTime> setDurationValue() const;

private:
    mutable std::mutex mutex_;
    std::optional<CMTime> duration_;
};

}  // namespace platform
