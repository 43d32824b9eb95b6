// Speed of the timeline layout with 10,000 one-second items in 3 tracks: one geometry pass
// (prepare()), and one middle-zone drag step (a finger move: the floating copy follows, both
// its edges are matched against the full candidate list, fetched twice, and the editor
// answers the placement check). Both are printed against the 8.3 ms frame budget of a
// 120 Hz screen (target: under 1 ms each). Also the main of bench_Vantrel, which prints the
// editor view's steps (EditorBenchmarks.cpp) against the budget too.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Benchmarks/Support/FrameBudgetReporter.h"
#include "Core/Cell/VantrelContainerViewForType.h"
#include "Core/Constants/VantrelConstants.h"
#include "Core/Layout/VantrelViewLayout.h"
#include "Core/Model/EffectModel/VantrelSectionModel.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Dispatch/ManualClock.h"
#include "Platform/Dispatch/RunLoop.h"
#include "Platform/UIKit/InteractiveMovementRecord.h"
#include "Platform/UIKit/TouchRouting.h"
#include "Platform/UIKit/UICollectionView.h"
#include "Platform/UIKit/UICollectionViewDataSource.h"
#include "Platform/UIKit/UICollectionViewDelegate.h"
#include "Platform/UIKit/UIWindow.h"

namespace {

using namespace vantrel;
using platform::CGFloat;
using platform::CGPoint;
using platform::CMTime;
using platform::IndexPath;
using platform::UICollectionView;

constexpr int64_t kItems = 10'000;
constexpr int64_t kTracks = 3;
// A one-second item is 48 points wide, and times half a second apart lie 24 points apart.
constexpr CGFloat kPointsPerSecond = 48;
// 1 ms is 12% of the 8.3 ms frame.
constexpr double kTargetMs = 1.0;

// The editor view as the layout sees it: item k of track t spans [2k + t / 2, 2k + t / 2 + 1)
// seconds; the snap candidates are zero, the playhead and every item's two ends, as the view
// lists them; every place is free.
class BenchEditor : public platform::UICollectionViewDataSource,
                    public platform::UICollectionViewDelegate,
                    public VantrelViewLayoutDataSource,
                    public VantrelViewLayoutDelegate {
public:
    // Deals the items out to the tracks in turn and collects the snap candidates along the way.
    // The section index, the item's layerIndex and its position in `tracks` are the same number,
    // which the data source methods below rely on.
    BenchEditor() {
        for (int64_t t = 0; t < kTracks; ++t) tracks.push_back(VantrelSectionModel::make());
        // Zero and the playhead, which is at zero too. With two ends per item the list comes to
        // 20,002 entries, duplicates included.
        candidates = {CMTime::zero(), CMTime::zero()};
        for (int64_t i = 0; i < kItems; ++i) {
            const int64_t t = i % kTracks;
            auto item = VantrelBaseModel::make();
            // The integer division gives the place within the track: item 7 is on track 1 with 7 /
            // 3 = 2, so it starts at 4.5 s.
            item->startTime =
                vantrelTimeWithSeconds(2.0 * static_cast<double>(i / kTracks) + 0.5 * static_cast<double>(t));
            item->duration = vantrelTimeWithSeconds(1);
            item->layerIndex = t;
            tracks[static_cast<size_t>(t)]->addItem(item, false);
            candidates.push_back(item->startTime);
            candidates.push_back(item->endTime());
        }
        // 10,000 / 3 + 1 = 3,334, so the video lasts 6,668 s. The last item, number 9,999, ends at
        // 6,667 s and still fits.
        videoDuration = vantrelTimeWithSeconds(2.0 * static_cast<double>(kItems / kTracks + 1));
    }

    std::vector<std::shared_ptr<VantrelSectionModel>> tracks;
    std::vector<CMTime> candidates;
    CMTime videoDuration;

    // 6,668 s at 48 points each make 320,064 points.
    CGFloat trackWidth() const { return static_cast<CGFloat>(videoDuration.seconds()) * kPointsPerSecond; }

    int64_t numberOfSectionsIn(UICollectionView&) override { return kTracks; }
    int64_t collectionViewNumberOfItemsInSection(UICollectionView&, int64_t section) override {
        // Track 0 holds 3,334 items and the other two 3,333 each, as 10,000 does not divide by
        // three.
        return tracks[static_cast<size_t>(section)]->itemCount();
    }
    std::shared_ptr<platform::UICollectionViewCell> collectionViewCellForItemAt(UICollectionView& view,
                                                                                const IndexPath& indexPath) override {
        // The identifier must match the one Timeline registers.
        return view.dequeueReusableCellWithReuseIdentifier("item", indexPath);
    }

    std::shared_ptr<VantrelBaseModel> collectionViewItemAt(UICollectionView&, const IndexPath& indexPath) override {
        if (indexPath.section < 0 || indexPath.section >= kTracks) return nullptr;
        return tracks[static_cast<size_t>(indexPath.section)]->itemSafe(indexPath.item);
    }
    std::vector<std::shared_ptr<VantrelSectionModel>> timelineEffectSectionList() override { return tracks; }
    CMTime timelineVideoDuration() override { return videoDuration; }
    CGFloat timelineTrackWidth() override { return trackWidth(); }
    CGFloat timelineDefaultEffectHeight() override { return 30; }
    // Hands out a reference to the member, so the call itself copies nothing. The selected item is
    // ignored, which leaves the dragged item's own ends among the candidates.
    const std::vector<CMTime>& horizontalAdsorbTimeListWithSelectIndexPath(const std::optional<IndexPath>&,
                                                                           bool) override {
        return candidates;
    }
    // Builds the floating copy from the item's model and gives it the frame of the cell it stands
    // for. Without a cell or an item there is no copy, and the drag benchmark's closing check
    // depends on there being one.
    std::shared_ptr<VantrelBaseContainerView> collectionViewCaptureDraggableViewAtIndexPath(
        UICollectionView& view, const IndexPath& indexPath) override {
        auto cell = view.cellForItemAt(indexPath);
        auto item = collectionViewItemAt(view, indexPath);
        if (!cell || !item) return nullptr;
        auto copy = containerViewForType(item->effectType, kPointsPerSecond, platform::CMTimeMake(1, 1));
        copy->setFrame(cell->frame());
        copy->configModel(item);
        return copy;
    }
    bool collectionViewCheckDraggableViewFromIndexPath(UICollectionView&, const IndexPath&, int64_t, CGFloat,
                                                       std::optional<CGFloat>, std::optional<CGFloat>) override {
        return true;
    }
    // The move callbacks leave the tracks and candidates alone, so every drag step works on the
    // same data.
    void collectionViewDidMoveItemAtIndexPath(UICollectionView&, const IndexPath&, int64_t, CGFloat,
                                              std::optional<CGFloat>, std::optional<CGFloat>) override {}
    void collectionViewDidMoveItemAtIndexPath(UICollectionView&, const IndexPath&, CGFloat, std::optional<CGFloat>,
                                              std::optional<CGFloat>) override {}
    void collectionViewStartLongPressItemAt(UICollectionView&, const IndexPath&) override {}
    void collectionViewEndLongPress(UICollectionView&) override {}
    void collectionViewDidTap(UICollectionView&, const CGPoint&) override {}
    void collectionViewDidTapItemAt(UICollectionView&, const std::optional<IndexPath>&) override {}
    void collectionViewDidTapLockItemAt(UICollectionView&, const IndexPath&) override {}
    void collectionViewDoubleClick(UICollectionView&, const std::optional<IndexPath>&, const CGPoint&) override {}
    void collectionViewAutoScrollToContentOffset(UICollectionView& view, const CGPoint& offset) override {
        view.setContentOffset(offset);
    }
};

// A window with the editor's collection view on the layout: 390 points wide, the content's
// x 0 under the playhead at the left inset of 195 points.
struct Timeline {
    std::shared_ptr<platform::UIWindow> window = platform::UIWindow::make();
    std::shared_ptr<VantrelViewLayout> layout = VantrelViewLayout::make();
    std::shared_ptr<BenchEditor> editor = std::make_shared<BenchEditor>();
    std::shared_ptr<UICollectionView> view;

