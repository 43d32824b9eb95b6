// A 50 MB download on loopback through HTTPClient::download (callbacks on main, the main run
// loop waiting for them) beside the curl command fetching the same body from the same server
// into the same folder: http and https, with and without a progress callback, and with the
// crash-proof placement (fsync of file and folder) or without it. Each pair is run in turns;
// the medians and their ratio are printed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Benchmarks/Support/CurlTiming.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Dispatch/RunLoop.h"
#include "Platform/Networking/HTTPClient.h"
#include "Platform/Testing/LoopbackHTTPServer.h"

namespace {

using namespace platform;

// Serves one in-memory body from a local server and, for each row of a case table, fetches it
// through downloadOnce and then through curl, round after round. downloadOnce pumps the main run
// loop while it waits, so its time includes the delivery of the completion as well as the
// transfer. The times of the first round are dropped and the others go to median, while the
// wake-up and progress counters run over the warm-up too. A failed fetch on either side makes the
// exit code 1.
constexpr size_t kBodySize = 50u << 20;
constexpr int kRounds = 7;

struct Case {
    const char* name;
    bool https;
    bool progress;
    bool durable;
};

// Takes a copy so that sorting leaves the caller's list in run order. Seven values give index 3,
// the true middle; an even count gives the upper of the two middle values. The list must not be
// empty, which main checks before calling.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Seconds from download() to the completion running on main; nothing when it failed.
std::optional<double> downloadOnce(HTTPClient& client, const std::string& url, const std::string& destination,
                                   const Case& c, uint64_t& progressCalls) {
    // Each round starts without a file at the destination, so no round pays for replacing the
    // previous one.
    std::filesystem::remove(destination);
    bool done = false;
    bool ok = false;
    DownloadRequest request;
    request.url = *URL::make(url);
    request.callbackQueue = sharedQueue(DispatchQueue::main());
    request.destination = [&](const URL&, const HTTPResponse&) {
        DownloadDestination chosen{URL::fileURLWithPath(destination, false), {}};
        chosen.options.removePreviousFile = true;
        chosen.options.durable = c.durable;
        return chosen;
    };
    if (c.progress) request.progress = [&](double) { ++progressCalls; };
    request.completion = [&](const DownloadResponse& response) {
        ok = response.result.ok();
        done = true;
    };
    // The clock starts once the request is complete, which keeps building it out of the measured
    // time.
    const auto start = std::chrono::steady_clock::now();
    client.download(std::move(request));
    RunLoop::main().runUntil([&] { return done; }, 120);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (!ok) return std::nullopt;
    return elapsed.count();
}

}  // namespace

int main() {
    LoopbackHTTPServer server;
    if (!server.isRunning()) {
        std::fprintf(stderr, "bench_Net: the loopback server did not start\n");
        return 1;
    }
    server.addBody("/body", std::string(kBodySize, 'x'));
    // The process id keeps two runs at the same time out of each other's files.
    const auto folder = std::filesystem::temp_directory_path() / ("bench-net-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string ours = (folder / "ours.bin").string();
    const std::string theirs = (folder / "curl.bin").string();

    auto client = HTTPClient::make();
    client->setTrustedCertificatesFile(LoopbackHTTPServer::certificateFile());

    const std::vector<Case> cases = {
        {"http", false, false, true},
        {"https", true, false, true},
        {"http, progress", false, true, true},
        {"https, progress", true, true, true},
        {"http, not durable", false, false, false},
        {"https, progress, not durable", true, true, false},
    };
    int failures = 0;
    for (const auto& c : cases) {
        const std::string url = c.https ? server.tlsURL("/body") : server.url("/body");
        std::optional<std::string> certificate;
        if (c.https) certificate = LoopbackHTTPServer::certificateFile();
        std::vector<double> oursTimes, curlTimes;
        uint64_t progressCalls = 0;
        // The loop's counter is never reset here, so each case works with the difference from this
        // starting value.
        const uint64_t wakeUpsBefore = RunLoop::main().wakeUpCount();
        for (int round = 0; round < kRounds + 1; ++round) {  // the first round warms up
            const auto mine = downloadOnce(*client, url, ours, c, progressCalls);
            const auto reference = bench::curlTimeTotal(url, theirs, certificate);
            // One failure ends the case, but timings already collected are still reported below.
            if (!mine || !reference) {
                ++failures;
                break;
            }
            if (round == 0) continue;
            oursTimes.push_back(*mine);
            curlTimes.push_back(*reference);
        }
        // Reached with no timings when the warm-up or the first measured round failed; median
        // could not index an empty list.
        if (oursTimes.empty()) {
            std::printf("net %s: failed\n", c.name);
            continue;
        }
        const double a = median(oursTimes), b = median(curlTimes);
        // The warm-up round also added to both counters, so they are divided by 8, not 7. The
        // division drops the remainder: 20 wake-ups print as 2 each.
        const uint64_t each = kRounds + 1;
        // The temporary string behind c_str() lives until the whole printf call has ended, so the
        // pointer stays valid while it is printed.
        std::printf("net 50 MB download (%s): median ours %.1f ms, curl %.1f ms, ratio %.2f (target <= 1.1); "
                    "%llu main-loop wake-ups%s each\n",
                    c.name, a * 1000, b * 1000, a / b,
                    static_cast<unsigned long long>((RunLoop::main().wakeUpCount() - wakeUpsBefore) / each),
                    c.progress ? (", " + std::to_string(progressCalls / each) + " progress calls").c_str() : "");
    }
    std::filesystem::remove_all(folder);
    return failures == 0 ? 0 : 1;
}
