// Thumbnail throughput and the memory-cache paths of the thumbnail pipeline.
//
//   bench_Media                      the Google benchmarks below
//   bench_Media thumbs CLIP [N STEP BOX]
//                                    cuts N thumbnails STEP seconds apart into a BOX square
//                                    (tolerance 0 before, 1 s after, one decoding thread)
//                                    through the generator registry and a video provider,
//                                    the way a strip asks; Benchmarks/compare-media times it
//   bench_Media waveform AUDIO       loads AUDIO as a music item's waveform (from loadFrom to
//                                    the completion on main) and prints the time, the sample
//                                    bytes and the peak resident memory; compare-media times it
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/AVFoundation/AVAssetImageGenerator.h"
#include "Platform/AVFoundation/AVURLAsset.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/RunLoop.h"

// The library's pipeline is measured when this binary links it (its headers are then found).
#if __has_include("Core/Tool/ThumbnailProvider/EffectCacheThumbnailProvider.h")
#define MEDIA_BENCH_WITH_PIPELINE 1
#include "Core/Tool/ThumbnailProvider/EffectCacheThumbnailProvider.h"
#include "Core/Tool/ThumbnailProvider/EffectVideoThumbnailProvider.h"
#endif
#if __has_include("Core/CustomView/EffecMusic/EffectAudioWaveformResource.h")
#define MEDIA_BENCH_WITH_WAVEFORM 1
#include "Core/CustomView/EffecMusic/EffectAudioWaveformResource.h"
#endif

namespace {

using platform::CMTime;
using platform::NSValue;

// The committed clips, found from this source file's place in the tree.
std::string committedClip(const char* name) {
    const std::string source = __FILE__;
    return source.substr(0, source.rfind("/Benchmarks/")) + "/Base/Vantrel/Tests/Media/" + name;
}

std::vector<NSValue> spacedTimes(int count, double step) {
    std::vector<NSValue> times;
    for (int i = 0; i < count; ++i) times.emplace_back(platform::CMTimeMakeWithSeconds(i * step, 1000));
    return times;
}

// Runs one batch through a platform generator and waits for every answer.
int generateDirectly(const std::string& path, int count, double step, double box) {
    auto generator = platform::AVAssetImageGenerator::make(platform::AVURLAsset::make(platform::URL::fileURLWithPath(path)));
    generator->setRequestedTimeToleranceBefore(platform::CMTimeMake(0, 1000));
    generator->setRequestedTimeToleranceAfter(platform::CMTimeMake(1000, 1000));
    generator->setMaximumSize({box, box});
    generator->setAppliesPreferredTrackTransform(true);
    std::mutex mutex;
    std::condition_variable done;
    int answered = 0, images = 0;
    generator->generateCGImagesAsynchronouslyForTimes(
        spacedTimes(count, step), [&](CMTime, std::optional<platform::CGImage> image, CMTime,
                                      platform::AVAssetImageGeneratorResult, std::optional<platform::NSError>) {
            std::lock_guard<std::mutex> lock(mutex);
            ++answered;
            if (image) ++images;
            done.notify_all();
        });
    std::unique_lock<std::mutex> lock(mutex);
    done.wait(lock, [&] { return answered == count; });
    return images;
}

#ifdef MEDIA_BENCH_WITH_PIPELINE
// The strip's road: registry, video provider, answers on the main run loop.
int generateThroughPipeline(const std::string& path, int count, double step, double box) {
    auto registry = vantrel::EffectAssetImageGenerator::make(platform::DispatchQueue::make("bench.providerQueue"));
    auto provider = vantrel::EffectVideoThumbnailProvider::make(
        platform::AVURLAsset::make(platform::URL::fileURLWithPath(path)), registry);
    int answered = 0, images = 0;
    provider->fetchThumbnailsFor(spacedTimes(count, step), {box, box},
                                 [&](const CMTime&, std::shared_ptr<const platform::UIImage> image) {
                                     ++answered;
                                     if (image) ++images;
                                 });
    platform::RunLoop::main().runUntil([&] { return answered == count; }, 3600);
    return images;
}
#endif

int runThumbs(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s thumbs CLIP [COUNT STEP BOX]\n", argv[0]);
        return 2;
    }
    const int count = argc > 3 ? std::atoi(argv[3]) : 120;
    const double step = argc > 4 ? std::atof(argv[4]) : 0.25;
    const double box = argc > 5 ? std::atof(argv[5]) : 256;
#ifdef MEDIA_BENCH_WITH_PIPELINE
    const int images = generateThroughPipeline(argv[2], count, step, box);
#else
    const int images = generateDirectly(argv[2], count, step, box);
#endif
    std::printf("%d of %d thumbnails\n", images, count);
    return images == count ? 0 : 1;
}

