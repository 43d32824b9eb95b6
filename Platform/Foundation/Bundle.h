#pragma once
// A bundle: a folder of resources. The main bundle is the application's; each library has
// its own (the build copies library X's Resources/ to "<folder of libX.so>/X.resources/");
// "X.bundle" folders inside a bundle open as nested bundles.
//
// Look-up rule: pathForResource(name, type[, subdirectory]) tries
//   <bundle>/<subdirectory>/<name>.<type>, then
//   <bundle>/<subdirectory>/<loc>.lproj/<name>.<type> for each preferred localization,
//   then the same in "Base.lproj";
// with a localization it tries "<loc>.lproj" first, then the unlocalised place.
// Any existing item counts (folders too, so "X.bundle" and "en.lproj" are resources).
// A name, type, sub-folder or localization that is absolute or has a ".." component
// gives none, as does a missing resource.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/URL.h"

namespace platform {

class Bundle : public NSObject {
public:
    // The application's bundle: the folder of the running executable and its file name as
    // identifier, unless set below. The same object is returned until a setting changes.
    static std::shared_ptr<Bundle> main();
    static void setMainBundlePath(const std::string& path);
    static void setMainBundleIdentifier(const std::string& identifier);
    static void resetMainBundle();

    // The bundle of library `name` ("Vantrel"): "$VANTREL_RESOURCES" when set, else
    // "<folder of libVantrel.so>/Vantrel.resources". A test override wins over both.
    // Null when the folder does not exist. Its identifier is `name`.
    static std::shared_ptr<Bundle> forLibrary(const std::string& name);
    // Tests: make forLibrary(name) use `path` (none removes the override).
    static void setLibraryBundlePath(const std::string& name, const std::optional<std::string>& path);

    // A bundle over an existing folder; null when `path` is not a folder.
    static std::shared_ptr<Bundle> make(const std::string& path);
    static std::shared_ptr<Bundle> make(const URL& url);

    // Localizations tried by look-ups without one, in order. Default {"en"}.
    static std::vector<std::string> preferredLocalizations();
    static void setPreferredLocalizations(std::vector<std::string> localizations);

    Bundle(std::string path, std::optional<std::string> identifier);

    const std::string& bundlePath() const { return path_; }
    URL bundleURL() const { return URL::fileURLWithPath(path_, true); }
    // Resources sit directly in the bundle folder.
    std::optional<std::string> resourcePath() const { return path_; }
    const std::optional<std::string>& bundleIdentifier() const { return identifier_; }

    // `type` may be "" (the name is then the whole file name); a leading "." is ignored.
    std::optional<std::string> pathForResource(const std::string& name, const std::string& type,
                                               const std::string& subdirectory = {}) const;
    std::optional<std::string> pathForResource(const std::string& name, const std::string& type,
                                               const std::string& subdirectory,
                                               const std::string& localization) const;
    std::optional<URL> urlForResource(const std::string& name, const std::string& withExtension,
                                      const std::string& subdirectory = {}) const;

    std::string className() const override { return "NSBundle"; }

private:
    std::string path_;
    std::optional<std::string> identifier_;
};

}  // namespace platform
