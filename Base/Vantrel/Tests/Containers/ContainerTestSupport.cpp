/*
 * Shared helpers for the container tests: they build scales and items, put a container in a window
 * and lay it out, and read back what it drew as line segments, frames or pixels.
 */
#include "ContainerTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

#include "Platform/CoreGraphics/CGPathElement.h"

namespace vantrel::testing {

// Each case spoils one factor and keeps the other valid, so a failure names the check that is
// absent.
std::vector<NoScale> noScales() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {{"zero width", 0, CMTimeMake(1, 1)},      {"negative width", -48, CMTimeMake(1, 1)},
            {"NaN width", nan, CMTimeMake(1, 1)},     {"zero time", 48, CMTimeMake(0, 1)},
            {"negative time", 48, CMTimeMake(-1, 1)}, {"invalid time", 48, platform::CMTime::invalid()}};
}

// Rounded to 1/600 s: 0.5 becomes 300/600.
platform::CMTime seconds(double value) { return platform::CMTimeMakeWithSeconds(value, 600); }

std::shared_ptr<VantrelMusicModel> musicAt(double start, double duration) {
    auto item = VantrelMusicModel::make();
    item->startTime = seconds(start);
    item->duration = seconds(duration);
    return item;
}

void host(const std::shared_ptr<platform::UIWindow>& window, const std::shared_ptr<VantrelBaseContainerView>& container,
          const platform::CGRect& frame) {
    window->addSubview(container);
    container->setFrame(frame);
    platform::UIView::layoutAndDisplay(*window);
}

std::vector<Line> linesOf(const platform::CAShapeLayer& shape) {
    std::vector<Line> lines;
    // A shape without a path counts as no lines.
    if (!shape.path) return lines;
    platform::CGPoint current;
    for (const auto& element : shape.path->elements()) {
        if (element.type == platform::CGPathElementType::moveToPoint) {
            // A move only sets where the next line starts. Move to A, line to B, line to C gives
            // A–B and B–C; other element types are skipped.
            current = element.points[0];
        } else if (element.type == platform::CGPathElementType::addLineToPoint) {
            lines.push_back({current, element.points[0]});
            current = element.points[0];
        }
    }
    return lines;
}

void expectRectNear(const platform::CGRect& actual, const platform::CGRect& expected) {
    EXPECT_NEAR(actual.minX(), expected.minX(), 1e-9) << "frame " << actual;
    EXPECT_NEAR(actual.minY(), expected.minY(), 1e-9) << "frame " << actual;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << "frame " << actual;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << "frame " << actual;
}

bool samePixels(const std::shared_ptr<const platform::UIImage>& a, const std::shared_ptr<const platform::UIImage>& b) {
    // Two null images are not the same, so a failed rendering cannot pass as a match.
    if (!a || !b) return false;
    const auto& ia = a->cgImage();
    const auto& ib = b->cgImage();
    // Sizes are compared too, because 2 × 8 and 4 × 4 images hold equally many bytes.
    return ia.width() == ib.width() && ia.height() == ib.height() && ia.rgbaPixels() == ib.rgbaPixels();
}

}  // namespace vantrel::testing
