/*
 * Builds tracks, clips and requests from plain seconds, checks how items lie on their tracks, and
 * records track state for comparison before and after an operation. The fixture at the end empties
 * the shared audio maps around each test, so that one test's results cannot answer another's
 * look-up.
 */
#include "ModelTestSupport.h"

#include "Core/CustomView/EffecMusic/EffectAudioWaveformResource.h"
#include "Core/CustomView/EffecMusic/EffectMusicResourceCache.h"
#include "Core/Constants/VantrelConstants.h"
#include "Platform/Foundation/Bundle.h"

namespace vantrel::testing {

CMTime sec(double seconds) {
    return vantrelTimeWithSeconds(seconds);
}

// The position of an inner list becomes the layerIndex of its items, which is what
// expectPlacedConsistently checks. An empty inner list still makes a track and uses up a layer
// number.
Tracks tracksOf(std::initializer_list<std::initializer_list<Span>> spans) {
    Tracks tracks;
    int64_t layer = 0;
    for (const auto& list : spans) {
        auto track = VantrelSectionModel::make();
        for (const auto& span : list) track->addItem(itemOver(span, layer), false);
        tracks.push_back(track);
        ++layer;
    }
    return tracks;
}

// Each clip starts at its own zero and is not placed after the one before: lengths 2 and 3 give 0
// to 2 and 0 to 3.
std::vector<std::shared_ptr<VantrelVideoClip>> clipsOf(std::initializer_list<double> lengths) {
    std::vector<std::shared_ptr<VantrelVideoClip>> clips;
    for (double length : lengths) {
        auto clip = VantrelVideoClip::make();
        clip->startClipTime = sec(0);
        clip->endClipTime = sec(length);
        clips.push_back(clip);
    }
    return clips;
}

// The tracks are shared pointers, so the request refers to the caller's own track objects; the
// item is not added to them.
std::shared_ptr<VantrelViewCheckModel> requestFor(const std::shared_ptr<VantrelBaseModel>& item, const Tracks& tracks) {
    auto request = VantrelViewCheckModel::make();
    request->checkModel = item;
    request->effectSectionList = tracks;
    return request;
}

void expectSorted(const Tracks& tracks) {
    for (size_t t = 0; t < tracks.size(); ++t) {
        const auto& items = tracks[t]->effectList();
        for (size_t i = 1; i < items.size(); ++i) {
            // Equal start times count as sorted.
            EXPECT_LE(items[i - 1]->startTime, items[i]->startTime) << "track " << t << " item " << i;
        }
    }
}

void expectPlacedConsistently(const Tracks& tracks) {
    expectSorted(tracks);
    for (size_t t = 0; t < tracks.size(); ++t) {
        const auto& items = tracks[t]->effectList();
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i]->layerIndex, static_cast<int64_t>(t)) << "track " << t << " item " << i;
            if (i > 0) {
                // Items may touch: one ending at 2 s and the next starting at 2 s pass.
                EXPECT_LE(items[i - 1]->endTime(), items[i]->startTime) << "overlap on track " << t;
            }
        }
    }
}

// The object's address is part of the comparison, so a copy with the same modelID and times still
// counts as a change.
bool Snapshot::Item::operator==(const Item& other) const {
    return object == other.object && modelID == other.modelID && platform::CMTimeIdentical(start, other.start) &&
           platform::CMTimeIdentical(duration, other.duration) && layer == other.layer;
}

Snapshot snapshotOf(const Tracks& tracks, const std::vector<std::shared_ptr<VantrelBaseModel>>& extra) {
    auto itemOf = [](const std::shared_ptr<VantrelBaseModel>& item) {
        return Snapshot::Item{item.get(), item->modelID, item->startTime, item->duration, item->layerIndex};
    };
    Snapshot snapshot;
    for (const auto& track : tracks) {
        snapshot.tracks.push_back(track.get());
        std::vector<Snapshot::Item> items;
        for (const auto& item : track->effectList()) items.push_back(itemOf(item));
        snapshot.items.push_back(std::move(items));
    }
    std::vector<Snapshot::Item> others;
    for (const auto& item : extra) others.push_back(itemOf(item));
    // The extra items form a last list, even when there are none, so items is one longer than
    // tracks. Only addresses are kept, so the caller must keep the objects alive until snapshots
    // are compared.
    snapshot.items.push_back(std::move(others));
    return snapshot;
}

// The pairs are start and end, not length: an item at 2 s lasting 3 s gives {2, 5}.
std::vector<std::pair<double, double>> spansOf(const VantrelSectionModel& track) {
    std::vector<std::pair<double, double>> spans;
    for (const auto& item : track.effectList()) spans.emplace_back(item->startTime.seconds(), item->endTime().seconds());
    return spans;
}

void ModelTest::SetUp() {
    PlatformTestFixture::SetUp();
    EffectAudioWaveformResource::completionHandlerMap() = {};
    EffectMusicResourceCache::sharedInstance()->resourceCache = {};
}

// The base fixture is taken down last, the reverse of SetUp. The loader and bundle paths are reset
// only here, so a test may set them freely in its body.
void ModelTest::TearDown() {
    EffectAudioWaveformResource::setInnerLoader({});
    EffectAudioWaveformResource::completionHandlerMap() = {};
    EffectMusicResourceCache::sharedInstance()->resourceCache = {};
    platform::Bundle::setLibraryBundlePath("Vantrel", std::nullopt);
    platform::Bundle::resetMainBundle();
    PlatformTestFixture::TearDown();
}

}  // namespace vantrel::testing
