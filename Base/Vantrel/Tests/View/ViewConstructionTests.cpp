// The editor view as made: one empty track, the collection view's settings and insets from
// the screen width, the layout's settings, the lazily made handles and lines, the host
// protocol values, and teardown.
#include <gtest/gtest.h>

#include <cmath>

#include "../Support/VantrelViewFixture.h"
#include "Core/CustomView/EffecMusic/EffectAudioWaveformResource.h"
#include "Core/CustomView/EffecMusic/EffectMusicResourceCache.h"
#include "Core/Model/EffectModel/VantrelMusicModel.h"
#include "Platform/Testing/TouchDriver.h"
#include "Platform/UIKit/UIScreen.h"

namespace vantrel::testing {
namespace {

using platform::CGRect;
using platform::CMTime;
using platform::IndexPath;

using ViewConstructionTest = VantrelViewFixture;

TEST_F(ViewConstructionTest, StartsWithOneEmptyTrackAndTheLayoutSettings) {
    makeView();
    // Section 0 exists before any item does, so an empty editor has one track with no items rather
    // than no tracks.
    EXPECT_EQ(VantrelViewTestAccess::sections(*view).size(), 1u);
    EXPECT_EQ(collection().numberOfSections(), 1);
    EXPECT_EQ(collection().numberOfItemsInSection(0), 0);
    EXPECT_EQ(view->currentVideoTime(), CMTime::zero());
    EXPECT_EQ(view->currentProgress(), 0);
    EXPECT_FALSE(view->selectedModel());
    EXPECT_TRUE(VantrelViewTestAccess::ready(*view));

    const auto& layout = VantrelViewTestAccess::layout(*view);
    // View and collection must hold the same layout object, or settings made through the view
    // would not reach what is drawn.
    EXPECT_EQ(collection().collectionViewLayout(), layout);
    EXPECT_EQ(layout->maxTrackCount, 3);
    EXPECT_FALSE(layout->enableAutoScrollVertial);
    // With the lock on, a drag that starts clearly along one axis stays on it, so scrolling
    // through time does not shift the rows.
    EXPECT_TRUE(collection().isDirectionalLockEnabled);
    EXPECT_FALSE(collection().bounces);
    EXPECT_FALSE(collection().isPrefetchingEnabled);
    EXPECT_FALSE(collection().showsHorizontalScrollIndicator);
    EXPECT_EQ(collection().frame(), view->bounds());
    // Handles and lines wait for their first use.
    EXPECT_FALSE(VantrelViewTestAccess::leftHandler(*view));
    // The handle and the line are still null here, so code that runs before the first selection
    // cannot count on them.
    EXPECT_FALSE(VantrelViewTestAccess::topLine(*view));
}

TEST_F(ViewConstructionTest, InsetsPutThePlayheadAtHalfTheScreen) {
    struct Case {
        double screenWidth;
        double left;
        double right;
    };
    for (const Case& c : {Case{390, 195, 65}, Case{375, 187, 62}}) {
        // The screen width is set before the view is made, because the insets are derived from it
        // and read straight afterwards.
        platform::UIScreen::main()->setBounds({0, 0, c.screenWidth, 844});
        auto made = VantrelView::make({0, 0, c.screenWidth, 200});
        const auto inset = VantrelViewTestAccess::collectionView(*made)->contentInset();
        EXPECT_EQ(inset.top, 0);
        EXPECT_EQ(inset.bottom, 0);
        // Half the width, rounded down: 375 / 2 = 187.5 gives 187. The right inset matches a sixth
        // of the width in the same way, 62.5 giving 62.
        EXPECT_EQ(inset.left, c.left) << c.screenWidth;
        EXPECT_EQ(inset.right, c.right) << c.screenWidth;
    }
}

TEST_F(ViewConstructionTest, SelectionPlacesTheHandlesAndLinesAroundTheItem) {
    makeView();
    show({10}, {makeItem("a", 2, 3)});
    VantrelViewTestAccess::select(*view, IndexPath{0, 0}, false, EffectInteractionType::invoke());

    auto left = VantrelViewTestAccess::leftHandler(*view);
    auto right = VantrelViewTestAccess::rightHandler(*view);
    auto top = VantrelViewTestAccess::topLine(*view);
    auto bottom = VantrelViewTestAccess::bottomLine(*view);
    ASSERT_TRUE(left && right && top && bottom);
    // As subviews of the collection view the handles live in content coordinates and scroll along
    // with the item.
    EXPECT_EQ(left->superview(), VantrelViewTestAccess::collectionView(*view));
    EXPECT_FALSE(left->isHidden());
    EXPECT_FALSE(right->isHidden());
    EXPECT_FALSE(top->isHidden());
    EXPECT_FALSE(bottom->isHidden());
    // The touch area grows by 20 points on the side that faces away from the item and by nothing
    // towards it, so a handle does not take touches meant for the item. The order is top, left,
    // bottom, right.
    EXPECT_EQ(left->enlargeInset, (platform::UIEdgeInsets{10, 20, 10, 0}));
    EXPECT_EQ(right->enlargeInset, (platform::UIEdgeInsets{10, 0, 10, 20}));
    ASSERT_EQ(left->gestureRecognizers().size(), 1u);
    // The cast brings the view to the delegate's base type, so both sides of the comparison are
    // the same kind of pointer.
    EXPECT_EQ(left->gestureRecognizers()[0]->delegate.lock().get(),
              static_cast<platform::UIGestureRecognizerDelegate*>(view.get()));

    const CGRect item = frameOf({0, 0});
    const auto leftFrame = left->frame();
    const auto rightFrame = right->frame();
    EXPECT_EQ(leftFrame.size.height, view->defaultEffectHeight + 4);
    // Both handles are rounded towards the item, so a fraction of a point gives a slight overlap
    // and never a gap. With an item from 200.4 to 500.6 and a handle 16 wide, the left one starts
    // at 185 and ends at 201, and the right one starts at 500.
    EXPECT_EQ(leftFrame.origin.x, std::ceil(item.minX() - leftFrame.size.width));
    EXPECT_EQ(rightFrame.origin.x, std::floor(item.maxX()));
    EXPECT_EQ(leftFrame.midY(), item.midY());
    EXPECT_EQ(top->frame(), (CGRect{item.minX(), item.minY(), item.width(), 2}));
    // The lines lie inside the item's frame, so the bottom one starts 2 points above its lower
    // edge.
    EXPECT_EQ(bottom->frame(), (CGRect{item.minX(), item.maxY() - 2, item.width(), 2}));

    // An empty path deselects. The handles and lines made earlier are hidden, not taken out, and
    // the pointers held here still refer to them.
    VantrelViewTestAccess::select(*view, std::nullopt, false, EffectInteractionType::invoke());
    EXPECT_TRUE(left->isHidden());
    EXPECT_TRUE(bottom->isHidden());
}

TEST_F(ViewConstructionTest, InteractionValuesCompareAndPrint) {
    auto a = makeItem("a", 0, 1);
    auto sameID = makeItem("a", 5, 1);
    using C = EffectInteractionClickType;
    using I = EffectInteractionType;
    // Effects compare by identifier, so the different start times of 0 s and 5 s do not matter.
    EXPECT_EQ(I::tap(C::effect(a)), I::tap(C::effect(sameID)));
    EXPECT_NE(I::tap(C::effect(a)), I::tap(C::effect(nullptr)));
    EXPECT_NE(I::tap(C::background()), I::doubleTap(C::background()));
    EXPECT_NE(I::invoke(), I::drag());
    EXPECT_EQ(I::tap(C::effect(a)).description(), "tap(effect(a))");
    EXPECT_EQ(I::tap(C::effect(nullptr)).description(), "tap(effect(nil))");
    EXPECT_EQ(I::doubleTap(C::background()).description(), "doubleTap(background)");
    // Times compare by value, not by their parts: 1500 ms and 3/2 s are both 1.5 s.
    EXPECT_EQ(VantrelSeekParam::millisecond(ms(1500)), VantrelSeekParam::millisecond(CMTime(3, 2)));
    // Both hold zero, yet a time and a progress are different kinds of seek and must not be equal.
    EXPECT_NE(VantrelSeekParam::millisecond(CMTime::zero()), VantrelSeekParam::progress(0));
}

// A loader that keeps every request waiting.
struct HeldLoads {
    std::vector<platform::URL> requested;
    // The loader captures this object, so it must not stay installed once the object is gone; the
    // destructor takes it out.
    void install() {
        // The completion is left unnamed and dropped, so a load can be answered only by the
        // teardown under test.
        EffectAudioWaveformResource::setInnerLoader(
            [this](const platform::URL& url, EffectAudioWaveformResource::ResourceCompletion) {
                requested.push_back(url);
            });
    }
    ~HeldLoads() {
        EffectAudioWaveformResource::setInnerLoader(nullptr);
        // The handler map and the cache are shared by the whole process, so leftovers would reach
        // the tests that run later.
        EffectAudioWaveformResource::completionHandlerMap().clear();
        EffectMusicResourceCache::sharedInstance()->resourceCache.clear();
    }
};

TEST_F(ViewConstructionTest, TeardownAnswersWaitingWaveformLoadsAndTheyLoadAgain) {
    HeldLoads loads;
    loads.install();
    makeView();
    // This view stays alive to the end, which shows that the teardown of one view empties the
    // shared state even while another exists.
    auto second = VantrelView::make({0, 0, 390, 200});

    const auto url = platform::URL::fileURLWithPath("/tmp/waiting song.m4a");
    auto music = VantrelMusicModel::make();
    music->setAudioURL(url);
    int musicAnswers = 0;
    music->loadAudioResourceWithCompletion([&](std::shared_ptr<AudioWaveformSamplesProvider> provider) {
        ++musicAnswers;
        EXPECT_FALSE(provider);
    });
    std::vector<std::string> order;
    EffectAudioWaveformResource::loadFrom(url, [&](EffectAudioWaveformResource::ResourceResult result) {
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().domain(), "NSCocoaErrorDomain");
        EXPECT_EQ(result.error().code(), 3072);
        EXPECT_EQ(result.error().description(), "load " + url.absoluteString() + " cancelled");
        order.push_back("second");
    });
    ASSERT_TRUE(music->isLoading());
    // An entry for an unrelated path shows that the whole cache is emptied, not only the file
    // being loaded.
    EffectMusicResourceCache::sharedInstance()->resourceCache["/tmp/other.m4a"] = nullptr;

