/*
 * Keeps one private folder for this process and creates uniquely named files in it. createFile and
 * url both go through path, which checks the remembered folder on each call and makes a new one if
 * the check fails. The shared state is guarded by a mutex and outlives static destruction, because
 * the exit handler uses it to remove every folder made.
 */
#include "Platform/Networking/PrivateTemporaryFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <vector>

#include "Platform/Foundation/StandardFolders.h"

namespace platform {
namespace {

struct FolderState {
    std::mutex mutex;
    std::string current;
    std::vector<std::string> made;  // every folder this process made, removed at exit
};

FolderState& state() {
    static FolderState* instance = new FolderState();  // leaked: used from the exit handler
    return *instance;
}

void removeAtExit() {
    FolderState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (const std::string& folder : s.made) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);  // links are removed, not followed
    }
}

// lstat doesn't follow links, so a link put in the folder's place fails the directory test. The
// mode must be exactly 0700; 0750 is refused.
bool isOurFolder(const std::string& folder) {
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 0777) == 0700;
}

}  // namespace

std::optional<std::string> PrivateTemporaryFolder::path() {
    FolderState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.current.empty() && isOurFolder(s.current)) return s.current;

    std::string base = StandardFolders::temporary();
    if (base.empty()) base = "/tmp";
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    std::string pattern = base + "/downloads-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated buffer.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) return std::nullopt;
    ::chmod(buffer.data(), 0700);  // whatever the umask
    s.current = buffer.data();
    // Registered with the first folder only; the one handler covers folders added later.
    if (s.made.empty()) std::atexit(removeAtExit);
    s.made.push_back(s.current);
    return s.current;
}

std::optional<URL> PrivateTemporaryFolder::url() {
    auto folder = path();
    if (!folder) return std::nullopt;
    return URL::fileURLWithPath(*folder, true);
}

std::optional<PrivateTemporaryFolder::CreatedFile> PrivateTemporaryFolder::createFile(const std::string& prefix) {
    auto folder = path();
    if (!folder) return std::nullopt;
    static std::mutex randomMutex;
    // The generator is shared by all callers and isn't thread-safe, hence its own mutex.
    static std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 16; ++attempt) {
        uint64_t token;
        {
            std::lock_guard<std::mutex> lock(randomMutex);
            token = random();
        }
        char name[32];
        std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(token));
        std::string filePath = *folder + "/" + prefix + name;
        // O_EXCL makes the existence check and the creation one step, so an existing file is never
        // opened.
        int fd = ::open(filePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) return CreatedFile{fd, filePath};
        // Only a name already taken is worth another try, up to 16 in all; other errors, such as a
        // full disk, fail at once.
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace platform
