/*
 * Wraps POSIX file calls so that failures come back as NSError values. The internal helpers return
 * 0 or an errno; the public methods check paths with validPath, call the helpers and turn an errno
 * into an error through fileError. Content or trees that must appear whole are built under a
 * temporarySibling name, then renamed to the final path, and the folder is flushed by syncFolder.
 * Deletion works through open folder descriptors instead of repeated path lookups. Two
 * process-wide atomics hold the injected faults, which writeAll and the two rename helpers
 * consume.
 */
#include "Platform/Foundation/FileManager.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>

namespace platform {
namespace {

// Errno to report once; 0 means no fault. The taker swaps in 0, so arming the rename fault with
// EXDEV sends moveItem through its copy path while the second rename runs for real.
std::atomic<int> writeFault{0};
std::atomic<int> renameFault{0};

// c_str() would end at an embedded NUL, so "a\0b" would act on "a"; such paths must be stopped
// before any system call.
bool validPath(const std::string& path) { return !path.empty() && path.find('\0') == std::string::npos; }

enum class Access { read, write };

// The same errno maps differently by access: ENOENT is 260 for a read and 4 for a write. Errnos
// not listed fall to the unknown code of their side, 256 or 512.
int64_t codeFor(int error, Access access) {
    if (access == Access::read) {
        if (error == ENOENT || error == ENOTDIR) return NSFileReadNoSuchFileError;
        if (error == EACCES || error == EPERM) return NSFileReadNoPermissionError;
        return NSFileReadUnknownError;
    }
    if (error == ENOENT) return NSFileNoSuchFileError;
    if (error == EEXIST || error == ENOTEMPTY) return NSFileWriteFileExistsError;
    if (error == EACCES || error == EPERM || error == EROFS) return NSFileWriteNoPermissionError;
    if (error == ENOSPC || error == EDQUOT || error == EFBIG) return NSFileWriteOutOfSpaceError;
    return NSFileWriteUnknownError;
}

// Several errnos share one code, so the exact one is kept in the underlying error. Callers pass
// errno as an argument, which reads it before strerror or an allocation here can change it.
NSError fileError(const std::string& what, const std::string& path, int error, Access access) {
    std::string reason = std::strerror(error);
    auto underlying = std::make_shared<const NSError>(NSPOSIXErrorDomain, error, reason);
    return NSError(NSCocoaErrorDomain, codeFor(error, access), what + " \"" + path + "\": " + reason, underlying);
}

NSError invalidPath(const std::string& what, const std::string& path, Access access) {
    std::string printable;
    for (char c : path) printable += c == '\0' ? std::string("\\0") : std::string(1, c);
    return fileError(what, printable, EINVAL, access);
}

// An owned descriptor, closed on every path.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int value) : fd(value) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    int release() { return std::exchange(fd, -1); }
};

// Returns 0 or an errno. A fault is taken before the size is looked at, so empty data triggers it
// too.
int writeAll(int fd, std::string_view data) {
    if (int fault = writeFault.exchange(0)) return fault;
    size_t done = 0;
    while (done < data.size()) {
        // write may take fewer bytes than asked: if 6 of 10 go out, the next round sends 4 from
        // offset 6.
        ssize_t written = ::write(fd, data.data() + done, data.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<size_t>(written);
    }
    return 0;
}

int renameNoReplace(const std::string& from, const std::string& to) {
    if (int fault = renameFault.exchange(0)) return fault;
    // The flag makes the existence test and the rename one step in the kernel, so an item created
    // at `to` meanwhile is not overwritten.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A filesystem without the flag: check, then rename.
    struct stat info {};
    if (::lstat(to.c_str(), &info) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int renameReplacing(const std::string& from, const std::string& to) {
    if (int fault = renameFault.exchange(0)) return fault;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Splits into folder and last name after dropping trailing slashes: "/a/b/" gives "/a" and "b",
// "b" gives "." and "b", "/b" gives "/" and "b". For "/" the name is empty, which callers that
// remove or replace must refuse.
std::pair<std::string, std::string> splitPath(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// A rename changes the folder's own data, so the folder needs its own flush for the new name to
// survive a power loss. Best effort: the rename has already happened, so a failure here is not
// reported.
void syncFolder(const std::string& folder) {
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.fd >= 0) ::fsync(fd.fd);
}

// A name beside `path` that nothing uses yet (checked again by O_EXCL / mkdir / rename).
std::string temporarySibling(const std::string& path) {
    static std::atomic<uint64_t> counter{0};
    auto [folder, name] = splitPath(path);
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".tmp-%d-%llx-%llx", static_cast<int>(::getpid()),
                  static_cast<unsigned long long>(now.tv_nsec), static_cast<unsigned long long>(++counter));
    // Same folder as the target, so the later rename stays on one filesystem. "/a/b" becomes
    // "/a/.b.tmp-..." and "/b" becomes "/.b.tmp-..." without a double slash.
    return (folder == "/" ? "" : folder) + "/." + name + suffix;
}

// Removes `name` inside the open folder `folder`, descending without following links.
int removeAt(int folder, const char* name) {
    struct stat info {};
    if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (!S_ISDIR(info.st_mode)) return ::unlinkat(folder, name, 0) == 0 ? 0 : errno;

    // O_NOFOLLOW covers the time between the check above and this open: a link put there meanwhile
    // fails to open instead of being entered.
    int fd = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Swapped for a link or a file since the check: remove that, never what it names.
        if (errno == ELOOP || errno == ENOTDIR) return ::unlinkat(folder, name, 0) == 0 ? 0 : errno;
        return errno;
    }
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        int error = errno;
        ::close(fd);
        return error;
    }
    // Names are collected first because deleting entries while readdir walks the folder can make
    // it skip some.
    std::vector<std::string> children;
    while (struct dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        children.emplace_back(entry->d_name);
    }
    int result = 0;
    for (const auto& child : children) {
        // Children are resolved against the open folder, so renaming it or swapping its path does
        // not redirect the deletion.
        int error = removeAt(::dirfd(dir), child.c_str());
        // A child already gone counts as removed. The first other error is kept while the
        // remaining children are still tried; the folder itself then stays.
        if (error != 0 && error != ENOENT && result == 0) result = error;
    }
    ::closedir(dir);
    if (result != 0) return result;
    return ::unlinkat(folder, name, AT_REMOVEDIR) == 0 ? 0 : errno;
}

// Each `return errno` copies the value before the Descriptor destructors run, so their close
// cannot change the result.
int copyFileContents(const std::string& from, const std::string& to, mode_t mode) {
    Descriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (in.fd < 0) return errno;
    // O_EXCL refuses an existing target. The umask still trims the mode, and a read-only mode such
    // as 0444 does not block this descriptor, since the mode applies to later opens.
    Descriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777));
    if (out.fd < 0) return errno;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        ssize_t got = ::read(in.fd, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (got == 0) break;
        if (int error = writeAll(out.fd, std::string_view(buffer.data(), static_cast<size_t>(got)))) return error;
    }
    // The data must be on disk before the caller renames the copy, and some filesystems report
    // write errors only at close, so both results count.
    if (::fsync(out.fd) != 0) return errno;
    if (::close(out.release()) != 0) return errno;
    return 0;
}

