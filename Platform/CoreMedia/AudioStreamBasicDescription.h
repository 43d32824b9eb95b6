#pragma once
// The description of an audio stream's samples: rate, channels and how one frame of
// samples is laid out.
#include <cstdint>

namespace platform {

using AudioFormatID = uint32_t;
using AudioFormatFlags = uint32_t;

inline constexpr AudioFormatID kAudioFormatLinearPCM = 0x6c70636d;  // 'lpcm'

inline constexpr AudioFormatFlags kAudioFormatFlagIsFloat = 1u << 0;
inline constexpr AudioFormatFlags kAudioFormatFlagIsBigEndian = 1u << 1;
inline constexpr AudioFormatFlags kAudioFormatFlagIsSignedInteger = 1u << 2;
inline constexpr AudioFormatFlags kAudioFormatFlagIsPacked = 1u << 3;
inline constexpr AudioFormatFlags kAudioFormatFlagIsNonInterleaved = 1u << 5;

struct AudioStreamBasicDescription {
    double mSampleRate = 0;          // frames per second
    AudioFormatID mFormatID = 0;     // kAudioFormatLinearPCM for decoded samples, else the codec's
    AudioFormatFlags mFormatFlags = 0;
    uint32_t mBytesPerPacket = 0;    // 0 when packets vary (compressed formats)
    uint32_t mFramesPerPacket = 0;
    uint32_t mBytesPerFrame = 0;
    uint32_t mChannelsPerFrame = 0;
    uint32_t mBitsPerChannel = 0;

    bool operator==(const AudioStreamBasicDescription&) const = default;
};

}  // namespace platform
