// The containers follow a trim through the real view: the picture-in-picture container
// writes the duration into the host's record after every step, and the music container
// keeps the fade on the dragged side and shows the new duration.
#include <gtest/gtest.h>

#include "Core/CustomView/VantrelMusicContainerView.h"
#include "Core/Extension/CMTimeExtension.h"
#include "Core/Model/EffectModel/EffectMediaDecorateItem.h"
#include "Core/Model/EffectModel/VantrelMusicModel.h"
#include "Core/Model/EffectModel/VantrelPIPModel.h"
#include "TrimTestSupport.h"

namespace vantrel::testing {
namespace {

class ContainerTrimTest : public TrimFixture {};

TEST_F(ContainerTrimTest, ThePictureInPictureContainerWritesTheDurationIntoTheHostsRecordAtEachStep) {
    auto pip = VantrelPIPModel::make(platform::URL::fileURLWithPath("/nowhere/still.png"), EffectSourceType::image);
    pip->modelID = "p";
    pip->effectType = VantrelType::pip;
    pip->startTime = exact(0.75);
    pip->duration = exact(0.75);
    pip->decorateItem = EffectMediaDecorateItem::make();
    showTimeline({pip});
    select({0, 0});
    grab(false);
    slowTo(193);
    EXPECT_EQ(pip->decorateItem->bottomLeftString, (std::optional<std::string>{"1.2s"}));
    slowTo(221);
    EXPECT_EQ(pip->decorateItem->bottomLeftString, (std::optional<std::string>{"1.5s"}));
    lift();
    grab(true);
    slowTo(120);
    EXPECT_EQ(pip->decorateItem->bottomLeftString, (std::optional<std::string>{"1.0s"}));
    lift();
}

TEST_F(ContainerTrimTest, TheMusicContainerKeepsTheDraggedSidesFadeAndShowsTheNewDuration) {
    struct Case {
        bool left;
        platform::CGFloat to;
        platform::CMTime fadeIn, fadeOut;
    };
    // 1 s of music with fades of 0.4 s each, trimmed to 0.6 s from either side.
    for (const Case& c : {Case{false, 135, exact(0.2), exact(0.4)}, Case{true, 115, exact(0.4), exact(0.2)}}) {
        SCOPED_TRACE(c.left ? "left" : "right");
        auto music = std::static_pointer_cast<VantrelMusicModel>(makeMusic("m", 0.75, 1, 5));
        music->fadeInDuration = exact(0.4);
        music->fadeOutDuration = exact(0.4);
        view.reset();
        showTimeline({music});
        select({0, 0});
        grab(c.left);
        slowTo(c.to);
        auto overlay = std::dynamic_pointer_cast<VantrelMusicContainerView>(trim().overlay);
        ASSERT_TRUE(overlay);
        EXPECT_EQ(music->duration, exact(0.6));
        EXPECT_EQ(overlay->adjustedFadeInDuration, c.fadeIn);
        EXPECT_EQ(overlay->adjustedFadeOutDuration, c.fadeOut);
        EXPECT_EQ(overlay->durationLabel()->text(), formattedString(music->duration));
        lift();
    }
}

}  // namespace
}  // namespace vantrel::testing
