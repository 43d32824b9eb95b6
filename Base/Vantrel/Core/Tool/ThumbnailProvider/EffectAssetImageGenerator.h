#pragma once
// The process-wide registry of frame generators: one per video file, shared by every video
// provider of that file, turning the many one-time requests of thumbnail strips into
// batches. While a batch runs new requests wait; when its last frame arrives, everything
// that arrived meanwhile goes out as the next batch. A time already waiting, or being
// produced by the running batch, is not generated twice.
//
// All bookkeeping runs on `fetchingQueue`, where completions are called too: once for
// every frame of every batch a completion takes part in, other requesters' frames included.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/AVFoundation/AVAssetImageGenerator.h"
#include "Platform/AVFoundation/AVURLAsset.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/UIKit/UIImage.h"

namespace vantrel {

class EffectAssetImageGenerator : public platform::NSObject {
public:
    using Completion = std::function<void(const platform::CMTime& time, std::shared_ptr<const platform::UIImage> image)>;
    using GeneratorMaker =
        std::function<std::shared_ptr<platform::AVAssetImageGenerator>(const std::shared_ptr<platform::AVURLAsset>&)>;

    static std::shared_ptr<EffectAssetImageGenerator> make(std::shared_ptr<platform::DispatchQueue> fetchingQueue);
    explicit EffectAssetImageGenerator(std::shared_ptr<platform::DispatchQueue> fetchingQueue);
    // Cancels the generation of every generator it holds.
    ~EffectAssetImageGenerator() override;

    std::string className() const override { return "EffectAssetImageGenerator"; }

    const std::shared_ptr<platform::DispatchQueue> fetchingQueue;

    // The generator registered for the asset's file, made (both tolerances zero, the first
    // video track's natural size as maximum size) and registered when there is none. Waits
    // for `fetchingQueue`.
    std::shared_ptr<platform::AVAssetImageGenerator> createImageGeneratorAsset(
        const std::shared_ptr<platform::AVURLAsset>& asset);

    // Returns at once; the request is handled on `fetchingQueue`. An empty list does
    // nothing. A generator not registered for its file is adopted by the file's record.
    void requestImagesAsynchronouslyGenerator(const std::shared_ptr<platform::AVAssetImageGenerator>& generator,
                                              const std::vector<platform::NSValue>& requestingTimes,
                                              Completion completionHandler);

    // Tests: how new generators are made (by default a platform generator of the asset).
    void setGeneratorMaker(GeneratorMaker maker);

    // The elements of `times` that `from` lacks, in order, duplicates of `times` kept.
    static std::vector<platform::NSValue> diff(const std::vector<platform::NSValue>& times,
                                               const std::vector<platform::NSValue>& from);

private:
    struct EffectAssetImageGeneratorModel {
        bool isGeneratingImage = false;
        std::vector<platform::NSValue> requestingTimes;
        std::vector<platform::NSValue> requestWaitingTimes;
        std::vector<Completion> requestingCompletions;
        std::vector<Completion> requestWaitingCompletions;
        std::shared_ptr<platform::AVAssetImageGenerator> generator;
    };

    static std::string keyOf(const std::shared_ptr<platform::AVAsset>& asset);
    void startBatch(const std::string& key);
    void deliver(const std::string& key, const platform::CMTime& time, std::shared_ptr<const platform::UIImage> image);

    std::map<std::string, EffectAssetImageGeneratorModel> imageGeneratorMapping_;  // fetchingQueue only
    GeneratorMaker maker_;                                                          // fetchingQueue only
};

}  // namespace vantrel
