#pragma once
// A run of bytes that may be stored as several pieces, as decoders hand them out. Callers
// either take the contiguous piece at an offset or copy a range across pieces.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

using OSStatus = int32_t;

inline constexpr OSStatus kCMBlockBufferNoErr = 0;
inline constexpr OSStatus kCMBlockBufferBadOffsetParameterErr = -12703;
inline constexpr OSStatus kCMBlockBufferBadLengthParameterErr = -12704;
inline constexpr OSStatus kCMBlockBufferBadPointerParameterErr = -12705;
inline constexpr OSStatus kCMBlockBufferEmptyBBufErr = -12706;

class CMBlockBuffer {
public:
    // The bytes of `pieces` one after another; empty pieces are dropped.
    static std::shared_ptr<CMBlockBuffer> make(std::vector<std::vector<char>> pieces);

    explicit CMBlockBuffer(std::vector<std::vector<char>> pieces);

    size_t dataLength() const { return total_; }
    size_t pieceCount() const { return pieces_.size(); }
    // The piece holding byte `offset` and the offset at which that piece starts; -1 when
    // the offset is not inside the buffer.
    std::ptrdiff_t pieceAt(size_t offset) const;
    std::vector<char>& piece(size_t index) { return pieces_[index]; }
    size_t pieceStart(size_t index) const { return starts_[index]; }

private:
    std::vector<std::vector<char>> pieces_;
    std::vector<size_t> starts_;
    size_t total_ = 0;
};

using CMBlockBufferRef = std::shared_ptr<CMBlockBuffer>;

// 0 for none.
size_t CMBlockBufferGetDataLength(const CMBlockBufferRef& buffer);

// The contiguous bytes at `offset`: `*dataPointerOut` points at byte `offset`,
// `*lengthAtOffsetOut` is how many bytes follow it in the same piece and `*totalLengthOut`
// is the whole buffer's length; each out-pointer may be null. An offset at or past the end
// gives kCMBlockBufferBadOffsetParameterErr (an empty buffer kCMBlockBufferEmptyBBufErr),
// with the length outputs set to 0 and the pointer to null.
OSStatus CMBlockBufferGetDataPointer(const CMBlockBufferRef& buffer, size_t offset, size_t* lengthAtOffsetOut,
                                     size_t* totalLengthOut, char** dataPointerOut);

// Copies `length` bytes from `offset` into `destination`, across pieces. A range that does
// not lie inside the buffer copies nothing and gives kCMBlockBufferBadLengthParameterErr
// (kCMBlockBufferBadOffsetParameterErr when the offset itself is outside).
OSStatus CMBlockBufferCopyDataBytes(const CMBlockBufferRef& buffer, size_t offset, size_t length,
                                    void* destination);

}  // namespace platform
