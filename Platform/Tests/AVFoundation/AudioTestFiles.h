#pragma once
// Audio files of the AVFoundation tests: the checked-in media clips, and 16-bit PCM WAV files
// written from given samples.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace platform::testing_support {

inline std::string clip(const std::string& name) {
    return std::string(PROJECT_SOURCE_DIR) + "/Base/Vantrel/Tests/Media/" + name;
}

inline void putLittleEndian(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xff));
}

// A 44-byte header and the samples as given.
inline void writeWav(const std::string& path, int channels, int rate, const std::vector<int16_t>& samples) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const auto data = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    putLittleEndian(out, 36 + data, 4);
    out.write("WAVEfmt ", 8);
    putLittleEndian(out, 16, 4);
    putLittleEndian(out, 1, 2);
    putLittleEndian(out, static_cast<uint32_t>(channels), 2);
    putLittleEndian(out, static_cast<uint32_t>(rate), 4);
    putLittleEndian(out, static_cast<uint32_t>(rate * channels * 2), 4);
    putLittleEndian(out, static_cast<uint32_t>(channels * 2), 2);
    putLittleEndian(out, 16, 2);
    out.write("data", 4);
    putLittleEndian(out, data, 4);
    for (int16_t s : samples) putLittleEndian(out, static_cast<uint16_t>(s), 2);
}

}  // namespace platform::testing_support
