/*
 * Finds resource folders and the items in them by asking the filesystem, with process-wide
 * overrides in one settings object. The main bundle is built on first use and kept until a setter
 * drops it, while library and folder bundles are made anew by each call. A look-up first checks
 * the caller's texts, then builds candidate paths in order of preference and returns the first
 * that exists. Results are not remembered, so a look-up sees the disk as it is at that moment.
 */
#include "Platform/Foundation/Bundle.h"

#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>

namespace platform {
namespace {

// The mutex guards every other field. An empty optional means that main() works the value out from
// the executable.
struct BundleSettings {
    std::mutex mutex;
    std::optional<std::string> mainPath;
    std::optional<std::string> mainIdentifier;
    std::shared_ptr<Bundle> mainBundle;
    std::map<std::string, std::string> libraryPaths;
    std::vector<std::string> localizations{"en"};
};

BundleSettings& settings() {
    static auto* instance = new BundleSettings();  // never destroyed
    return *instance;
}

std::string executablePath() {
    std::string buffer(4096, '\0');
    ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink() adds no terminator, so the returned length sets the end of the text. A failure
    // gives an empty string, which main() turns into the folder ".".
    if (length <= 0) return {};
    buffer.resize(static_cast<size_t>(length));
    return buffer;
}

// "/opt/app/run" gives "/opt/app", "/run" gives "/" and "run" gives ".".
std::string parentFolder(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string lastComponent(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isFolder(const std::string& path) {
    struct stat info {};
    // stat() would stop at an embedded null and test a shorter path than the one given, so such a
    // path is refused first.
    return !path.empty() && path.find('\0') == std::string::npos && ::stat(path.c_str(), &info) == 0 &&
           S_ISDIR(info.st_mode);
}

bool existsItem(const std::string& path) {
    struct stat info {};
    return path.find('\0') == std::string::npos && ::stat(path.c_str(), &info) == 0;
}

// A relative text that cannot climb out of the folder it is taken in.
bool staysInside(const std::string& text) {
    if (text.find('\0') != std::string::npos) return false;
    if (!text.empty() && text.front() == '/') return false;
    size_t start = 0;
    // The bound includes size() so that the component after the last slash, possibly empty, is
    // checked too. For "a/../b" the second round looks at positions 2 to 4, finds ".." and
    // refuses, while "a..b" is one harmless component.
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos) end = text.size();
        if (text.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

struct LibrarySearch {
    std::string fileName;
    std::string found;
};

int findLibrary(struct dl_phdr_info* info, size_t, void* data) {
    auto* search = static_cast<LibrarySearch*>(data);
    // The main program is usually listed with an empty name. Returning 0 moves on to the next
    // object, and 1 ends the walk.
    if (info->dlpi_name == nullptr || info->dlpi_name[0] == '\0') return 0;
    std::string path = info->dlpi_name;
    std::string file = lastComponent(path);
    // The dot after the prefix admits a versioned name such as "libX.so.2" but not "libX.sound".
    if (file == search->fileName || file.rfind(search->fileName + ".", 0) == 0) {
        search->found = path;
        return 1;
    }
    return 0;
}

std::string joined(const std::string& folder, const std::string& relative) {
    if (relative.empty()) return folder;
    // Keeps the root folder from giving "//a".
    if (!folder.empty() && folder.back() == '/') return folder + relative;
    return folder + "/" + relative;
}

}  // namespace

// Trailing slashes go, so "/a/b//" is kept as "/a/b", but a lone "/" stays.
Bundle::Bundle(std::string path, std::optional<std::string> identifier)
    : path_(std::move(path)), identifier_(std::move(identifier)) {
    while (path_.size() > 1 && path_.back() == '/') path_.pop_back();
}

std::shared_ptr<Bundle> Bundle::main() {
    auto& s = settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.mainBundle) {
        std::string executable = executablePath();
        // Each setting replaces only its own part: with just a path set, the identifier is still
        // the executable's file name.
        std::string path = s.mainPath.value_or(executable.empty() ? std::string(".") : parentFolder(executable));
        std::string identifier = s.mainIdentifier.value_or(lastComponent(executable));
        s.mainBundle = platform::make<Bundle>(path, identifier);
    }
    return s.mainBundle;
}

void Bundle::setMainBundlePath(const std::string& path) {
    auto& s = settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.mainPath = path;
    // Bundles already handed out live on with their old path; the next main() builds a new one.
    s.mainBundle.reset();
}

void Bundle::setMainBundleIdentifier(const std::string& identifier) {
    auto& s = settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.mainIdentifier = identifier;
    s.mainBundle.reset();
}

void Bundle::resetMainBundle() {
    auto& s = settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.mainPath.reset();
    s.mainIdentifier.reset();
    s.mainBundle.reset();
}

std::shared_ptr<Bundle> Bundle::forLibrary(const std::string& name) {
    // The name becomes part of a file name and a folder name below, so a slash would point
    // somewhere else.
    if (name.empty() || name.find('/') != std::string::npos || name.find('\0') != std::string::npos) return nullptr;
    std::optional<std::string> path;
    {
        // The lock covers just this map read, so the walk over loaded libraries and the folder
        // check run without it.
        auto& s = settings();
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.libraryPaths.find(name);
        if (it != s.libraryPaths.end()) path = it->second;
    }
    if (!path) {
        std::string variable;
        // Characters other than letters and digits become underscores: "net-core2" reads
        // NET_CORE2_RESOURCES.
        for (unsigned char c : name) variable += std::isalnum(c) ? static_cast<char>(std::toupper(c)) : '_';
        variable += "_RESOURCES";
        const char* value = std::getenv(variable.c_str());
        if (value != nullptr && *value != '\0') path = value;
    }
    if (!path) {
        // Looks only among the libraries loaded in this process, so one not loaded yet gives null
        // here.
        LibrarySearch search{"lib" + name + ".so", {}};
        dl_iterate_phdr(findLibrary, &search);
        if (search.found.empty()) return nullptr;
        path = parentFolder(search.found) + "/" + name + ".resources";
    }
    // The first source that supplied a path decides. If that path is not a folder, the later
    // sources are not tried.
    if (!isFolder(*path)) return nullptr;
    return platform::make<Bundle>(*path, name);
}

void Bundle::setLibraryBundlePath(const std::string& name, const std::optional<std::string>& path) {
    auto& s = settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (path)
        s.libraryPaths[name] = *path;
    else
        s.libraryPaths.erase(name);
}

std::shared_ptr<Bundle> Bundle::make(const std::string& path) {
    if (!isFolder(path)) return nullptr;
    return platform::make<Bundle>(path, std::nullopt);
}

std::shared_ptr<Bundle> Bundle::make(const URL& url) {
    if (!url.isFileURL()) return nullptr;
    return make(url.path());
}

std::vector<std::string> Bundle::preferredLocalizations() {
    auto& s = settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Returns a copy, so pathForResource() can loop over it without holding the lock.
    return s.localizations;
}

void Bundle::setPreferredLocalizations(std::vector<std::string> localizations) {
    auto& s = settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.localizations = std::move(localizations);
}

std::optional<std::string> Bundle::pathForResource(const std::string& name, const std::string& type,
                                                   const std::string& subdirectory) const {
    return pathForResource(name, type, subdirectory, std::string());
}

std::optional<std::string> Bundle::pathForResource(const std::string& name, const std::string& type,
                                                   const std::string& subdirectory,
                                                   const std::string& localization) const {
    // Drops one dot only: ".png" becomes "png".
    std::string extension = (!type.empty() && type.front() == '.') ? type.substr(1) : type;
    if (name.empty() || !staysInside(name) || !staysInside(subdirectory)) return std::nullopt;
    if (extension.find('/') != std::string::npos || extension.find('\0') != std::string::npos) return std::nullopt;
    if (localization.find('/') != std::string::npos || localization == ".." ||
        localization.find('\0') != std::string::npos)
        return std::nullopt;
    // "a/.." + "." + "" cannot climb out either way, but a name ending in "/" with an
    // extension would form "dir/.png": refuse names whose last component is empty.
    if (name.back() == '/') return std::nullopt;

    std::string file = extension.empty() ? name : name + "." + extension;
    std::string folder = joined(path_, subdirectory);

    // For "icon" and "png" in "img" with the default localizations, the order is img/icon.png,
    // img/en.lproj/icon.png, img/Base.lproj/icon.png.
    std::vector<std::string> candidates;
    if (!localization.empty()) candidates.push_back(joined(folder, localization + ".lproj/" + file));
    candidates.push_back(joined(folder, file));
    if (localization.empty()) {
        for (const auto& preferred : preferredLocalizations()) {
            // The setter takes any text, so an unusable entry is passed over here instead of
            // failing the whole look-up.
            if (preferred.empty() || preferred.find('/') != std::string::npos || preferred == "..") continue;
            candidates.push_back(joined(folder, preferred + ".lproj/" + file));
        }
        candidates.push_back(joined(folder, "Base.lproj/" + file));
    }
    for (const auto& candidate : candidates)
        if (existsItem(candidate)) return candidate;
    return std::nullopt;
}

std::optional<URL> Bundle::urlForResource(const std::string& name, const std::string& withExtension,
                                          const std::string& subdirectory) const {
    auto path = pathForResource(name, withExtension, subdirectory);
    if (!path) return std::nullopt;
    // Whether the item is a folder is read from disk, as its path alone does not tell.
    return URL::fileURLWithPath(*path, isFolder(*path));
}

}  // namespace platform
