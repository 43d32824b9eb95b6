#pragma once
// Shared pieces of the thumbnail tests: the committed clips, small images and GIFs written
// into the test's folder, and a leaf provider the test answers by hand.
#include <gif_lib.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/Tool/ThumbnailProvider/EffectThumbnailProviderProtocol.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Testing/PlatformTestFixture.h"

namespace vantrel::testing {

using platform::CGImage;
using platform::CGSize;
using platform::CMTime;
using platform::NSValue;
using platform::UIImage;

std::string mediaPath(const std::string& name);

std::vector<NSValue> boxed(std::initializer_list<CMTime> times);

// A solid w × h PNG at `path`.
void writePNG(const std::string& path, int width, int height, CGImage::Pixel colour = {200, 30, 30, 255});
std::shared_ptr<const UIImage> solidImage(int width, int height, double scale = 1, CGImage::Pixel colour = {10, 20, 30, 255});

// One frame of a GIF to write: a solid colour (index into a four-colour map: black, red,
// green, blue), with an optional delay in centiseconds.
struct GifFrame {
    int width = 0, height = 0;
    uint8_t colour = 1;
    std::optional<int> delay;
};
void writeGIF(const std::string& path, int width, int height, const std::vector<GifFrame>& frames);

// One recorded completion call.
struct Delivery {
    CMTime time;
    std::shared_ptr<const UIImage> image;
    bool onMain = false;
};

// Records completion calls (main thread).
struct Recorder {
    std::vector<Delivery> deliveries;
    EffectThumbnailCompletion completion();
};

// A leaf provider that records every fetch and answers only when the test says.
class ManualLeafProvider : public platform::NSObject, public EffectThumbnailProviderProtocol {
public:
    struct Fetch {
        std::vector<NSValue> times;
        CGSize size;
        EffectThumbnailCompletion completion;
    };
    static std::shared_ptr<ManualLeafProvider> make() { return platform::make<ManualLeafProvider>(); }

    platform::URL assetURL() const override { return platform::URL::fileURLWithPath("/media/leaf.mp4"); }
    void cancelAllFetchRequests() override { ++cancelCount; }
    void fetchThumbnailsFor(const std::vector<NSValue>& times, CGSize size, EffectThumbnailCompletion completion) override {
        fetches.push_back({times, size, completion});
        if (answerAtOnce) for (const auto& t : times) completion(t.timeValue(), answerAtOnce);
    }

    std::vector<Fetch> fetches;
    int cancelCount = 0;
    // When set, every fetch is answered inside the call with this image.
    std::shared_ptr<const UIImage> answerAtOnce;
};

// The platform fixture with the screen at scale 3.
class ThumbnailFixture : public platform::PlatformTestFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string file(const std::string& name) const { return rootFolder() + "/" + name; }
};

}  // namespace vantrel::testing
