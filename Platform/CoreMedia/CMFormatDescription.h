#pragma once
// What the samples of one track are: the media type, a codec subtype and, for audio, the
// stream's basic description. Immutable and shared; a null reference stands for none.
#include <cstdint>
#include <memory>
#include <optional>

#include "Platform/CoreMedia/AudioStreamBasicDescription.h"

namespace platform {

using FourCharCode = uint32_t;
using CMMediaType = FourCharCode;

inline constexpr CMMediaType kCMMediaType_Video = 0x76696465;  // 'vide'
inline constexpr CMMediaType kCMMediaType_Audio = 0x736f756e;  // 'soun'

class CMFormatDescription {
public:
    // A description of another media type; it has no audio stream description.
    static std::shared_ptr<const CMFormatDescription> make(CMMediaType mediaType, FourCharCode mediaSubType);
    // An audio description; the subtype is the stream's format identifier.
    static std::shared_ptr<const CMFormatDescription> makeAudio(const AudioStreamBasicDescription& description);

    CMMediaType mediaType() const { return mediaType_; }
    FourCharCode mediaSubType() const { return mediaSubType_; }
    const std::optional<AudioStreamBasicDescription>& streamBasicDescription() const { return audio_; }

    CMFormatDescription(CMMediaType mediaType, FourCharCode mediaSubType,
                        std::optional<AudioStreamBasicDescription> audio)
        : mediaType_(mediaType), mediaSubType_(mediaSubType), audio_(std::move(audio)) {}

private:
    CMMediaType mediaType_;
    FourCharCode mediaSubType_;
    std::optional<AudioStreamBasicDescription> audio_;
};

using CMFormatDescriptionRef = std::shared_ptr<const CMFormatDescription>;
// On the platform an audio description is a format description of the audio media type.
using CMAudioFormatDescriptionRef = CMFormatDescriptionRef;

CMAudioFormatDescriptionRef CMAudioFormatDescriptionCreate(const AudioStreamBasicDescription& description);
// 0 for none.
CMMediaType CMFormatDescriptionGetMediaType(const CMFormatDescriptionRef& description);
// The stream description of an audio description; null for none and for a description that
// is not audio. Valid while the description lives.
const AudioStreamBasicDescription* CMAudioFormatDescriptionGetStreamBasicDescription(
    const CMAudioFormatDescriptionRef& description);

}  // namespace platform
