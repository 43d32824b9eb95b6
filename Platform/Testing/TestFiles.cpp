/*
 * Reads a whole file into a string and walks the private temporary folder for files still lying
 * there.
 */
#include "Platform/Testing/TestFiles.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Platform/Networking/PrivateTemporaryFolder.h"

namespace platform::testing_support {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> leftoverTemporaryFiles() {
    std::vector<std::string> files;
    auto folder = PrivateTemporaryFolder::path();
    // Without a folder there is nothing to list, so the result is empty.
    if (!folder) return files;
    std::error_code error;
    // The error_code overloads end the walk on a failure, keeping what was found so far.
    for (auto it = std::filesystem::recursive_directory_iterator(*folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_directory()) files.push_back(it->path().string());
    }
    return files;
}

}  // namespace platform::testing_support
