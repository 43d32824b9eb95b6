#pragma once
// File-system operations the libraries use, over POSIX and std::filesystem. Nothing throws:
// queries return bool or an optional, operations return no error or an NSError in
// "NSCocoaErrorDomain" whose underlying error carries the errno ("NSPOSIXErrorDomain").
// A path holding a NUL byte, and the empty path, always fail.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/Result.h"

namespace platform {

// Codes of the file errors (the platform's values).
enum NSCocoaFileErrorCode : int64_t {
    NSFileNoSuchFileError = 4,
    NSFileReadUnknownError = 256,
    NSFileReadNoPermissionError = 257,
    NSFileReadNoSuchFileError = 260,
    NSFileWriteUnknownError = 512,
    NSFileWriteNoPermissionError = 513,
    NSFileWriteFileExistsError = 516,
    NSFileWriteOutOfSpaceError = 640,
};

inline constexpr const char* NSPOSIXErrorDomain = "NSPOSIXErrorDomain";

// One item of a folder listing, read with lstat (a link is listed as a link).
struct DirectoryEntry {
    enum class Kind { regularFile, directory, symbolicLink, other };
    std::string name;
    std::string path;
    Kind kind = Kind::other;
    uint64_t size = 0;
    double modificationDate = 0;  // seconds since 1970
    double accessDate = 0;        // seconds since 1970
};

class FileManager {
public:
    // Follow symbolic links (a dangling link does not exist).
    static bool fileExists(const std::string& path);
    static bool isDirectory(const std::string& path);
    static bool isRegularFile(const std::string& path);
    // Does not follow: true for any item, dangling links included.
    static bool itemExists(const std::string& path);
    static bool isSymbolicLink(const std::string& path);

    // Without intermediates the parent must exist and the folder must not; with them an
    // existing folder is success. An existing non-folder item always fails.
    static std::optional<NSError> createDirectory(const std::string& path, bool withIntermediateDirectories);

    // Removes a file, a link (the link itself) or a folder with everything in it. Links met
    // inside are removed as links: nothing outside the folder asked about is touched, even
    // when a folder is swapped for a link while the removal runs.
    static std::optional<NSError> removeItem(const std::string& path);

    // Fails when the destination exists. Across filesystems the item is copied to a
    // temporary sibling of the destination, renamed into place, then the source removed.
    static std::optional<NSError> moveItem(const std::string& from, const std::string& to);
    // Fails when the destination exists. Folders are copied recursively; links stay links.
    static std::optional<NSError> copyItem(const std::string& from, const std::string& to);

    // Every item of the folder except "." and "..", sorted by name.
    static Result<std::vector<DirectoryEntry>> contentsOfDirectory(const std::string& path);

    static Result<std::vector<uint8_t>> contentsAtPath(const std::string& path);
    // Creates or truncates the file in place (a reader may see it partly written).
    static std::optional<NSError> writeData(const std::string& path, std::string_view data);
    // Writes a temporary sibling, flushes it to disk, renames it over `path` and flushes
    // the folder: a reader sees the old bytes or the new ones, never a missing or partial
    // file. On failure the temporary file is removed and `path` is untouched.
    static std::optional<NSError> replaceItemAtomically(const std::string& path, std::string_view data);
    // Puts the file at `source` in place of `path` by one rename (across filesystems: a
    // copy to a flushed temporary sibling first). `path` may exist (a file or link, not a
    // folder); `source` is gone afterwards on success and kept on failure. Durable: the file
    // is flushed before the rename and the folder after it; otherwise neither is.
    static std::optional<NSError> replaceItem(const std::string& path, const std::string& source,
                                              bool durable = true);

    // Tests: the next write (respectively rename) anywhere in this facade fails with
    // `errnoValue`; 0 clears. One-shot.
    enum class FaultPoint { write, rename };
    static void injectFailure(FaultPoint point, int errnoValue);
};

}  // namespace platform
