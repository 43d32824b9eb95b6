// Waveform sources of music items: host providers, coalesced file loads, the shared cache.
#include <gtest/gtest.h>

#include <cmath>

#include "Core/CustomView/EffecMusic/EffectAudioWaveformResource.h"
#include "Core/CustomView/EffecMusic/EffectMusicResourceCache.h"
#include "Core/Model/EffectModel/VantrelMusicModel.h"
#include "ModelTestSupport.h"
#include "Platform/AVFoundation/AVURLAsset.h"

namespace vantrel::testing {
namespace {

using platform::URL;
using Resource = EffectAudioWaveformResource;

// Records inner loads so a test decides when and how each one ends.
struct FakeLoader {
    struct Request {
        URL url;
        Resource::ResourceCompletion completion;
    };
    // One entry per load that reached the inner loader, in the order the loads began. Requests
    // that join a running load add nothing here, so the size is the tests' measure of coalescing
    // and the index picks which load to end.
    std::vector<Request> requests;

    // Ends load `index` with a resource for the URL that load was asked for, not one chosen by the
    // test. The same object is returned, so a test can check by pointer that every waiting party
    // got that very resource. A load that was not started makes `at` throw.
    std::shared_ptr<Resource> succeed(size_t index, double seconds) {
        const auto& url = requests.at(index).url;
        auto asset = platform::AVURLAsset::make(url);
        asset->setDuration(sec(seconds));
        auto resource = Resource::make(url, asset);
        requests.at(index).completion(resource);
        return resource;
    }
    // Ends the load with an error whose description is "no audio", a text that would be easy to
    // spot if it reached the captured log.
    void fail(size_t index) { requests.at(index).completion(platform::NSError("test", 7, "no audio")); }
};

// A host provider that answers when the test says.
class HostProvider : public platform::NSObject, public AudioWaveformSamplesProvider {
public:
    double duration() const override { return 12.5; }
    URL audioURL() const override { return URL::fileURLWithPath("/host/audio.wav", false); }
    // Ignores both arguments: the tests here are about who gets the provider, not about its
    // samples.
    std::optional<std::vector<float>> downsampleTo(int64_t, EffectAudioWaveformType) const override {
        return std::vector<float>{0.5f};
    }
    // Keeps even an empty completion, so the tests can count how often a load was asked for and
    // also see that one came without a callback.
    void loadCompletion(LoadCompletion completion) override { loads.push_back(std::move(completion)); }

    std::vector<LoadCompletion> loads;
};

// Counts the answers and keeps the latest provider, which tells "not called" (calls 0) apart from
// "called with null" (calls 1, last empty).
struct Callback {
    int calls = 0;
    std::shared_ptr<AudioWaveformSamplesProvider> last;
    // The returned function holds a raw `this`, so the Callback must stay in place and outlive
    // every load that may still answer it. The tests keep it as a local and drain the queue before
    // it goes out of scope.
    VantrelMusicModel::AudioResourceCompletion fn() {
        return [this](std::shared_ptr<AudioWaveformSamplesProvider> provider) {
            ++calls;
            last = std::move(provider);
        };
    }
};

class MusicLoadingTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // Installed after the base set-up, which resets the waveform loading state. From here on
        // no load ends by itself: the completion waits in `loader` until the test calls succeed or
        // fail.
        Resource::setInnerLoader([this](const URL& url, Resource::ResourceCompletion completion) {
            loader.requests.push_back({url, std::move(completion)});
        });
    }

    // Setting the URL already starts the load, so the returned item is normally loading before a
    // test asks for anything. Tests that need other fields set first build the item by hand
    // instead.
    std::shared_ptr<VantrelMusicModel> musicWith(const URL& url) {
        auto item = VantrelMusicModel::make();
        item->setAudioURL(url);
        return item;
    }

    FakeLoader loader;
    const URL songA = URL::fileURLWithPath("/music/a.m4a", false);
    const URL songB = URL::fileURLWithPath("/music/b.m4a", false);
};

