/*
 * Creates sample buffers and wraps their members in functions that give a neutral value or an
 * error for a null reference. Invalidation is the one change of state, and it happens once.
 */
#include "Platform/CoreMedia/CMSampleBuffer.h"

namespace platform {

std::shared_ptr<CMSampleBuffer> CMSampleBuffer::make(CMBlockBufferRef dataBuffer,
                                                     CMFormatDescriptionRef formatDescription,
                                                     CMItemCount numSamples, CMTime presentationTimeStamp) {
    return std::make_shared<CMSampleBuffer>(std::move(dataBuffer), std::move(formatDescription), numSamples,
                                            presentationTimeStamp);
}

OSStatus CMSampleBuffer::invalidate() {
    if (!valid_) return kCMSampleBufferError_Invalidated;
    valid_ = false;
    // Releases only this buffer's reference; the bytes live on while another holder keeps the
    // block buffer. The format, sample count and time stay readable.
    dataBuffer_.reset();
    return 0;
}

CMBlockBufferRef CMSampleBufferGetDataBuffer(const CMSampleBufferRef& buffer) {
    // Returns a shared reference of its own, so a caller that fetched it before invalidation keeps
    // the bytes.
    return buffer ? buffer->dataBuffer() : nullptr;
}

CMFormatDescriptionRef CMSampleBufferGetFormatDescription(const CMSampleBufferRef& buffer) {
    return buffer ? buffer->formatDescription() : nullptr;
}

CMItemCount CMSampleBufferGetNumSamples(const CMSampleBufferRef& buffer) {
    return buffer ? buffer->numSamples() : 0;
}

CMTime CMSampleBufferGetPresentationTimeStamp(const CMSampleBufferRef& buffer) {
    return buffer ? buffer->presentationTimeStamp() : kCMTimeInvalid;
}

bool CMSampleBufferIsValid(const CMSampleBufferRef& buffer) {
    return buffer && buffer->isValid();
}

OSStatus CMSampleBufferInvalidate(const CMSampleBufferRef& buffer) {
    // A null reference gives the block buffer's bad pointer code, distinct from the code for a
    // repeated invalidation.
    return buffer ? buffer->invalidate() : kCMBlockBufferBadPointerParameterErr;
}

}  // namespace platform
