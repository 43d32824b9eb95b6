/*
 * Runs curl as a child process and turns the single number it prints on its standard output into
 * seconds. The argument and environment strings are built first, then the child is spawned with a
 * pipe as its output, the pipe is read to its end, and the child is waited for before the text is
 * parsed. Failures along the way come back as an empty optional.
 */
#include "Benchmarks/Support/CurlTiming.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace bench {

std::optional<double> curlTimeTotal(const std::string& url, const std::string& outputFile,
                                    const std::optional<std::string>& certificateFile) {
    // With no shell in between, the star reaches curl unexpanded. The body goes to the file, so
    // the pipe carries just the time.
    std::vector<std::string> arguments = {"curl",    "--silent",   "--show-error", "--fail", "--noproxy", "*",
                                          "--output", outputFile, "--write-out",  "%{time_total}"};
    if (certificateFile) {
        arguments.push_back("--cacert");
        arguments.push_back(*certificateFile);
    }
    // Ends the options, so a URL that begins with a dash is still taken as a URL.
    arguments.push_back("--");
    arguments.push_back(url);
    std::vector<char*> argv;
    // These pointers lead into the strings, so `arguments` must not grow or change from here on.
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    // curl prints its time in the C locale's number format.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        // LC_ALL outranks LC_NUMERIC, and both are dropped so that the entry added below is the
        // one that counts. With a decimal comma, "1,25" would parse as 1.
        if (variable.rfind("LC_ALL=", 0) != 0 && variable.rfind("LC_NUMERIC=", 0) != 0) environment.push_back(variable);
    }
    environment.push_back("LC_ALL=C");
    std::vector<char*> envp;
    for (auto& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);

    int output[2];
    if (::pipe(output) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addclose(&actions, output[1]);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, "curl", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);

    std::string written;
    char buffer[256];
    for (;;) {
        // End of file arrives once every write end is closed, hence the parent closing its own
        // first. After a failed spawn the loop therefore ends at once.
        const ssize_t count = ::read(output[0], buffer, sizeof buffer);
        if (count > 0) {
            written.append(buffer, static_cast<size_t>(count));
        } else if (count == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(output[0]);
    if (spawned != 0) return std::nullopt;

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    char* end = nullptr;
    const double seconds = std::strtod(written.c_str(), &end);
    // Text without a number and a time of zero both count as no measurement.
    if (end == written.c_str() || seconds <= 0) return std::nullopt;
    return seconds;
}

}  // namespace bench
