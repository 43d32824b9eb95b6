// How each kind of container looks in one table over kind and state: its background
// (with the lost item's dark grey and sign), the invalid drag look and back, its border and
// its corners while highlighted or not, probed in the rendered window.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ContainerTestSupport.h"
#include "../Support/ContainerDataSourceStub.h"
#include "Core/Cell/VantrelContainerViewForType.h"
#include "Core/CustomView/VantrelPIPContainerView.h"
#include "Core/Model/EffectModel/VantrelMusicBoxModel.h"
#include "Core/Model/EffectModel/VantrelPIPModel.h"
#include "Platform/Testing/UIFixture.h"
#include "Platform/UIKit/Render.h"

namespace vantrel::testing {
namespace {

using LooksTest = platform::UIFixture;

// The window behind the containers is white, so this is also what shows through a rounded corner.
constexpr Pixel kWhite{255, 255, 255, 255};
constexpr Pixel kBlack{0, 0, 0, 255};
// rgba(195, 195, 195, 0.7) over white.
constexpr Pixel kInvalidOnWhite{213, 213, 213, 255};
constexpr Pixel kLostGrey{24, 24, 24, 255};

// Builds the item of one kind, each five seconds long. `lost` reaches the picture-in-picture item
// only; the other two kinds ignore it.
std::shared_ptr<VantrelBaseModel> itemOf(VantrelType type, bool lost = false) {
    switch (type) {
        case VantrelType::musicBox: {
            auto box = VantrelMusicBoxModel::make();
            box->duration = seconds(5);
            return box;
        }
        case VantrelType::music:
            return musicAt(0, 5);
        // Leaves the switch instead of returning, so that every value of `type` ends in a returned
        // item.
        case VantrelType::pip:
            break;
    }
    auto pip = VantrelPIPModel::make();
    pip->type = EffectSourceType::image;  // no url: no strip over the background
    pip->duration = seconds(5);
    pip->isResourceLost = lost;
    return pip;
}

// Each case builds a new container, configures it, hosts it at y = 100 of the shared window and
// then applies its step. A container point (x, y) is therefore probed at (x, 100 + y) of the
// picture.
TEST_F(LooksTest, BackgroundsBordersAndCornersByKindAndState) {
    auto window = makeKeyWindow();
    window->setBackgroundColor(platform::UIColor::white());
    auto source = std::make_shared<ContainerDataSourceStub>();
    enum class Step { configured, invalid, draggingAgain, highlighted };
    struct Case {
        const char* name;
        VantrelType type;
        bool lost;
        Step step;
        Pixel inside;                   // at (200, 8) of the container
        // An empty value means that the edge pixel must show the plain background.
        std::optional<Pixel> border;    // at (0.5, 20): the border, or none without one
        Pixel corner;                   // at (0.5, 0.5)
    };
    const std::vector<Case> cases = {
        {"box", VantrelType::musicBox, false, Step::configured, kBoxGrey, std::nullopt, kWhite},
        {"music", VantrelType::music, false, Step::configured, kMusicGreen, std::nullopt, kWhite},
        {"pip", VantrelType::pip, false, Step::configured, kWhite, kBlack, kWhite},
        {"lost pip", VantrelType::pip, true, Step::configured, kLostGrey, kBlack, kWhite},
        {"box invalid", VantrelType::musicBox, false, Step::invalid, kInvalidOnWhite, std::nullopt, kWhite},
        {"music invalid", VantrelType::music, false, Step::invalid, kInvalidOnWhite, std::nullopt, kWhite},
        {"pip invalid", VantrelType::pip, false, Step::invalid, kInvalidOnWhite, kBlack, kWhite},
        {"box back", VantrelType::musicBox, false, Step::draggingAgain, kBoxGrey, std::nullopt, kWhite},
        {"music back", VantrelType::music, false, Step::draggingAgain, kMusicGreen, std::nullopt, kWhite},
        {"lost pip dragged", VantrelType::pip, true, Step::draggingAgain, kWhite, kBlack, kWhite},
        {"box highlighted", VantrelType::musicBox, false, Step::highlighted, kBoxGrey, std::nullopt, kBoxGrey},
        {"music highlighted", VantrelType::music, false, Step::highlighted, kMusicGreen, std::nullopt, kMusicGreen},
        {"pip highlighted", VantrelType::pip, false, Step::highlighted, kWhite, kBlack, kBlack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto container = containerViewForType(c.type, 48, CMTimeMake(1, 1));
        // The data source is set before the item, so the first configuration can already ask it.
        container->dataSource = source;
        container->configModel(itemOf(c.type, c.lost));
        host(window, container, CGRect{0, 100, 240, 40});
        switch (c.step) {
            case Step::configured:
                break;
            case Step::invalid:
                // Starts from an ordinary drag, so the invalid look has to replace one that is
                // already in effect.
                container->updateDragState(VantrelDrageState::dragging);
                container->updateDragState(VantrelDrageState::invalid);
                break;
            case Step::draggingAgain:
                // The reverse order: the drag ends on a valid place, and the grey must give way to
                // the kind's own colour. For a lost item that colour is white, not the dark grey
                // it was configured with.
                container->updateDragState(VantrelDrageState::invalid);
                container->updateDragState(VantrelDrageState::dragging);
                break;
            case Step::highlighted:
                // The flag goes first, so that it already holds when the highlight state is
                // applied.
                container->isShowHighlightView = true;
                container->updateHighlightState(true);
                break;
        }
        // At scale 1 one point is one pixel, so the probe points below can be read as view
        // coordinates.
        auto picture = platform::render(std::static_pointer_cast<platform::UIView>(window), 1.0);
        if (std::string(c.name) == "lost pip") platform::writePNG(picture, "Containers/looks_lost_pip");
        // This point lies far from the sign at the left. The invalid grey comes from blending with
        // the white window: 195 × 0.7 + 255 × 0.3 = 213.
        platform::expectPixelNear(picture, {200, 108}, c.inside, 4);
        platform::expectPixelNear(picture, {0.5, 120}, c.border.value_or(c.inside), 4);
        // The outermost corner pixel tells round from square: white while the corner is rounded
        // away, the background or the black border once highlighting squares it.
        platform::expectPixelNear(picture, {0.5, 100.5}, c.corner, 4);
        if (c.lost) {
            EXPECT_FALSE(std::static_pointer_cast<VantrelPIPContainerView>(container)->waringIconView()->isHidden());
            EXPECT_FALSE(platform::pixelNear(picture, {18, 120}, c.inside, 10));  // the sign
        }
        // Without this the old container would stay underneath and could show through the rounded
        // corners of the next one, where white is expected.
        container->removeFromSuperview();
    }
}

}  // namespace
}  // namespace vantrel::testing
