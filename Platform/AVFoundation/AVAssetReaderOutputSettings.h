#pragma once
// The keys of a reader output's settings. The one set the stand-in decodes to is linear PCM,
// 16 bits, little-endian, integer, interleaved.
#include "Platform/CoreMedia/AudioStreamBasicDescription.h"
#include "Platform/Foundation/RuntimeValue.h"

namespace platform {

inline constexpr const char* AVFormatIDKey = "AVFormatIDKey";
inline constexpr const char* AVLinearPCMBitDepthKey = "AVLinearPCMBitDepthKey";
inline constexpr const char* AVLinearPCMIsBigEndianKey = "AVLinearPCMIsBigEndianKey";
inline constexpr const char* AVLinearPCMIsFloatKey = "AVLinearPCMIsFloatKey";
inline constexpr const char* AVLinearPCMIsNonInterleaved = "AVLinearPCMIsNonInterleaved";

using AVOutputSettings = RuntimeValue::Dictionary;

// Exactly those five keys with format linear PCM, depth 16 and the three flags false.
bool isSupportedAudioOutputSettings(const AVOutputSettings& settings);

// The settings above, as callers usually write them.
AVOutputSettings linearPCM16OutputSettings();

}  // namespace platform