TEST_F(MusicLoadingTest, SettingTheURLLoadsOnceForEveryItemOfThatFile) {
    auto first = musicWith(songA);
    auto second = musicWith(songA);
    Callback a, b;
    first->loadAudioResourceWithCompletion(a.fn());
    second->loadAudioResourceWithCompletion(b.fn());
    // Four triggers, two URL assignments and two explicit requests, end up as one inner load
    // because they all name the same file.
    ASSERT_EQ(loader.requests.size(), 1u);
    EXPECT_TRUE(first->isLoading());

    auto resource = loader.succeed(0, 42);
    EXPECT_EQ(a.calls, 0);  // results arrive through the main queue
    runUntilIdle();
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 1);
    EXPECT_EQ(a.last, resource);
    EXPECT_EQ(b.last, resource);
    // Both items are filled from the one shared result. Their clip durations were still zero, so
    // they take the full 42 s of the media.
    for (const auto& item : {first, second}) {
        EXPECT_EQ(item->audioResource, resource);
        EXPECT_FALSE(item->isLoading());
        EXPECT_EQ(item->mediaDuration, sec(42));
        EXPECT_EQ(item->mediaDuration.timescale, 1000000000);
        EXPECT_EQ(item->mediaClipDuration, sec(42));
    }
    // The cache key is the file's path, not the URL string with its scheme.
    EXPECT_EQ(EffectMusicResourceCache::sharedInstance()->resourceCache.at("/music/a.m4a"), resource);

    // Loaded: answered at once from the item's own resource; the stored completion is kept.
    Callback again;
    // The queue is not run before the count is checked, which is what shows that this answer is
    // synchronous, unlike the answer to a load.
    first->loadAudioResourceWithCompletion(again.fn());
    EXPECT_EQ(again.calls, 1);
    EXPECT_EQ(loader.requests.size(), 1u);
}

TEST_F(MusicLoadingTest, ANonZeroClipDurationIsKept) {
    auto item = VantrelMusicModel::make();
    // Set before the URL so that the value is in place when the load fills the item. A zero clip
    // duration would become 42 s; this one stays at 5 s while mediaDuration still takes 42 s.
    item->mediaClipDuration = sec(5);
    item->setAudioURL(songA);
    loader.succeed(0, 42);
    runUntilIdle();
    EXPECT_EQ(item->mediaDuration, sec(42));
    EXPECT_EQ(item->mediaClipDuration, sec(5));
}

TEST_F(MusicLoadingTest, OnlyTheLatestWaitingCallbackIsCalled) {
    auto item = musicWith(songA);
    Callback older, newer;
    item->loadAudioResourceWithCompletion(older.fn());
    // An item has room for one waiting completion, so this one replaces `older` instead of
    // queueing behind it, and no second load starts.
    item->loadAudioResourceWithCompletion(newer.fn());
    EXPECT_EQ(loader.requests.size(), 1u);
    loader.succeed(0, 3);
    runUntilIdle();
    EXPECT_EQ(older.calls, 0);
    EXPECT_EQ(newer.calls, 1);

    // A request without a callback while loading leaves none waiting.
    auto other = musicWith(songB);
    Callback dropped;
    other->loadAudioResourceWithCompletion(dropped.fn());
    other->loadAudioResourceWithCompletion(nullptr);
    EXPECT_FALSE(other->completion);
    // Index 1, because the loader's list covers the whole test and song A took index 0. The result
    // still fills the item although nobody is waiting for it.
    loader.succeed(1, 3);
    runUntilIdle();
    EXPECT_EQ(dropped.calls, 0);
    EXPECT_TRUE(other->audioResource);
}

TEST_F(MusicLoadingTest, ACachedFileIsAnsweredAtOnceWithoutFillingTheItem) {
    auto cached = Resource::make(songA, platform::AVURLAsset::make(songA));
    // The entry must be there before the URL is set, since setting it would otherwise start a
    // load.
    EffectMusicResourceCache::sharedInstance()->resourceCache["/music/a.m4a"] = cached;
    auto item = VantrelMusicModel::make();
    item->mediaDuration = sec(1);
    // Zero on purpose: a finished load would overwrite a zero clip duration, so its staying zero
    // shows that a cache hit copies nothing into the item. The same goes for mediaDuration keeping
    // its 1 s.
    item->mediaClipDuration = sec(0);
    item->setAudioURL(songA);
    Callback callback;
    item->loadAudioResourceWithCompletion(callback.fn());
    EXPECT_EQ(callback.calls, 1);
    EXPECT_EQ(callback.last, cached);
    EXPECT_FALSE(item->audioResource);
    EXPECT_EQ(item->mediaDuration, sec(1));
    EXPECT_EQ(item->mediaClipDuration, sec(0));
    EXPECT_TRUE(loader.requests.empty());
}

