/*
 * Takes the picture at time zero of a readable asset and returns it as an image, or null on
 * failure. The blocking function does the work; the completion variant runs it on the caller's
 * thread and defers only the delivery to the main queue. Both are also registered as runtime
 * methods whose wrappers turn runtime arguments into native ones and images into runtime objects.
 * Failure text is filtered before it is logged, so that it does not name the asset's file.
 */
#include "Core/Extension/AVAsset/AVAssetDorrik.h"

#include "Platform/AVFoundation/AVURLAsset.h"
#include "Platform/CoreMedia/CMTime.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ObjectRuntime.h"

namespace dorrik {

using platform::AVAsset;
using platform::AVAssetImageGenerator;
using platform::CGSize;
using platform::NSError;
using platform::ObjectRuntime;
using platform::Result;
using platform::RuntimeKind;
using platform::RuntimeValue;
using platform::UIImage;

namespace {

constexpr const char* kGenericFailure = "no video frame could be decoded";

// An empty part is found in every string, so without the first check a URL with an empty component
// would turn every reason into the generic one.
bool mentions(const std::string& text, const std::string& part) {
    return !part.empty() && text.find(part) != std::string::npos;
}

// An image as a runtime object. Images are immutable, so handing out the object is safe.
RuntimeValue imageValue(const std::shared_ptr<const UIImage>& image) {
    return RuntimeValue(std::const_pointer_cast<UIImage>(image));
}

}  // namespace

namespace detail {

std::shared_ptr<AVAssetImageGenerator> makeFirstFrameGenerator(const std::shared_ptr<AVAsset>& asset,
                                                              const CGSize& maximumSize) {
    auto generator = AVAssetImageGenerator::make(asset);
    // Without the track's transform, video recorded in portrait can come out lying on its side.
    generator->setAppliesPreferredTrackTransform(true);
    generator->setMaximumSize(maximumSize);
    // With any tolerance the generator may return a nearby frame that is cheaper to decode instead
    // of the one asked for.
    generator->setRequestedTimeToleranceBefore(platform::CMTime::zero());
    generator->setRequestedTimeToleranceAfter(platform::CMTime::zero());
    return generator;
}

std::string failureDescription(const NSError& error, const std::shared_ptr<AVAsset>& asset) {
    const std::string& text = error.localizedDescription();
    if (text.empty()) return kGenericFailure;
    // Only a URL asset has a location to compare with. For a file clip.mov, "clip.mov is damaged"
    // becomes the generic text, while "unsupported format" is kept.
    if (auto urlAsset = std::dynamic_pointer_cast<platform::AVURLAsset>(asset)) {
        const auto& url = urlAsset->url();
        if (mentions(text, url.path()) || mentions(text, url.absoluteString()) ||
            mentions(text, url.lastPathComponent()))
            return kGenericFailure;
    }
    return text;
}

}  // namespace detail

std::shared_ptr<const UIImage> getFirstFrameFromVideoSyncWithMaximumSize(const std::shared_ptr<AVAsset>& asset,
                                                                        const CGSize& maximumSize) {
    // The null test must come first, as the readability call goes through the pointer.
    if (!asset || !asset->isReadable()) return nullptr;
    auto generator = detail::makeFirstFrameGenerator(asset, maximumSize);
    // Zero at a timescale of 600 is the start of the video; the null argument means that the
    // actual time of the frame is not wanted.
    auto picture = generator->copyCGImageAt(platform::CMTimeMake(0, 600), nullptr);
    if (!picture.ok()) {
        platform::logLine("Failed to generate image: " + detail::failureDescription(picture.error(), asset));
        return nullptr;
    }
    return UIImage::make(picture.value(), 1);
}

void getFirstFrameFromVideoWithMaximumSize(const std::shared_ptr<AVAsset>& asset, const CGSize& maximumSize,
                                           std::function<void(std::shared_ptr<const UIImage>)> completion) {
    auto image = getFirstFrameFromVideoSyncWithMaximumSize(asset, maximumSize);
    // The image and the callback move into the work item, so neither depends on the caller's
    // frame. An empty callback still costs the full extraction and is only skipped here.
    platform::DispatchQueue::main().async([image = std::move(image), completion = std::move(completion)] {
        if (completion) completion(image);
    });
}

void registerAVAssetDorrikCategory(ObjectRuntime& runtime) {
    runtime.registerClass("AVURLAsset", "AVAsset");
    runtime.registerInstanceMethodOf<AVAsset>(
        "AVAsset", "getFirstFrameFromVideoWithMaximumSize:completion:",
        {RuntimeKind::size, platform::nullable(RuntimeKind::block)},
        [](const std::shared_ptr<AVAsset>& asset, const ObjectRuntime::Arguments& arguments) -> Result<RuntimeValue> {
            // Stays empty when the caller passes a null block, which the deferred work item checks
            // for.
            std::function<void(std::shared_ptr<const UIImage>)> completion;
            // The block is copied because it runs later on the main queue, when the arguments may
            // be gone.
            if (auto block = arguments[1].blockValue())
                completion = [block = *block](std::shared_ptr<const UIImage> image) {
                    (void)block({imageValue(image)});
                };
            getFirstFrameFromVideoWithMaximumSize(asset, *arguments[0].sizeValue(), std::move(completion));
            return RuntimeValue();
        },
        "Dorrik");
    runtime.registerInstanceMethodOf<AVAsset>(
        "AVAsset", "getFirstFrameFromVideoSyncWithMaximumSize:", {RuntimeKind::size},
        [](const std::shared_ptr<AVAsset>& asset, const ObjectRuntime::Arguments& arguments) -> Result<RuntimeValue> {
            return imageValue(getFirstFrameFromVideoSyncWithMaximumSize(asset, *arguments[0].sizeValue()));
        },
        "Dorrik");
}

}  // namespace dorrik
