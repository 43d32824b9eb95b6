// Speed of the editor view itself with 10,000 items on three tracks (picture-in-picture
// items without a source and music items without audio, every fifth with a chip), in a
// 390 x 844 window on the manual clock, with a delegate that only counts:
// - a scroll step: a non-animated 8-point updateWithContentOffsetX plus one main-loop turn
//   (seeks, the containers' offsets, the end-of-scroll block, the layout pass, entering
//   cells), also with picture-in-picture items sharing one still image whose thumbnails
//   are cached;
// - a drag step: one 3-point finger move of a long-pressed middle item, back and forth;
// - a trim step: one slow 2-point move of a selected middle item's right handle, back and
//   forth;
// - a reload: updateWithEffectModelList with the 10,000 items and one turn.
// Printed against the 8.3 ms frame budget by bench_Vantrel's main (LayoutBenchmarks.cpp).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "Core/Cell/VantrelViewEffectCell.h"
#include "Core/CustomView/EffectHandlerView.h"
#include "Core/Model/EffectModel/VantrelMusicModel.h"
#include "Core/Model/EffectModel/VantrelPIPModel.h"
#include "Core/VantrelView.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/Dispatch/ManualClock.h"
#include "Platform/Dispatch/RunLoop.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Testing/Settle.h"
#include "Platform/Testing/TouchDriver.h"
#include "Platform/UIKit/TouchRouting.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIWindow.h"

namespace {

using namespace vantrel;
using platform::CGFloat;
using platform::CGPoint;
using platform::CMTime;

constexpr int kItems = 10'000;
constexpr int kTracks = 3;

CMTime seconds(double value) { return platform::CMTimeMakeWithSeconds(value, 600); }

// Counts every callback and answers as a pretend player.
class CountingHost : public VantrelViewDelegate, public VantrelViewDataSource {
public:
    int64_t calls = 0;
    void vantrelViewDidStartLongPressEffect(VantrelView&, const Model&) override { ++calls; }
    void vantrelViewDidEndLongPressEffect(VantrelView&, const Model&) override { ++calls; }
    void vantrelViewDidMoveEffect(VantrelView&, const Model&, const Model&) override { ++calls; }
    void vantrelViewDidBeginAdjustingEffect(VantrelView&, const Model&, bool) override { ++calls; }
    void vantrelViewAdjustingEffect(VantrelView&, const Model&, bool) override { ++calls; }
    void vantrelViewDidReachBoundaryOfEffect(VantrelView&, const Model&, bool, const CMTime&) override { ++calls; }
    void vantrelViewDidEndAdjustingEffect(VantrelView&, const Model&, bool) override { ++calls; }
    void vantrelViewDidSelectEffect(VantrelView&, const Model&) override { ++calls; }
    void vantrelViewDidSelectEffect(VantrelView&, const Model&, const EffectInteractionType&) override { ++calls; }
    void vantrelViewDidTapLockedEffect(VantrelView&, const Model&, const EffectInteractionType&) override { ++calls; }
    void vantrelViewDidTapAtTime(VantrelView&, const CMTime&) override { ++calls; }
    void vantrelViewDidDoubleTapEffect(VantrelView&, const Model&, const CMTime&) override { ++calls; }
    void vantrelViewDidDeselectEffect(VantrelView&, const Model&) override { ++calls; }
    void vantrelViewDidDeselectEffect(VantrelView&, const Model&, const EffectInteractionType&) override { ++calls; }
    void vantrelViewSeekTo(VantrelView&, const VantrelSeekParam& param, VantrelViewDraggingState) override {
        ++calls;
        time = param.time();
    }
    void vantrelViewDidEndScroll() override { ++calls; }
    std::optional<CMTime> currentPlaybackTime() override { return time; }