// Copies an item (a folder recursively); links are recreated as links.
int copyTree(const std::string& from, const std::string& to) {
    struct stat info {};
    if (::lstat(from.c_str(), &info) != 0) return errno;
    if (S_ISLNK(info.st_mode)) {
        std::string target(static_cast<size_t>(info.st_size) + 1, '\0');
        ssize_t length = ::readlink(from.c_str(), target.data(), target.size());
        if (length < 0) return errno;
        target.resize(static_cast<size_t>(length));
        return ::symlink(target.c_str(), to.c_str()) == 0 ? 0 : errno;
    }
    if (S_ISREG(info.st_mode)) return copyFileContents(from, to, info.st_mode);
    if (!S_ISDIR(info.st_mode)) return ENOTSUP;
    // The owner bits are added so that children can be created inside: a 0555 folder is requested
    // as 0755, and the copy keeps that.
    if (::mkdir(to.c_str(), (info.st_mode & 07777) | S_IRWXU) != 0) return errno;
    DIR* dir = ::opendir(from.c_str());
    if (dir == nullptr) return errno;
    std::vector<std::string> children;
    while (struct dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        children.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    for (const auto& child : children)
        if (int error = copyTree(from + "/" + child, to + "/" + child)) return error;
    return 0;
}

// Returns 0 or an errno. Trailing slashes are dropped by splitPath, so a link given as "link/" is
// removed itself. Names that are not an entry of their parent, as in "/", "." or "a/..", give
// EINVAL.
int removePath(const std::string& path) {
    auto [folder, name] = splitPath(path);
    if (name.empty() || name == "." || name == ".." || name == "/") return EINVAL;
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.fd < 0) return errno;
    return removeAt(fd.fd, name.c_str());
}

// Copies `from` to a temporary sibling of `to`, then renames it into place.
int copyIntoPlace(const std::string& from, const std::string& to, bool replace) {
    std::string temporary = temporarySibling(to);
    int error = copyTree(from, temporary);
    if (error == 0) error = replace ? renameReplacing(temporary, to) : renameNoReplace(temporary, to);
    // The partial copy is cleaned up on a best-effort basis; the caller gets the error that
    // stopped the copy, not one from the cleanup.
    if (error != 0) {
        removePath(temporary);
        return error;
    }
    syncFolder(splitPath(to).first);
    return 0;
}

