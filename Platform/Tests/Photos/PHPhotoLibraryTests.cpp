/*
 * Checks how the photo library stores assets with their resources, and the key-value table that
 * each resource carries. The fixture tests mostly use the process-wide shared library, so it is
 * emptied before and after each of them. Resources go in through addAsset and are mostly read back
 * with PHAssetResource::assetResourcesFor, which searches the shared library by the asset's
 * identifier. The last test runs reader threads against one writer to check that lists are
 * replaced as a whole.
 */
#include "Platform/Photos/PHPhotoLibrary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <thread>
#include <vector>

#include "Platform/Photos/PHAsset.h"
#include "Platform/Photos/PHAssetResource.h"

namespace platform {
namespace {

class PHPhotoLibraryTest : public ::testing::Test {
protected:
    void SetUp() override { PHPhotoLibrary::sharedPhotoLibrary()->removeAllAssets(); }
    void TearDown() override { PHPhotoLibrary::sharedPhotoLibrary()->removeAllAssets(); }

    static std::shared_ptr<PHAssetResource> photo(const std::string& name, bool local) {
        return PHAssetResource::make(PHAssetResourceType::photo, name, {{"locallyAvailable", local}});
    }
};

TEST_F(PHPhotoLibraryTest, FreshIdentifiersHaveThePlatformForm) {
    auto first = PHAsset::make();
    auto second = PHAsset::make();
    // regex_match must cover the whole string, so nothing may come before the 36 characters of the
    // upper-case UUID form or after /L0/001.
    EXPECT_TRUE(std::regex_match(first->localIdentifier(),
                                 std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}/L0/001")))
        << first->localIdentifier();
    EXPECT_NE(first->localIdentifier(), second->localIdentifier());
    EXPECT_EQ(first->className(), "PHAsset");
}

TEST_F(PHPhotoLibraryTest, ResourcesAreFoundByIdentifierInStoredOrder) {
    auto library = PHPhotoLibrary::sharedPhotoLibrary();
    auto asset = PHAsset::make("A/L0/001");
    // The null entry is dropped when stored: three go in, two come out, and the others keep their
    // order.
    library->addAsset(asset, {photo("IMG_1.HEIC", true), nullptr, photo("IMG_1.MOV", false)});

    // Another object with the same identifier is the same library entry.
    auto resources = PHAssetResource::assetResourcesFor(PHAsset::make("A/L0/001"));
    ASSERT_EQ(resources.size(), 2u);
    EXPECT_EQ(resources[0]->originalFilename(), "IMG_1.HEIC");
    EXPECT_EQ(resources[1]->originalFilename(), "IMG_1.MOV");
    // The lookup returns the stored object itself, not the equal-named one made for the query
    // above.
    EXPECT_EQ(library->assetWithLocalIdentifier("A/L0/001"), asset);

    EXPECT_TRUE(PHAssetResource::assetResourcesFor(PHAsset::make("unknown")).empty());
    EXPECT_TRUE(PHAssetResource::assetResourcesFor(nullptr).empty());
    EXPECT_EQ(library->assetWithLocalIdentifier("unknown"), nullptr);
}

TEST_F(PHPhotoLibraryTest, AddingAgainReplacesAndRemovingForgets) {
    auto library = PHPhotoLibrary::sharedPhotoLibrary();
    library->addAsset(PHAsset::make("A"), {photo("old", true)});
    library->addAsset(PHAsset::make("B"), {});
    // The second add under "A" replaces the resource list instead of extending it, and the
    // identifier is still listed once.
    library->addAsset(PHAsset::make("A"), {photo("new", false)});
    ASSERT_EQ(PHAssetResource::assetResourcesFor(PHAsset::make("A")).size(), 1u);
    EXPECT_EQ(PHAssetResource::assetResourcesFor(PHAsset::make("A"))[0]->originalFilename(), "new");
    EXPECT_EQ(library->localIdentifiers(), (std::vector<std::string>{"A", "B"}));

    EXPECT_TRUE(library->removeAsset("A"));
    // False reports that there was nothing left to remove.
    EXPECT_FALSE(library->removeAsset("A"));
    EXPECT_TRUE(PHAssetResource::assetResourcesFor(PHAsset::make("A")).empty());
    // A null asset is ignored along with its resources, so only "B" remains.
    library->addAsset(nullptr, {photo("ignored", true)});
    EXPECT_EQ(library->localIdentifiers(), (std::vector<std::string>{"B"}));
}

TEST_F(PHPhotoLibraryTest, SeparateLibrariesDoNotShareAssets) {
    auto own = PHPhotoLibrary::make();
    own->addAsset(PHAsset::make("A"), {photo("x", true)});
    EXPECT_EQ(own->resourcesForAsset("A").size(), 1u);
    // assetResourcesFor asks the shared library, which never received this asset, although an
    // asset with that identifier exists in the separate one.
    EXPECT_TRUE(PHAssetResource::assetResourcesFor(PHAsset::make("A")).empty());
}

TEST(PHAssetResource, KeyValueTableAnswersNullForUnknownKeys) {
    auto resource = PHAssetResource::make(PHAssetResourceType::video, "clip.mov",
                                          {{"locallyAvailable", false}, {"fileSize", 1024}});
    EXPECT_EQ(resource->type(), PHAssetResourceType::video);
    EXPECT_EQ(resource->valueForKey("locallyAvailable"), RuntimeValue(false));
    EXPECT_EQ(resource->valueForKey("fileSize"), RuntimeValue(1024));
    EXPECT_TRUE(resource->valueForKey("noSuchKey").isNull());
    EXPECT_TRUE(resource->valueForKey("").isNull());

    resource->setValueForKey(true, "locallyAvailable");
    EXPECT_EQ(resource->valueForKey("locallyAvailable"), RuntimeValue(true));
    // Storing a null value makes the key read just like one that was never set.
    resource->setValueForKey(RuntimeValue(), "locallyAvailable");
    EXPECT_TRUE(resource->valueForKey("locallyAvailable").isNull());
}

TEST_F(PHPhotoLibraryTest, ReadersOnOtherThreadsSeeWholeEntries) {
    auto library = PHPhotoLibrary::sharedPhotoLibrary();
    std::atomic<bool> stop{false};
    std::atomic<bool> torn{false};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            while (!stop) {
                // An empty list is a valid answer here, because the writer removes the entry in
                // every fifth round, 400 times in all.
                auto resources = PHAssetResource::assetResourcesFor(PHAsset::make("shared"));
                // Every stored list has two resources; a half-written one would show otherwise.
                if (!resources.empty() && resources.size() != 2) torn = true;
                // The value is not used. The call is there to read the table while the writer may
                // be changing it.
                for (const auto& resource : resources) (void)resource->valueForKey("locallyAvailable");
            }
        });
    }
    for (int round = 0; round < 2000; ++round) {
        auto first = photo("a", round % 2 == 0);
        library->addAsset(PHAsset::make("shared"), {first, photo("b", true)});
        // The resource is already in the library at this point, so this write can meet a reader's
        // valueForKey on the same object.
        first->setValueForKey(round % 3 == 0, "locallyAvailable");
        if (round % 5 == 0) library->removeAsset("shared");
    }
    // Must be set before the joins, or the readers would loop forever. The torn flag is read only
    // after all of them have ended.
    stop = true;
    for (auto& reader : readers) reader.join();
    EXPECT_FALSE(torn);
}

}  // namespace
}  // namespace platform