    view->removeFromSuperview();
    // The window's hierarchy and the fixture each hold the view, so both references have to go
    // before it is torn down.
    view.reset();
    EXPECT_TRUE(EffectAudioWaveformResource::completionHandlerMap().empty());
    EXPECT_TRUE(EffectMusicResourceCache::sharedInstance()->resourceCache.empty());
    EXPECT_EQ(musicAnswers, 0) << "answered through the main queue, not inside the teardown";

    runUntilIdle();
    EXPECT_EQ(musicAnswers, 1);
    EXPECT_EQ(order, std::vector<std::string>{"second"});
    EXPECT_FALSE(music->isLoading());

    // A load without a completion is allowed. It starts only because the cancelled one reset the
    // loading state.
    music->loadAudioResourceWithCompletion(nullptr);
    EXPECT_TRUE(music->isLoading());
    // One request served both of the first callers, since they asked for the same address; the
    // second request comes from the load after the teardown.
    EXPECT_EQ(loads.requested.size(), 2u);
    EXPECT_TRUE(second);
}

TEST_F(ViewConstructionTest, TeardownDuringADragSendsTheEndSeekAndNothingAfter) {
    makeView();
    show({10}, {});
    platform::TouchDriver finger(window);
    finger.down({300, 280});
    // Five steps of 12 points move the finger 60 points to the left, enough for the collection
    // view to count it as a drag.
    for (int step = 0; step < 5; ++step) {
        finger.advance(0.02);
        finger.moveBy(-12, 0);
    }
    ASSERT_TRUE(collection().isDragging());
    const auto beforeTeardown = recorder->seeks.size();
    ASSERT_GE(beforeTeardown, 2u);
    EXPECT_EQ(recorder->seeks.front().state, VantrelViewDraggingState::start);

    // The recorder is kept in a local of its own, so it can still be read after the view is gone.
    auto keptRecorder = recorder;
    view->removeFromSuperview();
    view.reset();
    // The teardown itself closes the drag with exactly one more seek, so a host that saw the start
    // is not left waiting for an end.
    ASSERT_EQ(keptRecorder->seeks.size(), beforeTeardown + 1);
    EXPECT_EQ(keptRecorder->seeks.back().state, VantrelViewDraggingState::end);

    // The finger is still down when the view goes. Its later moves, the lift and a second of time
    // must neither send a seek nor report an end of scrolling.
    finger.moveBy(-30, 0);
    finger.up();
    finger.advance(1);
    EXPECT_EQ(keptRecorder->seeks.size(), beforeTeardown + 1);
    EXPECT_EQ(keptRecorder->endScrollCount, 0);
}

}  // namespace
}  // namespace vantrel::testing
