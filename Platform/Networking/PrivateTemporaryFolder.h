#pragma once
// The process's own folder for downloads in flight: made with mkdtemp (mode 0700) inside
// the standard temporary folder on first use, made again if it has vanished (tests remove
// their folders), and removed at exit as a best effort. Files in it are created with
// O_EXCL and never through a link.
#include <optional>
#include <string>

#include "Platform/Foundation/URL.h"

namespace platform {

class PrivateTemporaryFolder {
public:
    // The folder, or none when it cannot be made.
    static std::optional<std::string> path();
    static std::optional<URL> url();

    struct CreatedFile {
        int fd;  // open for writing, close-on-exec; the caller closes it
        std::string path;
    };
    // A new empty file with a unique name, mode 0600.
    static std::optional<CreatedFile> createFile(const std::string& prefix);
};

}  // namespace platform
