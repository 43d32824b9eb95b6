// Items: defaults, identity, the copy chain of every class and taking over settings.
#include <gtest/gtest.h>

#include <unordered_set>

#include "Core/Constants/VantrelConstants.h"
#include "Core/CustomView/EffecMusic/EffectAudioWaveformResource.h"
#include "Core/Model/EffectModel/VantrelMusicBoxModel.h"
#include "Core/Model/EffectModel/VantrelMusicModel.h"
#include "Core/Model/EffectModel/VantrelPIPModel.h"
#include "ModelTestSupport.h"
#include "Platform/UIKit/UIColor.h"

namespace vantrel::testing {
namespace {

// Pins down what items start with, what makes two of them equal, and which settings survive
// copyWith and inheritReplacementModel. A copy test moves fields away from their defaults, copies
// the item through this helper and compares field by field, so a value that was not carried over
// shows up as a default. The helper casts the copy back to the argument's static type and gives
// null when the copy is of another class, which is why callers assert the result before using it.
template <typename T>
std::shared_ptr<T> copyOf(const std::shared_ptr<T>& item) {
    return std::dynamic_pointer_cast<T>(item->copyWith());
}

TEST(VantrelTimeConstants, AreFiniteAndOrdered) {
    EXPECT_EQ(kVantrelMinDuration(), sec(0.1));
    EXPECT_EQ(VantrelPrecision(), sec(0.001));
    const auto& noLimit = kVantrelMaxDuration();
    // An infinite CMTime stays infinite when something is subtracted, so the limit has to be a
    // numeric time for a remaining length to be worked out from it.
    EXPECT_TRUE(noLimit.isNumeric());
    EXPECT_FALSE(noLimit.isPositiveInfinity());
    // Far beyond any project, and still usable in arithmetic with ordinary times.
    EXPECT_GT(noLimit, sec(1e12));
    EXPECT_GT(noLimit - sec(3600), sec(1e12));
    // Equal addresses show that both calls return a reference to one lasting object, not to a
    // temporary.
    EXPECT_EQ(&noLimit, &kVantrelMaxDuration());
}

TEST(VantrelTypeTests, ParsesOnlyTheExactRawTexts) {
    // Matching is case sensitive and takes the whole text: "Music" fails on its capital and "pip "
    // on the trailing space.
    const std::vector<std::pair<std::string, std::optional<VantrelType>>> cases{
        {"musicBox", VantrelType::musicBox}, {"music", VantrelType::music}, {"pip", VantrelType::pip},
        {"Music", std::nullopt},             {"PIP", std::nullopt},         {"musicbox", std::nullopt},
        {"", std::nullopt},                  {"pip ", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        const auto parsed = VantrelType::fromRawValue(text);
        // This has to stop the test on a mismatch, because *parsed below would otherwise read an
        // empty optional.
        ASSERT_EQ(parsed.has_value(), expected.has_value()) << text;
        if (expected) {
            EXPECT_EQ(*parsed, *expected) << text;
        }
    }
    std::vector<std::string> raw;
    // Comparing whole vectors checks the order of allCases() as well as its contents.
    for (const auto& type : VantrelType::allCases()) raw.push_back(type.rawValue());
    EXPECT_EQ(raw, (std::vector<std::string>{"musicBox", "music", "pip"}));
}

TEST(VantrelBaseModelTests, NewItemHasTheDefaults) {
    auto item = VantrelBaseModel::make();
    // Validity is a flag beside the value in a CMTime, so being zero and being valid are checked
    // separately.
    EXPECT_EQ(item->startTime, CMTime::zero());
    EXPECT_TRUE(item->startTime.isValid());
    EXPECT_EQ(item->duration, CMTime::zero());
    EXPECT_TRUE(item->duration.isValid());
    EXPECT_EQ(item->layerIndex, 0);
    EXPECT_EQ(item->effectType, VantrelType::music);
    EXPECT_EQ(item->addDefaultDuration, sec(3));
    EXPECT_EQ(item->minDuration, sec(0.1));
    EXPECT_EQ(item->maxDuration, kVantrelMaxDuration());
    EXPECT_FALSE(item->isLocked);
    EXPECT_TRUE(item->isClickable && item->isDraggable && item->isHighlightable);
    ASSERT_TRUE(item->decorateItem);
    EXPECT_TRUE(item->decorateItem->topLeftDecorates.empty());
    EXPECT_EQ(item->decorateItem->leftMaskTime, CMTime::zero());
    EXPECT_EQ(item->modelID.size(), 36u);
    EXPECT_EQ(item->trackHeight(), 25.0);
    EXPECT_EQ(VantrelPIPModel::make()->trackHeight(), 36.0);

    // endTime() follows changes to the fields: a start of 2 s and a length of 1.5 s give 3.5 s.
    item->startTime = sec(2);
    item->duration = sec(1.5);
    EXPECT_EQ(item->endTime(), sec(3.5));
}

TEST(VantrelBaseModelTests, IdentityIsTheModelIDAlone) {
    auto a = VantrelBaseModel::make();
    auto b = VantrelMusicModel::make();
    EXPECT_FALSE(*a == *b);
    // From here a and b differ in class and start time and still compare equal, because the ID
    // matches. Their hashes must then match too, or an unordered container would keep equal items
    // as separate keys.
    b->modelID = a->modelID;
    b->startTime = sec(7);
    EXPECT_TRUE(*a == *b);
    EXPECT_EQ(std::hash<VantrelBaseModel>()(*a), std::hash<VantrelBaseModel>()(*b));

    // The reverse case: same class and same start time, but another ID, so not equal.
    auto c = VantrelBaseModel::make();
    c->startTime = a->startTime;
    EXPECT_FALSE(*a == *c);

    // A set drops duplicates, so 100 insertions leave 100 entries only if no ID repeats.
    std::unordered_set<std::string> ids;
    for (int i = 0; i < 100; ++i) ids.insert(VantrelBaseModel::make()->modelID);
    EXPECT_EQ(ids.size(), 100u);
}

TEST(VantrelBaseModelTests, CopyKeepsFieldsButNotFlagsAndDuplicatesDecorations) {
    // The span gives start and end, so {2, 5} on layer 1 becomes a start of 2 s and a duration of
    // 3 s.
    auto item = itemOver({2, 5}, 1);
    // The four flags are set opposite to their defaults, so a flag that was copied by mistake
    // would be noticed below.
    item->isLocked = true;
    item->isDraggable = false;
    item->isClickable = false;
    item->isHighlightable = false;
    item->minDuration = sec(0.5);
    item->maxDuration = sec(60);
    item->addDefaultDuration = sec(4);
    item->effectType = VantrelType::pip;
    auto colour = platform::UIColor::make(1, 0, 0, 1);
    item->decorateItem->leftMaskColor = colour;
    item->decorateItem->leftMaskTime = sec(1);
    item->decorateItem->bottomLeftString = "3.0s";
    item->decorateItem->topLeftDecorates.emplace_back(nullptr, "chip");

    auto copy = copyOf(item);
    ASSERT_TRUE(copy);
    // This compares pointers. The items themselves are equal under ==, since the copy keeps the
    // modelID, so only the address tells a copy from its source.
    EXPECT_NE(copy, item);
    EXPECT_EQ(copy->modelID, item->modelID);
    EXPECT_EQ(copy->startTime, sec(2));
    EXPECT_EQ(copy->duration, sec(3));
    EXPECT_EQ(copy->layerIndex, 1);
    EXPECT_EQ(copy->minDuration, sec(0.5));
    EXPECT_EQ(copy->maxDuration, sec(60));
    EXPECT_EQ(copy->addDefaultDuration, sec(4));
    EXPECT_EQ(copy->effectType, VantrelType::pip);
    EXPECT_FALSE(copy->isLocked);
    EXPECT_TRUE(copy->isDraggable && copy->isClickable && copy->isHighlightable);

    ASSERT_TRUE(copy->decorateItem);
    // The decoration is a new object, but the colour inside it is shared between the two items.
    EXPECT_NE(copy->decorateItem, item->decorateItem);
    EXPECT_EQ(copy->decorateItem->leftMaskColor, colour);  // the same colour object
    EXPECT_EQ(copy->decorateItem->leftMaskTime, sec(1));
    EXPECT_EQ(copy->decorateItem->bottomLeftString, "3.0s");
    // The copy now has two entries and the source still one, so editing a copy's decorations
    // leaves the source alone.
    copy->decorateItem->topLeftDecorates.emplace_back(nullptr, "more");
    EXPECT_EQ(item->decorateItem->topLeftDecorates.size(), 1u);
}

TEST(VantrelBaseModelTests, EveryClassCopiesAsItsOwnClass) {
    std::vector<std::shared_ptr<VantrelBaseModel>> items{VantrelBaseModel::make(), VantrelMediaModel::make(),
                                                         VantrelMusicModel::make(), VantrelMusicBoxModel::make(),
                                                         VantrelPIPModel::make()};
    for (const auto& item : items) {
        // T is the base class here, so the cast would succeed even for a copy cut down to the
        // base; the className() comparison is what proves the class was kept.
        auto copy = copyOf(item);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->className(), item->className());
        EXPECT_EQ(copy->effectType, item->effectType) << item->className();
    }
}

TEST(VantrelMediaModelTests, CopyCarriesMediaFieldsButNotTheFlags) {
    auto item = VantrelMediaModel::make();
    // The times all differ from one another, so a copy that swapped two fields would fail.
    item->mediaClipStartTime = sec(1);
    item->mediaClipDuration = sec(8);
    item->mediaFileStartTime = sec(2);
    item->mediaDuration = sec(20);
    item->originMediaClipStartTime = sec(0.5);
    item->fadeInDuration = sec(0.25);
    item->fadeOutDuration = sec(0.75);
    item->volume = 0.4;
    item->canLoop = true;
    item->isReversed = true;

    auto copy = copyOf(item);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->mediaClipStartTime, sec(1));
    EXPECT_EQ(copy->mediaClipDuration, sec(8));
    EXPECT_EQ(copy->mediaFileStartTime, sec(2));
    EXPECT_EQ(copy->mediaDuration, sec(20));
    EXPECT_EQ(copy->originMediaClipStartTime, sec(0.5));
    EXPECT_EQ(copy->fadeInDuration, sec(0.25));
    EXPECT_EQ(copy->fadeOutDuration, sec(0.75));
    EXPECT_EQ(copy->volume, 0.4);
    // The source had both flags set, so false here means they were left out of the copy.
    EXPECT_FALSE(copy->canLoop);
    EXPECT_FALSE(copy->isReversed);
    // These come from methods, not fields, and confirm that the copied times work together on the
    // copy.
    EXPECT_EQ(copy->mediaStartTimeOffset(), sec(1));
    EXPECT_EQ(copy->mediaEndTimeOffset(), sec(11));
}

TEST(VantrelMusicModelTests, DefaultsAndCopyChain) {
    auto item = VantrelMusicModel::make();
    EXPECT_EQ(item->effectType, VantrelType::music);
    // Looping is on by default for music, unlike for the box model tested further down.
    EXPECT_TRUE(item->canLoop);
    EXPECT_EQ(item->speedValue, 1.0);
    EXPECT_EQ(item->volume, 1.0);

    item->musicType = VantrelMusicType::hasRhythm;
    item->musicName = "Song";
    item->hasConfigRhythmItems = true;
    item->borderWidth = 2;
    item->speedValue = 1.5;
    item->canLoop = false;
    item->mediaDuration = sec(30);
    item->audioResource = EffectAudioWaveformResource::make(platform::URL::fileURLWithPath("/a.m4a", false), nullptr);

    auto copy = copyOf(item);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->musicType, VantrelMusicType::hasRhythm);
    EXPECT_EQ(copy->musicName, "Song");
    EXPECT_TRUE(copy->hasConfigRhythmItems);
    EXPECT_EQ(copy->borderWidth, 2);
    EXPECT_EQ(copy->speedValue, 1.5);
    EXPECT_EQ(copy->mediaDuration, sec(30));
    // The resource is shared by pointer; copying an item does not build a second one.
    EXPECT_EQ(copy->audioResource, item->audioResource);
    EXPECT_TRUE(copy->canLoop);  // the class default, not the source's value
    // Holding an audioResource made from a file URL does not give the item an audioURL().
    EXPECT_FALSE(copy->audioURL());
    EXPECT_FALSE(copy->samplesProvider());
}