TEST_F(MusicLoadingTest, ALoadOfAnOldURLIsDiscarded) {
    auto item = musicWith(songA);
    item->setAudioURL(songB);  // the load of A is still running: no second load
    Callback callback;
    item->loadAudioResourceWithCompletion(callback.fn());
    ASSERT_EQ(loader.requests.size(), 1u);
    // The result belongs to A while the item now names B. The item drops it, leaves its durations
    // alone and caches nothing, yet it still ends the loading state and answers the waiting
    // callback with null, so the caller is not left hanging.
    loader.succeed(0, 9);
    runUntilIdle();
    EXPECT_EQ(callback.calls, 1);
    EXPECT_FALSE(callback.last);
    EXPECT_FALSE(item->audioResource);
    EXPECT_FALSE(item->isLoading());
    EXPECT_EQ(item->mediaDuration, CMTime::zero());
    EXPECT_TRUE(EffectMusicResourceCache::sharedInstance()->resourceCache.empty());

    // Asked again, the new URL loads.
    item->loadAudioResourceWithCompletion(callback.fn());
    // The discarded load had to clear the loading state first; an item still marked as loading
    // would not have started this second load.
    ASSERT_EQ(loader.requests.size(), 2u);
    EXPECT_EQ(loader.requests[1].url, songB);
    auto resource = loader.succeed(1, 9);
    runUntilIdle();
    EXPECT_EQ(item->audioResource, resource);

    // A loaded item keeps its resource when its URL changes; a null URL clears it.
    item->setAudioURL(songA);
    EXPECT_EQ(item->audioResource, resource);
    item->setAudioURL(std::nullopt);
    EXPECT_FALSE(item->audioResource);
}

TEST_F(MusicLoadingTest, WithoutASourceTheCallbackIsNeverCalled) {
    auto item = VantrelMusicModel::make();
    // A resource without a URL or provider behind it. The request below does not hand it out: it
    // clears it, starts no load and leaves the callback unanswered.
    item->audioResource = Resource::make(songA, nullptr);
    Callback callback;
    item->loadAudioResourceWithCompletion(callback.fn());
    runUntilIdle();
    EXPECT_EQ(callback.calls, 0);
    EXPECT_FALSE(item->audioResource);
    EXPECT_TRUE(loader.requests.empty());
}

TEST_F(MusicLoadingTest, ACopyMadeDuringALoadStartsIdleAndSharesTheResource) {
    auto item = musicWith(songA);
    Callback original, copied;
    item->loadAudioResourceWithCompletion(original.fn());
    // copyWith returns the general object type, so the cast also checks that the copy is again a
    // music item. The URL, the loading state and the waiting completion stay behind with the
    // original.
    auto copy = std::dynamic_pointer_cast<VantrelMusicModel>(item->copyWith());
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->isLoading());
    EXPECT_FALSE(copy->completion);
    EXPECT_FALSE(copy->audioURL());

    // The copy has no URL of its own, so it must be given one before it can ask. Coalescing goes
    // by file, not by item, which is how it joins the load the original began.
    copy->setAudioURL(songA);
    copy->loadAudioResourceWithCompletion(copied.fn());
    EXPECT_EQ(loader.requests.size(), 1u);  // joins the running load of the same file
    auto resource = loader.succeed(0, 4);
    runUntilIdle();
    EXPECT_EQ(original.calls, 1);
    EXPECT_EQ(copied.calls, 1);
    EXPECT_EQ(copy->audioResource, resource);

    // A copy of a loaded item shares its resource, but without a URL asking clears it.
    auto later = std::dynamic_pointer_cast<VantrelMusicModel>(item->copyWith());
    EXPECT_EQ(later->audioResource, resource);
    Callback none;
    // The shared resource does not count as a source. With neither URL nor provider the request
    // clears it in this copy and calls nothing back.
    later->loadAudioResourceWithCompletion(none.fn());
    EXPECT_FALSE(later->audioResource);
    EXPECT_EQ(none.calls, 0);
}

