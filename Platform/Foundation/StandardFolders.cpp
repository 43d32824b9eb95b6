/*
 * Answers where each standard folder is by looking first at an override in one mutex-guarded
 * store, then at the environment, and last at a fixed fallback. Getters and setters reach the
 * store through two helpers that take a pointer to the field, so the lock is held for the copy or
 * assignment and not while the environment is read. Defaults are worked out anew on each call and
 * are not saved in the store.
 */
#include "Platform/Foundation/StandardFolders.h"

#include <cstdlib>
#include <mutex>
#include <optional>

#include "Platform/Foundation/Bundle.h"

namespace platform {
namespace {

struct Settings {
    std::mutex mutex;
    std::optional<std::string> documents, applicationSupport, caches, temporary;
};

Settings& settings() {
    static auto* instance = new Settings();  // never destroyed: read from any thread at exit
    return *instance;
}

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to empty text counts as unset; otherwise an empty HOME would turn documents()
    // into "/Documents".
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

std::string withIdentifier(const std::string& base) {
    if (base.empty()) return {};
    auto identifier = Bundle::main()->bundleIdentifier();
    if (!identifier || identifier->empty()) return base;
    return base + "/" + *identifier;
}

// Returns a copy made under the lock, so the caller can go on using it after another thread
// replaces the setting.
std::optional<std::string> read(std::optional<std::string> Settings::*field) {
    auto& s = settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.*field;
}

void write(std::optional<std::string> Settings::*field, std::optional<std::string> value) {
    auto& s = settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.*field = std::move(value);
}

}  // namespace

std::string StandardFolders::documents() {
    // An override is used as it stands, even when it is empty text; just an unset field leads to
    // the default.
    if (auto value = read(&Settings::documents)) return *value;
    auto home = environment("HOME");
    return home ? *home + "/Documents" : std::string();
}

std::string StandardFolders::applicationSupport() {
    if (auto value = read(&Settings::applicationSupport)) return *value;
    if (auto data = environment("XDG_DATA_HOME")) return withIdentifier(*data);
    auto home = environment("HOME");
    return home ? withIdentifier(*home + "/.local/share") : std::string();
}

std::string StandardFolders::caches() {
    if (auto value = read(&Settings::caches)) return *value;
    if (auto cache = environment("XDG_CACHE_HOME")) return withIdentifier(*cache);
    auto home = environment("HOME");
    return home ? withIdentifier(*home + "/.cache") : std::string();
}

std::string StandardFolders::temporary() {
    if (auto value = read(&Settings::temporary)) return *value;
    return environment("TMPDIR").value_or("/tmp");
}

void StandardFolders::setDocuments(const std::string& path) { write(&Settings::documents, path); }
void StandardFolders::setApplicationSupport(const std::string& path) { write(&Settings::applicationSupport, path); }
void StandardFolders::setCaches(const std::string& path) { write(&Settings::caches, path); }
void StandardFolders::setTemporary(const std::string& path) { write(&Settings::temporary, path); }

void StandardFolders::resetToDefaults() {
    // One lock spans the four resets, so no read or write falls between them. read() and write()
    // take the same non-recursive mutex and must not be called while it is held.
    auto& s = settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.documents.reset();
    s.applicationSupport.reset();
    s.caches.reset();
    s.temporary.reset();
}

}  // namespace platform
