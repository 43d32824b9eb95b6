// The image download facility for image views: late images, the memory cache, shared
// requests, cancelling, failures and views that move on or go away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NetworkingTestSupport.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Networking/ImageViewDownloader.h"

namespace platform {
namespace {

using Pixel = CGImage::Pixel;

// Builds one flat-colour PNG as a response body. The buffer takes four bytes per pixel, so the
// default side of 4 gives 16 pixels and 64 bytes. Because the whole image has one colour, reading
// a single pixel is enough to tell which body a view received.
std::string pngBody(Pixel colour, int side = 4) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < side * side; ++i) {
        rgba.insert(rgba.end(), {colour.r, colour.g, colour.b, colour.a});
    }
    auto image = CGImage::makeWithRGBAPixels(side, side, rgba);
    auto png = image->pngData();
    return std::string(png->begin(), png->end());
}

// Gives nullopt for a view without an image, so comparing the result with a colour fails the
// expectation instead of dereferencing null.
std::optional<Pixel> firstPixel(const std::shared_ptr<UIImageView>& view) {
    if (!view->image()) return std::nullopt;
    return view->image()->cgImage().pixelAt(0, 0);
}

const Pixel kRed{255, 0, 0, 255};
const Pixel kBlue{0, 0, 255, 255};

class ImageViewDownloaderTest : public testing_support::NetworkingFixture {
protected:
    // The base SetUp has to run first, because it creates the client that the downloader is made
    // with.
    void SetUp() override {
        NetworkingFixture::SetUp();
        downloader = ImageViewDownloader::make(client);
    }

    // Waits until no request is running. This says nothing about success, since a failed request
    // brings the count to zero too; callers check the image or the cache afterwards. The result is
    // false when runUntil gives up, hence the ASSERT_TRUE around the calls.
    bool settle() {
        return runUntil([this] { return downloader->runningRequestCount() == 0; });
    }

    std::shared_ptr<ImageViewDownloader> downloader;
};

TEST_F(ImageViewDownloaderTest, TheImageArrivesLaterThenComesFromTheCacheAtOnce) {
    server->addBody("/red.png", pngBody(kRed), 200, "image/png");
    const URL address = url(server->tlsURL("/red.png"));

    auto first = UIImageView::make();
    // The view starts with a 1 × 1 green image, so the null check after setImage shows that the
    // call itself cleared it.
    first->setImage(UIImage::make(*CGImage::makeWithRGBAPixels(1, 1, std::vector<uint8_t>{0, 255, 0, 255})));
    downloader->setImage(first, address);
    EXPECT_EQ(first->image(), nullptr) << "no placeholder: the previous image goes at once";
    EXPECT_EQ(downloader->runningRequestCount(), 1u);

    ASSERT_TRUE(runUntil([&] { return first->image() != nullptr; }));
    EXPECT_EQ(firstPixel(first), kRed);
    EXPECT_EQ(first->image()->size(), (CGSize{4, 4}));

    auto second = UIImageView::make();
    downloader->setImage(second, address);
    // This compares image pointers, so the second view must hold the very image the first one got,
    // not a second decoding of the same bytes.
    EXPECT_EQ(second->image(), first->image()) << "a cached image is set inside the call";
    EXPECT_EQ(downloader->runningRequestCount(), 0u);
    EXPECT_EQ(server->requestCount("/red.png"), 1u);
    EXPECT_TRUE(testing_support::leftoverTemporaryFiles().empty()) << "the body file goes once decoded";
}

TEST_F(ImageViewDownloaderTest, ViewsWantingOneURLShareOneRequest) {
    const std::string body = pngBody(kRed);
    // The gate holds the response back, so the three setImage calls below are all made while the
    // first request is still running. Without it the image could arrive early and a later call be
    // answered from the cache.
    auto gate = server->addGated("/shared.png", body, 10);
    const URL address = url(server->url("/shared.png"));

    auto first = UIImageView::make();
    auto second = UIImageView::make();
    downloader->setImage(first, address);
    downloader->setImage(second, address);
    downloader->setImage(second, address);  // asking again keeps the one request
    EXPECT_EQ(downloader->runningRequestCount(), 1u);
    ASSERT_TRUE(gate->waitUntilReached(kDefaultTimeout));
    gate->release();

    ASSERT_TRUE(settle());
    EXPECT_EQ(firstPixel(first), kRed);
    EXPECT_EQ(firstPixel(second), kRed);
    EXPECT_EQ(server->requestCount("/shared.png"), 1u);
}

