#pragma once
// How a downloaded file is put at its destination.
namespace platform {

struct DownloadOptions {
    // Replace an existing regular file or link at the destination (otherwise it fails).
    bool removePreviousFile = false;
    // Make the destination's missing parent folders first.
    bool createIntermediateDirectories = false;
    // Flush the file to disk before the rename and the folder after it, so the new file
    // survives a crash that follows; a file that can simply be fetched again may skip it.
    bool durable = true;
};

}  // namespace platform
