/*
 * Serves picture requests for a file asset from one background thread per generator, or on the
 * caller's own thread for a single copy. A queued batch passes under the worker's mutex to the
 * thread, which answers its times one by one through the batch's handler, with no lock held. The
 * generator and its thread share the Worker object, so it outlives the generator if the thread is
 * still finishing. Cancellation is an epoch number compared before each time, and destruction sets
 * a stop flag that has the same effect on whatever is still queued.
 */
#include "Platform/AVFoundation/AVAssetImageGenerator.h"

extern "C" {
#include <libavutil/error.h>
}

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <numeric>
#include <thread>

#include "Platform/AVFoundation/AVURLAsset.h"
#include "Platform/AVFoundation/MediaFile.h"
#include "Platform/AVFoundation/VideoFrameDecoder.h"
#include "Platform/Dispatch/InFlightWork.h"

namespace platform {

namespace {

NSError cancelledError() {
    return NSError(AVFoundationErrorDomain, AVERROR(ECANCELED), "The operation was cancelled.");
}

// The local path of a file asset, or why there is none.
Result<std::string> localPathOf(const std::shared_ptr<AVAsset>& asset) {
    // A null asset also ends here, since the cast of a null pointer gives null. The error is kept
    // and handed out per request, so construction itself does not fail.
    auto urlAsset = std::dynamic_pointer_cast<AVURLAsset>(asset);
    if (!urlAsset || !urlAsset->url().isFileURL()) return media::errorForCode(AVERROR_PROTOCOL_NOT_FOUND);
    return urlAsset->url().path();
}

// An invalid or indefinite tolerance becomes unlimited, while a negative one becomes zero, the
// strictest. The validity test comes first so that only meaningful times reach the comparison.
CMTime sanitizedTolerance(const CMTime& tolerance) {
    if (!tolerance.isValid() || tolerance.isIndefinite()) return CMTime::positiveInfinity();
    if (tolerance < CMTime::zero()) return CMTime::zero();
    return tolerance;
}

}  // namespace

struct AVAssetImageGenerator::Worker {
    struct Batch {
        std::vector<CMTime> times;
        CompletionHandler handler;
        // The value of cancelEpoch when the batch was queued; a later cancel makes it smaller than
        // the current one.
        uint64_t epoch = 0;
        // In flight until every handler of the batch has run.
        std::optional<InFlightWork> inFlight;
    };

    Result<std::string> path;
    // Guards only the settings. The queue has its own mutex, and no method holds both, so there is
    // no lock order to keep.
    mutable std::mutex settingsMutex;
    media::FrameRequest settings;

    // Guards the batches, cancelEpoch, stopping and the start of the thread.
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Batch> batches;
    uint64_t cancelEpoch = 0;
    bool stopping = false;
    std::thread thread;

    std::unique_ptr<media::VideoFrameDecoder> decoder;  // worker thread only

    explicit Worker(Result<std::string> p) : path(std::move(p)) {}

    media::FrameRequest snapshot() const {
        std::lock_guard<std::mutex> lock(settingsMutex);
        return settings;
    }

    // With cancelEpoch at 0 a batch gets epoch 0; one cancel raises the counter to 1, and 0 < 1
    // cancels it. A batch queued afterwards gets epoch 1 and runs.
    bool isCancelled(uint64_t epoch) {
        std::lock_guard<std::mutex> lock(mutex);
        return stopping || epoch < cancelEpoch;
    }

    static void run(const std::shared_ptr<Worker>& self) {
        while (true) {
            Batch batch;
            {
                std::unique_lock<std::mutex> lock(self->mutex);
                self->wake.wait(lock, [&] { return !self->batches.empty() || self->stopping; });
                // Stopping alone does not end the loop: batches still queued are taken first, so
                // that each of their times is answered as cancelled.
                if (self->batches.empty()) return;
                batch = std::move(self->batches.front());
                self->batches.pop_front();
            }
            self->runBatch(batch);
            batch.inFlight.reset();
        }
    }

    void runBatch(Batch& batch) {
        const media::FrameRequest request = snapshot();
        // Sorts indexes rather than the times, which stay as given. Times of 3 s, 1 s and 2 s give
        // the order 1, 2, 0; equal times keep their given order.
        std::vector<size_t> order(batch.times.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return batch.times[a] < batch.times[b]; });

        // Remembered for this batch only: a failed open is not repeated for its remaining times,
        // but the next batch tries again. A decoder that did open is kept for later batches.
        std::optional<NSError> openError;
        for (size_t index : order) {
            const CMTime& requested = batch.times[index];
            if (isCancelled(batch.epoch)) {
                batch.handler(requested, std::nullopt, CMTime::invalid(), AVAssetImageGeneratorResult::cancelled,
                              cancelledError());
                continue;
            }
            if (!decoder && !openError) {
                if (!path.ok()) {
                    openError = path.error();
                } else {
                    auto opened = media::VideoFrameDecoder::open(path.value());
                    if (opened.ok()) decoder = std::move(opened).value();
                    else openError = opened.error();
                }
            }
            if (!decoder) {
                batch.handler(requested, std::nullopt, CMTime::invalid(), AVAssetImageGeneratorResult::failed,
                              openError);
                continue;
            }
            auto picture = decoder->pictureAt(requested, request);
            if (picture.ok())
                batch.handler(requested, picture.value().image, picture.value().actualTime,
                              AVAssetImageGeneratorResult::succeeded, std::nullopt);
            else
                batch.handler(requested, std::nullopt, CMTime::invalid(), AVAssetImageGeneratorResult::failed,
                              picture.error());
        }
    }
};