TEST_F(ImageViewDownloaderTest, OnlyAViewThatStillWantsTheURLGetsItsImage) {
    // Only the first address is gated. The blue image can therefore arrive while the red one is
    // still held, which puts the answers in the reverse order of the requests.
    auto gate = server->addGated("/a.png", pngBody(kRed), 10);
    server->addBody("/b.png", pngBody(kBlue));
    const URL a = url(server->url("/a.png"));
    const URL b = url(server->url("/b.png"));

    // All three views start out waiting for the gated address. After one moves on and one is
    // cancelled, only this middle one still wants it, and that keeps the request alive.
    auto movedOn = UIImageView::make();
    auto stays = UIImageView::make();
    auto cancelled = UIImageView::make();
    downloader->setImage(movedOn, a);
    downloader->setImage(stays, a);
    downloader->setImage(cancelled, a);
    downloader->setImage(movedOn, b);  // a reused cell now showing another tile
    downloader->cancel(cancelled);

    // Waits for the image and not for settle(), because the gated request is still counted as
    // running and the count cannot reach zero before the release.
    ASSERT_TRUE(runUntil([&] { return movedOn->image() != nullptr; }));
    EXPECT_EQ(firstPixel(movedOn), kBlue);
    EXPECT_EQ(stays->image(), nullptr);
    gate->release();

    ASSERT_TRUE(settle());
    EXPECT_EQ(firstPixel(stays), kRed);
    EXPECT_EQ(firstPixel(movedOn), kBlue) << "the late image of the old URL never lands";
    EXPECT_EQ(cancelled->image(), nullptr);
}

TEST_F(ImageViewDownloaderTest, ARequestNobodyWaitsForIsCancelledAndTheNextSetStartsAgain) {
    auto gate = server->addGated("/slow.png", pngBody(kRed), 10);
    const URL address = url(server->url("/slow.png"));

    auto first = UIImageView::make();
    downloader->setImage(first, address);
    // The server must have seen the first request before it is cancelled, otherwise the final
    // count of 2 would depend on timing.
    ASSERT_TRUE(gate->waitUntilReached(kDefaultTimeout));
    // The only waiting view leaves, so the request is dropped inside this call and the count is
    // already 0 on the next line.
    downloader->cancel(first);
    EXPECT_EQ(downloader->runningRequestCount(), 0u);
    downloader->cancel(first);  // nothing left to cancel

    auto second = UIImageView::make();
    downloader->setImage(second, address);
    EXPECT_EQ(downloader->runningRequestCount(), 1u);
    gate->release();
    ASSERT_TRUE(settle());
    EXPECT_EQ(firstPixel(second), kRed);
    EXPECT_EQ(first->image(), nullptr);
    EXPECT_EQ(server->requestCount("/slow.png"), 2u);
}