TEST(VantrelMusicBoxModelTests, DefaultsTitleAndCopy) {
    auto box = VantrelMusicBoxModel::make();
    EXPECT_EQ(box->effectType, VantrelType::musicBox);
    // A box turns off dragging and highlighting, which are on for a base item.
    EXPECT_FALSE(box->isDraggable);
    EXPECT_FALSE(box->isHighlightable);
    EXPECT_FALSE(box->canLoop);
    EXPECT_TRUE(box->isMusicEmety);
    EXPECT_EQ(box->title(), "");
    box->emptytitle = "Add music";
    box->normalTitle = "3 songs";
    // title() chooses at the time of the call: emptytitle while isMusicEmety is true, normalTitle
    // once it is false. Setting normalTitle alone changes nothing visible.
    EXPECT_EQ(box->title(), "Add music");
    box->isMusicEmety = false;
    EXPECT_EQ(box->title(), "3 songs");

    box->isDraggable = true;
    box->mediaDuration = sec(9);
    box->musicModels = std::vector<std::shared_ptr<VantrelMusicModel>>{VantrelMusicModel::make()};
    auto copy = copyOf(box);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->isDraggable);  // a box copy gets box defaults
    // The media fields are carried over, but the box's own are not: the copy is marked empty again
    // and has neither the title nor the music models. Code that copies a box has to fill these in
    // itself.
    EXPECT_EQ(copy->mediaDuration, sec(9));
    EXPECT_TRUE(copy->isMusicEmety);
    EXPECT_EQ(copy->normalTitle, "");
    EXPECT_FALSE(copy->musicModels);
}

