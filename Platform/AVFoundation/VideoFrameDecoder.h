#pragma once
// Cuts single pictures out of a file's first video stream: finds the frame showing at a
// time within a tolerance window as cheaply as it can (the frame already decoded, a key
// frame inside the window, or decoding forward from the key frame before the time), then
// orients and scales it into a bitmap. One decoder per generator; not thread-safe.
// Internal to the AVFoundation stand-in.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/CoreMedia/CMTime.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/Result.h"

namespace platform::media {

struct FrameRequest {
    CMTime toleranceBefore = CMTime::positiveInfinity();
    CMTime toleranceAfter = CMTime::positiveInfinity();
    CGSize maximumSize;             // zero: natural size; one zero side limits only the other
    bool appliesPreferredTrackTransform = false;
};

struct DecodedPicture {
    CGImage image;
    CMTime actualTime;
};

// Fits a picture of the given size into the box: aspect kept, never enlarged, each side
// rounded and at least 1 pixel. A zero box gives the size itself, rounded.
struct PixelSize {
    int64_t width = 0;
    int64_t height = 0;
    bool operator==(const PixelSize&) const = default;
};
std::optional<PixelSize> fitPictureSize(double width, double height, CGSize box);

// The scaling filter (libswscale flags) for a width × height picture made scaledWidth ×
// scaledHeight: a box filter when both sides shrink by more than 4×, bicubic otherwise.
int scalingFilterFor(int width, int height, int scaledWidth, int scaledHeight);

class VideoFrameDecoder {
public:
    ~VideoFrameDecoder();
    VideoFrameDecoder(const VideoFrameDecoder&) = delete;
    VideoFrameDecoder& operator=(const VideoFrameDecoder&) = delete;

    // Opens the file and its first video stream's decoder (one decoding thread).
    static Result<std::unique_ptr<VideoFrameDecoder>> open(const std::string& path);

    // The picture for `time` under the request's tolerances, or the reason there is none.
    Result<DecodedPicture> pictureAt(const CMTime& time, const FrameRequest& request);

    // Decoded frames so far (tests and benchmarks see how much work a request took).
    int64_t decodedFrameCount() const;

    struct Impl;

private:
    explicit VideoFrameDecoder(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::media
