/*
 * Presents several separately stored byte pieces as one range of offsets. The constructor records
 * where each piece starts, pieceAt() searches those starts, and the two access functions use it to
 * turn an offset into a piece and a position within it.
 */
#include "Platform/CoreMedia/CMBlockBuffer.h"

#include <algorithm>
#include <cstring>

namespace platform {

std::shared_ptr<CMBlockBuffer> CMBlockBuffer::make(std::vector<std::vector<char>> pieces) {
    return std::make_shared<CMBlockBuffer>(std::move(pieces));
}

CMBlockBuffer::CMBlockBuffer(std::vector<std::vector<char>> pieces) {
    for (auto& piece : pieces) {
        // Dropping empty pieces keeps the starts strictly increasing, so each offset belongs to
        // exactly one piece.
        if (piece.empty()) continue;
        starts_.push_back(total_);
        total_ += piece.size();
        pieces_.push_back(std::move(piece));
    }
}

std::ptrdiff_t CMBlockBuffer::pieceAt(size_t offset) const {
    if (offset >= total_) return -1;
    // The last piece starting at or before the offset.
    auto next = std::upper_bound(starts_.begin(), starts_.end(), offset);
    return (next - starts_.begin()) - 1;
}

size_t CMBlockBufferGetDataLength(const CMBlockBufferRef& buffer) {
    return buffer ? buffer->dataLength() : 0;
}

OSStatus CMBlockBufferGetDataPointer(const CMBlockBufferRef& buffer, size_t offset, size_t* lengthAtOffsetOut,
                                     size_t* totalLengthOut, char** dataPointerOut) {
    // Outputs are cleared before any check, so an early return leaves no stale values behind.
    if (lengthAtOffsetOut) *lengthAtOffsetOut = 0;
    if (totalLengthOut) *totalLengthOut = 0;
    if (dataPointerOut) *dataPointerOut = nullptr;
    if (!buffer) return kCMBlockBufferBadPointerParameterErr;
    if (totalLengthOut) *totalLengthOut = buffer->dataLength();
    if (buffer->dataLength() == 0) return kCMBlockBufferEmptyBBufErr;
    const auto index = buffer->pieceAt(offset);
    if (index < 0) return kCMBlockBufferBadOffsetParameterErr;
    auto& piece = buffer->piece(static_cast<size_t>(index));
    const size_t within = offset - buffer->pieceStart(static_cast<size_t>(index));
    if (lengthAtOffsetOut) *lengthAtOffsetOut = piece.size() - within;
    if (dataPointerOut) *dataPointerOut = piece.data() + within;
    return kCMBlockBufferNoErr;
}

OSStatus CMBlockBufferCopyDataBytes(const CMBlockBufferRef& buffer, size_t offset, size_t length,
                                    void* destination) {
    if (!buffer || (!destination && length > 0)) return kCMBlockBufferBadPointerParameterErr;
    // An empty range is valid right at the end too, where pieceAt() would find no piece.
    if (length == 0) return offset <= buffer->dataLength() ? kCMBlockBufferNoErr : kCMBlockBufferBadOffsetParameterErr;
    if (offset >= buffer->dataLength()) return kCMBlockBufferBadOffsetParameterErr;
    // Subtracting is sound because the offset is already known to be below the length; adding
    // offset and length could overflow.
    if (length > buffer->dataLength() - offset) return kCMBlockBufferBadLengthParameterErr;
    auto* out = static_cast<char*>(destination);
    auto index = static_cast<size_t>(buffer->pieceAt(offset));
    size_t within = offset - buffer->pieceStart(index);
    while (length > 0) {
        const auto& piece = buffer->piece(index);
        const size_t take = std::min(length, piece.size() - within);
        std::memcpy(out, piece.data() + within, take);
        out += take;
        length -= take;
        // Only the first piece is entered partway; later ones are read from their start.
        within = 0;
        ++index;
    }
    return kCMBlockBufferNoErr;
}

}  // namespace platform