    CMTime time = CMTime::zero();
};

// The still image the shared-picture variant points every picture-in-picture item at.
std::string stillImagePath() {
    static const std::string path = [] {
        const std::string file = std::filesystem::temp_directory_path().string() + "/bench-editor-still.png";
        std::vector<uint8_t> rgba(64 * 64 * 4, 0);
        for (size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = static_cast<uint8_t>(i % 251);
            rgba[i + 1] = 120;
            rgba[i + 2] = 200;
            rgba[i + 3] = 255;
        }
        platform::CGImage::makeWithRGBAPixels(64, 64, rgba)->writePNG(file);
        return file;
    }();
    return path;
}

// Item i sits on track i % 3, 1 s long, every 2 s of its track, shifted by half a second per
// track: even items are picture-in-picture items, odd ones music items.
std::vector<std::shared_ptr<VantrelBaseModel>> makeItems(bool sharedStillImage) {
    std::vector<std::shared_ptr<VantrelBaseModel>> items;
    auto chip = platform::UIImage::make(*platform::CGImage::makeWithRGBAPixels(1, 1, std::vector<uint8_t>{255, 255, 255, 255}));
    for (int i = 0; i < kItems; ++i) {
        std::shared_ptr<VantrelMediaModel> item;
        if (i % 2 == 0) {
            auto pip = sharedStillImage
                           ? VantrelPIPModel::make(platform::URL::fileURLWithPath(stillImagePath(), false),
                                                   EffectSourceType::image)
                           : VantrelPIPModel::make();
            pip->effectType = VantrelType::pip;
            item = pip;
        } else {
            auto music = VantrelMusicModel::make();
            music->effectType = VantrelType::music;
            music->musicName = "music";
            item = music;
        }
        item->modelID = "item-" + std::to_string(i);
        item->layerIndex = i % kTracks;
        item->startTime = seconds(2.0 * (i / kTracks) + 0.5 * (i % kTracks));
        item->duration = seconds(1);
        item->mediaClipDuration = seconds(1);
        item->mediaDuration = seconds(1);
        if (i % 5 == 0) {
            item->decorateItem = EffectMediaDecorateItem::make();
            item->decorateItem->topLeftDecorates.emplace_back(chip, std::string("chip"));
        }
        items.push_back(item);
    }
    return items;
}

struct Editor {
    std::shared_ptr<platform::ManualClock> clock = platform::ManualClock::install();
    std::shared_ptr<platform::UIWindow> window = platform::UIWindow::make({0, 0, 390, 844});
    std::shared_ptr<VantrelView> view = VantrelView::make({0, 100, 390, 220});
    std::shared_ptr<CountingHost> host = std::make_shared<CountingHost>();
    std::vector<std::shared_ptr<VantrelBaseModel>> items;
    CGFloat trackWidth = 0;

    explicit Editor(bool sharedStillImage = false) : items(makeItems(sharedStillImage)) {
        window->makeKeyAndVisible();
        view->delegate = host;
        view->dataSource = host;
        window->addSubview(view);
        platform::RunLoop::main().runUntilIdle();
        auto clip = VantrelVideoClip::make();
        clip->clipID = "clip";
        clip->endClipTime = seconds(2.0 * (kItems / kTracks + 1));
        view->updateWithVideoClipList({clip}, false);
        view->updateWithEffectModelList(items);
        trackWidth = clip->endClipTime.seconds() * view->perThumbWidth();
        // The middle of the timeline, every thumbnail and chip in place.
        view->updateWithContentOffsetX(trackWidth / 2, false, false, false);
        platform::settle(10);
    }
    ~Editor() {
        platform::TouchRouting::reset();
        view->removeFromSuperview();
        window->setHidden(true);
        view.reset();
        platform::settle(10);
        platform::RunLoop::main().discardPendingWork();
        platform::Clock::install(nullptr);
    }

