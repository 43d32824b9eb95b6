/*
 * Checks how the factory turns a source model into a chain of thumbnail providers and when two
 * models share one. Chains are kept under the URL, with the asset's URL standing in for a video
 * model that has none. The frame generators behind video chains are held apart from the chains, so
 * clearing the chain cache leaves them in place. The tests compare object identity to tell a
 * reused chain from a rebuilt one.
 */
#include <gtest/gtest.h>

#include "Core/Tool/ThumbnailProvider/EffectCacheThumbnailProvider.h"
#include "Core/Tool/ThumbnailProvider/EffectGIFThumbnailProvider.h"
#include "Core/Tool/ThumbnailProvider/EffectImageCacheThumbnailProvider.h"
#include "Core/Tool/ThumbnailProvider/EffectThumbnailProviderFactory.h"
#include "Core/Tool/ThumbnailProvider/EffectVideoThumbnailProvider.h"
#include "ThumbnailTestSupport.h"

namespace vantrel {
namespace {

using platform::CMTime;
using platform::NSValue;

using platform::AVURLAsset;
using platform::URL;

// A fresh factory per test keeps chains cached by one test out of the next, which the shared
// instance would not.
class FactoryTests : public testing::ThumbnailFixture {
protected:
    // URL and asset are set independently, so a test can leave out either one.
    std::shared_ptr<VantrelPIPModel> model(EffectSourceType type, std::optional<URL> url,
                                           std::shared_ptr<AVURLAsset> asset = nullptr) {
        auto m = VantrelPIPModel::make();
        m->type = type;
        m->url = url;
        m->asset = asset;
        return m;
    }
    URL clipURL(const char* name) { return URL::fileURLWithPath(testing::mediaPath(name)); }
    std::shared_ptr<EffectThumbnailProviderFactory> factory = EffectThumbnailProviderFactory::make();
};

TEST_F(FactoryTests, QueuesAndTheSharedInstance) {
    EXPECT_EQ(factory->providerQueue->label(), "com.Vantrel.providerQueue");
    EXPECT_EQ(factory->cacheProviderQueue->label(), "com.Vantrel.cacheProviderQueue");
    // Frame generation runs on the provider queue, while the caching layer has a queue of its own.
    EXPECT_EQ(factory->generatorManager->fetchingQueue, factory->providerQueue);
    EXPECT_EQ(EffectThumbnailProviderFactory::sharedInstace(), EffectThumbnailProviderFactory::sharedInstace());
}

TEST_F(FactoryTests, OneChainPerURLWhateverTheType) {
    const URL gif = URL::fileURLWithPath(file("a.gif"));
    auto first = factory->providerForSource(model(EffectSourceType::gif, gif));
    ASSERT_TRUE(first);
    auto outer = std::dynamic_pointer_cast<EffectCacheThumbnailProvider>(first);
    ASSERT_TRUE(outer);
    EXPECT_TRUE(std::dynamic_pointer_cast<EffectGIFThumbnailProvider>(outer->thumbnailProvider));
    EXPECT_EQ(outer->fetchingQueue, factory->cacheProviderQueue);
    // The source type is no part of the key: an image model with this URL gets the GIF chain that
    // is already cached.
    EXPECT_EQ(factory->providerForSource(model(EffectSourceType::image, gif)), first);

    auto image = factory->providerForSource(model(EffectSourceType::image, URL::fileURLWithPath(file("b.png"))));
    // Still images get a different outer provider, which works on the factory's own image cache.
    auto imageChain = std::dynamic_pointer_cast<EffectImageCacheThumbnailProvider>(image);
    ASSERT_TRUE(imageChain);
    EXPECT_EQ(imageChain->imageCache, factory->imageCache);
    EXPECT_EQ(factory->providerForSource(nullptr), nullptr);
}

TEST_F(FactoryTests, ModelsLackingWhatTheirKindNeedsGetNoneAndShareNoKey) {
    EXPECT_FALSE(factory->providerForSource(model(EffectSourceType::image, std::nullopt)));
    EXPECT_FALSE(factory->providerForSource(model(EffectSourceType::gif, std::nullopt)));
    EXPECT_FALSE(factory->providerForSource(model(EffectSourceType::video, clipURL("mark.mp4"))));  // no asset

    // A video model without URL is keyed by its asset's URL, never by a shared null key.
    auto gray = factory->providerForSource(model(EffectSourceType::video, std::nullopt, AVURLAsset::make(clipURL("v10s_gray.mp4"))));
    // Had both models been filed under an empty key, this call would return the gray clip's chain.
    auto mark = factory->providerForSource(model(EffectSourceType::video, std::nullopt, AVURLAsset::make(clipURL("mark.mp4"))));
    ASSERT_TRUE(gray);
    ASSERT_TRUE(mark);
    EXPECT_NE(gray, mark);
    // Asked again after two models without URL have succeeded: a chain filed under an empty key
    // would turn up here.
    EXPECT_FALSE(factory->providerForSource(model(EffectSourceType::image, std::nullopt)));
    // Finding the video chain through a plain URL proves it was stored under its asset's URL.
    EXPECT_EQ(factory->providerForSource(model(EffectSourceType::image, clipURL("v10s_gray.mp4"))), gray);
}

TEST_F(FactoryTests, ADroppedVideoChainIsRebuiltOnTheSameGenerator) {
    auto m = model(EffectSourceType::video, clipURL("v10s_gray.mp4"), AVURLAsset::make(clipURL("v10s_gray.mp4")));
    auto first = std::dynamic_pointer_cast<EffectCacheThumbnailProvider>(factory->providerForSource(m));
    ASSERT_TRUE(first);
    auto firstVideo = std::dynamic_pointer_cast<EffectVideoThumbnailProvider>(first->thumbnailProvider);
    ASSERT_TRUE(firstVideo);
    // Drops the factory's hold on the chain. The local pointer keeps the old one alive, so the new
    // chain cannot reuse its address and the comparison below is meaningful.
    factory->providersCache->removeAllObjects();
    auto second = std::dynamic_pointer_cast<EffectCacheThumbnailProvider>(factory->providerForSource(m));
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    auto secondVideo = std::dynamic_pointer_cast<EffectVideoThumbnailProvider>(second->thumbnailProvider);
    // The generator outlives the cached chain, so old and new chain send their requests to the
    // same one. The thumbnail cache belongs to the chain, and the rebuilt chain gets another.
    EXPECT_EQ(secondVideo->imageGenerator, firstVideo->imageGenerator);
    EXPECT_NE(second->thumbnailCache, first->thumbnailCache);
}

}  // namespace
}  // namespace vantrel
