/*
 * Hands out tiles in two phases: inside the serial queue it takes waiting tiles out of the list,
 * then, back on the caller's thread, it tops the result up to the requested count.
 */
#include "Core/CustomView/EffectThumbnail/VantrelCellPool.h"

#include <cassert>

#include "Platform/UIKit/UIColor.h"

namespace vantrel {

std::shared_ptr<VantrelCellPool> VantrelCellPool::shared() {
    // The heap-held pointer is never freed, so the pool stays usable during static destruction at
    // exit.
    static const auto instance = new std::shared_ptr<VantrelCellPool>(platform::make<VantrelCellPool>());
    return *instance;
}

VantrelCellPool::VantrelCellPool() : queue(platform::DispatchQueue::make("com.Vantrel.VantrelCellPool")) {}

std::vector<std::shared_ptr<VantrelCell>> VantrelCellPool::provideCellsCount(int64_t count) {
    assert(!queue->isCurrent() && "the pool's queue would wait for itself");
    if (count <= 0) return {};
    std::vector<std::shared_ptr<VantrelCell>> result;
    queue->sync([&] {
        const auto n = static_cast<size_t>(count);
        if (waittingCells_.size() < n) {
            // With 2 waiting and 5 asked for, the swap takes both and empties the list; the loop
            // below makes the other 3.
            result.swap(waittingCells_);
        } else {
            // Copied out before the resize drops them from the list.
            result.assign(waittingCells_.end() - static_cast<std::ptrdiff_t>(n), waittingCells_.end());
            waittingCells_.resize(waittingCells_.size() - n);
        }
    });
    while (result.size() < static_cast<size_t>(count)) {
        auto cell = VantrelCell::make(platform::CGRectZero);
        cell->setBackgroundColor(platform::UIColor::make(0, 0, 0, 1));
        result.push_back(std::move(cell));
    }
    return result;
}

}  // namespace vantrel
