// The tile state: every write of the download state reaches the tile that observes it.
#include <gtest/gtest.h>

#include <vector>

#include "Core/Picker/BackgroundPicker/Model/BackgroundMaterialCellViewModel.h"
#include "Core/Picker/BackgroundPicker/Model/BackgroundMaterialPickerConfig.h"

namespace brisquel {
namespace {

// Uses one path for both the preview and the source. Each call makes a new object, so two
// materials with the same path are still different materials.
std::shared_ptr<BackgroundMaterialModel> urlMaterial(const std::string& path) {
    return BackgroundMaterialModel::make("group", BackgroundMaterialPreviewType::url(path),
                                         BackgroundMaterialSrcType::url(path));
}

TEST(ModelCellViewModel, EveryWriteNotifiesEvenWhenTheValueIsUnchanged) {
    auto cell = BackgroundMaterialCellViewModel::make(urlMaterial("a.png"));
    EXPECT_EQ(cell->downloadState(), BackgroundMaterialDownloadState::none());
    std::vector<BackgroundMaterialDownloadState> seen;
    // The lambda captures the cell by reference, so the cell does not end up owning itself through
    // its own callback.
    cell->onDownloadStateChanged = [&](const BackgroundMaterialDownloadState& state) {
        // The state is already stored when the tile hears of it.
        EXPECT_EQ(cell->downloadState(), state);
        seen.push_back(state);
    };
    // Writes the value that the cell already holds; it still has to count as the first of the
    // three notifications.
    cell->setDownloadState(BackgroundMaterialDownloadState::none());
    cell->setDownloadState(BackgroundMaterialDownloadState::downloading(1.7f));
    cell->setDownloadState(BackgroundMaterialDownloadState::downloaded());
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].kind(), BackgroundMaterialDownloadState::Kind::none);
    EXPECT_FLOAT_EQ(seen[1].progress(), 1.7f);  // kept as reported, not clamped
    EXPECT_EQ(seen[2].kind(), BackgroundMaterialDownloadState::Kind::downloaded);
}

TEST(ModelCellViewModel, WritesWithoutObserverAreSilentAndACallbackMayClearItself) {
    auto cell = BackgroundMaterialCellViewModel::make(urlMaterial("a.png"));
    cell->setDownloadState(BackgroundMaterialDownloadState::downloaded());
    EXPECT_EQ(cell->downloadState().kind(), BackgroundMaterialDownloadState::Kind::downloaded);
    int calls = 0;
    // The counter goes up before the callback is cleared, because the captured references may be
    // gone once the function object that holds them has been replaced.
    cell->onDownloadStateChanged = [&](const BackgroundMaterialDownloadState&) {
        ++calls;
        cell->onDownloadStateChanged = nullptr;  // a tile reused from inside the callback
    };
    cell->setDownloadState(BackgroundMaterialDownloadState::none());
    // The first write has removed the observer, so this one finds none and the count stays at 1.
    cell->setDownloadState(BackgroundMaterialDownloadState::none());
    EXPECT_EQ(calls, 1);
}

TEST(ModelMaterial, StartsUnplacedWithoutIconsAndSourcesExposeOnlyTheirOwnPayload) {
    auto material = urlMaterial("bg/sea.jpg");
    // A material that no picker has loaded reports section 0, item 0, so this location alone does
    // not tell an unplaced material from the first tile.
    EXPECT_EQ(material->location, (platform::IndexPath{0, 0}));
    EXPECT_EQ(material->selectedIcon, nullptr);
    EXPECT_EQ(material->centerIcon, nullptr);
    EXPECT_EQ(material->materialSrc.urlPath(), "bg/sea.jpg");
    EXPECT_EQ(material->materialSrc.customPayload(), std::nullopt);

    // Covers the sources that have no URL. A custom source may come with or without a payload, and
    // a missing one is reported as nullopt rather than as an empty string.
    struct Case {
        BackgroundMaterialSrcType source;
        BackgroundMaterialSrcType::Kind kind;
        std::optional<std::string> custom;
    };
    const std::vector<Case> cases = {
        {BackgroundMaterialSrcType::custom("blue"), BackgroundMaterialSrcType::Kind::custom, "blue"},
        {BackgroundMaterialSrcType::custom(), BackgroundMaterialSrcType::Kind::custom, std::nullopt},
        {BackgroundMaterialSrcType::clipBlur(), BackgroundMaterialSrcType::Kind::clipBlur, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.source.kind(), c.kind);
        EXPECT_EQ(c.source.urlPath(), std::nullopt);  // never downloaded
        EXPECT_EQ(c.source.customPayload(), c.custom);
    }
}

TEST(ModelConfig, SharesTheHostsObjects) {
    auto a = urlMaterial("a.png");
    auto group = BackgroundMaterialGroupModel::make("G", {a, a});
    auto config = BackgroundMaterialPickerConfig::make({group});
    ASSERT_EQ(config->groups.size(), 1u);
    EXPECT_EQ(config->groups[0]->name, "G");
    // Shared pointers compare by address, so this would fail if the group copied its models.
    EXPECT_EQ(config->groups[0]->models[0], config->groups[0]->models[1]);  // one object twice
    // Without arguments the config has an empty list of groups, which the host can fill later.
    EXPECT_TRUE(BackgroundMaterialPickerConfig::make()->groups.empty());
}

}  // namespace
}  // namespace brisquel