TEST(VantrelPIPModelTests, InitialisersAndCopy) {
    auto url = platform::URL::fileURLWithPath("/clips/a.gif", false);
    auto item = VantrelPIPModel::make(url, EffectSourceType::gif);
    EXPECT_EQ(item->effectType, VantrelType::pip);
    EXPECT_EQ(item->type, EffectSourceType::gif);
    EXPECT_EQ(item->url, url);
    EXPECT_EQ(item->speed, 1.0);
    // Creating an item from a URL does not create its asset; that stays empty until someone sets
    // it.
    EXPECT_FALSE(item->asset);
    EXPECT_EQ(VantrelPIPModel::make()->type, EffectSourceType::video);

    item->asset = platform::AVURLAsset::make(url);
    item->localIdentifier = "local";
    item->speed = 2;
    item->isResourceLost = true;
    auto copy = copyOf(item);
    ASSERT_TRUE(copy);
    // Asset and URL are compared by pointer, so the copy shares both objects with its source.
    EXPECT_EQ(copy->asset, item->asset);
    EXPECT_EQ(copy->url, url);
    EXPECT_EQ(copy->type, EffectSourceType::gif);
    EXPECT_EQ(copy->localIdentifier, "local");
    EXPECT_EQ(copy->speed, 2);
    // The lost mark was set on the source, so a copy starts without it.
    EXPECT_FALSE(copy->isResourceLost);
}

