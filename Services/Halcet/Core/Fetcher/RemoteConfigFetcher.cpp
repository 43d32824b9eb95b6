/*
 * Keeps an installed copy of a configuration document in the documents directory. Setup fills it
 * from a bundled default when no copy exists; sync downloads a document and replaces the copy only
 * if the version is higher and the whole document decodes. Neither needs the other to have run,
 * since a missing copy simply counts as version -1. Both put the new file in place with
 * replaceItem, and both print failures instead of throwing them; readDocument, which throws
 * NSError, is the exception its callers here catch.
 */
#include "Core/Fetcher/RemoteConfigFetcher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Core/Fetcher/VersionStub.h"
#include "Core/Model/ImageBgConfig.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/StandardFolders.h"
#include "Platform/Foundation/UUID.h"

namespace halcet {
namespace {

constexpr const char* kLibraryName = "Halcet";

// ENOENT and EACCES get their own Cocoa codes; the rest, such as EFBIG for an oversized document,
// become the unknown read error. The POSIX error stays attached as the underlying one, so the
// exact cause is not lost.
platform::NSError readError(const std::string& path, int error) {
    const int64_t code = error == ENOENT ? platform::NSFileReadNoSuchFileError
                         : error == EACCES ? platform::NSFileReadNoPermissionError
                                           : platform::NSFileReadUnknownError;
    auto underlying = std::make_shared<const platform::NSError>(platform::NSPOSIXErrorDomain, error, std::strerror(error));
    return platform::NSError(platform::NSCocoaErrorDomain, code,
                             "The file \"" + path + "\" couldn't be read: " + std::strerror(error), underlying);
}

// The remote version of a document's bytes; none when it has no decodable version.
std::optional<int64_t> versionOf(const std::string& path) {
    // A missing, unreadable or undecodable file gives the same empty result. Sync turns that into
    // -1, so a damaged installed copy can be replaced by a download of version 0 or higher.
    try {
        return platform::JSONDecoder().decodeFrom<VersionStub>(RemoteConfigFetcher::readDocument(path)).version;
    } catch (const platform::DecodingError&) {
    } catch (const platform::NSError&) {
    }
    return std::nullopt;
}

void removeIgnoringFailure(const std::string& path) { (void)platform::FileManager::removeItem(path); }

std::optional<std::string> findDefaultCopy(const RemoteConfigAPI& api) {
    const std::string file = api.defaultFileName();
    // Split at the last dot: "a.b.json" gives name "a.b" and type "json". Without a dot, substr(0,
    // npos) keeps the whole name and the type is empty.
    const size_t dot = file.rfind('.');
    const std::string name = file.substr(0, dot);
    const std::string type = dot == std::string::npos ? "" : file.substr(dot + 1);
    // The search order decides which copy wins: the library's own bundle, then the bundle nested
    // in it, and the main bundle last.
    auto own = platform::Bundle::forLibrary(kLibraryName);
    if (own) {
        if (auto path = own->pathForResource(name, type)) return path;
        if (auto nestedPath = own->pathForResource(kLibraryName, "bundle")) {
            if (auto nested = platform::Bundle::make(*nestedPath)) {
                if (auto path = nested->pathForResource(name, type)) return path;
            }
        }
    }
    if (auto main = platform::Bundle::main()) {
        if (auto path = main->pathForResource(name, type)) return path;
    }
    return std::nullopt;
}

}  // namespace

std::shared_ptr<RemoteConfigFetcher> RemoteConfigFetcher::make() { return platform::make<RemoteConfigFetcher>(); }

std::optional<platform::URL> RemoteConfigFetcher::installedCopyURL(const RemoteConfigAPI& api) {
    const std::string documents = platform::StandardFolders::documents();
    if (documents.empty()) return std::nullopt;
    return platform::URL::fileURLWithPath(documents, true).appendingPathComponent(api.relativeFilePath());
}

std::string RemoteConfigFetcher::readDocument(const std::string& path) {
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer; the file type check
    // below then rejects it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw readError(path, errno);
    struct stat info {};
    // Only regular files pass. `info` starts zeroed, so a failed fstat is reported as EINVAL, as
    // are other special files; a directory gives EISDIR.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        throw readError(path, error);
    }
    std::string data;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) continue;
            // Saved before close, which may overwrite errno.
            const int error = errno;
            ::close(fd);
            throw readError(path, error);
        }
        if (count == 0) break;
        // Read until the cap is passed, so a file that grows is caught too.
        if (static_cast<int64_t>(data.size()) + count > RemoteConfigAPI::kMaximumDocumentSize) {
            ::close(fd);
            // A document of exactly kMaximumDocumentSize bytes still passes; one byte more ends
            // here.
            throw readError(path, EFBIG);
        }
        data.append(buffer, static_cast<size_t>(count));
    }
    ::close(fd);
    return data;
}

