#pragma once
// How a downloaded file is put at its destination.
namespace platform {

struct DownloadOptions {
    // Replace an existing regular file or link at the destination (otherwise it fails).
    bool removePreviousFile = false;
    // Make the destination's missing parent folders first.
    bool createIntermediateDirectories = false;
};

}  // namespace platform
