/*
 * Writes each line straight to a file descriptor, with the line feed already in the buffer. A
 * capture, when installed, takes the place of standard output but not of standard error.
 */
#include "Platform/Foundation/Log.h"

#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace platform {
namespace {

std::mutex& captureMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<void(const std::string&)>& capture() {
    static std::function<void(const std::string&)> installed;
    return installed;
}

void writeAll(int fd, const std::string& text) {
    const char* data = text.data();
    size_t left = text.size();
    // A short write moves past the bytes taken and loops; an interrupted call is repeated, and any
    // other error drops the rest silently.
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
}

}  // namespace

void logLine(std::string_view line) {
    std::string text(line);
    {
        std::lock_guard<std::mutex> lock(captureMutex());
        // The capture runs with the mutex held, so it must not call logLine or setLogCapture
        // itself; its text has no line feed.
        if (capture()) {
            capture()(text);
            return;
        }
    }
    text.push_back('\n');
    writeAll(STDOUT_FILENO, text);
}

void logFatalLine(std::string_view line) {
    std::string text(line);
    text.push_back('\n');
    writeAll(STDERR_FILENO, text);
}

void setLogCapture(std::function<void(const std::string&)> installed) {
    std::lock_guard<std::mutex> lock(captureMutex());
    capture() = std::move(installed);
}

}  // namespace platform
