/*
 * Samples single pixels of an image and turns the comparison into a GoogleTest result whose
 * failure text shows both colours. A missing pixel becomes a failed assertion with its own
 * message, so callers need not check the image first.
 */
#include "Platform/Testing/PixelProbe.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace platform {

std::optional<Pixel> pixelAt(const std::shared_ptr<const UIImage>& image, const CGPoint& point) {
    if (!image) return std::nullopt;
    const double scale = image->scale();
    // A plain cast would round toward zero: at scale 2, a coordinate of -0.2 becomes -0.4, which
    // floor takes to -1 and a cast would take to 0, inside the image.
    return image->cgImage().pixelAt(static_cast<int>(std::floor(point.x * scale)),
                                    static_cast<int>(std::floor(point.y * scale)));
}

namespace {
std::string describe(const Pixel& p) {
    std::ostringstream out;
    // Without int() the stream would print the 8-bit channels as characters.
    out << "rgba(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ")";
    return out.str();
}
}  // namespace

::testing::AssertionResult pixelNear(const std::shared_ptr<const UIImage>& image, const CGPoint& point,
                                     const Pixel& expected, int tolerance) {
    auto actual = pixelAt(image, point);
    if (!actual) return ::testing::AssertionFailure() << "no pixel at " << point;
    // The bound is inclusive: with a tolerance of 3, 100 against 103 passes and 100 against 104
    // fails.
    auto near = [&](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)) <= tolerance; };
    if (near(actual->r, expected.r) && near(actual->g, expected.g) && near(actual->b, expected.b) &&
        near(actual->a, expected.a))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel at " << point << " is " << describe(*actual) << ", expected "
                                         << describe(expected) << " within " << tolerance;
}

void expectPixelNear(const std::shared_ptr<const UIImage>& image, const CGPoint& point, const Pixel& expected,
                     int tolerance) {
    // EXPECT_TRUE is not fatal, so a test can report several wrong pixels in one run.
    EXPECT_TRUE(pixelNear(image, point, expected, tolerance));
}

std::string writePNG(const std::shared_ptr<const UIImage>& image, const std::string& name) {
    if (!image) return {};
    std::filesystem::path path = std::filesystem::path(TEST_OUTPUT_ROOT) / (name + ".png");
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (!image->cgImage().writePNG(path.string())) return {};
    return path.string();
}

}  // namespace platform
