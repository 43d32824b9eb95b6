// One scroll step of a timeline-sized collection view: a 390-point-wide collection view in a
// window, 10,000 items in 4 rows, moved 8 points by a non-animated set and then laid out
// (filtering the layout's attributes, updating the visible cells). Two layouts: one that,
// like the timeline's, returns every attribute for any rectangle and never invalidates on
// bounds changes, and one that returns only the attributes inside the rectangle. Prints each
// median step time against the 8.3 ms frame budget of a 120 Hz screen (targets: under 1 ms
// for every attribute, 0.1 ms for the filtering layout).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Benchmarks/Support/FrameBudgetReporter.h"
#include "Platform/Dispatch/RunLoop.h"
#include "Platform/UIKit/UICollectionView.h"
#include "Platform/UIKit/UICollectionViewDataSource.h"
#include "Platform/UIKit/UICollectionViewLayout.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIWindow.h"

using namespace platform;

namespace {

constexpr int64_t kItems = 10'000;
constexpr int64_t kRows = 4;
constexpr CGFloat kItemWidth = 60, kItemSpacing = 4, kRowHeight = 50, kRowSpacing = 8;
constexpr CGFloat kStep = 8;
constexpr double kTargetMs = 1.0;
constexpr double kFilteringTargetMs = 0.1;

// Items fill the rows column by column, like clips placed along tracks.
class GridLayout : public UICollectionViewLayout {
public:
    explicit GridLayout(bool filters) : filters_(filters) {}

    // Stores the attributes in item order, which lets layoutAttributesForItemAt use the item
    // number as an index. Item 5 falls in column 1, row 1, at x = 64 and y = 58; the division has
    // to happen on integers, before the cast.
    void prepare() override {
        attributes_.clear();
        attributes_.reserve(kItems);
        for (int64_t i = 0; i < kItems; ++i) {
            auto a = UICollectionViewLayoutAttributes::make(IndexPath{0, i});
            a->frame = {static_cast<CGFloat>(i / kRows) * (kItemWidth + kItemSpacing),
                        static_cast<CGFloat>(i % kRows) * (kRowHeight + kRowSpacing), kItemWidth, kRowHeight};
            attributes_.push_back(std::move(a));
        }
    }
    CGSize collectionViewContentSize() const override {
        // Rounds up so that a partly filled last column still counts. 10,000 items give 2,500
        // columns, and without the spacing after the last one the content is 2,500 * 64 - 4 =
        // 159,996 points wide and 224 high.
        const int64_t columns = (kItems + kRows - 1) / kRows;
        return {columns * (kItemWidth + kItemSpacing) - kItemSpacing, kRows * (kRowHeight + kRowSpacing) - kRowSpacing};
    }
    std::optional<AttributesList> layoutAttributesForElementsIn(const CGRect& rect) override {
        // Copies the whole list of 10,000 pointers on each call and leaves the filtering to the
        // collection view.
        if (!filters_) return attributes_;
        AttributesList inside;
        // A linear scan over all the items, so even the filtering layout costs time in proportion
        // to kItems, not to what is visible.
        for (auto& a : attributes_)
            if (a->frame.intersects(rect)) inside.push_back(a);
        return inside;
    }
    std::shared_ptr<UICollectionViewLayoutAttributes> layoutAttributesForItemAt(const IndexPath& indexPath) override {
        // The range check must come first, because the item number is used directly as an index
        // below.
        if (indexPath.section != 0 || indexPath.item < 0 || indexPath.item >= kItems) return nullptr;
        return attributes_[static_cast<size_t>(indexPath.item)];
    }
    // Scrolling alone therefore does not call for a new prepare, and the steps reuse the same
    // attributes.
    bool shouldInvalidateLayoutForBoundsChange(const CGRect&) override { return false; }

private:
    bool filters_;
    AttributesList attributes_;
};

class Source : public UICollectionViewDataSource {
public:
    int64_t collectionViewNumberOfItemsInSection(UICollectionView&, int64_t) override { return kItems; }
    std::shared_ptr<UICollectionViewCell> collectionViewCellForItemAt(UICollectionView& view,
                                                                     const IndexPath& indexPath) override {
        return view.dequeueReusableCellWithReuseIdentifier("clip", indexPath);
    }
};

// Sets up the view, runs the timed steps and takes everything down again. The library may call a
// benchmark function several times while it looks for an iteration count, so each call starts with
// its own window and view.
void scrollSteps(benchmark::State& state, bool filters) {
    auto window = UIWindow::make();
    window->makeKeyAndVisible();
    auto layout = std::make_shared<GridLayout>(filters);
    auto view = UICollectionView::make({0, 100, 390, kRows * (kRowHeight + kRowSpacing)}, layout);
    auto source = std::make_shared<Source>();
    view->dataSource = source;
    // Cells are dequeued during layout, so the identifier has to be registered before the first
    // layoutIfNeeded.
    view->registerForCellWithReuseIdentifier(UICollectionView::cellClass<UICollectionViewCell>(), "clip");
    window->addSubview(view);
    // Makes the first cells and settles the content size outside the timed loop; maxX below
    // depends on it.
    view->layoutIfNeeded();

    const CGFloat maxX = view->contentSize().width - view->bounds().size.width;
    CGFloat direction = 1;
    for (auto _ : state) {
        CGPoint offset = view->contentOffset();
        // Turns round before a step would leave the range, so any number of iterations works. maxX
        // is 159,606: from 159,600 the next step would reach 159,608, so the offset goes back to
        // 159,592 instead.
        if (offset.x + direction * kStep > maxX || offset.x + direction * kStep < 0) direction = -direction;
        offset.x += direction * kStep;
        view->setContentOffset(offset);
        // Forces the layout inside the timed step; otherwise the work could be put off until after
        // the measurement.
        view->layoutIfNeeded();
        benchmark::DoNotOptimize(view->visibleCells().size());
    }
    // At offset 0, the columns starting at 0 to 384 overlap the 390 points, which makes 7 columns
    // of 4, or 28 cells.
    state.counters["visible"] = static_cast<double>(view->visibleCells().size());
    view->removeFromSuperview();
    window->setHidden(true);
}

void BM_ScrollStepEveryAttribute(benchmark::State& state) { scrollSteps(state, false); }
BENCHMARK(BM_ScrollStepEveryAttribute)->Unit(benchmark::kMicrosecond);

void BM_ScrollStepFilteringLayout(benchmark::State& state) { scrollSteps(state, true); }
BENCHMARK(BM_ScrollStepFilteringLayout)->Unit(benchmark::kMicrosecond);


}  // namespace

int main(int argc, char** argv) {
    RunLoop::main().bindToCurrentThread();
    auto arguments = MedianReporter::repeatedByDefault(argc, argv);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    bench::FrameBudgetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printAgainstBudget("ui_scroll", kTargetMs, "BM_ScrollStepEveryAttribute");
    reporter.printAgainstBudget("ui_scroll", kFilteringTargetMs, "BM_ScrollStepFilteringLayout");
    benchmark::Shutdown();
    return 0;
}
