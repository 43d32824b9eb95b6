/*
 * Runs one pass over a local file as a one-way state machine. The factory checks the file and
 * keeps only its path; the range and outputs are set while the status is unknown, then
 * startReading hands path and range to the outputs in turn. Outputs report back through
 * outputDidComplete and outputDidFail, which settle the final status. One mutex guards status,
 * error, range, output list and completion count, and it is released around calls that start or
 * stop an output.
 */
#include "Platform/AVFoundation/AVAssetReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Platform/AVFoundation/AVURLAsset.h"

namespace platform {

namespace {

constexpr int64_t kAVErrorOperationNotAllowed = -11862;

NSError readerError(int64_t code, const std::string& text) {
    return NSError(AVFoundationErrorDomain, code, text);
}

}  // namespace

std::shared_ptr<AVAssetReader> AVAssetReader::make(const std::shared_ptr<AVAsset>& asset, NSError* error) {
    auto fail = [&](NSError reason) -> std::shared_ptr<AVAssetReader> {
        if (error) *error = std::move(reason);
        return nullptr;
    };
    auto urlAsset = std::dynamic_pointer_cast<AVURLAsset>(asset);
    // The cast gives null both for a missing asset and for another kind of asset, so this one test
    // covers both.
    if (!urlAsset || !urlAsset->url().isFileURL()) {
        return fail(readerError(kAVErrorOperationNotAllowed, "Cannot read an asset that is not a local file"));
    }
    const std::string path = urlAsset->url().path();
    // A regular file we may read; anything else (folders, devices, pipes) is refused here.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // errno is saved first because later library calls may overwrite it. The code is stored
        // negated: ENOENT, which is 2 on Linux, is reported as -2.
        const int code = errno;
        return fail(readerError(-code, std::strerror(code)));
    }
    // O_NONBLOCK keeps the open from waiting on a pipe that has no writer. The descriptor serves
    // this check only; outputs get the path and not the descriptor.
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    if (!regular) return fail(readerError(kAVErrorOperationNotAllowed, "Cannot read a file that is not a regular file"));
    return platform::make<AVAssetReader>(asset, path);
}

AVAssetReader::AVAssetReader(std::shared_ptr<AVAsset> asset, std::string path)
    : asset_(std::move(asset)), path_(std::move(path)) {}

CMTimeRange AVAssetReader::timeRange() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return timeRange_;
}

void AVAssetReader::setTimeRange(const CMTimeRange& range) {
    std::lock_guard<std::mutex> lock(mutex_);
    // startReading works on a copy of the range, so a later change could not reach the outputs.
    if (status_ == AVAssetReaderStatus::unknown) timeRange_ = range;
}

bool AVAssetReader::canAddOutput(const std::shared_ptr<AVAssetReaderOutput>& output) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // An output already added here has a live reader_, so adding it twice is refused.
    return output && status_ == AVAssetReaderStatus::unknown && output->reader_.expired();
}

void AVAssetReader::addOutput(const std::shared_ptr<AVAssetReaderOutput>& output) {
    // This runs before the lock is taken because canAddOutput locks the same non-recursive mutex.
    if (!canAddOutput(output)) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // The link back is weak because outputs_ owns the output; a strong one would form a cycle and
    // keep both alive.
    output->reader_ = weakSelf<AVAssetReader>();
    outputs_.push_back(output);
}

std::vector<std::shared_ptr<AVAssetReaderOutput>> AVAssetReader::outputs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return outputs_;
}

bool AVAssetReader::startReading() {
    CMTimeRange range;
    std::vector<std::shared_ptr<AVAssetReaderOutput>> outputs;
    {
        // Copies are taken so that the outputs can start without the lock, leaving status() and
        // cancelReading() free to run meanwhile.
        std::lock_guard<std::mutex> lock(mutex_);
        if (status_ != AVAssetReaderStatus::unknown) return false;
        range = timeRange_;
        outputs = outputs_;
    }
    std::optional<NSError> failure;
    if (outputs.empty()) {
        failure = readerError(kAVErrorOperationNotAllowed, "The reader has no outputs");
    } else if (!range.isValid() || !range.start.isNumeric() || range.start < kCMTimeZero) {
        failure = readerError(kAVErrorOperationNotAllowed, "The time range is not valid");
    }
    for (const auto& output : outputs) {
        if (failure) break;
        failure = output->startReadingFrom(path_, range);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // The status is checked again because the lock was free while outputs started. A cancellation
    // wins even over a failure, which is then not recorded.
    if (status_ != AVAssetReaderStatus::unknown) return false;  // cancelled meanwhile
    if (failure) {
        status_ = AVAssetReaderStatus::failed;
        error_ = failure;
        return false;
    }
    status_ = AVAssetReaderStatus::reading;
    return true;
}

AVAssetReaderStatus AVAssetReader::status() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return status_;
}

std::optional<NSError> AVAssetReader::error() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
}

void AVAssetReader::cancelReading() {
    std::vector<std::shared_ptr<AVAssetReaderOutput>> outputs;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A reader that has completed or failed keeps that status, though its outputs are still
        // told to stop.
        if (status_ == AVAssetReaderStatus::unknown || status_ == AVAssetReaderStatus::reading) {
            status_ = AVAssetReaderStatus::cancelled;
        }
        outputs = outputs_;
    }
    // Called without the lock, since an output that reported back during the stop would block on
    // the same mutex.
    for (const auto& output : outputs) output->stopReading();
}

void AVAssetReader::outputDidComplete() {
    std::lock_guard<std::mutex> lock(mutex_);
    // The first final status stays: reports that arrive after a failure or cancellation change
    // nothing.
    if (status_ != AVAssetReaderStatus::reading) return;
    // With two outputs the first report makes the count 1 and reading goes on; the second makes it
    // 2 and completes. Each output must therefore report its end once.
    if (++completedOutputs_ >= outputs_.size()) status_ = AVAssetReaderStatus::completed;
}

void AVAssetReader::outputDidFail(const NSError& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (status_ != AVAssetReaderStatus::reading) return;
    status_ = AVAssetReaderStatus::failed;
    error_ = error;
}

}  // namespace platform
