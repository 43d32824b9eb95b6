/*
 * Resolves folders below the app's standard locations, creating them on demand, and deletes single
 * files or entries that have gone unused. The sub-folder calls share one path: look up the base,
 * normalise the component, join the two and make sure a folder stands there. The clean-up first
 * claims its daily run in a process-wide record guarded by a serial queue, and only then lists the
 * folder and deletes. That record lives in memory, so a restarted process may clean the same
 * folder again.
 */
#include "Core/Helper/FileSystemHelper.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/StandardFolders.h"

namespace dorrik {
namespace {

using platform::DispatchQueue;
using platform::FileManager;

constexpr double kSecondsPerDay = 86400;

// The clean-up's daily record: folder text -> when its last clean-up started. Touched only
// inside synchronous blocks on the serial queue.
struct CleanupState {
    std::shared_ptr<DispatchQueue> queue = DispatchQueue::make("file.cleanup.queue");
    std::map<std::string, double> lastRunTimeMap;
};

CleanupState& cleanupState() {
    // The state is created on first use and never destroyed, so calls made while the process is
    // shutting down still find it valid.
    static auto* state = new CleanupState();
    return *state;
}

std::optional<std::string> nonEmpty(std::string path) {
    if (path.empty()) return std::nullopt;
    return path;
}

// The component as a relative path with "." and empty steps dropped and ".." applied;
// none when it is absolute, holds a NUL byte or climbs above its start.
std::optional<std::string> normalizedComponent(const std::string& component) {
    // The C file calls stop at a NUL byte and would act on a shorter path than the one checked
    // here.
    if (component.find('\0') != std::string::npos) return std::nullopt;
    if (!component.empty() && component.front() == '/') return std::nullopt;
    std::vector<std::string> steps;
    size_t start = 0;
    // Using <= gives the text after the last slash its own pass, even when it is empty.
    // "a//./b/../c" yields the steps a, b, then a again after "..", then c, and joins to "a/c".
    while (start <= component.size()) {
        size_t end = component.find('/', start);
        if (end == std::string::npos) end = component.size();
        std::string step = component.substr(start, end - start);
        if (step == "..") {
            // Depth is checked at every step, so "../a" is refused at once and "a/../../b" at its
            // second "..".
            if (steps.empty()) return std::nullopt;
            steps.pop_back();
        } else if (!step.empty() && step != ".") {
            steps.push_back(std::move(step));
        }
        start = end + 1;
    }
    std::string joined;
    for (const auto& step : steps) {
        if (!joined.empty()) joined += '/';
        joined += step;
    }
    return joined;
}

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Works on the text alone: "/tmp/a/" gives "/tmp", "/a" gives "/" and a bare "a" gives ".".
std::string parentFolder(const std::string& path) {
    std::string trimmed = withoutTrailingSlashes(path);
    size_t slash = trimmed.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return trimmed.substr(0, slash);
}

// The platform's deletability rule: write and search permission on the parent folder and,
// in a sticky folder, ownership of the item or of the folder (or being root).
bool isDeletableFile(const std::string& path) {
    // Deleting a name changes the folder that holds it, so the parent's permissions count and not
    // the item's own.
    const std::string parent = parentFolder(path);
    if (::access(parent.c_str(), W_OK | X_OK) != 0) return false;
    struct stat parentInfo {};
    if (::stat(parent.c_str(), &parentInfo) != 0) return false;
    if ((parentInfo.st_mode & S_ISVTX) == 0) return true;
    const uid_t user = ::geteuid();
    if (user == 0 || user == parentInfo.st_uid) return true;
    struct stat itemInfo {};
    // lstat reads the owner of a link itself rather than of its target, since the link is what
    // would be removed.
    if (::lstat(path.c_str(), &itemInfo) != 0) return false;
    return itemInfo.st_uid == user;
}

}  // namespace

std::optional<std::string> FileSystemHelper::subPathForCacheDirectory(const std::string& pathComponent) {
    auto base = nonEmpty(platform::StandardFolders::caches());
    if (!base) return std::nullopt;
    return subPathFor(*base, pathComponent);
}

std::optional<std::string> FileSystemHelper::subPathForDocumentDirectory(const std::string& pathComponent) {
    auto base = pathForDocumentDirectory();
    if (!base) return std::nullopt;
    return subPathFor(*base, pathComponent);
}

std::optional<std::string> FileSystemHelper::subPathForTemporaryDirectory(const std::string& pathComponent) {
    auto base = nonEmpty(platform::StandardFolders::temporary());
    if (!base) return std::nullopt;
    return subPathFor(*base, pathComponent);
}

std::optional<std::string> FileSystemHelper::pathForDocumentDirectory() {
    return nonEmpty(platform::StandardFolders::documents());
}

std::optional<std::string> FileSystemHelper::subPathFor(const std::string& base, const std::string& pathComponent) {
    if (base.find('\0') != std::string::npos) return std::nullopt;
    auto relative = normalizedComponent(pathComponent);
    if (!relative) return std::nullopt;
    std::string path = withoutTrailingSlashes(base);
    // The root already ends in a slash, so "/" and "a" join to "/a" without doubling it.
    if (!relative->empty()) path += (path == "/" ? "" : "/") + *relative;

    // An existing folder returns here without a trip through the queue.
    if (FileManager::isDirectory(path)) return path;
    bool made = false;
    // The call blocks until the closure is done, which keeps the references it captures valid and
    // sets `made` before it is read.
    DispatchQueue::global().sync([&] {
        if (FileManager::itemExists(path) && !FileManager::isDirectory(path)) (void)FileManager::removeItem(path);
        (void)FileManager::createDirectory(path, true);
        // Also a success when another caller made the folder meanwhile.
        made = FileManager::isDirectory(path);
    });
    if (!made) return std::nullopt;
    return path;
}

bool FileSystemHelper::isDirectory(const std::string& path) { return FileManager::isDirectory(path); }

bool FileSystemHelper::isEmptyDirectory(const std::string& path) {
    auto listing = FileManager::contentsOfDirectory(path);
    if (!listing.ok()) return true;
    return listing.value().empty();
}

void FileSystemHelper::removeFileAt(const std::string& path) {
    if (!FileManager::fileExists(path) || FileManager::isDirectory(path)) return;
    if (!isDeletableFile(path)) return;
    (void)FileManager::removeItem(path);
}

void FileSystemHelper::removeFilesIn(const std::string& folder, int64_t notUsedAtLeast) {
    if (folder.empty()) return;

    auto& state = cleanupState();
    bool shouldRun = false;
    // Test and update share one block on the serial queue, so of two simultaneous callers only one
    // gets the run. The deletion itself happens outside, and slow file work does not hold up other
    // folders.
    state.queue->sync([&] {
        const double now = platform::Date::now().secondsSince1970;
        auto found = state.lastRunTimeMap.find(folder);
        // The absolute difference matters when the clock is set back: a record lying two days in
        // the future allows a run instead of blocking the folder until then.
        if (found != state.lastRunTimeMap.end() && std::fabs(now - found->second) < kSecondsPerDay) return;
        // The run is recorded before the folder is looked at, so a missing or unreadable folder
        // uses up its day as well.
        state.lastRunTimeMap[folder] = now;
        shouldRun = true;
    });
    if (!shouldRun) return;

    if (!FileManager::isDirectory(folder)) return;
    auto listing = FileManager::contentsOfDirectory(folder);
    if (!listing.ok()) return;

    int64_t limit = 0;
    if (__builtin_mul_overflow(notUsedAtLeast, static_cast<int64_t>(kSecondsPerDay), &limit)) {
        // Beyond 64 bits: nothing is that old, or (negative) everything is older.
        if (notUsedAtLeast > 0) return;
        // An access age is never negative, so every entry with a usable date exceeds this limit.
        limit = INT64_MIN;
    }

    // Dates are read with lstat by the listing, so a link is judged and deleted as a link.
    const double now = platform::Date::now().secondsSince1970;
    std::vector<std::string> marked;
    for (const auto& entry : listing.value()) {
        // Entries without a finite access date are kept, because their age cannot be judged.
        if (!std::isfinite(entry.accessDate)) continue;
        // For 30 days the limit is 2,592,000 seconds: an entry read 31 days ago differs by
        // 2,678,400 and is marked, while one at exactly 30 days stays.
        if (std::fabs(entry.accessDate - now) > static_cast<double>(limit)) marked.push_back(entry.path);
    }
    // Results are ignored so that one entry that cannot be removed does not stop the rest.
    for (const auto& path : marked) (void)FileManager::removeItem(path);
}

}  // namespace dorrik
