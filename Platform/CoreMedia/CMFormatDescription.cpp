/*
 * Builds immutable format descriptions and reads them through functions that accept a null
 * reference. Audio descriptions carry their stream description inside, and the getter returns a
 * pointer into that object instead of a copy.
 */
#include "Platform/CoreMedia/CMFormatDescription.h"

namespace platform {

std::shared_ptr<const CMFormatDescription> CMFormatDescription::make(CMMediaType mediaType,
                                                                     FourCharCode mediaSubType) {
    return std::make_shared<const CMFormatDescription>(mediaType, mediaSubType, std::nullopt);
}

std::shared_ptr<const CMFormatDescription> CMFormatDescription::makeAudio(
    const AudioStreamBasicDescription& description) {
    // The format identifier serves as the subtype as well, so the two agree.
    return std::make_shared<const CMFormatDescription>(kCMMediaType_Audio, description.mFormatID, description);
}

CMAudioFormatDescriptionRef CMAudioFormatDescriptionCreate(const AudioStreamBasicDescription& description) {
    return CMFormatDescription::makeAudio(description);
}

CMMediaType CMFormatDescriptionGetMediaType(const CMFormatDescriptionRef& description) {
    return description ? description->mediaType() : 0;
}

const AudioStreamBasicDescription* CMAudioFormatDescriptionGetStreamBasicDescription(
    const CMAudioFormatDescriptionRef& description) {
    if (!description || description->mediaType() != kCMMediaType_Audio) return nullptr;
    const auto& audio = description->streamBasicDescription();
    // A description built by make() with the audio media type passes the check above but holds no
    // stream description, so it gives null here.
    return audio ? &*audio : nullptr;
}

}  // namespace platform
