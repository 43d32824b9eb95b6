#pragma once
// The process-wide source of thumbnail tiles: hands out waiting tiles first and makes new
// black ones for the rest. Nothing returns tiles to it, so in practice every tile is new.
// The waiting list is guarded by the pool's serial queue; the caller waits. New tiles are
// made on the caller's thread (views belong to the main thread).
#include <cstdint>
#include <memory>
#include <vector>

#include "Core/CustomView/EffectThumbnail/VantrelCell.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/NSObject.h"

namespace vantrel {

class VantrelCellPool : public platform::NSObject {
public:
    static std::shared_ptr<VantrelCellPool> shared();
    VantrelCellPool();

    std::string className() const override { return "VantrelCellPool"; }

    // Label "com.Vantrel.VantrelCellPool".
    const std::shared_ptr<platform::DispatchQueue> queue;

    // `count` tiles (none for 0 or less): the last ones of the waiting list, then new ones.
    // Must not be called from the pool's own queue.
    std::vector<std::shared_ptr<VantrelCell>> provideCellsCount(int64_t count);

private:
    std::vector<std::shared_ptr<VantrelCell>> waittingCells_;  // queue only
};

}  // namespace vantrel
