/*
 * Checks how bundles are opened and how resources are found in them, against a real folder tree
 * built afresh for each test in a temporary directory. A parameterised table covers single
 * look-ups, including paths that try to leave the bundle; separate tests cover localization
 * preferences, nested bundles, the main bundle and library bundles. Preferences, the main bundle
 * and library overrides are static settings of Bundle shared by the whole process, so tests put
 * back what they change. The last test works beside the loaded shared library instead of in the
 * temporary tree, and removes the folder it creates there.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "Platform/Foundation/Bundle.h"

using namespace platform;

namespace {

namespace fs = std::filesystem;

// Creates missing parent folders first, because an ofstream does not. The file holds its own name
// as text.
void touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << path.filename().string();
}

// A bundle folder with plain, nested, sub-folder and localised resources, and a file
// beside it that no look-up may reach.
class BundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and root
        // can be taken from pattern only after the call.
        std::string pattern = fs::temp_directory_path().string() + "/bundle-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        folder = root + "/App";
        for (const char* file : {"icon.png", "data.json", "noextension", "Sub/inner.txt",
                                 "en.lproj/Localizable.strings", "fr.lproj/Localizable.strings",
                                 "fr.lproj/only-fr.txt", "Base.lproj/Main.txt", "Base.lproj/icon.png",
                                 "Sub/fr.lproj/sub-fr.txt", "Assets.bundle/nested.png",
                                 "Assets.bundle/Deep.bundle/deep.txt"})
            touch(folder + "/" + file);
        // The file really exists at "../secret.txt" seen from the bundle folder; without it, a
        // refused climb could not be told from a plain miss.
        touch(root + "/secret.txt");
        // Fixed here so that the unnamed look-ups do not depend on the machine's language or on an
        // earlier test.
        Bundle::setPreferredLocalizations({"en"});
    }
    void TearDown() override {
        // These settings outlive the fixture: without the reset, a later test could get a main
        // bundle whose folder is deleted below.
        Bundle::setPreferredLocalizations({"en"});
        Bundle::resetMainBundle();
        // The overload taking an error code does not throw, so a failed clean-up cannot fail the
        // test.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    std::string root, folder;
};

// An empty type means that the name carries its own extension: "icon.png" with no type is found,
// "icon" with no type is not. An empty localization leaves the choice to the preferred ones, and
// an empty found expects a refusal.
struct LookupCase {
    const char* name;
    const char* type;
    const char* subdirectory;
    const char* localization;
    std::optional<std::string> found;  // relative to the bundle folder
};

class BundleLookups : public BundleTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(BundleLookups, FindPresentRefuseMissingAndClimbing) {
    const auto& c = GetParam();
    auto bundle = Bundle::make(folder);
    ASSERT_TRUE(bundle);
    auto path = bundle->pathForResource(c.name, c.type, c.subdirectory, c.localization);
    if (c.found)
        EXPECT_EQ(path, folder + "/" + *c.found);
    else
        EXPECT_EQ(path, std::nullopt);
}

// Base.lproj also holds an icon.png, yet the rows for it expect the top-level file, even when "fr"
// is asked for: a plain resource comes before a localised one. "only-fr" is found only when "fr"
// is named, since the preference is "en". In the climbing rows, "Sub/../../secret" goes down one
// level and up two, which would land on the secret file beside the bundle.
INSTANTIATE_TEST_SUITE_P(
    Table, BundleLookups,
    ::testing::Values(LookupCase{"icon", "png", "", "", "icon.png"},
                      LookupCase{"icon", ".png", "", "", "icon.png"},
                      LookupCase{"icon.png", "", "", "", "icon.png"},
                      LookupCase{"noextension", "", "", "", "noextension"},
                      LookupCase{"icon", "", "", "", std::nullopt},
                      LookupCase{"missing", "png", "", "", std::nullopt},
                      LookupCase{"", "png", "", "", std::nullopt},
                      LookupCase{"inner", "txt", "Sub", "", "Sub/inner.txt"},
                      LookupCase{"inner", "txt", "Sub/", "", "Sub/inner.txt"},
                      LookupCase{"Sub/inner", "txt", "", "", "Sub/inner.txt"},
                      LookupCase{"inner", "txt", "", "", std::nullopt},
                      // Localised: the preferred localization, an explicit one, then Base.
                      LookupCase{"Localizable", "strings", "", "", "en.lproj/Localizable.strings"},
                      LookupCase{"Localizable", "strings", "", "fr", "fr.lproj/Localizable.strings"},
                      LookupCase{"only-fr", "txt", "", "", std::nullopt},
                      LookupCase{"only-fr", "txt", "", "fr", "fr.lproj/only-fr.txt"},
                      LookupCase{"icon", "png", "", "fr", "icon.png"},
                      LookupCase{"Main", "txt", "", "", "Base.lproj/Main.txt"},
                      LookupCase{"sub-fr", "txt", "Sub", "fr", "Sub/fr.lproj/sub-fr.txt"},
                      LookupCase{"fr", "lproj", "", "", "fr.lproj"},
                      // Folders are resources: nested bundles.
                      LookupCase{"Assets", "bundle", "", "", "Assets.bundle"},
                      // Nothing climbs out of the bundle.
                      LookupCase{"../secret", "txt", "", "", std::nullopt},
                      LookupCase{"Sub/../../secret", "txt", "", "", std::nullopt},
                      LookupCase{"secret", "txt", "..", "", std::nullopt},
                      LookupCase{"secret", "txt", "Sub/../..", "", std::nullopt},
                      LookupCase{"/etc/hostname", "", "", "", std::nullopt},
                      LookupCase{"secret", "txt", "/", "", std::nullopt},
                      LookupCase{"x", "../secret", "", "", std::nullopt},
                      LookupCase{"secret", "txt", "", "..", std::nullopt},
                      LookupCase{"Sub/", "", "", "", std::nullopt}));

TEST_F(BundleTest, PreferredLocalizationsDecideTheUnnamedLookup) {
    auto bundle = Bundle::make(folder);
    // Changed after the bundle was made, so the look-ups below also show that preferences are not
    // fixed when a bundle is opened.
    Bundle::setPreferredLocalizations({"fr", "en"});
    EXPECT_EQ(bundle->pathForResource("Localizable", "strings"), folder + "/fr.lproj/Localizable.strings");
    EXPECT_EQ(bundle->pathForResource("only-fr", "txt"), folder + "/fr.lproj/only-fr.txt");
}

TEST_F(BundleTest, NestedBundlesOpenFromTheirURL) {
    auto bundle = Bundle::make(folder);
    auto url = bundle->urlForResource("Assets", "bundle");
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->isFileURL());
    EXPECT_TRUE(url->hasDirectoryPath());
    auto nested = Bundle::make(*url);
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->bundlePath(), folder + "/Assets.bundle");
    // A bundle opened by path has no identifier, unlike the main and library bundles in the tests
    // below.
    EXPECT_EQ(nested->bundleIdentifier(), std::nullopt);
    EXPECT_EQ(nested->pathForResource("nested", "png"), folder + "/Assets.bundle/nested.png");
    EXPECT_EQ(nested->pathForResource("icon", "png"), std::nullopt);  // the outer bundle's

    auto deepURL = nested->urlForResource("Deep", "bundle");
    ASSERT_TRUE(deepURL);
    auto deep = Bundle::make(*deepURL);
    ASSERT_TRUE(deep);
    EXPECT_EQ(deep->urlForResource("deep", "txt")->path(), folder + "/Assets.bundle/Deep.bundle/deep.txt");
    EXPECT_EQ(deep->urlForResource("deep", "png"), std::nullopt);
}

TEST_F(BundleTest, OnlyFoldersOpenAsBundles) {
    EXPECT_FALSE(Bundle::make(folder + "/icon.png"));
    EXPECT_FALSE(Bundle::make(folder + "/missing.bundle"));
    EXPECT_FALSE(Bundle::make(std::string()));
    // The URL is well formed and its path ends in "App" like the real folder, but it is not a file
    // URL.
    EXPECT_FALSE(Bundle::make(*URL::make("https://h/App")));
    EXPECT_TRUE(Bundle::make(URL::fileURLWithPath(folder, true)));
}

TEST_F(BundleTest, MainBundleDefaultsToTheExecutableAndFollowsItsSettings) {
    // On Linux this link names the running program, which gives the expected values without going
    // through Bundle.
    auto executable = fs::read_symlink("/proc/self/exe");
    auto main = Bundle::main();
    EXPECT_EQ(main->bundlePath(), executable.parent_path().string());
    EXPECT_EQ(main->bundleIdentifier(), executable.filename().string());
    EXPECT_EQ(Bundle::main(), main);  // the same object while nothing changes

    Bundle::setMainBundlePath(folder);
    Bundle::setMainBundleIdentifier("com.example.host");
    auto changed = Bundle::main();
    EXPECT_NE(changed, main);
    EXPECT_EQ(changed->bundlePath(), folder);
    EXPECT_EQ(changed->resourcePath(), folder);
    EXPECT_EQ(changed->bundleIdentifier(), "com.example.host");
    EXPECT_EQ(changed->pathForResource("data", "json"), folder + "/data.json");

    Bundle::resetMainBundle();
    EXPECT_EQ(Bundle::main()->bundlePath(), executable.parent_path().string());
}

TEST_F(BundleTest, LibraryBundleFromOverrideThenEnvironment) {
    const char* variable = "PROBE_LIB_RESOURCES";  // name "Probe-Lib": upper case, "-" becomes "_"
    EXPECT_FALSE(Bundle::forLibrary("Probe-Lib"));  // not loaded, no setting

    ::setenv(variable, folder.c_str(), 1);
    auto fromEnvironment = Bundle::forLibrary("Probe-Lib");
    ASSERT_TRUE(fromEnvironment);
    EXPECT_EQ(fromEnvironment->bundlePath(), folder);
    EXPECT_EQ(fromEnvironment->bundleIdentifier(), "Probe-Lib");

    Bundle::setLibraryBundlePath("Probe-Lib", folder + "/Assets.bundle");
    EXPECT_EQ(Bundle::forLibrary("Probe-Lib")->bundlePath(), folder + "/Assets.bundle");
    // The environment variable still points at a valid folder here, so an override that leads
    // nowhere must not fall back to it.
    Bundle::setLibraryBundlePath("Probe-Lib", folder + "/nothing");
    EXPECT_FALSE(Bundle::forLibrary("Probe-Lib"));  // an override to no folder gives none
    // Passing nullopt removes the override. With the variable unset as well, the look-up is back
    // to the first state and finds nothing.
    Bundle::setLibraryBundlePath("Probe-Lib", std::nullopt);
    ::unsetenv(variable);
    EXPECT_FALSE(Bundle::forLibrary("Probe-Lib"));
    EXPECT_FALSE(Bundle::forLibrary("../x"));
}

// The build places a library's resources beside its shared object; the look-up finds the
// loaded object itself. The Foundation library is loaded in this test, so its folder is used.
TEST_F(BundleTest, LibraryBundleBesideTheLoadedSharedObject) {
    // dladdr reports which loaded object contains the given address. Its file name can be relative
    // or a link, hence the canonical path below.
    Dl_info info{};
    ASSERT_NE(::dladdr(reinterpret_cast<void*>(&Bundle::forLibrary), &info), 0);
    fs::path library = fs::canonical(info.dli_fname);
    // rfind with position 0 tests for a prefix, so a version suffix after ".so" is accepted. If
    // the library were linked statically, dladdr would name the test program and this would stop
    // the test.
    ASSERT_EQ(library.filename().string().rfind("libPlatformFoundation.so", 0), 0u) << library;
    fs::path resources = library.parent_path() / "PlatformFoundation.resources";
    // The test creates this folder and later deletes it whole, so it must not go on when the
    // folder already exists.
    if (fs::exists(resources)) GTEST_SKIP() << "the platform ships resources of its own";
    EXPECT_FALSE(Bundle::forLibrary("PlatformFoundation"));

    touch(resources / "probe.txt");
    auto bundle = Bundle::forLibrary("PlatformFoundation");
    std::optional<std::string> probe = bundle ? bundle->pathForResource("probe", "txt") : std::nullopt;
    // With an error code, canonical does not throw, so the removal below is still reached if the
    // path cannot be resolved.
    std::error_code error;
    fs::path found = bundle ? fs::canonical(bundle->bundlePath(), error) : fs::path();
    // Removal comes before the assertions, because a failed ASSERT returns at once and would leave
    // the folder beside the library, where the next run would skip. The probe and the canonical
    // path are taken earlier because both need the folder to exist.
    fs::remove_all(resources);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(found, fs::canonical(library.parent_path()) / "PlatformFoundation.resources");
    EXPECT_TRUE(probe);
}

}  // namespace
