#pragma once
// A harness's scratch folder under the temporary folder, made once per process and removed
// with everything in it when the process exits.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "Fuzz/FuzzCheck.h"

class TempFolder {
public:
    explicit TempFolder(const std::string& prefix) {
        path_ = std::filesystem::temp_directory_path().string() + "/" + prefix + "-XXXXXX";
        FUZZ_CHECK(mkdtemp(path_.data()) != nullptr);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};
