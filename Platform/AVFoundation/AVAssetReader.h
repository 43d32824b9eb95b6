#pragma once
// Reads the media of a local URL asset once through its outputs, within a time range of
// media time (time 0 is the first presentation time after the container's edit list).
// Status: unknown → reading (startReading) → completed at the end of the range or the
// stream, failed on any decoding error (with `error`), or cancelled.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Platform/AVFoundation/AVAsset.h"
#include "Platform/AVFoundation/AVAssetReaderOutput.h"
#include "Platform/AVFoundation/AVAssetReaderStatus.h"
#include "Platform/CoreMedia/CMTimeRange.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSObject.h"

namespace platform {

class AVAssetReader : public NSObject {
public:
    // None, with `*error` set when given, for an asset that is not a URL asset of a
    // readable local file. Opens nothing yet.
    static std::shared_ptr<AVAssetReader> make(const std::shared_ptr<AVAsset>& asset, NSError* error);

    AVAssetReader(std::shared_ptr<AVAsset> asset, std::string path);

    std::string className() const override { return "AVAssetReader"; }

    const std::shared_ptr<AVAsset>& asset() const { return asset_; }

    // Zero to +infinity by default; changes after startReading are ignored.
    CMTimeRange timeRange() const;
    void setTimeRange(const CMTimeRange& range);

    // Only before startReading, and each output to one reader once.
    bool canAddOutput(const std::shared_ptr<AVAssetReaderOutput>& output) const;
    void addOutput(const std::shared_ptr<AVAssetReaderOutput>& output);
    std::vector<std::shared_ptr<AVAssetReaderOutput>> outputs() const;

    // Opens the file for every output. False, with status failed and `error` set, when
    // there is no output, the range is invalid, the settings are not supported or the
    // file cannot be decoded; false without a change when not in the unknown state.
    bool startReading();
    AVAssetReaderStatus status() const;
    std::optional<NSError> error() const;
    // Stops reading: status cancelled, outputs give none from now on.
    void cancelReading();

    // For outputs: one of them reached its end, or failed.
    void outputDidComplete();
    void outputDidFail(const NSError& error);

private:
    const std::shared_ptr<AVAsset> asset_;
    const std::string path_;
    mutable std::mutex mutex_;
    CMTimeRange timeRange_{kCMTimeZero, kCMTimePositiveInfinity};
    std::vector<std::shared_ptr<AVAssetReaderOutput>> outputs_;
    AVAssetReaderStatus status_ = AVAssetReaderStatus::unknown;
    std::optional<NSError> error_;
    size_t completedOutputs_ = 0;
};

}  // namespace platform