TEST_F(MusicLoadingTest, AnItemReleasedDuringItsLoadIsNotKeptAlive) {
    auto item = musicWith(songA);
    Callback callback;
    item->loadAudioResourceWithCompletion(callback.fn());
    std::weak_ptr<VantrelMusicModel> weak = item;
    item.reset();
    // Checked before the load ends: neither the pending load nor the stored callback may own the
    // item, or releasing it would have to wait for the loader.
    EXPECT_TRUE(weak.expired());
    loader.succeed(0, 2);
    runUntilIdle();
    EXPECT_EQ(callback.calls, 0);
    // With the item gone the finished load has no one to deliver to, and its result does not reach
    // the shared cache either.
    EXPECT_TRUE(EffectMusicResourceCache::sharedInstance()->resourceCache.empty());
}

TEST_F(MusicLoadingTest, AFailedLoadAnswersTheCurrentResourceSilently) {
    auto item = musicWith(songA);
    Callback callback;
    item->loadAudioResourceWithCompletion(callback.fn());
    // The callback gets whatever resource the item holds, here none. No line is logged, in
    // contrast to a failing host provider, which does log.
    loader.fail(0);
    runUntilIdle();
    EXPECT_EQ(callback.calls, 1);
    EXPECT_FALSE(callback.last);
    EXPECT_FALSE(item->isLoading());
    EXPECT_TRUE(capturedLines().empty());
}

TEST_F(MusicLoadingTest, AHostProviderIsUsedInsteadOfTheFile) {
    auto provider = platform::make<HostProvider>();
    auto item = VantrelMusicModel::make();
    item->setSamplesProvider(provider);
    // Setting the provider triggers this load, so the explicit requests below are recorded from
    // index 1 on. This first one stays unanswered without blocking them.
    ASSERT_EQ(provider->loads.size(), 1u);
    EXPECT_FALSE(provider->loads[0]);  // started at once, with no completion
    item->setAudioURL(songA);          // ignored while a provider is set
    EXPECT_TRUE(loader.requests.empty());

    Callback success, failure;
    item->loadAudioResourceWithCompletion(success.fn());
    ASSERT_EQ(provider->loads.size(), 2u);
    // The provider answers inside this call and the callback has run by the next line: host
    // answers are not sent through the main queue, unlike file loads. The explicit pointer type
    // matches what the load result holds.
    provider->loads[1](std::shared_ptr<AudioWaveformSamplesProvider>(provider));
    EXPECT_EQ(success.calls, 1);
    EXPECT_EQ(success.last, provider);

    item->loadAudioResourceWithCompletion(failure.fn());
    ASSERT_EQ(provider->loads.size(), 3u);
    // A host failure answers with null and logs one line that ends in the error's description. The
    // item's own audioResource stays empty throughout, because that field is for file loads.
    provider->loads[2](platform::NSError("host", 3, "decoder gone"));
    EXPECT_EQ(failure.calls, 1);
    EXPECT_FALSE(failure.last);
    EXPECT_EQ(capturedLines(), (std::vector<std::string>{"加载音频波形样本失败: decoder gone"}));
    EXPECT_FALSE(item->audioResource);
    EXPECT_FALSE(item->isLoading());
    EXPECT_TRUE(loader.requests.empty());

    // Taking the provider away must not ask it for another load.
    item->setSamplesProvider(nullptr);
    EXPECT_EQ(provider->loads.size(), 3u);
}

TEST_F(MusicLoadingTest, LoadsOfOneURLAreCoalescedAndAnsweredInOrder) {
    std::vector<std::string> order;
    std::vector<std::shared_ptr<Resource>> got;
    for (const char* name : {"one", "two", "three"}) {
        // `name` is captured by value because the callbacks run after the loop, when the loop
        // variable is gone; the two vectors outlive the queue run and can be held by reference.
        Resource::loadFrom(songA, [&, name](Resource::ResourceResult result) {
            order.push_back(name);
            got.push_back(result.ok() ? result.value() : nullptr);
        });
    }
    ASSERT_EQ(loader.requests.size(), 1u);
    auto resource = loader.succeed(0, 1);
    runUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(got, (std::vector<std::shared_ptr<Resource>>(3, resource)));
    // The URL's entry goes away with the answer. If it stayed, the next request would join a load
    // that has already ended and wait forever.
    EXPECT_TRUE(Resource::completionHandlerMap().empty());

    // After the answer a new request loads again.
    Resource::loadFrom(songA, [](Resource::ResourceResult) {});
    EXPECT_EQ(loader.requests.size(), 2u);
}