    // The track count and width are set on the layout before the view is created with it, so the
    // first layout pass already has them.
    Timeline() {
        window->makeKeyAndVisible();
        layout->maxTrackCount = kTracks;
        layout->trackWidth = editor->trackWidth();
        view = UICollectionView::make({0, 0, 390, 300}, layout);
        view->registerForCellWithReuseIdentifier(UICollectionView::cellClass<platform::UICollectionViewCell>(), "item");
        view->setContentInset({0, 195, 0, 65});
        view->dataSource = editor;
        view->delegate = editor;
        window->addSubview(view);
        view->layoutIfNeeded();
        view->setContentOffset({-195, 0});
        // A second pass at the new offset brings the cells into place before a touch looks for
        // one.
        view->layoutIfNeeded();
    }
    ~Timeline() {
        // The drag benchmark ends with its finger still down, so the touch state is reset before
        // the view is taken out of the window.
        platform::TouchRouting::reset();
        view->removeFromSuperview();
        window->setHidden(true);
    }
};

// Calls prepare() directly, so neither scrolling nor the view's layout pass is in the measured
// time.
void BM_LayoutPrepare(benchmark::State& state) {
    Timeline timeline;
    for (auto _ : state) {
        timeline.layout->prepare();
        benchmark::DoNotOptimize(timeline.layout->allAttributesDictionary.size());
    }
    // Shows in the report how many entries the pass produced, so an empty layout would not pass
    // for a fast one.
    state.counters["items"] = static_cast<double>(timeline.layout->allAttributesDictionary.size());
}
BENCHMARK(BM_LayoutPrepare)->Unit(benchmark::kMicrosecond);

// Measures finger moves within one long drag: the press and the lift happen before the loop. The
// inner block destroys the timeline while the manual clock is still installed.
void BM_LayoutDragStep(benchmark::State& state) {
    auto clock = platform::ManualClock::install();
    {
        Timeline timeline;
        // Lift the first item of track 0 (x 0 to 48), then move between two places where
        // neither edge is within the snap radius of a candidate (they lie every 24 points).
        platform::TouchRouting::touchDown(timeline.window, {219, 14});
        // The long press becomes due by moving the manual clock, without real waiting. The touch
        // at window x 219 is content x 24, the middle of the item.
        clock->advance(0.5);
        // Moves of 11 and 35 points from the touch put the item's edges at 11 and 59, then at 35
        // and 83. Each edge is then 11 points from the nearest candidate.
        const CGPoint places[] = {{230, 14}, {254, 14}};
        size_t step = 0;
        for (auto _ : state) {
            // Alternating keeps every step after the first a real move of 24 points.
            platform::TouchRouting::touchMove(places[step++ % 2]);
            // Work the move has queued is run here, so it counts towards the step.
            platform::RunLoop::main().runUntilIdle();
            platform::InteractiveMovementRecord::clear();
        }
        // A drag that never started or an edge that snapped would have timed other work, so the
        // result is reported as an error. The check sees the state after the last step.
        if (!timeline.layout->draggingView || timeline.layout->startAdsorbPoint || timeline.layout->endAdsorbPoint)
            state.SkipWithError("the drag did not run as set up");
    }
    platform::Clock::install(nullptr);
}
BENCHMARK(BM_LayoutDragStep)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Comes before the benchmarks, whose steps run this loop on the main thread.
    platform::RunLoop::main().bindToCurrentThread();
    auto arguments = MedianReporter::repeatedByDefault(argc, argv);
    // Initialize takes the count by address because it removes the flags it recognises.
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    bench::FrameBudgetReporter reporter;
    // Fills the reporter's medians, so the summary lines have to come after it.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printAgainstBudget("timeline layout", kTargetMs, "BM_Layout");
    // Names are matched by their beginning, so this call also prints the variant with the shared
    // still image.
    reporter.printAgainstBudget("editor view", kTargetMs, "BM_EditorScrollStep");
    reporter.printAgainstBudget("editor view", kTargetMs, "BM_EditorDragStep");
    reporter.printAgainstBudget("editor view", kTargetMs, "BM_EditorTrimStep");
    // A reload is allowed a whole frame, where the steps above have 1 ms.
    reporter.printAgainstBudget("editor view", bench::kFrameBudgetMs, "BM_EditorReload");
    benchmark::Shutdown();
    // The targets are printed for reading: a missed one does not change the exit code.
    return 0;
}
