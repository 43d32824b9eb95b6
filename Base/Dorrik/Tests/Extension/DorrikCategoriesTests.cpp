#include "Core/Extension/DorrikCategories.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "Core/Extension/NSBundle/NSBundleLanguage.h"
#include "Platform/Foundation/ObjectRuntime.h"
#include "Platform/Photos/PHAsset.h"
#include "Platform/Photos/PHAssetResource.h"
#include "Platform/Photos/PHPhotoLibrary.h"
#include "Platform/Testing/PlatformTestFixture.h"

namespace dorrik {
namespace {

namespace fs = std::filesystem;
using platform::Bundle;
using platform::ObjectRuntime;
using platform::PHAsset;
using platform::PHAssetResource;
using platform::PHPhotoLibrary;
using platform::RuntimeValue;

class DorrikCategoriesTest : public platform::PlatformTestFixture {
protected:
    void SetUp() override {
        PlatformTestFixture::SetUp();
        registerRuntimeCategories(*runtime);
        fs::create_directories(rootFolder() + "/App/fr.lproj");
        Bundle::setMainBundlePath(rootFolder() + "/App");
        detail::resetCurrentBundle();
        PHPhotoLibrary::sharedPhotoLibrary()->removeAllAssets();
    }
    void TearDown() override {
        PHPhotoLibrary::sharedPhotoLibrary()->removeAllAssets();
        detail::resetCurrentBundle();
        Bundle::resetMainBundle();
        PlatformTestFixture::TearDown();
    }

    std::shared_ptr<ObjectRuntime> runtime = ObjectRuntime::make();
};

TEST_F(DorrikCategoriesTest, CategoriesAreInTheSharedRegistryOnceLoaded) {
    struct Expected {
        const char* className;
        const char* selector;
        const char* category;
    };
    for (const auto& item : {Expected{"NSBundle", "getCurrentBundle", "Language"},
                             Expected{"NSBundle", "changeCurrentBundle:", "Language"},
                             Expected{"PHAsset", "isNetworkAccessAllowed:", "iCloud"},
                             Expected{"PHAsset", "isNetworkAccessAllowed:complete:", "iCloud"}}) {
        auto info = ObjectRuntime::shared()->methodInfo(item.className, item.selector, true);
        ASSERT_TRUE(info.has_value()) << item.selector;
        EXPECT_EQ(info->category, item.category) << item.selector;
    }
}

TEST_F(DorrikCategoriesTest, LanguageBundleBySelector) {
    auto current = runtime->callClassMethod("NSBundle", "getCurrentBundle");
    ASSERT_TRUE(current.ok());
    EXPECT_EQ(current.value().objectAs<Bundle>(), Bundle::main());

    ASSERT_TRUE(runtime->callClassMethod("NSBundle", "changeCurrentBundle:", {"fr"}).ok());
    auto french = runtime->callClassMethod("NSBundle", "getCurrentBundle").value().objectAs<Bundle>();
    ASSERT_NE(french, nullptr);
    EXPECT_EQ(french->bundlePath(), rootFolder() + "/App/fr.lproj");
}

TEST_F(DorrikCategoriesTest, PhotoTestBySelector) {
    auto remote = PHAsset::make();
    PHPhotoLibrary::sharedPhotoLibrary()->addAsset(
        remote, {PHAssetResource::make(platform::PHAssetResourceType::photo, "a.jpg", {{"locallyAvailable", false}})});

    EXPECT_EQ(runtime->callClassMethod("PHAsset", "isNetworkAccessAllowed:", {remote}).value(), RuntimeValue(true));
    EXPECT_EQ(runtime->callClassMethod("PHAsset", "isNetworkAccessAllowed:", {nullptr}).value(), RuntimeValue(false));

    std::optional<RuntimeValue> answer;
    RuntimeValue block = RuntimeValue::block([&answer](const std::vector<RuntimeValue>& arguments) {
        answer = arguments.at(0);
        return RuntimeValue();
    });
    ASSERT_TRUE(runtime->callClassMethod("PHAsset", "isNetworkAccessAllowed:complete:", {remote, block}).ok());
    EXPECT_FALSE(answer.has_value());
    ASSERT_TRUE(runUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, RuntimeValue(true));
}

TEST_F(DorrikCategoriesTest, WrongArgumentsGiveErrorValues) {
    struct Case {
        const char* className;
        const char* selector;
        ObjectRuntime::Arguments arguments;
        int64_t code;
    };
    const Case cases[] = {
        {"NSBundle", "changeCurrentBundle:", {}, platform::ObjectRuntimeErrorWrongArgumentCount},
        {"NSBundle", "changeCurrentBundle:", {1}, platform::ObjectRuntimeErrorWrongArgumentKind},
        {"NSBundle", "changeCurrentBundle:", {nullptr}, platform::ObjectRuntimeErrorWrongArgumentKind},
        {"NSBundle", "getCurrentBundle", {"fr"}, platform::ObjectRuntimeErrorWrongArgumentCount},
        {"PHAsset", "isNetworkAccessAllowed:", {"asset"}, platform::ObjectRuntimeErrorWrongArgumentKind},
        {"PHAsset", "isNetworkAccessAllowed:", {Bundle::main()}, platform::ObjectRuntimeErrorWrongArgumentKind},
        {"PHAsset", "isNetworkAccessAllowed:complete:", {PHAsset::make(), "not a block"},
         platform::ObjectRuntimeErrorWrongArgumentKind},
        {"PHAsset", "isNetworkAccessAllowed:complete:", {PHAsset::make()},
         platform::ObjectRuntimeErrorWrongArgumentCount},
    };
    for (const auto& item : cases) {
        auto result = runtime->callClassMethod(item.className, item.selector, item.arguments);
        ASSERT_FALSE(result.ok()) << item.selector;
        EXPECT_EQ(result.error().domain(), platform::ObjectRuntimeErrorDomain) << item.selector;
        EXPECT_EQ(result.error().code(), item.code) << item.selector;
    }
}

}  // namespace
}  // namespace dorrik
