// The host's entry: the global configuration is a value, copied in and out.
#include <gtest/gtest.h>

#include "Core/Picker/BackgroundPicker/View/BackgroundMaterialPicker.h"
#include "Core/Picker/EffectMaterialPicker.h"
#include "HelperPickerFixture.h"

namespace brisquel {
namespace {

// An explicit configuration keeps what it was given, down to an empty root path, while the
// defaults fill in the documents root and turn the memory cache on.
TEST(EntryConfig, DefaultsAndFactories) {
    const auto defaults = EffectMaterialPickerConfig::createDefault();
    EXPECT_EQ(defaults.baseURL.scheme(), "https");
    EXPECT_EQ(defaults.baseURL.path(), "/olvex");
    EXPECT_EQ(defaults.rootPath, "EffectMaterial");
    EXPECT_EQ(EffectMaterialPickerConfig::defalutDocumentRootPath, "EffectMaterial");
    EXPECT_TRUE(defaults.enableMemoryCache);

    auto made = EffectMaterialPickerConfig::createBaseUrl("http://127.0.0.1:8080/base", "", false);
    // The result is an optional and is dereferenced below, so the test has to stop here when it is
    // empty.
    ASSERT_TRUE(made);
    EXPECT_EQ(made->baseURL.absoluteString(), "http://127.0.0.1:8080/base");
    EXPECT_EQ(made->rootPath, "");
    EXPECT_FALSE(made->enableMemoryCache);

    // Only web servers: anything else makes no configuration.
    for (const char* text : {"", "not a url", "file:///etc", "relative/path", "ftp://host/x", "https://"})
        EXPECT_FALSE(EffectMaterialPickerConfig::createBaseUrl(text, "EffectMaterial", true)) << text;
}

// The origin comes from a build-time macro. The text is checked twice, as the raw constant and as
// the URL made from it, so a parse that altered the text would show.
TEST(EntryConfig, TheBuiltInBaseURLIsTheBuildsContentServerOrigin) {
    const std::string expected = std::string(BRISQUEL_CONTENT_SERVER_ORIGIN) + "/olvex";
    EXPECT_EQ(EffectMaterialPickerConfig::defalutBaseUrl, expected);
    EXPECT_EQ(EffectMaterialPickerConfig::createDefault().baseURL.absoluteString(), expected);
}

using EntryGlobal = HelperPickerFixture;

// The fixture has already pointed the global configuration at the loopback server, so the first
// comparison holds only if applying really replaces it. TearDown puts the defaults back for the
// next test.
TEST_F(EntryGlobal, AppliedConfigurationIsACopyInAndOut) {
    EffectMaterialPicker::applyGlobleConfig(EffectMaterialPickerConfig::createDefault());
    EXPECT_EQ(EffectMaterialPicker::currentConfig(), EffectMaterialPickerConfig::createDefault());

    auto config = *EffectMaterialPickerConfig::createBaseUrl("https://cdn.example/m", "Materials", false);
    EffectMaterialPicker::applyGlobleConfig(config);
    config.rootPath = "Changed";  // the applied value is a copy
    auto current = EffectMaterialPicker::currentConfig();
    EXPECT_EQ(current.rootPath, "Materials");
    current.enableMemoryCache = true;  // so is the one read back
    // Reads the global value again instead of looking at `current`, whose flag was just changed.
    EXPECT_FALSE(EffectMaterialPicker::currentConfig().enableMemoryCache);
    EXPECT_EQ(EffectMaterialPicker::currentConfig().baseURL.absoluteString(), "https://cdn.example/m");
}

TEST_F(EntryGlobal, EveryCallMakesANewPickerOverTheGivenGroups) {
    auto material = BackgroundMaterialModel::make("g", BackgroundMaterialPreviewType::image(nullptr),
                                                  BackgroundMaterialSrcType::clipBlur());
    auto config = BackgroundMaterialPickerConfig::make({BackgroundMaterialGroupModel::make("g", {material})});
    auto first = EffectMaterialPicker::backgroundPickerWith(config);
    auto second = EffectMaterialPicker::backgroundPickerWith(config);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Both pickers come from one config, so a cached or shared picker would fail here.
    EXPECT_NE(first, second);
    EXPECT_EQ(first->config(), config);
    // A weak pointer that was never assigned also counts as expired, so this says that a new
    // picker starts with no delegate.
    EXPECT_TRUE(first->delegate.expired());
    EXPECT_EQ(first->selectedModel(), nullptr);
}

}  // namespace
}  // namespace brisquel