TEST_F(ImageViewDownloaderTest, FailuresLeaveTheViewEmptyAreNotCachedAndAreTriedAgain) {
    const std::string png = pngBody(kRed);
    // The body is a valid PNG, so the 404 status alone must make this case fail. The next two
    // answer normally with bytes that do not decode: plain text, and the first half of a PNG.
    server->addBody("/refused.png", png, 404);
    server->addBody("/text.png", "not an image at all");
    server->addBody("/cut.png", png.substr(0, png.size() / 2));
    server->addTruncated("/short.png", png.substr(0, 20), png.size());

    struct Case {
        std::string address;
        size_t requestsEach;  // server requests per attempt
    };
    // The missing address was never registered but still reaches the server, so it counts one
    // request per attempt. The ftp address must fail before anything is sent to the server.
    const Case cases[] = {
        {server->url("/refused.png"), 1},
        {server->url("/text.png"), 1},
        {server->url("/cut.png"), 1},
        {server->url("/short.png"), 1},
        {server->url("/missing.png"), 1},
        {"ftp://127.0.0.1/image.png", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const URL address = url(c.address);
        // The server's request list grows across the cases, so each case counts from its own
        // starting point. Two attempts give a difference of 2 for the http addresses and 0 for
        // ftp.
        const size_t before = server->requests().size();
        auto view = UIImageView::make();
        // The second attempt shows that a failure is not remembered: it has to reach the server
        // again, like the first.
        for (int attempt = 0; attempt < 2; ++attempt) {
            downloader->setImage(view, address);
            ASSERT_TRUE(settle());
            EXPECT_EQ(view->image(), nullptr);
            EXPECT_EQ(downloader->cachedImage(address), nullptr);
        }
        EXPECT_EQ(server->requests().size() - before, 2 * c.requestsEach);
    }
    EXPECT_TRUE(testing_support::leftoverTemporaryFiles().empty());
}

TEST_F(ImageViewDownloaderTest, AViewThatWentAwayGetsNothingButTheImageIsCached) {
    auto gate = server->addGated("/gone.png", pngBody(kRed), 10);
    const URL address = url(server->url("/gone.png"));
    {
        // Both views are destroyed at the end of this block while the gate still holds the answer.
        // Unlike cancel(), losing the view does not stop the request: it finishes and its image
        // goes into the cache.
        auto view = UIImageView::make();
        auto other = UIImageView::make();
        downloader->setImage(view, address);
        downloader->setImage(other, url(server->url("/other.png")));
    }
    gate->release();
    ASSERT_TRUE(settle());
    ASSERT_NE(downloader->cachedImage(address), nullptr);
    EXPECT_EQ(downloader->cachedImage(address)->cgImage().pixelAt(0, 0), kRed);
}

TEST_F(ImageViewDownloaderTest, AMemoryWarningEmptiesTheCache) {
    server->addBody("/red.png", pngBody(kRed));
    const URL address = url(server->url("/red.png"));
    auto view = UIImageView::make();
    downloader->setImage(view, address);
    ASSERT_TRUE(settle());
    ASSERT_NE(downloader->cachedImage(address), nullptr);

    // The cache is checked right after the post, so the downloader has to empty it before post
    // returns.
    NotificationCenter::defaultCenter()->post(UIApplicationDidReceiveMemoryWarningNotification);
    EXPECT_EQ(downloader->cachedImage(address), nullptr);
    // The view still shows the old image here. It becoming null proves that the call found no
    // cached image and went back to the server, which the count of 2 confirms.
    downloader->setImage(view, address);
    EXPECT_EQ(view->image(), nullptr) << "after the warning the image is fetched again";
    ASSERT_TRUE(settle());
    EXPECT_EQ(firstPixel(view), kRed);
    EXPECT_EQ(server->requestCount("/red.png"), 2u);
}

TEST_F(ImageViewDownloaderTest, TheFreeFunctionsUseTheSharedFacility) {
    // The shared downloader outlives a single test, so its cache is emptied here and again at the
    // end to keep images from passing between tests.
    ImageViewDownloader::shared()->removeAllCachedImages();
    server->addBody("/blue.png", pngBody(kBlue));
    auto gate = server->addGated("/held.png", pngBody(kRed), 10);

    auto shown = UIImageView::make();
    auto cancelled = UIImageView::make();
    setImageWithURL(shown, url(server->url("/blue.png")));
    setImageWithURL(cancelled, url(server->url("/held.png")));
    cancelImageDownload(cancelled);
    gate->release();

    ASSERT_TRUE(runUntil([&] { return shown->image() != nullptr; }));
    EXPECT_EQ(firstPixel(shown), kBlue);
    EXPECT_EQ(cancelled->image(), nullptr);
    EXPECT_EQ(ImageViewDownloader::shared()->runningRequestCount(), 0u);
    ImageViewDownloader::shared()->removeAllCachedImages();
}

}  // namespace
}  // namespace platform
