/*
 * Reads a local media file's duration and tracks once and answers later queries from that result.
 * In load() the first caller reads the file, callers that come meanwhile wait, and later ones get
 * the stored result, good or bad. tracks, isReadable and, unless a duration was set, duration go
 * through it and may block; loadValuesAsynchronouslyForKeys runs it on a global queue, and
 * statusOfValueForKey only looks at the state. loadMutex_ guards the state, the result and the
 * cancellation flag.
 */
#include "Platform/AVFoundation/AVURLAsset.h"

extern "C" {
#include <libavutil/error.h>
}

#include "Platform/AVFoundation/MediaFile.h"
#include "Platform/Dispatch/DispatchQueue.h"

namespace platform {

std::shared_ptr<AVURLAsset> AVURLAsset::make(const URL& url) {
    return platform::make<AVURLAsset>(url);
}

std::shared_ptr<AVURLAsset> AVURLAsset::make(const URL& url, const std::map<std::string, bool>& options) {
    return platform::make<AVURLAsset>(url, options);
}

AVURLAsset::AVURLAsset(URL url, std::map<std::string, bool> options) : url_(std::move(url)), options_(std::move(options)) {}

bool AVURLAsset::prefersPreciseDurationAndTiming() const {
    auto found = options_.find(AVURLAssetPreferPreciseDurationAndTimingKey);
    return found != options_.end() && found->second;
}

const AVURLAsset::Loaded& AVURLAsset::load() const {
    std::unique_lock<std::mutex> lock(loadMutex_);
    // A failure is final too and the file is not tried again. The returned reference stays valid
    // after the unlock because loaded_ is written once, before the state becomes final.
    if (state_ == State::loaded || state_ == State::failed) return loaded_;
    if (state_ == State::loading) {
        loadedCondition_.wait(lock, [&] { return state_ == State::loaded || state_ == State::failed; });
        return loaded_;
    }
    // Claims the read for this thread. The lock is then released so that status queries and
    // cancelLoading need not wait for the file.
    state_ = State::loading;
    lock.unlock();

    Loaded result;
    if (!url_.isFileURL()) {
        result.error = media::errorForCode(AVERROR_PROTOCOL_NOT_FOUND);
    } else {
        auto file = media::MediaFile::open(url_.path());
        if (!file.ok()) {
            result.error = file.error();
        } else {
            const media::FileInfo info = file.value()->info(prefersPreciseDurationAndTiming());
            result.duration = info.duration;
            for (const auto& t : info.tracks) {
                std::vector<CMFormatDescriptionRef> descriptions;
                if (t.mediaType == AVMediaTypeAudio) {
                    AudioStreamBasicDescription asbd;
                    asbd.mSampleRate = t.sampleRate;
                    asbd.mFormatID = t.fourCharCode;
                    asbd.mChannelsPerFrame = t.channelCount > 0 ? static_cast<uint32_t>(t.channelCount) : 0;
                    descriptions.push_back(CMFormatDescription::makeAudio(asbd));
                } else if (t.mediaType == AVMediaTypeVideo) {
                    descriptions.push_back(CMFormatDescription::make(kCMMediaType_Video, t.fourCharCode));
                }
                // Stream 0 becomes track 1, and AVAssetReaderTrackOutput takes the one off again
                // to find the stream. Streams that are neither audio nor video get a track without
                // format descriptions.
                result.tracks.push_back(platform::make<AVAssetTrack>(t.streamIndex + 1, t.mediaType, t.naturalSize,
                                                                     t.preferredTransform, std::move(descriptions)));
            }
        }
    }

    lock.lock();
    loaded_ = std::move(result);
    state_ = loaded_.error ? State::failed : State::loaded;
    loadedCondition_.notify_all();
    return loaded_;
}

CMTime AVURLAsset::duration() const {
    if (auto set = setDurationValue()) return *set;
    return load().duration;
}

std::vector<std::shared_ptr<AVAssetTrack>> AVURLAsset::tracks() const { return load().tracks; }

bool AVURLAsset::isReadable() const {
    const Loaded& loaded = load();
    if (loaded.error) return false;
    for (const auto& track : loaded.tracks)
        if (track->mediaType() == AVMediaTypeVideo || track->mediaType() == AVMediaTypeAudio) return true;
    return false;
}

// The keys are ignored because one read yields every value. The handler, which may be empty, runs
// on the global queue once load() returns, even after a failure or a cancellation.
void AVURLAsset::loadValuesAsynchronouslyForKeys(const std::vector<std::string>&, std::function<void()> handler) {
    {
        std::lock_guard<std::mutex> lock(loadMutex_);
        if (state_ == State::notLoaded) cancelled_ = false;
    }
    // Keeps the asset alive until the handler has run, which requires that a shared_ptr owns it.
    auto self = std::static_pointer_cast<const AVURLAsset>(shared_from_this());
    DispatchQueue::global().async([self, handler = std::move(handler)] {
        self->load();
        if (handler) handler();
    });
}

AVKeyValueStatus AVURLAsset::statusOfValueForKey(const std::string& key, NSError* error) const {
    // A duration that was set counts as loaded whatever the state of the file.
    if (key == "duration" && setDurationValue()) return AVKeyValueStatus::loaded;
    std::lock_guard<std::mutex> lock(loadMutex_);
    if (cancelled_) return AVKeyValueStatus::cancelled;
    switch (state_) {
    case State::notLoaded: return AVKeyValueStatus::unknown;
    case State::loading: return AVKeyValueStatus::loading;
    case State::loaded: return AVKeyValueStatus::loaded;
    case State::failed:
        // `error` is written only for a failed load and otherwise left as the caller had it.
        if (error && loaded_.error) *error = *loaded_.error;
        return AVKeyValueStatus::failed;
    }
    return AVKeyValueStatus::unknown;
}

void AVURLAsset::cancelLoading() {
    std::lock_guard<std::mutex> lock(loadMutex_);
    // Only the reported status changes: the read runs on to its end and its result is stored.
    if (state_ == State::loading) cancelled_ = true;
}

}  // namespace platform
