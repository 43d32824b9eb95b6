#pragma once
// Short answers about the app's standard folders, and a clean-up of files not used for a
// number of days that runs at most once a day per folder. Nothing is reported or thrown:
// every failure gives none, false, or nothing deleted.
#include <cstdint>
#include <optional>
#include <string>

namespace dorrik {

class FileSystemHelper {
public:
    // "<folder>/<component>" as an existing folder, made (with its parents) when missing; a
    // non-folder standing at that path is deleted first. None when the standard folder is
    // unknown, the folder cannot be made, or the component is absolute, holds a NUL byte or
    // climbs above the standard folder through "..". An empty component gives the folder.
    static std::optional<std::string> subPathForCacheDirectory(const std::string& pathComponent);
    static std::optional<std::string> subPathForDocumentDirectory(const std::string& pathComponent);
    static std::optional<std::string> subPathForTemporaryDirectory(const std::string& pathComponent);

    // The user's documents folder, or none.
    static std::optional<std::string> pathForDocumentDirectory();

    // Something exists at the path (links followed) and it is a folder.
    static bool isDirectory(const std::string& path);
    // False only for a folder that can be listed and has an entry (hidden ones count);
    // true for missing paths, files and unreadable folders.
    static bool isEmptyDirectory(const std::string& path);

    // Deletes an existing item that is not a folder (a link is deleted itself) when its
    // parent folder allows deleting it; otherwise, or on failure, nothing happens.
    static void removeFileAt(const std::string& path);

    // Deletes the direct entries of `folder` whose last access lies more than `days` × 24 h
    // from now, in either direction; folders go with their contents, links are deleted
    // themselves and never followed. Runs at most once per 24 hours per folder text (as
    // written: "a" and "a/" are two folders); a call within that time does nothing. Days
    // whose age limit does not fit 64 bits delete nothing (too many) or every dated entry
    // (too negative). Access dates depend on the file system's atime policy.
    static void removeFilesIn(const std::string& folder, int64_t notUsedAtLeast);

    FileSystemHelper() = delete;

private:
    static std::optional<std::string> subPathFor(const std::string& base, const std::string& pathComponent);
};

}  // namespace dorrik