TEST_F(MusicLoadingTest, ARequestFromInsideACallbackStartsAFreshLoad) {
    int inner = 0;
    Resource::loadFrom(songA, [&](Resource::ResourceResult) {
        // Made while the first load's callbacks are being answered. It must not be appended to the
        // list being worked through, so it opens request 1 and `inner` stays 0 until that second
        // load ends.
        Resource::loadFrom(songA, [&](Resource::ResourceResult) { ++inner; });
    });
    loader.succeed(0, 1);
    runUntilIdle();
    ASSERT_EQ(loader.requests.size(), 2u);
    EXPECT_EQ(inner, 0);
    loader.succeed(1, 1);
    runUntilIdle();
    EXPECT_EQ(inner, 1);
}

TEST_F(MusicLoadingTest, EmptyingTheMapDropsTheWaitingCallbacks) {
    int calls = 0;
    Resource::loadFrom(songA, [&](Resource::ResourceResult) { ++calls; });
    // Drops the handlers but does not stop the load. When the load ends it finds no one waiting
    // for the URL and must cope with the missing entry.
    Resource::completionHandlerMap() = {};
    loader.succeed(0, 1);
    runUntilIdle();
    EXPECT_EQ(calls, 0);
}

TEST_F(MusicLoadingTest, ALoaderAnsweringInsideTheCallStillAnswersLater) {
    // Replaces the fixture's loader with one that completes before it returns. Callers must still
    // see the answer only after loadFrom has returned, so they can rely on one order whatever the
    // loader does.
    Resource::setInnerLoader([](const URL& url, Resource::ResourceCompletion completion) {
        completion(Resource::make(url, nullptr));
    });
    bool called = false;
    Resource::loadFrom(songA, [&](Resource::ResourceResult result) {
        called = true;
        // ASSERT leaves only this lambda, not the test, so `called` is set before it. A resource
        // without an asset reports NaN as its duration, which is why isnan is used: NaN compares
        // unequal even to itself.
        ASSERT_TRUE(result.ok());
        EXPECT_TRUE(std::isnan(result.value()->duration()));
    });
    EXPECT_FALSE(called);
    runUntilIdle();
    EXPECT_TRUE(called);
}

TEST_F(MusicLoadingTest, TheDefaultLoaderFailsLaterWithTheLoadError) {
    // An empty function removes the fake and brings back the default loader, whose failure also
    // arrives through the main queue.
    Resource::setInnerLoader({});
    std::optional<platform::NSError> error;
    Resource::loadFrom(songA, [&](Resource::ResourceResult result) {
        if (!result.ok()) error = result.error();
    });
    EXPECT_FALSE(error);
    runUntilIdle();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), "olvex");
    EXPECT_EQ(error->code(), 0);
    EXPECT_EQ(error->description(), "load file:///music/a.m4a failed");
}

TEST_F(MusicLoadingTest, AResourceIsAProviderThatNeverAnswersItsOwnLoad) {
    auto asset = platform::AVURLAsset::make(songA);
    // 3 units at timescale 2 make 1.5 s, a value a double holds exactly, so the plain comparison
    // below is sound.
    asset->setDuration(platform::CMTimeMake(3, 2));
    auto resource = Resource::make(songA, asset);
    EXPECT_EQ(resource->duration(), 1.5);
    EXPECT_EQ(resource->audioURL(), songA);
    EXPECT_FALSE(resource->downsampleTo(100, EffectAudioWaveformType::linear));
    bool called = false;
    // The completion is dropped, not delayed: running the queue changes nothing. Code that waits
    // for this call as it would for a host provider would wait forever.
    resource->loadCompletion([&](AudioWaveformSamplesProvider::LoadResult) { called = true; });
    runUntilIdle();
    EXPECT_FALSE(called);
    EXPECT_EQ(noiseFloor(EffectAudioWaveformType::linear), 0.0f);
    EXPECT_EQ(noiseFloor(EffectAudioWaveformType::logarithmic), -50.0f);
}

}  // namespace
}  // namespace vantrel::testing