void RemoteConfigFetcher::setupDefaultConfigFor(const RemoteConfigAPI& api) {
    auto installed = installedCopyURL(api);
    if (!installed) {
        rc_print("Error: Could not find Documents directory");
        return;
    }
    const std::string installedPath = installed->path();
    // An existing copy is left alone whatever it contains, so a default never overwrites a synced
    // document.
    if (platform::FileManager::itemExists(installedPath)) {
        rc_print(api.description() + " file already exists at: " + installedPath);
        return;
    }
    auto defaultCopy = findDefaultCopy(api);
    if (!defaultCopy) {
        rc_print("Error: Could not find ImageBgConfig.json in Bundle");
        return;
    }
    const std::string parent = installed->deletingLastPathComponent().path();
    if (!platform::FileManager::itemExists(parent)) {
        if (auto error = platform::FileManager::createDirectory(parent, true)) {
            rc_print("Error copying " + api.description() + " file: " + error->description());
            return;
        }
    }
    // Copy beside the installed copy, then rename into place: readers never see half a file.
    const std::string sibling = installedPath + ".default-" + platform::UUID().uuidString();
    std::optional<platform::NSError> error = platform::FileManager::copyItem(*defaultCopy, sibling);
    // Runs only when the copy succeeded; otherwise the copy's error is the one reported below.
    if (!error) error = platform::FileManager::replaceItem(installedPath, sibling);
    if (error) {
        // Needed after either failure: a failed replace can leave the complete sibling behind. If
        // there is nothing to remove, that failure is ignored.
        removeIgnoringFailure(sibling);
        rc_print("Error copying " + api.description() + " file: " + error->description());
        return;
    }
    rc_print("Successfully copied default " + api.description() + " file to: " + installedPath);
}

void RemoteConfigFetcher::syncRemoteConfigFor(const RemoteConfigAPI& api, std::function<void()> finished) {
    // The callback holds the fetcher weakly, so a pending download does not keep it alive. `api`
    // is captured by value because the caller's reference may be gone by then. `finished` runs
    // after success, failure or the fetcher's destruction, and only once the downloaded file has
    // been dealt with; it is not told which outcome occurred.
    std::weak_ptr<RemoteConfigFetcher> weak = weakSelf<RemoteConfigFetcher>();
    api.downloadCompletion([weak, api, finished = std::move(finished)](const platform::Result<platform::URL>& result) {
        if (auto self = weak.lock()) {
            if (result.ok()) {
                self->handleDownloadedConfigAt(result.value(), api);
            } else {
                rc_print("Failed to download config for " + api.description() + ": " + result.error().description());
            }
        } else if (result.ok()) {
            removeIgnoringFailure(result.value().path());  // nobody will look at it
        }
        if (finished) finished();
    });
}

// Takes charge of the downloaded file: every early return deletes it, and success moves it over
// the installed copy.
void RemoteConfigFetcher::handleDownloadedConfigAt(const platform::URL& url, const RemoteConfigAPI& for_) {
    const std::string downloaded = url.path();
    std::string data;
    std::optional<int64_t> remoteVersion;
    // Both exceptions are swallowed and leave remoteVersion empty, so an unreadable, oversized or
    // undecodable download takes the single exit below.
    try {
        data = readDocument(downloaded);
        remoteVersion = platform::JSONDecoder().decodeFrom<VersionStub>(data).version;
    } catch (const platform::DecodingError&) {
    } catch (const platform::NSError&) {
    }
    if (!remoteVersion) {
        rc_print("Failed to parse version from downloaded config for " + for_.description());
        removeIgnoringFailure(downloaded);
        return;
    }
    auto installed = installedCopyURL(for_);
    if (!installed) {
        removeIgnoringFailure(downloaded);
        return;
    }
    const std::string installedPath = installed->path();
    const int64_t localVersion = versionOf(installedPath).value_or(-1);
    rc_print("Syncing " + for_.description() + ": Remote Version " + std::to_string(*remoteVersion) +
             " vs Local Version " + std::to_string(localVersion));
    // Equal versions do not update: local 3 with remote 3 stops here, while remote 4 goes on. With
    // no readable local copy the comparison is against -1, so remote 0 installs.
    if (!(localVersion < *remoteVersion)) {
        rc_print("Remote config is not newer. No update needed.");
        removeIgnoringFailure(downloaded);
        return;
    }
    // Captures by reference, which is sound because it is called only within this function. It
    // prints the reason, then deletes the download; the installed copy is not touched.
    auto failed = [&](const std::string& error) {
        rc_print("Failed to update config file for " + for_.description() + ": " + error);
        removeIgnoringFailure(downloaded);
    };
    // The whole document must decode before it may replace a good copy.
    try {
        (void)platform::JSONDecoder().decodeFrom<ImageBgConfig>(data);
    } catch (const platform::DecodingError& error) {
        return failed(error.description());
    }
    const std::string parent = installed->deletingLastPathComponent().path();
    // The directory may not exist yet, for instance when setup has not run or found no default to
    // copy.
    if (!platform::FileManager::itemExists(parent)) {
        if (auto error = platform::FileManager::createDirectory(parent, true)) return failed(error->description());
    }
    // One rename (or a flushed copy across filesystems): the old copy or the new one, never neither.
    if (auto error = platform::FileManager::replaceItem(installedPath, downloaded)) return failed(error->description());
    rc_print("Successfully updated config for " + for_.description() + " to version " + std::to_string(*remoteVersion));
}

}  // namespace halcet
