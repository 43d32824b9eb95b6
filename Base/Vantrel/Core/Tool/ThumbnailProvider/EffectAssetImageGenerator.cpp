/*
 * Requests hop to fetchingQueue, where their times and completion join the waiting lists of the
 * file's record. startBatch moves those lists into the requesting lists and starts the generator.
 * Each frame hops back to the queue into deliver, which calls the completions, strikes the time
 * off and starts the next batch once no requested time is left. Apart from the destructor, the map
 * and its records are touched only on that queue, which is what lets them do without a lock.
 */
#include "Core/Tool/ThumbnailProvider/EffectAssetImageGenerator.h"

#include <algorithm>

namespace vantrel {

using platform::AVAssetImageGenerator;
using platform::CMTime;
using platform::NSValue;

namespace {

// Erases one occurrence only. A time listed twice is also requested twice from the generator, so
// each of its frames has to strike off one entry.
void removeFirst(std::vector<NSValue>& list, const NSValue& value) {
    auto found = std::find(list.begin(), list.end(), value);
    if (found != list.end()) list.erase(found);
}

}  // namespace

std::shared_ptr<EffectAssetImageGenerator> EffectAssetImageGenerator::make(
    std::shared_ptr<platform::DispatchQueue> fetchingQueue) {
    return platform::make<EffectAssetImageGenerator>(std::move(fetchingQueue));
}

EffectAssetImageGenerator::EffectAssetImageGenerator(std::shared_ptr<platform::DispatchQueue> fetchingQueue)
    : fetchingQueue(std::move(fetchingQueue)) {}

EffectAssetImageGenerator::~EffectAssetImageGenerator() {
    // Blocks on the queue hold the registry weakly, so nothing else uses the map now.
    for (auto& [key, record] : imageGeneratorMapping_)
        if (record.generator) record.generator->cancelAllCGImageGeneration();
    imageGeneratorMapping_.clear();
}

void EffectAssetImageGenerator::setGeneratorMaker(GeneratorMaker maker) {
    // Must not be called from fetchingQueue: unlike createImageGeneratorAsset, it does not test
    // for the current queue before it waits.
    fetchingQueue->sync([&] { maker_ = std::move(maker); });
}

std::string EffectAssetImageGenerator::keyOf(const std::shared_ptr<platform::AVAsset>& asset) {
    auto urlAsset = std::dynamic_pointer_cast<platform::AVURLAsset>(asset);
    // The absolute URL text identifies the record. A null asset, or one that is not a URL asset,
    // gives the empty text.
    return urlAsset ? urlAsset->url().absoluteString() : std::string();
}

std::vector<NSValue> EffectAssetImageGenerator::diff(const std::vector<NSValue>& times,
                                                     const std::vector<NSValue>& from) {
    std::vector<NSValue> result;
    for (const auto& time : times)
        if (std::find(from.begin(), from.end(), time) == from.end()) result.push_back(time);
    return result;
}

std::shared_ptr<AVAssetImageGenerator> EffectAssetImageGenerator::createImageGeneratorAsset(
    const std::shared_ptr<platform::AVURLAsset>& asset) {
    std::shared_ptr<AVAssetImageGenerator> result;
    auto lookUp = [&] {
        auto& record = imageGeneratorMapping_[keyOf(asset)];
        if (!record.generator) {
            auto generator = maker_ ? maker_(asset) : AVAssetImageGenerator::make(asset);
            // Zero tolerance on both sides makes the generator produce the frame of the exact time
            // asked for, not a nearby one that is cheaper to decode.
            generator->setRequestedTimeToleranceBefore(CMTime::zero());
            generator->setRequestedTimeToleranceAfter(CMTime::zero());
            const auto video = asset ? asset->tracksWithMediaType(platform::AVMediaTypeVideo)
                                     : std::vector<std::shared_ptr<platform::AVAssetTrack>>{};
            if (!video.empty()) generator->setMaximumSize(video.front()->naturalSize());
            record.generator = generator;
        }
        result = record.generator;
    };
    if (fetchingQueue->isCurrent()) lookUp();  // waiting for our own queue would never end
    else fetchingQueue->sync(lookUp);
    return result;
}

void EffectAssetImageGenerator::requestImagesAsynchronouslyGenerator(
    const std::shared_ptr<AVAssetImageGenerator>& generator, const std::vector<NSValue>& requestingTimes,
    Completion completionHandler) {
    if (requestingTimes.empty() || !generator) return;
    auto weak = weakSelf<EffectAssetImageGenerator>();
    fetchingQueue->async([weak, generator, requestingTimes, completionHandler] {
        auto self = weak.lock();
        if (!self) return;
        const std::string key = keyOf(generator->asset());
        auto& record = self->imageGeneratorMapping_[key];
        if (!record.generator) record.generator = generator;
        // Only the waiting list is compared: with 1 and 2 waiting, a request for 2 and 3 adds just
        // 3. A time the running batch is still producing does get added here, and deliver strikes
        // it off when its frame arrives.
        auto fresh = diff(requestingTimes, record.requestWaitingTimes);
        record.requestWaitingTimes.insert(record.requestWaitingTimes.end(), fresh.begin(), fresh.end());
        // The completion joins even when it brought no new time, because taking part in the batch
        // is how its requester gets the frames.
        record.requestWaitingCompletions.push_back(completionHandler);
        if (!record.isGeneratingImage) self->startBatch(key);
    });
}

// Runs on fetchingQueue and only while no batch is under way, so the requesting lists are empty on
// entry and end up holding just what was waiting.
void EffectAssetImageGenerator::startBatch(const std::string& key) {
    auto& record = imageGeneratorMapping_[key];
    record.requestingTimes.insert(record.requestingTimes.end(), record.requestWaitingTimes.begin(),
                                  record.requestWaitingTimes.end());
    record.requestingCompletions.insert(record.requestingCompletions.end(), record.requestWaitingCompletions.begin(),
                                        record.requestWaitingCompletions.end());
    record.requestWaitingTimes.clear();
    record.requestWaitingCompletions.clear();
    // Set before the generator starts, so that requests handled from now on stay in the waiting
    // lists until deliver ends this batch.
    record.isGeneratingImage = true;
    auto generator = record.generator;
    if (!generator) return;
    auto weak = weakSelf<EffectAssetImageGenerator>();
    generator->generateCGImagesAsynchronouslyForTimes(
        record.requestingTimes, [weak, key](CMTime requested, std::optional<platform::CGImage> picture, CMTime,
                                                platform::AVAssetImageGeneratorResult, std::optional<platform::NSError>) {
            auto self = weak.lock();
            if (!self) return;
            // A frame that failed goes on as a null image instead of being dropped. Its time must
            // still be struck off, or the batch would never end and later requests would wait for
            // good.
            std::shared_ptr<const platform::UIImage> image = picture ? platform::UIImage::make(*picture, 1) : nullptr;
            self->fetchingQueue->async([weak, key, requested, image] {
                if (auto registry = weak.lock()) registry->deliver(key, requested, image);
            });
        });
}

void EffectAssetImageGenerator::deliver(const std::string& key, const CMTime& time,
                                        std::shared_ptr<const platform::UIImage> image) {
    const NSValue boxed(time);
    // The completions are copied and the record is looked up again after the calls, so neither the
    // loop nor a reference depends on the record while outside code runs.
    const auto serving = imageGeneratorMapping_[key].requestingCompletions;
    for (const auto& completion : serving)
        if (completion) completion(time, image);
    auto& record = imageGeneratorMapping_[key];
    removeFirst(record.requestingTimes, boxed);
    // A frame of the running batch also answers those waiting for the same time. With 1 and 2 in
    // the batch and 2 and 3 waiting, frame 2 goes to both groups and leaves the waiting list, so
    // the next batch generates only 3.
    if (std::find(record.requestWaitingTimes.begin(), record.requestWaitingTimes.end(), boxed) !=
        record.requestWaitingTimes.end()) {
        const auto waiting = record.requestWaitingCompletions;
        for (const auto& completion : waiting)
            if (completion) completion(time, image);
        removeFirst(imageGeneratorMapping_[key].requestWaitingTimes, boxed);
    }
    auto& after = imageGeneratorMapping_[key];
    // With no waiting time left, the waiting completions have had their frames from the running
    // batch and need no batch of their own.
    if (after.requestWaitingTimes.empty()) after.requestWaitingCompletions.clear();
    // The last frame closes the batch. Its completions are dropped before the next batch starts,
    // or they would be called for that batch's frames too.
    if (after.requestingTimes.empty()) {
        after.isGeneratingImage = false;
        after.requestingCompletions.clear();
        if (!after.requestWaitingTimes.empty()) startBatch(key);
    }
}

}  // namespace vantrel
