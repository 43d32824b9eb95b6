// Composing one frame of an animated GIF: a usual animation beside the worst case for
// frames that restore to previous (many tiny frames on the largest canvas accepted).
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cstdint>
#include <vector>

#include "Platform/ImageIO/CGImageSource.h"

namespace {

int appendTo(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// `frames` frames of `side` × `side` pixels, each in one colour of a two-colour map, at the
// top-left corner of a `width` × `height` canvas, all with `disposal`.
std::vector<uint8_t> animation(int width, int height, int frames, int side, int disposal) {
    std::vector<uint8_t> bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, appendTo, &error);
    GifColorType colours[2] = {{255, 0, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(2, colours);
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, width, height, 1, 0, map);
    std::vector<GifPixelType> row(static_cast<size_t>(side));
    for (int k = 0; k < frames; ++k) {
        GraphicsControlBlock control{disposal, false, 4, NO_TRANSPARENT_COLOR};
        GifByteType extension[4];
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(EGifGCBToExtension(&control, extension)),
                         extension);
        EGifPutImageDesc(gif, 0, 0, side, side, false, nullptr);
        row.assign(row.size(), static_cast<GifPixelType>(k % 2));
        for (int y = 0; y < side; ++y) EGifPutLine(gif, row.data(), side);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return bytes;
}

void composeLastFrame(benchmark::State& state, const std::vector<uint8_t>& bytes) {
    const auto source = platform::CGImageSourceCreateWithData(bytes);
    const int64_t last = platform::CGImageSourceGetCount(source) - 1;
    if (!source || last < 0) {
        state.SkipWithError("the GIF did not parse");
        return;
    }
    for (auto _ : state) {
        auto image = platform::CGImageSourceCreateImageAtIndex(source, last);
        if (!image) state.SkipWithError("no image");
        benchmark::DoNotOptimize(image);
    }
}

// 60 full frames of 480 × 270, each left in place.
void BM_GifUsualAnimationLastFrame(benchmark::State& state) {
    static const auto bytes = animation(480, 270, 60, 270, DISPOSE_DO_NOT);
    composeLastFrame(state, bytes);
}
BENCHMARK(BM_GifUsualAnimationLastFrame)->Unit(benchmark::kMillisecond);

// 1000 frames of one pixel on an 8192 × 8192 canvas, each restoring to previous.
void BM_GifRestoreToPreviousWorstCaseLastFrame(benchmark::State& state) {
    static const auto bytes = animation(8192, 8192, 1000, 1, DISPOSE_PREVIOUS);
    composeLastFrame(state, bytes);
}
BENCHMARK(BM_GifRestoreToPreviousWorstCaseLastFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
