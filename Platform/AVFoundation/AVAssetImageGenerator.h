#pragma once
// Cuts pictures out of an asset's first video track, one per requested time.
//
// Behaviour later code relies on:
// - Settings (tolerances, maximum size, transform flag) are read and written under one
//   mutex from any thread; a batch takes a snapshot of them when it starts, so a change
//   made while a batch runs applies from the next batch on.
// - Each generator has one worker thread. The handler runs on it exactly once for every
//   requested time: when the picture is made, when the file does not open, on seek or
//   decode errors, for a time no acceptable frame covers, on cancellation (pending times
//   answer `cancelled` with no image) and when the generator is destroyed.
// - Within a batch times run in ascending order; the handler gets the requested time
//   exactly as given (value, timescale, flags, epoch).
// - The frame at t is the frame showing at t (its interval [pts, next pts) holds t); under
//   tolerances a frame whose interval meets [t - before, t + after] is acceptable and the
//   cheapest one is taken. Pictures are scaled to fit maximumSize (aspect kept, never
//   enlarged) and, with appliesPreferredTrackTransform, turned upright as the track's
//   display matrix says.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/AVFoundation/AVAsset.h"
#include "Platform/AVFoundation/AVAssetImageGeneratorResult.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/CoreMedia/CMTime.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/Foundation/Result.h"

namespace platform {

class AVAssetImageGenerator : public NSObject {
public:
    using CompletionHandler =
        std::function<void(CMTime requestedTime, std::optional<CGImage> image, CMTime actualTime,
                           AVAssetImageGeneratorResult result, std::optional<NSError> error)>;

    // A generator of a URL asset (another asset, or none, fails every request).
    static std::shared_ptr<AVAssetImageGenerator> make(std::shared_ptr<AVAsset> asset);
    explicit AVAssetImageGenerator(std::shared_ptr<AVAsset> asset);
    ~AVAssetImageGenerator() override;

    std::string className() const override { return "AVAssetImageGenerator"; }

    const std::shared_ptr<AVAsset>& asset() const { return asset_; }

    // Default +infinity each. A negative or invalid tolerance counts as zero / infinity.
    CMTime requestedTimeToleranceBefore() const;
    void setRequestedTimeToleranceBefore(const CMTime& tolerance);
    CMTime requestedTimeToleranceAfter() const;
    void setRequestedTimeToleranceAfter(const CMTime& tolerance);
    // Zero (the default) means the natural size; one zero side limits only the other.
    CGSize maximumSize() const;
    void setMaximumSize(const CGSize& size);
    // Default false.
    bool appliesPreferredTrackTransform() const;
    void setAppliesPreferredTrackTransform(bool applies);

    // Queues one batch; returns at once. (Virtual so tests can stand a generator in.)
    virtual void generateCGImagesAsynchronouslyForTimes(const std::vector<NSValue>& times, CompletionHandler handler);
    // Every time not yet answered answers `cancelled`.
    virtual void cancelAllCGImageGeneration();

    // The picture at a time, made on the calling thread with the current settings; the
    // frame's own time goes to `actualTime` when given.
    Result<CGImage> copyCGImageAt(const CMTime& requestedTime, CMTime* actualTime);

    struct Worker;

private:
    std::shared_ptr<AVAsset> asset_;
    std::shared_ptr<Worker> worker_;
};

}  // namespace platform
