#pragma once
// Shared set-up of the model tests: times in exact seconds at the timeline's timescale,
// tracks built from compact spans, the consistency and refusal checks run after the rules,
// and a fixture that resets the waveform loading state and the bundle overrides.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Core/Model/EffectModel/VantrelBaseModel.h"
#include "Core/Model/EffectModel/VantrelSectionModel.h"
#include "Core/Model/EffectModel/VantrelViewCheckModel.h"
#include "Core/Model/EffectModel/VantrelVideoClip.h"
#include "Platform/Testing/PlatformTestFixture.h"

namespace vantrel::testing {

using platform::CMTime;
using Tracks = std::vector<std::shared_ptr<VantrelSectionModel>>;

// `seconds` at timescale 1e9 (exact for the millisecond values the tests use).
CMTime sec(double seconds);

struct Span {
    double start;
    double end;
};

// A plain item (or one of class T) over [start, end) on track `layer`.
template <typename T = VantrelBaseModel>
std::shared_ptr<T> itemOver(Span span, int64_t layer = 0) {
    auto item = T::make();
    item->startTime = sec(span.start);
    item->duration = sec(span.end - span.start);
    item->layerIndex = layer;
    return item;
}

// Tracks of plain items: one list of spans per track, each item's layer its track's index.
Tracks tracksOf(std::initializer_list<std::initializer_list<Span>> spans);

// Clips of the given lengths, one after another from source time zero.
std::vector<std::shared_ptr<VantrelVideoClip>> clipsOf(std::initializer_list<double> lengths);

// A request over `tracks` about `item`.
std::shared_ptr<VantrelViewCheckModel> requestFor(const std::shared_ptr<VantrelBaseModel>& item, const Tracks& tracks);

// Every track's items sorted by start.
void expectSorted(const Tracks& tracks);
// Sorted, no two items of a track overlapping, and each item's layerIndex its track's position.
void expectPlacedConsistently(const Tracks& tracks);

// The identities, modelIDs, times and layers of a track list and the items on it.
struct Snapshot {
    struct Item {
        const VantrelBaseModel* object;
        std::string modelID;
        CMTime start;
        CMTime duration;
        int64_t layer;
        bool operator==(const Item&) const;
    };
    std::vector<const VantrelSectionModel*> tracks;
    std::vector<std::vector<Item>> items;
    bool operator==(const Snapshot&) const = default;
};
Snapshot snapshotOf(const Tracks& tracks, const std::vector<std::shared_ptr<VantrelBaseModel>>& extra = {});

// [start, end) in seconds of each item of a track.
std::vector<std::pair<double, double>> spansOf(const VantrelSectionModel& track);

class ModelTest : public platform::PlatformTestFixture {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace vantrel::testing
