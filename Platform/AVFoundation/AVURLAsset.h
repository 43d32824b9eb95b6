#pragma once
// An asset of the media at a URL. Only local files open (see MediaFile): another scheme
// fails to load. The file is read once, on first use or by loadValuesAsynchronouslyForKeys,
// thread-safely; its duration is the longest audio or video stream's (else the
// container's), and with AVURLAssetPreferPreciseDurationAndTimingKey a duration that is
// missing or only estimated from the bit rate is found by reading every packet.
#include <condition_variable>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/AVFoundation/AVAsset.h"
#include "Platform/Foundation/URL.h"

namespace platform {

inline constexpr const char* AVURLAssetPreferPreciseDurationAndTimingKey = "AVURLAssetPreferPreciseDurationAndTimingKey";

class AVURLAsset : public AVAsset {
public:
    static std::shared_ptr<AVURLAsset> make(const URL& url);
    static std::shared_ptr<AVURLAsset> make(const URL& url, const std::map<std::string, bool>& options);
    explicit AVURLAsset(URL url, std::map<std::string, bool> options = {});

    std::string className() const override { return "AVURLAsset"; }

    const URL& url() const { return url_; }
    bool prefersPreciseDurationAndTiming() const;

    // A duration given through setDuration wins; otherwise the file's (invalid when it
    // does not open).
    CMTime duration() const override;
    std::vector<std::shared_ptr<AVAssetTrack>> tracks() const override;
    bool isReadable() const override;

    void loadValuesAsynchronouslyForKeys(const std::vector<std::string>& keys, std::function<void()> handler) override;
    AVKeyValueStatus statusOfValueForKey(const std::string& key, NSError* error) const override;
    void cancelLoading() override;

private:
    enum class State { notLoaded, loading, loaded, failed };
    struct Loaded {
        CMTime duration = CMTime::invalid();
        std::vector<std::shared_ptr<AVAssetTrack>> tracks;
        std::optional<NSError> error;
    };
    // Reads the file once; callers that come while it is being read wait for it.
    const Loaded& load() const;

    const URL url_;
    const std::map<std::string, bool> options_;
    mutable std::mutex loadMutex_;
    mutable std::condition_variable loadedCondition_;
    mutable State state_ = State::notLoaded;
    mutable bool cancelled_ = false;
    mutable Loaded loaded_;
};

}  // namespace platform
