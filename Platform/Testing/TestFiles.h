#pragma once
// File helpers of the tests: a whole file's bytes, and what is left in the private temporary
// folder after downloads.
#include <string>
#include <vector>

namespace platform::testing_support {

// The file's bytes; empty when it cannot be read.
std::string readFile(const std::string& path);

// Every item left in the private temporary folder, at any depth.
std::vector<std::string> leftoverTemporaryFiles();

}  // namespace platform::testing_support
