/*
 * Checks when a photo asset needs the network, which depends on the "locallyAvailable" value of
 * its first resource in the shared photo library. Assets are added to the library together with
 * their resources, and the library is emptied around each test. The direct form answers at once,
 * the form with a completion on a later turn of the main queue.
 */
#include "Core/Extension/PHAsset/PHAssetICloud.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Photos/PHAssetResource.h"
#include "Platform/Photos/PHPhotoLibrary.h"
#include "Platform/Testing/PlatformTestFixture.h"

namespace dorrik {
namespace {

using platform::PHAsset;
using platform::PHAssetResource;
using platform::PHAssetResourceType;
using platform::PHPhotoLibrary;
using platform::RuntimeValue;

class PHAssetICloudTest : public platform::PlatformTestFixture {
protected:
    void SetUp() override {
        PlatformTestFixture::SetUp();
        PHPhotoLibrary::sharedPhotoLibrary()->removeAllAssets();
    }
    void TearDown() override {
        PHPhotoLibrary::sharedPhotoLibrary()->removeAllAssets();
        PlatformTestFixture::TearDown();
    }

    // An asset in the library whose resources carry these "locallyAvailable" values (null:
    // the key is not set).
    static std::shared_ptr<PHAsset> assetWith(const std::vector<RuntimeValue>& availability) {
        auto asset = PHAsset::make();
        std::vector<std::shared_ptr<PHAssetResource>> resources;
        for (const auto& value : availability) {
            RuntimeValue::Dictionary values;
            // Leaves the key out for a null, so the case covers a resource that says nothing about
            // its availability.
            if (!value.isNull()) values["locallyAvailable"] = value;
            resources.push_back(PHAssetResource::make(PHAssetResourceType::photo, "IMG.HEIC", values));
        }
        PHPhotoLibrary::sharedPhotoLibrary()->addAsset(asset, resources);
        return asset;
    }
};

struct AvailabilityCase {
    const char* name;
    std::vector<RuntimeValue> availability;
    bool needsNetwork;
};

TEST_F(PHAssetICloudTest, OnlyTheFirstResourceDecides) {
    // A missing value or one that is not a truth value or number counts as not available, so the
    // network is needed. Without any resource the answer is false.
    const AvailabilityCase cases[] = {
        {"no resources", {}, false},
        {"first local", {true}, false},
        {"first in the cloud", {false}, true},
        {"first local, second in the cloud", {true, false}, false},
        {"first in the cloud, second local", {false, true}, true},
        {"value missing", {RuntimeValue()}, true},
        {"value as the number 1", {1}, false},
        {"value as the number 0", {0}, true},
        {"value of another kind", {"yes"}, true},
    };
    for (const auto& item : cases) EXPECT_EQ(isNetworkAccessAllowed(assetWith(item.availability)), item.needsNetwork) << item.name;
    EXPECT_FALSE(isNetworkAccessAllowed(PHAsset::make("not in the library")));
    EXPECT_FALSE(isNetworkAccessAllowed(std::shared_ptr<PHAsset>()));
}

TEST_F(PHAssetICloudTest, CompletionArrivesOnALaterMainQueueTurn) {
    struct Call {
        std::shared_ptr<PHAsset> asset;
        std::optional<bool> answer;
        bool onMainThread = false;
    };
    // Given its full size up front because the completions keep references to the elements, which
    // growing the vector would invalidate. The third asset stays null and must still be answered,
    // with false.
    std::vector<Call> calls(3);
    calls[0].asset = assetWith({false});
    calls[1].asset = assetWith({true});
    for (auto& call : calls) {
        isNetworkAccessAllowed(call.asset, [&call](bool answer) {
            call.answer = answer;
            call.onMainThread = platform::isMainThread();
        });
        EXPECT_FALSE(call.answer.has_value()) << "answered before returning";
    }
    // Waits for all three answers, so no completion is left to write into the vector after the
    // test ends.
    ASSERT_TRUE(runUntil([&] { return calls[0].answer && calls[1].answer && calls[2].answer; }));
    EXPECT_EQ(calls[0].answer, true);
    EXPECT_EQ(calls[1].answer, false);
    EXPECT_EQ(calls[2].answer, false);
    for (const auto& call : calls) EXPECT_TRUE(call.onMainThread);
}

}  // namespace
}  // namespace dorrik
