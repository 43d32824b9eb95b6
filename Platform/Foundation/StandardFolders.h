#pragma once
// The user's standard folders as process-wide settings the host (and tests) may change.
// Every library takes its folders from here; none keeps a folder setting of its own.
// Thread-safe. A folder that cannot be known (for example no $HOME) reads as "".
#include <string>

namespace platform {

class StandardFolders {
public:
    // Default "$HOME/Documents".
    static std::string documents();
    // Default "$XDG_DATA_HOME/<main bundle identifier>", else
    // "$HOME/.local/share/<main bundle identifier>".
    static std::string applicationSupport();
    // Default "$XDG_CACHE_HOME/<main bundle identifier>", else
    // "$HOME/.cache/<main bundle identifier>".
    static std::string caches();
    // Default "$TMPDIR", else "/tmp".
    static std::string temporary();

    // A setting replaces the default until resetToDefaults(). The folders are not created.
    static void setDocuments(const std::string& path);
    static void setApplicationSupport(const std::string& path);
    static void setCaches(const std::string& path);
    static void setTemporary(const std::string& path);
    static void resetToDefaults();
};

}  // namespace platform
