// A 20 MB material fetched from the loopback server three ways, into the same folder:
// through the picker's downloadMaterialPath (from the call to its completion on the main
// thread, the main loop driven), through a bare HTTPClient::download set up as the picker's
// request is (callbacks on main, a progress callback, success codes only, the size cap), and
// by the curl command, timed by curl itself. Prints the picker's throughput against curl's
// (target: at least 0.9) and against the bare client's (the picker should add nothing).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "Benchmarks/Support/CurlTiming.h"
#include "Core/General/EffectMaterialPickerManager.h"
#include "Core/Networking/EffectMaterialAPI.h"
#include "Core/Picker/EffectMaterialPicker.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/RunLoop.h"
#include "Platform/Foundation/StandardFolders.h"
#include "Platform/Networking/HTTPClient.h"
#include "Platform/Testing/LoopbackHTTPServer.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kBodyBytes = 20 * 1000 * 1000;
constexpr const char* kMaterial = "bench/material.bin";
constexpr int kIterations = 12;  // rounds

struct Setup {
    std::string documents;
    std::unique_ptr<platform::LoopbackHTTPServer> server;
    std::string url;  // the material's URL
};
Setup* setup = nullptr;

// Seconds of every download, by way, and whether any download failed.
std::map<std::string, std::vector<double>> timings;
bool failed = false;

void fail(benchmark::State& state, const char* message) {
    failed = true;
    state.SkipWithError(message);
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

bool waitOnMain(const bool& done) { return platform::RunLoop::main().runUntil([&] { return done; }, 120); }

// Each download starts with nothing left to write back: curl does not sync its file, and
// otherwise the next one to sync would pay for it.
void writeBackEverything() { ::sync(); }

using Seconds = std::optional<double>;

// One download of the material each way, timed; none when it failed.
Seconds pickerDownloadOnce() {
    auto manager = brisquel::EffectMaterialPickerManager::shared();
    manager->handleMemoryWarning();  // no memory-cache hit helps
    bool done = false, ok = false;
    const auto start = std::chrono::steady_clock::now();
    manager->downloadMaterialPath(
        kMaterial, [](float fraction) { benchmark::DoNotOptimize(fraction); },
        [&](const platform::Result<platform::URL>& result) {
            ok = result.ok();
            done = true;
        });
    if (!waitOnMain(done) || !ok) return std::nullopt;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Seconds bareDownloadOnce() {
    bool done = false, ok = false;
    platform::DownloadRequest request;
    request.url = *platform::URL::make(setup->url);
    request.destination = brisquel::EffectMaterialAPI::makeDestinationPath(
        platform::URL::fileURLWithPath(setup->documents + "/EffectMaterial/bench/bare.bin"));
    request.progress = [](double fraction) { benchmark::DoNotOptimize(fraction); };
    request.callbackQueue = platform::sharedQueue(platform::DispatchQueue::main());
    request.validation = platform::ValidationType::successCodes;
    request.maximumBodySize = brisquel::EffectMaterialAPI::kMaximumMaterialBytes;
    request.completion = [&](const platform::DownloadResponse& response) {
        ok = response.result.ok();
        done = true;
    };
    const auto start = std::chrono::steady_clock::now();
    platform::HTTPClient::shared()->download(std::move(request));
    if (!waitOnMain(done) || !ok) return std::nullopt;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Seconds curlOnce() {
    const std::string output = setup->documents + "/EffectMaterial/bench/curl.bin";
    auto seconds = bench::curlTimeTotal(setup->url, output);
    std::error_code error;
    if (!seconds || fs::file_size(output, error) != kBodyBytes) return std::nullopt;
    return seconds;
}

// Every iteration is one round of the three downloads, in an order that rotates from round
// to round, so that none of them always follows another (the machine's write-back of the
// previous file, caches). The iteration's time is the picker's; the bare client's and
// curl's stand beside it as counters (milliseconds per download).
void BM_MaterialDownloadRound(benchmark::State& state) {
    struct Way {
        const char* name;
        Seconds (*once)();
    };
    const Way ways[] = {{"picker", pickerDownloadOnce}, {"bare", bareDownloadOnce}, {"curl", curlOnce}};
    size_t round = 0;
    double bareTotal = 0, curlTotal = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < std::size(ways); ++i) {
            const Way& way = ways[(round + i) % std::size(ways)];
            writeBackEverything();
            const Seconds seconds = way.once();
            if (!seconds) {
                fail(state, (std::string(way.name) + " download failed").c_str());
                return;
            }
            timings[way.name].push_back(*seconds);
            if (way.name == std::string("picker")) state.SetIterationTime(*seconds);
            if (way.name == std::string("bare")) bareTotal += *seconds;
            if (way.name == std::string("curl")) curlTotal += *seconds;
        }
        ++round;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodyBytes));
    const double rounds = static_cast<double>(state.iterations());
    state.counters["bare_client_ms"] = bareTotal / rounds * 1e3;
    state.counters["curl_ms"] = curlTotal / rounds * 1e3;
}

BENCHMARK(BM_MaterialDownloadRound)->Iterations(kIterations)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    platform::RunLoop::main().bindToCurrentThread();
    std::string folder = platform::StandardFolders::temporary() + "/material-download-bench-XXXXXX";
    if (!::mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    Setup local;
    local.documents = folder + "/Documents";
    fs::create_directories(local.documents + "/EffectMaterial/bench");
    platform::StandardFolders::setDocuments(local.documents);
    local.server = std::make_unique<platform::LoopbackHTTPServer>();
    if (!local.server->isRunning()) {
        std::fprintf(stderr, "the loopback server did not start\n");
        return 1;
    }
    std::string body(kBodyBytes, '\0');
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>((i * 131) >> 7);
    local.server->addBody(std::string("/olvex/") + kMaterial, std::move(body));
    local.url = local.server->url(std::string("/olvex/") + kMaterial);
    brisquel::EffectMaterialPicker::applyGlobleConfig(
        *brisquel::EffectMaterialPickerConfig::createBaseUrl(local.server->url("/olvex"), "EffectMaterial", true));
    setup = &local;
    auto cleanUp = [&] {
        local.server->stop();
        setup = nullptr;
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    };

    // One untimed round first: connections, files and caches as they are in every later one.
    if (!pickerDownloadOnce() || !bareDownloadOnce() || !curlOnce()) {
        std::fprintf(stderr, "a warm-up download failed\n");
        cleanUp();
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        cleanUp();
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double curl = median(timings["curl"]), bare = median(timings["bare"]), picker = median(timings["picker"]);
    if (curl > 0 && bare > 0 && picker > 0) {
        const double mb = kBodyBytes / 1e6;
        std::printf("material download, %.0f MB, medians: picker %.1f ms (%.0f MB/s), bare client %.1f ms (%.0f MB/s), "
                    "curl %.1f ms (%.0f MB/s)\n",
                    mb, picker * 1e3, mb / picker, bare * 1e3, mb / bare, curl * 1e3, mb / curl);
        std::printf("picker throughput / curl's: %.2f (target at least 0.90)\n", curl / picker);
        std::printf("picker throughput / bare client's: %.2f\n", bare / picker);
    }
    cleanUp();
    return failed ? 1 : 0;
}