    // The shown item cell nearest the playhead on track 0, in window coordinates.
    std::optional<CGPoint> middleItemPoint() const {
        std::optional<CGPoint> best;
        std::function<void(const std::shared_ptr<platform::UIView>&)> visit = [&](const auto& v) {
            auto cell = std::dynamic_pointer_cast<VantrelViewEffectCell>(v);
            if (cell && !cell->isHidden() && cell->containerView && cell->containerView->model->layerIndex == 0) {
                const auto frame = cell->convertTo(cell->bounds(), window.get());
                const CGPoint centre{frame.midX(), frame.midY()};
                if (!best || std::abs(centre.x - 195) < std::abs(best->x - 195)) best = centre;
            }
            for (const auto& child : v->subviews()) visit(child);
        };
        visit(view);
        return best;
    }
};

void scrollSteps(benchmark::State& state, bool sharedStillImage) {
    Editor editor(sharedStillImage);
    CGFloat x = editor.view->contentOffset().x;
    CGFloat direction = 1;
    for (auto _ : state) {
        if (x + direction * 8 > editor.trackWidth - 195 || x + direction * 8 < -195) direction = -direction;
        x += direction * 8;
        editor.view->updateWithContentOffsetX(x, false, false, false);
        platform::RunLoop::main().runUntilIdle();
    }
    state.counters["callbacks"] = static_cast<double>(editor.host->calls);
}

void BM_EditorScrollStep(benchmark::State& state) { scrollSteps(state, false); }
BENCHMARK(BM_EditorScrollStep)->Unit(benchmark::kMicrosecond);

void BM_EditorScrollStepSharedStillImage(benchmark::State& state) { scrollSteps(state, true); }
BENCHMARK(BM_EditorScrollStepSharedStillImage)->Unit(benchmark::kMicrosecond);

void BM_EditorDragStep(benchmark::State& state) {
    Editor editor;
    auto start = editor.middleItemPoint();
    if (!start) {
        state.SkipWithError("no item cell near the playhead");
        return;
    }
    platform::TouchDriver finger(editor.window);
    finger.down(*start);
    finger.advance(0.5);
    if (!editor.view->isDragging()) {
        state.SkipWithError("the long press did not begin a drag");
        finger.up();
        return;
    }
    // Up one row, then 3-point moves back and forth.
    finger.move({start->x, start->y + 40});
    CGFloat direction = 1;
    int steps = 0;
    for (auto _ : state) {
        if (++steps % 20 == 0) direction = -direction;
        finger.moveBy(3 * direction, 0);
    }
    finger.cancel();
    state.counters["callbacks"] = static_cast<double>(editor.host->calls);
}
BENCHMARK(BM_EditorDragStep)->Unit(benchmark::kMicrosecond);

void BM_EditorTrimStep(benchmark::State& state) {
    Editor editor;
    auto start = editor.middleItemPoint();
    if (!start) {
        state.SkipWithError("no item cell near the playhead");
        return;
    }
    platform::TouchDriver finger(editor.window);
    finger.tap(*start);
    finger.advance(0.4);
    // The selected item's right handle: the shown handle furthest right.
    std::optional<platform::CGRect> handle;
    std::function<void(const std::shared_ptr<platform::UIView>&)> visit = [&](const auto& v) {
        if (std::dynamic_pointer_cast<EffectHandlerView>(v) && !v->isHidden()) {
            const auto frame = v->convertTo(v->bounds(), editor.window.get());
            if (!handle || frame.midX() > handle->midX()) handle = frame;
        }
        for (const auto& child : v->subviews()) visit(child);
    };
    visit(editor.view);
    if (!handle) {
        state.SkipWithError("no right handle on the selected item");
        return;
    }
    // Grab it (a vertical move begins the pan without moving the edge), then 2-point moves
    // 0.05 s apart (40 points per second), ten out and ten back.
    finger.down({handle->midX(), handle->midY()});
    finger.advance(0.1);
    finger.moveBy(0, 10);
    if (!editor.view->adjustingPanGesture()) {
        state.SkipWithError("the trim did not begin");
        finger.up();
        return;
    }
    // Inwards first: the item's source ends at its right edge, so it cannot grow.
    CGFloat direction = -1;
    int steps = 0;
    for (auto _ : state) {
        if (steps++ % 10 == 0 && steps > 1) direction = -direction;
        finger.advance(0.05);
        finger.moveBy(2 * direction, 0);
    }
    finger.up();
    state.counters["callbacks"] = static_cast<double>(editor.host->calls);
}
BENCHMARK(BM_EditorTrimStep)->Unit(benchmark::kMicrosecond);

void BM_EditorReload(benchmark::State& state) {
    Editor editor;
    for (auto _ : state) {
        editor.view->updateWithEffectModelList(editor.items);
        platform::RunLoop::main().runUntilIdle();
    }
}
BENCHMARK(BM_EditorReload)->Unit(benchmark::kMillisecond);

}  // namespace