std::shared_ptr<AVAssetImageGenerator> AVAssetImageGenerator::make(std::shared_ptr<AVAsset> asset) {
    return platform::make<AVAssetImageGenerator>(std::move(asset));
}

// The path is read from asset_, not from the moved parameter, which relies on asset_ being
// declared before worker_.
AVAssetImageGenerator::AVAssetImageGenerator(std::shared_ptr<AVAsset> asset)
    : asset_(std::move(asset)), worker_(std::make_shared<Worker>(localPathOf(asset_))) {}

AVAssetImageGenerator::~AVAssetImageGenerator() {
    {
        std::lock_guard<std::mutex> lock(worker_->mutex);
        worker_->stopping = true;
    }
    worker_->wake.notify_all();
    if (worker_->thread.joinable()) {
        // A handler may drop the last reference on the worker itself: it finishes alone.
        if (worker_->thread.get_id() == std::this_thread::get_id()) worker_->thread.detach();
        else worker_->thread.join();
    }
}

CMTime AVAssetImageGenerator::requestedTimeToleranceBefore() const {
    std::lock_guard<std::mutex> lock(worker_->settingsMutex);
    return worker_->settings.toleranceBefore;
}
void AVAssetImageGenerator::setRequestedTimeToleranceBefore(const CMTime& tolerance) {
    std::lock_guard<std::mutex> lock(worker_->settingsMutex);
    worker_->settings.toleranceBefore = sanitizedTolerance(tolerance);
}
CMTime AVAssetImageGenerator::requestedTimeToleranceAfter() const {
    std::lock_guard<std::mutex> lock(worker_->settingsMutex);
    return worker_->settings.toleranceAfter;
}
void AVAssetImageGenerator::setRequestedTimeToleranceAfter(const CMTime& tolerance) {
    std::lock_guard<std::mutex> lock(worker_->settingsMutex);
    worker_->settings.toleranceAfter = sanitizedTolerance(tolerance);
}
CGSize AVAssetImageGenerator::maximumSize() const {
    std::lock_guard<std::mutex> lock(worker_->settingsMutex);
    return worker_->settings.maximumSize;
}
void AVAssetImageGenerator::setMaximumSize(const CGSize& size) {
    std::lock_guard<std::mutex> lock(worker_->settingsMutex);
    worker_->settings.maximumSize = size;
}
bool AVAssetImageGenerator::appliesPreferredTrackTransform() const {
    std::lock_guard<std::mutex> lock(worker_->settingsMutex);
    return worker_->settings.appliesPreferredTrackTransform;
}
void AVAssetImageGenerator::setAppliesPreferredTrackTransform(bool applies) {
    std::lock_guard<std::mutex> lock(worker_->settingsMutex);
    worker_->settings.appliesPreferredTrackTransform = applies;
}

void AVAssetImageGenerator::generateCGImagesAsynchronouslyForTimes(const std::vector<NSValue>& times,
                                                                   CompletionHandler handler) {
    // An empty list starts no thread and never calls the handler.
    if (times.empty()) return;
    Worker::Batch batch;
    batch.times.reserve(times.size());
    for (const auto& value : times) batch.times.push_back(value.timeValue());
    // Calling an empty std::function throws, which on the worker thread would end the process, so
    // a handler that does nothing takes its place.
    batch.handler = handler ? std::move(handler) : [](CMTime, std::optional<CGImage>, CMTime,
                                                      AVAssetImageGeneratorResult, std::optional<NSError>) {};
    {
        std::lock_guard<std::mutex> lock(worker_->mutex);
        batch.epoch = worker_->cancelEpoch;
        batch.inFlight.emplace();
        worker_->batches.push_back(std::move(batch));
        // The thread starts with the first batch and stays joinable until the destructor, so no
        // second one is made. It captures the Worker, not the generator, and so does not keep the
        // generator alive.
        if (!worker_->thread.joinable()) {
            auto worker = worker_;
            worker_->thread = std::thread([worker] { Worker::run(worker); });
        }
    }
    worker_->wake.notify_all();
}

// Needs no wake-up, because the worker compares epochs before each time. A picture already being
// made is still delivered with its own result.
void AVAssetImageGenerator::cancelAllCGImageGeneration() {
    std::lock_guard<std::mutex> lock(worker_->mutex);
    ++worker_->cancelEpoch;
}

Result<CGImage> AVAssetImageGenerator::copyCGImageAt(const CMTime& requestedTime, CMTime* actualTime) {
    if (!worker_->path.ok()) return worker_->path.error();
    // Opens a decoder for this call alone, since the Worker's belongs to its thread. Cancelling
    // therefore has no effect here, and actualTime is written only on success.
    auto decoder = media::VideoFrameDecoder::open(worker_->path.value());
    if (!decoder.ok()) return decoder.error();
    auto picture = decoder.value()->pictureAt(requestedTime, worker_->snapshot());
    if (!picture.ok()) return picture.error();
    if (actualTime) *actualTime = picture.value().actualTime;
    return picture.value().image;
}

}  // namespace platform