double seconds(const struct timespec& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

}  // namespace

bool FileManager::fileExists(const std::string& path) {
    struct stat info {};
    return validPath(path) && ::stat(path.c_str(), &info) == 0;
}

bool FileManager::isDirectory(const std::string& path) {
    struct stat info {};
    return validPath(path) && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileManager::isRegularFile(const std::string& path) {
    struct stat info {};
    return validPath(path) && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool FileManager::itemExists(const std::string& path) {
    struct stat info {};
    return validPath(path) && ::lstat(path.c_str(), &info) == 0;
}

bool FileManager::isSymbolicLink(const std::string& path) {
    struct stat info {};
    return validPath(path) && ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

std::optional<NSError> FileManager::createDirectory(const std::string& path, bool withIntermediateDirectories) {
    const std::string what = "Could not create the folder";
    if (!validPath(path)) return invalidPath(what, path, Access::write);
    if (!withIntermediateDirectories) {
        if (::mkdir(path.c_str(), 0777) != 0) return fileError(what, path, errno, Access::write);
        return std::nullopt;
    }
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error) return fileError(what, path, error.value(), Access::write);
    if (!isDirectory(path)) return fileError(what, path, EEXIST, Access::write);
    return std::nullopt;
}

std::optional<NSError> FileManager::removeItem(const std::string& path) {
    const std::string what = "Could not remove";
    if (!validPath(path)) return invalidPath(what, path, Access::write);
    if (int error = removePath(path)) return fileError(what, path, error, Access::write);
    return std::nullopt;
}

std::optional<NSError> FileManager::moveItem(const std::string& from, const std::string& to) {
    const std::string what = "Could not move";
    if (!validPath(from)) return invalidPath(what, from, Access::write);
    if (!validPath(to)) return invalidPath(what, to, Access::write);
    if (!itemExists(from)) return fileError(what, from, ENOENT, Access::write);
    int error = renameNoReplace(from, to);
    if (error == EXDEV) {
        // Spares a long copy that the final rename would refuse; that rename still has to catch a
        // destination created during the copy.
        if (itemExists(to)) return fileError(what, to, EEXIST, Access::write);
        error = copyIntoPlace(from, to, false);
        if (error == 0) removePath(from);
    }
    if (error != 0) return fileError(what, error == EEXIST ? to : from, error, Access::write);
    return std::nullopt;
}

std::optional<NSError> FileManager::copyItem(const std::string& from, const std::string& to) {
    const std::string what = "Could not copy";
    if (!validPath(from)) return invalidPath(what, from, Access::write);
    if (!validPath(to)) return invalidPath(what, to, Access::write);
    if (!itemExists(from)) return fileError(what, from, ENOENT, Access::write);
    if (itemExists(to)) return fileError(what, to, EEXIST, Access::write);
    if (int error = copyIntoPlace(from, to, false)) return fileError(what, from, error, Access::write);
    return std::nullopt;
}

Result<std::vector<DirectoryEntry>> FileManager::contentsOfDirectory(const std::string& path) {
    const std::string what = "Could not list the folder";
    if (!validPath(path)) return invalidPath(what, path, Access::read);
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) return fileError(what, path, errno, Access::read);
    std::vector<DirectoryEntry> entries;
    std::string prefix = path.back() == '/' ? path : path + "/";
    while (struct dirent* item = ::readdir(dir)) {
        if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0) continue;
        struct stat info {};
        if (::fstatat(::dirfd(dir), item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
        DirectoryEntry entry;
        entry.name = item->d_name;
        entry.path = prefix + entry.name;
        entry.kind = S_ISREG(info.st_mode)   ? DirectoryEntry::Kind::regularFile
                     : S_ISDIR(info.st_mode) ? DirectoryEntry::Kind::directory
                     : S_ISLNK(info.st_mode) ? DirectoryEntry::Kind::symbolicLink
                                             : DirectoryEntry::Kind::other;
        entry.size = static_cast<uint64_t>(info.st_size);
        entry.modificationDate = seconds(info.st_mtim);
        entry.accessDate = seconds(info.st_atim);
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    // readdir promises no order. Names compare by bytes, so "B" sorts before "a".
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return entries;
}

Result<std::vector<uint8_t>> FileManager::contentsAtPath(const std::string& path) {
    const std::string what = "Could not read";
    if (!validPath(path)) return invalidPath(what, path, Access::read);
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.fd < 0) return fileError(what, path, errno, Access::read);
    struct stat info {};
    if (::fstat(fd.fd, &info) != 0) return fileError(what, path, errno, Access::read);
    if (S_ISDIR(info.st_mode)) return fileError(what, path, EISDIR, Access::read);
    std::vector<uint8_t> data;
    // The size is only a hint to avoid regrowth; the loop reads until end of file, so a file that
    // grows or reports size 0 is still read whole.
    if (S_ISREG(info.st_mode)) data.reserve(static_cast<size_t>(info.st_size));
    uint8_t buffer[1 << 16];
    for (;;) {
        ssize_t got = ::read(fd.fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return fileError(what, path, errno, Access::read);
        }
        if (got == 0) break;
        data.insert(data.end(), buffer, buffer + got);
    }
    return data;
}

std::optional<NSError> FileManager::writeData(const std::string& path, std::string_view data) {
    const std::string what = "Could not write";
    if (!validPath(path)) return invalidPath(what, path, Access::write);
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.fd < 0) return fileError(what, path, errno, Access::write);
    // The old contents went at the open above, so a failure here leaves the file empty or partly
    // written.
    if (int error = writeAll(fd.fd, data)) return fileError(what, path, error, Access::write);
    if (::close(fd.release()) != 0) return fileError(what, path, errno, Access::write);
    return std::nullopt;
}

std::optional<NSError> FileManager::replaceItemAtomically(const std::string& path, std::string_view data) {
    const std::string what = "Could not write";
    if (!validPath(path)) return invalidPath(what, path, Access::write);
    auto [folder, name] = splitPath(path);
    if (name.empty() || name == "." || name == ".." || name == "/") return fileError(what, path, EINVAL, Access::write);
    std::string temporary = temporarySibling(path);
    mode_t mode = 0644;
    struct stat existing {};
    // stat follows a link, so the permissions come from its target, while the rename below
    // replaces the link itself with a regular file. A new file gets exactly 0644, as fchmod
    // ignores the umask.
    if (::stat(path.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) return fileError(what, path, EISDIR, Access::write);
        mode = existing.st_mode & 07777;
    }
    // Private until fchmod sets the final mode, so other users cannot open the file under looser
    // permissions while it is being filled.
    Descriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.fd < 0) return fileError(what, path, errno, Access::write);
    int error = writeAll(fd.fd, data);
    // Order matters: contents and mode, then the flush, then the rename, so that a crash does not
    // leave the final name on unwritten data. After the first error the later steps are skipped,
    // except close, which still runs and does not hide that error.
    if (error == 0 && ::fchmod(fd.fd, mode) != 0) error = errno;
    if (error == 0 && ::fsync(fd.fd) != 0) error = errno;
    if (::close(fd.release()) != 0 && error == 0) error = errno;
    if (error == 0) error = renameReplacing(temporary, path);
    if (error != 0) {
        ::unlink(temporary.c_str());
        return fileError(what, path, error, Access::write);
    }
    syncFolder(folder);
    return std::nullopt;
}

