/*
 * Holds a track's items in a vector and caches the greatest item height beside it. Each method
 * that changes the list recomputes that cache afterwards, so a new one must do so too. Start order
 * is the caller's duty except when an item is added with sorting asked for.
 */
#include "Core/Model/EffectModel/VantrelSectionModel.h"

#include <algorithm>

namespace vantrel {

void sortEffectsByStartTime(VantrelSectionModel::EffectList& list) {
    // Both items are dereferenced, so a list to be sorted must hold no nulls. The strict
    // comparison makes equal starts count as ordered.
    auto earlier = [](const auto& a, const auto& b) { return platform::CMTimeCompare(a->startTime, b->startTime) < 0; };
    // Tracks are normally in order already; a stable sort would leave them as they are.
    if (std::is_sorted(list.begin(), list.end(), earlier)) return;
    std::stable_sort(list.begin(), list.end(), earlier);
}

std::shared_ptr<VantrelSectionModel> VantrelSectionModel::make() {
    return platform::make<VantrelSectionModel>();
}

void VantrelSectionModel::setEffectList(EffectList list) {
    effectList_ = std::move(list);
    updateHeight();
}

std::shared_ptr<VantrelBaseModel> VantrelSectionModel::itemSafe(int64_t index) const {
    if (index < 0 || index >= itemCount()) return nullptr;
    return effectList_[static_cast<size_t>(index)];
}

std::shared_ptr<VantrelBaseModel> VantrelSectionModel::lastItem() const {
    return effectList_.empty() ? nullptr : effectList_.back();
}

std::optional<platform::CGFloat> VantrelSectionModel::sectionHeight() const {
    // Zero stands for "no height", as for an empty track.
    if (sectionHeightStore_ > 0) return sectionHeightStore_;
    return std::nullopt;
}

void VantrelSectionModel::addItem(const std::shared_ptr<VantrelBaseModel>& item, bool needSort) {
    effectList_.push_back(item);
    if (needSort) sortEffectsByStartTime(effectList_);
    updateHeight();
}

std::shared_ptr<VantrelBaseModel> VantrelSectionModel::removeSafe(int64_t index) {
    if (index < 0 || index >= itemCount()) return nullptr;
    // This copy keeps the item alive for the return after its slot is erased.
    auto item = effectList_[static_cast<size_t>(index)];
    effectList_.erase(effectList_.begin() + index);
    updateHeight();
    return item;
}

void VantrelSectionModel::insertItem(const std::shared_ptr<VantrelBaseModel>& item, int64_t at) {
    // An index equal to the count is allowed and appends.
    if (at < 0 || at > itemCount()) return;
    effectList_.insert(effectList_.begin() + at, item);
    updateHeight();
}

void VantrelSectionModel::replaceWithItem(const std::shared_ptr<VantrelBaseModel>& item, int64_t at) {
    if (at < 0 || at >= itemCount()) return;
    effectList_[static_cast<size_t>(at)] = item;
    updateHeight();
}

void VantrelSectionModel::replaceWithEffectList(EffectList list) {
    setEffectList(std::move(list));
}

void VantrelSectionModel::updateHeight() {
    // Starting again from zero lets the height shrink when the highest item has gone. Heights of
    // 28 and 36 give 36; null entries are skipped.
    sectionHeightStore_ = 0;
    for (const auto& item : effectList_) {
        if (!item) continue;
        const auto height = item->trackHeight();
        sectionHeightStore_ = sectionHeightStore_ <= 0 ? height : std::max(sectionHeightStore_, height);
    }
}

}  // namespace vantrel
