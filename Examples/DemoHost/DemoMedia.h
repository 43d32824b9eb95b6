#pragma once
// The demo's media, the same on every run: the committed video (12 s, one solid colour per
// second) and GIF (four frames of 0.5 s) found through a path compiled in, and a WAV tone and
// a PNG picture written at run time. A real host would take these from the user's library.
#include <optional>
#include <string>
#include <vector>

namespace demo {

struct DemoMedia {
    static constexpr double kVideoSeconds = 12;
    static constexpr double kGIFSeconds = 2;
    static constexpr double kAudioSeconds = 8;

    std::string videoPath;
    std::string gifPath;
    std::string audioPath;
    std::string imagePath;

    // The committed files and the two written into `folder`; none (with the reason in
    // `error`) when a file is missing or cannot be written.
    static std::optional<DemoMedia> prepare(const std::string& folder, std::string& error);

    // 16-bit mono PCM at 44.1 kHz: a 330 Hz tone that swells and fades over `seconds`.
    static std::vector<char> toneWAV(double seconds);
    // A `width` × `height` PNG drawn with Cairo: a diagonal gradient from `from` to `to`
    // (0xRRGGBB) under a light disc; none when encoding fails.
    static std::optional<std::vector<unsigned char>> drawnPNG(int width, int height, unsigned from, unsigned to);
};

}  // namespace demo
