#pragma once
// One track of the timeline: its items, expected in increasing start time, and its height
// (that of its highest item), recomputed after every change of the list.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Core/Model/EffectModel/VantrelBaseModel.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSObject.h"

namespace vantrel {

class VantrelSectionModel : public platform::NSObject {
public:
    using EffectList = std::vector<std::shared_ptr<VantrelBaseModel>>;

    static std::shared_ptr<VantrelSectionModel> make();
    VantrelSectionModel() = default;

    std::string className() const override { return "VantrelSectionModel"; }

    const EffectList& effectList() const { return effectList_; }
    void setEffectList(EffectList list);

    // The item at `index`, or null outside the list.
    std::shared_ptr<VantrelBaseModel> itemSafe(int64_t index) const;
    int64_t itemCount() const { return static_cast<int64_t>(effectList_.size()); }
    std::shared_ptr<VantrelBaseModel> lastItem() const;
    // The height when it is greater than 0, otherwise none.
    std::optional<platform::CGFloat> sectionHeight() const;

    // Appends the item; with `needSort`, then stable-sorts the list by start time.
    void addItem(const std::shared_ptr<VantrelBaseModel>& item, bool needSort);
    // Removes and returns the item at `index`; null (and no change) outside the list.
    std::shared_ptr<VantrelBaseModel> removeSafe(int64_t index);
    // Inserts at 0 ≤ index ≤ count, without sorting; otherwise nothing happens.
    void insertItem(const std::shared_ptr<VantrelBaseModel>& item, int64_t at);
    // Replaces the item at 0 ≤ index < count; otherwise nothing happens.
    void replaceWithItem(const std::shared_ptr<VantrelBaseModel>& item, int64_t at);
    // The list becomes `list`, in its order.
    void replaceWithEffectList(EffectList list);

private:
    void updateHeight();

    EffectList effectList_;
    platform::CGFloat sectionHeightStore_ = 0;
};

// Stable-sorts items by start time (equal starts keep their order).
void sortEffectsByStartTime(VantrelSectionModel::EffectList& list);

}  // namespace vantrel