// Which donors each receiver takes volume, fades (and, for music, the name) from.
TEST(InheritReplacementTests, OnlyDonorsOfTheReceiversClassOrBelow) {
    // Fills in whatever the donor's class has. A music donor passes both casts and gets volume,
    // fades and a name; a base donor passes neither and is returned unchanged.
    auto donorOf = [](std::shared_ptr<VantrelBaseModel> donor) {
        if (auto media = std::dynamic_pointer_cast<VantrelMediaModel>(donor)) {
            media->volume = 0.3;
            media->fadeInDuration = sec(1);
            media->fadeOutDuration = sec(2);
        }
        if (auto music = std::dynamic_pointer_cast<VantrelMusicModel>(donor)) music->musicName = "donor";
        return donor;
    };
    // Receiver and donor are factories, so each case works on fresh items and nothing taken over
    // in one case reaches the next.
    struct Case {
        std::string name;
        std::function<std::shared_ptr<VantrelMediaModel>()> receiver;
        std::function<std::shared_ptr<VantrelBaseModel>()> donor;
        bool takes;
    };
    // Music derives from media, so a media receiver accepts a music donor, while a music receiver
    // refuses a plain media one. Siblings such as PIP and music refuse each other's settings.
    const std::vector<Case> cases{
        {"media from base", [] { return VantrelMediaModel::make(); }, [] { return VantrelBaseModel::make(); }, false},
        {"media from media", [] { return VantrelMediaModel::make(); }, [] { return VantrelMediaModel::make(); }, true},
        {"media from music", [] { return VantrelMediaModel::make(); }, [] { return VantrelMusicModel::make(); }, true},
        {"media from pip", [] { return VantrelMediaModel::make(); }, [] { return VantrelPIPModel::make(); }, true},
        {"music from media", [] { return VantrelMusicModel::make(); }, [] { return VantrelMediaModel::make(); }, false},
        {"music from music", [] { return VantrelMusicModel::make(); }, [] { return VantrelMusicModel::make(); }, true},
        {"pip from media", [] { return VantrelPIPModel::make(); }, [] { return VantrelMediaModel::make(); }, false},
        {"pip from music", [] { return VantrelPIPModel::make(); }, [] { return VantrelMusicModel::make(); }, false},
        {"pip from pip", [] { return VantrelPIPModel::make(); }, [] { return VantrelPIPModel::make(); }, true},
        {"box from media", [] { return VantrelMusicBoxModel::make(); }, [] { return VantrelMediaModel::make(); }, false},
        {"box from box", [] { return VantrelMusicBoxModel::make(); }, [] { return VantrelMusicBoxModel::make(); }, true},
    };
    for (const auto& c : cases) {
        auto receiver = c.receiver();
        receiver->inheritReplacementModel(donorOf(c.donor()));
        // A refused donor must leave the receiver at its defaults: volume 1.0, both fades at zero
        // and, for music, no name.
        EXPECT_EQ(receiver->volume, c.takes ? 0.3 : 1.0) << c.name;
        EXPECT_EQ(receiver->fadeInDuration, c.takes ? sec(1) : sec(0)) << c.name;
        EXPECT_EQ(receiver->fadeOutDuration, c.takes ? sec(2) : sec(0)) << c.name;
        if (auto music = std::dynamic_pointer_cast<VantrelMusicModel>(receiver)) {
            EXPECT_EQ(music->musicName, c.takes ? std::optional<std::string>("donor") : std::nullopt) << c.name;
        }
    }
    // A null donor has to be accepted by base and media items alike. There is nothing to compare,
    // so these calls pass by returning normally.
    auto base = VantrelBaseModel::make();
    base->inheritReplacementModel(nullptr);
    VantrelMediaModel::make()->inheritReplacementModel(nullptr);
}

}  // namespace
}  // namespace vantrel::testing
