// Speed of the placement rules on long tracks, beside a stable sort of the same items by
// start time (the rules sort a track's items first, so that sort is their floor).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Core/Constants/VantrelConstants.h"
#include "Core/Model/EffectModel/VantrelBaseModel.h"
#include "Core/Model/EffectModel/VantrelInterspace.h"
#include "Core/Model/EffectModel/VantrelSectionInterspace.h"
#include "Core/Model/EffectModel/VantrelSectionModel.h"
#include "Core/Model/EffectModel/VantrelViewCheckModel.h"
#include "Core/Model/EffectModel/VantrelViewCheckResultModel.h"

namespace {

using namespace vantrel;

// A track of `count` one-second items with one-second gaps: [2i, 2i + 1).
std::shared_ptr<VantrelSectionModel> trackOf(int64_t count, int64_t layer) {
    auto track = VantrelSectionModel::make();
    VantrelSectionModel::EffectList items;
    items.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        auto item = VantrelBaseModel::make();
        item->startTime = vantrelTimeWithSeconds(2.0 * static_cast<double>(i));
        item->duration = vantrelTimeWithSeconds(1.0);
        item->layerIndex = layer;
        items.push_back(item);
    }
    track->setEffectList(std::move(items));
    return track;
}

void BM_ReferenceStableSort(benchmark::State& state) {
    auto track = trackOf(state.range(0), 0);
    for (auto _ : state) {
        auto items = track->effectList();
        std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
            return platform::CMTimeCompare(a->startTime, b->startTime) < 0;
        });
        benchmark::DoNotOptimize(items.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReferenceStableSort)->Arg(100)->Arg(10000);

void BM_SectionInterspace(benchmark::State& state) {
    auto request = VantrelViewCheckModel::make();
    request->effectSectionList = {trackOf(state.range(0), 0)};
    for (auto _ : state) {
        auto gaps = VantrelBaseModel::sectionInterspaceWithCheckModel(request, 0, nullptr);
        benchmark::DoNotOptimize(gaps.get());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SectionInterspace)->Arg(100)->Arg(10000);

void BM_CheckMovable(benchmark::State& state) {
    auto track = trackOf(state.range(0), 0);
    auto request = VantrelViewCheckModel::make();
    request->effectSectionList = {track};
    // The middle item dragged half a second later.
    const auto& dragged = track->effectList()[track->effectList().size() / 2];
    request->checkModel = dragged;
    request->moveToInterspace = VantrelInterspace::make(
        dragged->startTime + vantrelTimeWithSeconds(0.5), dragged->duration, 0);
    for (auto _ : state) benchmark::DoNotOptimize(VantrelBaseModel::checkMovableWithCheckModel(request));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CheckMovable)->Arg(100)->Arg(10000);

// Three full 1,000-item tracks: no gap is long enough, so every track is searched and the
// item lands on a new fourth track (the caller's tracks stay unchanged between runs).
void BM_AddEffectThreeTracks(benchmark::State& state) {
    auto request = VantrelViewCheckModel::make();
    request->effectSectionList = {trackOf(1000, 0), trackOf(1000, 1), trackOf(1000, 2)};
    auto item = VantrelBaseModel::make();
    item->duration = vantrelTimeWithSeconds(1.5);
    request->checkModel = item;
    request->addStartTime = vantrelTimeWithSeconds(100.25);
    for (auto _ : state) {
        item->layerIndex = 0;
        auto result = VantrelBaseModel::addEffectWithCheckModel(request);
        benchmark::DoNotOptimize(result.get());
    }
    state.SetItemsProcessed(state.iterations() * 3000);
}
BENCHMARK(BM_AddEffectThreeTracks);

}  // namespace
