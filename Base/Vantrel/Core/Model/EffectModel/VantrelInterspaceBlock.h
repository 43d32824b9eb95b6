#pragma once
// One block of memory that the gaps of one walk over a track are made in: a long track's
// gaps then cost one allocation instead of one each. Each gap is still its own shared
// object; the block is freed when the maker and the last gap made in it are gone.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Core/Model/EffectModel/VantrelInterspace.h"

namespace vantrel {

class VantrelInterspaceBlock {
public:
    // Room for `count` gaps; more are made on the heap one by one.
    explicit VantrelInterspaceBlock(size_t count);
    ~VantrelInterspaceBlock();
    VantrelInterspaceBlock(const VantrelInterspaceBlock&) = delete;
    VantrelInterspaceBlock& operator=(const VantrelInterspaceBlock&) = delete;

    // The same object VantrelInterspace::make gives, placed in the block.
    std::shared_ptr<VantrelInterspace> make(platform::CMTime startTime, platform::CMTime duration, int64_t section);

    struct Storage;

private:
    Storage* storage_;
};

}  // namespace vantrel
