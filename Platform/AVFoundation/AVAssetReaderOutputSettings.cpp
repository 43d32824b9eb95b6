/*
 * Defines the one accepted audio output format, interleaved 16-bit little-endian integer PCM, once
 * as a test and once as a ready dictionary. The two functions must change together, or the built
 * settings would fail the test.
 */
#include "Platform/AVFoundation/AVAssetReaderOutputSettings.h"

namespace platform {

bool isSupportedAudioOutputSettings(const AVOutputSettings& settings) {
    // With exactly five entries and five required keys, an extra key such as a sample rate is
    // refused and not silently ignored.
    if (settings.size() != 5) return false;
    auto integer = [&](const char* key) -> std::optional<int64_t> {
        auto found = settings.find(key);
        return found == settings.end() ? std::nullopt : found->second.intValue();
    };
    auto flag = [&](const char* key) -> std::optional<bool> {
        auto found = settings.find(key);
        return found == settings.end() ? std::nullopt : found->second.boolValue();
    };
    // A missing key yields an empty optional, which equals neither 16 nor false, so absent flags
    // are refused too.
    return integer(AVFormatIDKey) == int64_t{kAudioFormatLinearPCM} && integer(AVLinearPCMBitDepthKey) == 16 &&
           flag(AVLinearPCMIsBigEndianKey) == false && flag(AVLinearPCMIsFloatKey) == false &&
           flag(AVLinearPCMIsNonInterleaved) == false;
}

AVOutputSettings linearPCM16OutputSettings() {
    return AVOutputSettings{
        {AVFormatIDKey, RuntimeValue(int64_t{kAudioFormatLinearPCM})},
        {AVLinearPCMBitDepthKey, RuntimeValue(16)},
        {AVLinearPCMIsBigEndianKey, RuntimeValue(false)},
        {AVLinearPCMIsFloatKey, RuntimeValue(false)},
        {AVLinearPCMIsNonInterleaved, RuntimeValue(false)},
    };
}

}  // namespace platform
