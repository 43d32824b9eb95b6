#pragma once
// Plain log lines on standard output: one write per line, so lines from several threads
// never interleave. Tests can capture what is written.
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Writes `line` followed by a line feed in one write to standard output
// (or to the installed capture).
void logLine(std::string_view line);

// Writes a fatal message as one line to standard error.
void logFatalLine(std::string_view line);

// Tests: while a capture is installed, lines go to it instead of standard output.
// Passing an empty function removes it.
void setLogCapture(std::function<void(const std::string&)> capture);

}  // namespace platform
