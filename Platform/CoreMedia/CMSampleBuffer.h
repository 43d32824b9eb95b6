#pragma once
// One chunk of media samples as a reader hands it out: the bytes in a block buffer, what
// they are, how many samples and when the first is presented. Invalidating a buffer drops
// its bytes; it then gives no data buffer.
#include <cstdint>
#include <memory>

#include "Platform/CoreMedia/CMBlockBuffer.h"
#include "Platform/CoreMedia/CMFormatDescription.h"
#include "Platform/CoreMedia/CMTime.h"

namespace platform {

using CMItemCount = int64_t;

inline constexpr OSStatus kCMSampleBufferError_Invalidated = -12744;

class CMSampleBuffer {
public:
    static std::shared_ptr<CMSampleBuffer> make(CMBlockBufferRef dataBuffer, CMFormatDescriptionRef formatDescription,
                                                CMItemCount numSamples, CMTime presentationTimeStamp);

    CMSampleBuffer(CMBlockBufferRef dataBuffer, CMFormatDescriptionRef formatDescription, CMItemCount numSamples,
                   CMTime presentationTimeStamp)
        : dataBuffer_(std::move(dataBuffer)), formatDescription_(std::move(formatDescription)),
          numSamples_(numSamples), presentationTimeStamp_(presentationTimeStamp) {}

    const CMBlockBufferRef& dataBuffer() const { return dataBuffer_; }
    const CMFormatDescriptionRef& formatDescription() const { return formatDescription_; }
    CMItemCount numSamples() const { return numSamples_; }
    CMTime presentationTimeStamp() const { return presentationTimeStamp_; }
    bool isValid() const { return valid_; }
    OSStatus invalidate();

private:
    CMBlockBufferRef dataBuffer_;
    CMFormatDescriptionRef formatDescription_;
    CMItemCount numSamples_;
    CMTime presentationTimeStamp_;
    bool valid_ = true;
};

using CMSampleBufferRef = std::shared_ptr<CMSampleBuffer>;

// Null for none and after invalidation.
CMBlockBufferRef CMSampleBufferGetDataBuffer(const CMSampleBufferRef& buffer);
CMFormatDescriptionRef CMSampleBufferGetFormatDescription(const CMSampleBufferRef& buffer);
// Audio: the number of frames. 0 for none.
CMItemCount CMSampleBufferGetNumSamples(const CMSampleBufferRef& buffer);
// Invalid for none.
CMTime CMSampleBufferGetPresentationTimeStamp(const CMSampleBufferRef& buffer);
bool CMSampleBufferIsValid(const CMSampleBufferRef& buffer);
// Drops the bytes; a second call gives kCMSampleBufferError_Invalidated.
OSStatus CMSampleBufferInvalidate(const CMSampleBufferRef& buffer);

}  // namespace platform
