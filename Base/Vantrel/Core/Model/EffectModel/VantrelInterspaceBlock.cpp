#include "Core/Model/EffectModel/VantrelInterspaceBlock.h"

#include <atomic>
#include <limits>
#include <new>

namespace vantrel {

// The block's bytes, made at the first gap (when the size of one shared object with its
// counts is known), and a count of holds: a large bias for the maker, from which each gap
// made takes one and gives it back when it is freed, on whatever thread.
struct VantrelInterspaceBlock::Storage {
    static constexpr size_t kMakerHold = std::numeric_limits<size_t>::max() / 2;

    explicit Storage(size_t count) : capacity(count) {}

    void release(size_t count) {
        if (holds.fetch_sub(count, std::memory_order_acq_rel) == count) {
            ::operator delete(begin);
            delete this;
        }
    }

    size_t capacity;
    std::atomic<size_t> holds{kMakerHold};
    std::byte* begin = nullptr;
    std::byte* next = nullptr;
    std::byte* end = nullptr;
    size_t made = 0;  // touched by the maker's thread only
};

namespace {

// Hands out the block's bytes in order; anything that does not fit goes to the heap.
template <typename T>
struct BlockAllocator {
    using value_type = T;
    using Storage = VantrelInterspaceBlock::Storage;

    explicit BlockAllocator(Storage* storage) : storage(storage) {}
    template <typename U>
    BlockAllocator(const BlockAllocator<U>& other) : storage(other.storage) {}

    T* allocate(size_t n) {
        constexpr size_t slot = (sizeof(T) + alignof(T) - 1) / alignof(T) * alignof(T);
        if constexpr (alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
            if (n == 1) {
                if (!storage->begin && storage->capacity > 0) {
                    storage->begin = static_cast<std::byte*>(::operator new(storage->capacity * slot));
                    storage->next = storage->begin;
                    storage->end = storage->begin + storage->capacity * slot;
                }
                if (storage->next && static_cast<size_t>(storage->end - storage->next) >= slot) {
                    auto* place = storage->next;
                    storage->next += slot;
                    ++storage->made;
                    return reinterpret_cast<T*>(place);
                }
            }
        }
        auto* pointer = static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t{alignof(T)}));
        ++storage->made;
        return pointer;
    }

    // Every allocation holds the storage, a heap one too: its check against the block reads it.
    void deallocate(T* pointer, size_t n) {
        auto* bytes = reinterpret_cast<std::byte*>(pointer);
        if (!(storage->begin && bytes >= storage->begin && bytes < storage->end)) {
            ::operator delete(pointer, n * sizeof(T), std::align_val_t{alignof(T)});
        }
        storage->release(1);
    }

    template <typename U>
    bool operator==(const BlockAllocator<U>& other) const {
        return storage == other.storage;
    }

    Storage* storage;
};

}  // namespace

VantrelInterspaceBlock::VantrelInterspaceBlock(size_t count) : storage_(new Storage(count)) {}

VantrelInterspaceBlock::~VantrelInterspaceBlock() {
    storage_->release(Storage::kMakerHold - storage_->made);
}

std::shared_ptr<VantrelInterspace> VantrelInterspaceBlock::make(platform::CMTime startTime,
                                                                platform::CMTime duration, int64_t section) {
    auto gap = std::allocate_shared<VantrelInterspace>(BlockAllocator<VantrelInterspace>(storage_), startTime,
                                                       duration, section);
    gap->didCreate();
    return gap;
}

}  // namespace vantrel
