/*
 * Supplies the files the demo's project is built from: two are looked up in a directory fixed at
 * compile time, two are generated in memory and written to the caller's folder. prepare() checks
 * the looked-up files first, so nothing is written when one is missing, and stops at the first
 * failure with the reason in error. toneWAV() and drawnPNG() only build bytes; writeFile() puts
 * them on disk.
 */
#include "DemoMedia.h"

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "Platform/CoreGraphics/CGImage.h"

namespace demo {

namespace {

template <typename Bytes>
bool writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in its fail state, so this one test also covers a path that
    // could not be opened.
    return static_cast<bool>(out);
}

// Appends the lowest byte first, as WAV requires: 44100 is 0xAC44, so four bytes come out as 44 AC
// 00 00.
void putLE(std::vector<char>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

}  // namespace

std::vector<char> DemoMedia::toneWAV(double seconds) {
    constexpr uint32_t rate = 44100;
    // A fraction of a frame is cut off. Eight seconds give 352800 frames, or 705600 bytes of
    // samples after the 44-byte header.
    const auto frames = static_cast<uint32_t>(seconds * rate);
    std::vector<char> out;
    out.reserve(44 + frames * 2);
    const std::string riff = "RIFF", wave = "WAVEfmt ", data = "data";
    out.insert(out.end(), riff.begin(), riff.end());
    // The RIFF size counts only what follows it: 36 more header bytes plus the samples, 705636 for
    // eight seconds.
    putLE(out, 36 + frames * 2, 4);
    out.insert(out.end(), wave.begin(), wave.end());
    putLE(out, 16, 4);        // format chunk size
    putLE(out, 1, 2);         // PCM
    putLE(out, 1, 2);         // mono
    putLE(out, rate, 4);
    putLE(out, rate * 2, 4);  // bytes per second
    putLE(out, 2, 2);         // block align
    putLE(out, 16, 2);        // bits per sample
    out.insert(out.end(), data.begin(), data.end());
    putLE(out, frames * 2, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        // Half a sine wave over the whole length: 0 at both ends and 1 in the middle, so the tone
        // starts and stops without a click. The 0.8 below keeps the peak near 26214, inside the
        // 16-bit range.
        const double envelope = std::sin(std::numbers::pi * t / seconds);
        const double sample = 0.8 * envelope * envelope * std::sin(2 * std::numbers::pi * 330 * t);
        // The step through int16_t and uint16_t keeps a negative sample's two's complement bits
        // for putLE().
        putLE(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(sample * 32767))), 2);
    }
    return out;
}

std::optional<std::vector<unsigned char>> DemoMedia::drawnPNG(int width, int height, unsigned from, unsigned to) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    // Picks one byte of a 0xRRGGBB colour and scales it to Cairo's 0 to 1 range: 0x3050d0 shifted
    // by 16 gives 0x30, about 0.188.
    auto channel = [](unsigned colour, int shift) { return ((colour >> shift) & 0xff) / 255.0; };
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, width, height);
    cairo_pattern_add_color_stop_rgb(gradient, 0, channel(from, 16), channel(from, 8), channel(from, 0));
    cairo_pattern_add_color_stop_rgb(gradient, 1, channel(to, 16), channel(to, 8), channel(to, 0));
    cairo_set_source(cr, gradient);
    cairo_paint(cr);
    cairo_pattern_destroy(gradient);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
    cairo_arc(cr, width / 2.0, height / 2.0, std::min(width, height) / 4.0, 0, 2 * std::numbers::pi);
    cairo_fill(cr);
    cairo_destroy(cr);
    // Cairo may hold back drawing; the flush completes it before the pixels are read.
    cairo_surface_flush(surface);
    auto image = platform::CGImage::makeByAdoptingSurface(surface);
    if (!image) return std::nullopt;
    auto png = image->pngData();
    if (!png) return std::nullopt;
    return std::vector<unsigned char>(png->begin(), png->end());
}

std::optional<DemoMedia> DemoMedia::prepare(const std::string& folder, std::string& error) {
    DemoMedia media;
    media.videoPath = std::string(DEMO_MEDIA_DIR) + "/demo.mp4";
    media.gifPath = std::string(DEMO_MEDIA_DIR) + "/demo.gif";
    for (const auto& path : {media.videoPath, media.gifPath}) {
        if (!std::filesystem::is_regular_file(path)) {
            error = "missing media file " + path;
            return std::nullopt;
        }
    }
    media.audioPath = folder + "/tone.wav";
    media.imagePath = folder + "/picture.png";
    if (!writeFile(media.audioPath, toneWAV(kAudioSeconds))) {
        error = "could not write " + media.audioPath;
        return std::nullopt;
    }
    auto png = drawnPNG(96, 96, 0x3050d0, 0xe0a030);
    // The order of the test matters: png is dereferenced only when encoding gave a result.
    if (!png || !writeFile(media.imagePath, *png)) {
        error = "could not write " + media.imagePath;
        return std::nullopt;
    }
    return media;
}

}  // namespace demo
