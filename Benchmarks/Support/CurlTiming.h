#pragma once
// The reference of the download benchmarks: the `curl` command fetching a URL into a file,
// timed by curl itself (`-w '%{time_total}'`), so that starting the command is not counted.
// The command is started directly (no shell), without any proxy, failing on an HTTP error.
#include <optional>
#include <string>

namespace bench {

// curl's own total time in seconds for fetching `url` into `outputFile` (replaced), trusting
// `certificateFile` (PEM) for https when given; none when curl cannot run or fails.
std::optional<double> curlTimeTotal(const std::string& url, const std::string& outputFile,
                                    const std::optional<std::string>& certificateFile = std::nullopt);

}  // namespace bench