std::optional<NSError> FileManager::replaceItem(const std::string& path, const std::string& source, bool durable) {
    const std::string what = "Could not replace";
    if (!validPath(path)) return invalidPath(what, path, Access::write);
    if (!validPath(source)) return invalidPath(what, source, Access::write);
    struct stat info {};
    if (::lstat(source.c_str(), &info) != 0) return fileError(what, source, errno, Access::write);
    if (!S_ISREG(info.st_mode)) return fileError(what, source, EINVAL, Access::write);
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode))
        return fileError(what, path, EISDIR, Access::write);
    if (durable) {
        // fsync acts on the file, not on the descriptor, so a fresh read-only one also flushes
        // what an earlier writer left in memory.
        Descriptor fd(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (fd.fd >= 0) ::fsync(fd.fd);
    }
    int error = renameReplacing(source, path);
    // The copy flushes its file and the folder by itself, whatever `durable` says. The source is
    // unlinked only after the copy is in place.
    if (error == EXDEV) {
        error = copyIntoPlace(source, path, true);
        if (error == 0) ::unlink(source.c_str());
    } else if (error == 0 && durable) {
        syncFolder(splitPath(path).first);
    }
    if (error != 0) return fileError(what, path, error, Access::write);
    return std::nullopt;
}

// An armed fault waits for whichever thread writes or renames next, so a test should clear one it
// did not use. Copying an empty file writes nothing and leaves a write fault armed.
void FileManager::injectFailure(FaultPoint point, int errnoValue) {
    (point == FaultPoint::write ? writeFault : renameFault).store(errnoValue);
}

}  // namespace platform
