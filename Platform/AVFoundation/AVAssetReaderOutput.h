#pragma once
// What an asset reader hands its samples out through: each output of a reader delivers
// the next sample buffer until the end of the reader's time range or a failure, after
// which it gives none and the reader's status says which.
#include <memory>
#include <optional>
#include <string>

#include "Platform/CoreMedia/CMSampleBuffer.h"
#include "Platform/CoreMedia/CMTimeRange.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSObject.h"

namespace platform {

class AVAssetReader;

class AVAssetReaderOutput : public NSObject {
public:
    // Whether buffers are copies the caller may change; ours are never shared either way.
    bool alwaysCopiesSampleData = true;

    // The next buffer of the reader's range; none when the reader is not reading, at the
    // end (status completed) and on failure (status failed). Thread-safe against
    // cancelReading.
    virtual CMSampleBufferRef copyNextSampleBuffer() = 0;

    std::string className() const override { return "AVAssetReaderOutput"; }

protected:
    friend class AVAssetReader;
    // Called by startReading: prepares reading the file at `path` within `range`, or says
    // why it cannot.
    virtual std::optional<NSError> startReadingFrom(const std::string& path, const CMTimeRange& range) = 0;
    // Called by cancelReading: stops and lets go of the file.
    virtual void stopReading() = 0;

    std::weak_ptr<AVAssetReader> reader_;
};

}  // namespace platform
