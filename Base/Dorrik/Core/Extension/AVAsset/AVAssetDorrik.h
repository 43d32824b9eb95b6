#pragma once
// A still picture of a video's first frame, scaled down into a box, for covers and
// placeholders. Only local media files are opened; a failed extraction writes one log line.
#include <functional>
#include <memory>
#include <string>

#include "Platform/AVFoundation/AVAsset.h"
#include "Platform/AVFoundation/AVAssetImageGenerator.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/UIKit/UIImage.h"

namespace platform {
class ObjectRuntime;
}

namespace dorrik {

// The first frame in presentation order (the exact frame at time 0, not a nearby key frame),
// upright as the video track's preferred transform says, fitted inside `maximumSize` (aspect
// kept, never enlarged; a zero box keeps the natural size, one zero side limits only the
// other), as an image of scale 1. None for an asset that is not readable (nothing logged) or
// whose frame cannot be made ("Failed to generate image: " and a generic reason are logged).
// Runs on the calling thread.
std::shared_ptr<const platform::UIImage> getFirstFrameFromVideoSyncWithMaximumSize(
    const std::shared_ptr<platform::AVAsset>& asset, const platform::CGSize& maximumSize);

// The same extraction on the calling thread; the result, none included, then reaches
// `completion` in one work item on the main queue, never before this returns.
void getFirstFrameFromVideoWithMaximumSize(const std::shared_ptr<platform::AVAsset>& asset,
                                           const platform::CGSize& maximumSize,
                                           std::function<void(std::shared_ptr<const platform::UIImage>)> completion);

// Registers "getFirstFrameFromVideoWithMaximumSize:completion:" (a size and a block, which is
// called with the image object or null) and "getFirstFrameFromVideoSyncWithMaximumSize:" (a
// size; the image object or null) as instance methods of "AVAsset" in the category "Dorrik",
// and declares "AVURLAsset" a subclass of "AVAsset" so URL assets answer them.
void registerAVAssetDorrikCategory(platform::ObjectRuntime& runtime);

namespace detail {
// The generator the extraction uses: preferred transform applied, the box as maximum size,
// both tolerances zero.
std::shared_ptr<platform::AVAssetImageGenerator> makeFirstFrameGenerator(
    const std::shared_ptr<platform::AVAsset>& asset, const platform::CGSize& maximumSize);
// The reason written after "Failed to generate image: ": the error's localised description,
// unless it is empty or names the asset's file (its path, location text or file name), which
// log lines never show; then a generic text.
std::string failureDescription(const platform::NSError& error, const std::shared_ptr<platform::AVAsset>& asset);
}  // namespace detail

}  // namespace dorrik