#ifdef MEDIA_BENCH_WITH_WAVEFORM
// One waveform load, as a music item starts it on main, until its completion runs there.
int runWaveform(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s waveform AUDIO\n", argv[0]);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    std::shared_ptr<vantrel::EffectAudioWaveformResource> resource;
    bool done = false;
    vantrel::EffectAudioWaveformResource::loadFrom(platform::URL::fileURLWithPath(argv[2], false),
                                                   [&](vantrel::EffectAudioWaveformResource::ResourceResult result) {
                                                       if (result.ok()) resource = result.value();
                                                       done = true;
                                                   });
    platform::RunLoop::main().runUntil([&] { return done; }, 3600);
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const vantrel::EffectAudioWaveformSamplesInfo* info =
        resource && resource->samplesInfo() ? &*resource->samplesInfo() : nullptr;
    std::printf("waveform load %.1f ms, %zu sample bytes, %lld channels, peak resident memory %.1f MB\n",
                elapsed.count(), info ? info->buffer.size() : size_t{0}, info ? static_cast<long long>(info->channels) : 0LL,
                static_cast<double>(usage.ru_maxrss) / 1024.0);
    return info && !info->buffer.empty() ? 0 : 1;
}
#endif

void BM_GeneratorBatch(benchmark::State& state) {
    const std::string clip = committedClip("v10s_gray.mp4");
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(generateDirectly(clip, count, 0.25, 256));
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_GeneratorBatch)->Arg(40)->Unit(benchmark::kMillisecond);

#ifdef MEDIA_BENCH_WITH_PIPELINE
std::shared_ptr<const platform::UIImage> tinyImage() {
    const uint8_t pixel[4] = {1, 2, 3, 255};
    return platform::UIImage::make(*platform::CGImage::makeWithRGBAPixels(1, 1, pixel), 1);
}

// Hits answered inside the fetch call, on the main thread.
void BM_CacheHits(benchmark::State& state) {
    platform::RunLoop::main().bindToCurrentThread();
    struct NoLeaf : platform::NSObject, vantrel::EffectThumbnailProviderProtocol {
        platform::URL assetURL() const override { return platform::URL::fileURLWithPath("/bench.mp4"); }
        void cancelAllFetchRequests() override {}
        void fetchThumbnailsFor(const std::vector<NSValue>&, platform::CGSize, vantrel::EffectThumbnailCompletion) override {}
    };
    auto provider = vantrel::EffectCacheThumbnailProvider::make(platform::make<NoLeaf>(),
                                                                platform::DispatchQueue::make("bench.cache"));
    const int count = static_cast<int>(state.range(0));
    auto image = tinyImage();
    const auto times = spacedTimes(count, 0.25);
    for (const auto& t : times) provider->thumbnailCache->setObjectForKey(image, *vantrel::EffectCacheThumbnailProvider::keyForTime(t.timeValue()), 1);
    int answered = 0;
    for (auto _ : state)
        provider->fetchThumbnailsFor(times, {256, 256}, [&](const CMTime&, std::shared_ptr<const platform::UIImage>) { ++answered; });
    benchmark::DoNotOptimize(answered);
}
BENCHMARK(BM_CacheHits)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);

// The placeholder search over a cache's keys.
void BM_PlaceholderSearch(benchmark::State& state) {
    std::vector<std::string> keys;
    for (int64_t i = 0; i < state.range(0); ++i) keys.push_back(std::to_string(i * 250));
    for (auto _ : state)
        benchmark::DoNotOptimize(vantrel::EffectCacheThumbnailProvider::closestTimeTime("123457", keys, INT64_MAX));
}
BENCHMARK(BM_PlaceholderSearch)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "thumbs") == 0) {
        platform::RunLoop::main().bindToCurrentThread();
        return runThumbs(argc, argv);
    }
#ifdef MEDIA_BENCH_WITH_WAVEFORM
    if (argc > 1 && std::strcmp(argv[1], "waveform") == 0) {
        platform::RunLoop::main().bindToCurrentThread();
        return runWaveform(argc, argv);
    }
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
