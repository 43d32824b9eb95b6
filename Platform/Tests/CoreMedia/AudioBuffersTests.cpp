// Audio format descriptions, block buffers of several pieces and sample buffers.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "Platform/CoreMedia/CMBlockBuffer.h"
#include "Platform/CoreMedia/CMFormatDescription.h"
#include "Platform/CoreMedia/CMSampleBuffer.h"

namespace platform {
namespace {

// Takes exactly the characters of the text, without a terminating zero, so piece sizes equal the
// text lengths.
std::vector<char> bytes(const std::string& text) {
    return std::vector<char>(text.begin(), text.end());
}

TEST(AudioFormatDescription, GivesTheStreamDescriptionOnlyForAudio) {
    AudioStreamBasicDescription stereo;
    stereo.mSampleRate = 44100;
    stereo.mFormatID = kAudioFormatLinearPCM;
    stereo.mChannelsPerFrame = 2;
    auto audio = CMAudioFormatDescriptionCreate(stereo);
    EXPECT_EQ(CMFormatDescriptionGetMediaType(audio), kCMMediaType_Audio);
    const auto* description = CMAudioFormatDescriptionGetStreamBasicDescription(audio);
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(*description, stereo);

    // A description of another media type carries no stream description; the getter answers with a
    // null pointer, as it does for a null description, so callers must check before dereferencing.
    auto video = CMFormatDescription::make(kCMMediaType_Video, 0x61766331);
    EXPECT_EQ(CMFormatDescriptionGetMediaType(video), kCMMediaType_Video);
    EXPECT_EQ(CMAudioFormatDescriptionGetStreamBasicDescription(video), nullptr);
    EXPECT_EQ(CMAudioFormatDescriptionGetStreamBasicDescription(nullptr), nullptr);
    EXPECT_EQ(CMFormatDescriptionGetMediaType(nullptr), 0u);
}

class PiecedBlockBuffer : public ::testing::Test {
protected:
    // "abc" + "" (dropped) + "defgh" + "ij": 10 bytes in three pieces.
    CMBlockBufferRef buffer = CMBlockBuffer::make({bytes("abc"), {}, bytes("defgh"), bytes("ij")});
};

TEST_F(PiecedBlockBuffer, TheDataPointerGivesOnlyThePieceAtTheOffset) {
    struct Case {
        size_t offset;
        std::string rest;  // the contiguous bytes from the offset
    };
    // The pieces begin at offsets 0, 3 and 8. Offset 7 is the last byte of "defgh", so just "h" is
    // contiguous there even though two more bytes follow in the next piece.
    for (const auto& c : std::vector<Case>{{0, "abc"}, {2, "c"}, {3, "defgh"}, {7, "h"}, {8, "ij"}, {9, "j"}}) {
        // Starts from values no case expects, so an output that was not written would be noticed.
        size_t length = 99, total = 99;
        char* data = nullptr;
        ASSERT_EQ(CMBlockBufferGetDataPointer(buffer, c.offset, &length, &total, &data), kCMBlockBufferNoErr);
        EXPECT_EQ(total, 10u);
        ASSERT_NE(data, nullptr);
        // The pieces have no terminator, so the reported length must bound the string.
        EXPECT_EQ(std::string(data, length), c.rest) << "offset " << c.offset;
    }
    EXPECT_EQ(buffer->pieceCount(), 3u);
}

TEST_F(PiecedBlockBuffer, OffsetsOutsideGiveErrorsAndClearedOutputs) {
    size_t length = 99, total = 99;
    // Points at something non-null first, so that the clearing to null can be seen.
    char* data = reinterpret_cast<char*>(&length);
    // Valid offsets run from 0 to 9; an offset equal to the length is already outside.
    EXPECT_EQ(CMBlockBufferGetDataPointer(buffer, 10, &length, &total, &data), kCMBlockBufferBadOffsetParameterErr);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(data, nullptr);

    auto empty = CMBlockBuffer::make({});
    // An empty buffer reports its own error, even though offset 0 would also be out of range.
    EXPECT_EQ(CMBlockBufferGetDataPointer(empty, 0, &length, &total, &data), kCMBlockBufferEmptyBBufErr);
    EXPECT_EQ(total, 0u);
    EXPECT_EQ(CMBlockBufferGetDataPointer(nullptr, 0, &length, nullptr, nullptr), kCMBlockBufferBadPointerParameterErr);
}

TEST_F(PiecedBlockBuffer, CopyingCrossesPieces) {
    std::string all(CMBlockBufferGetDataLength(buffer), '.');
    ASSERT_EQ(CMBlockBufferCopyDataBytes(buffer, 0, all.size(), all.data()), kCMBlockBufferNoErr);
    EXPECT_EQ(all, "abcdefghij");

    // Takes "c" from the first piece and all five bytes of the second.
    std::string middle(6, '.');
    ASSERT_EQ(CMBlockBufferCopyDataBytes(buffer, 2, 6, middle.data()), kCMBlockBufferNoErr);
    EXPECT_EQ(middle, "cdefgh");

    // 8 + 4 = 12 exceeds the 10 bytes, so the length is refused; the two bytes that do exist are
    // not copied either, and the destination stays as it was.
    std::string untouched(4, '.');
    EXPECT_EQ(CMBlockBufferCopyDataBytes(buffer, 8, 4, untouched.data()), kCMBlockBufferBadLengthParameterErr);
    EXPECT_EQ(CMBlockBufferCopyDataBytes(buffer, 10, 1, untouched.data()), kCMBlockBufferBadOffsetParameterErr);
    EXPECT_EQ(untouched, "....");
    // Copying nothing from the very end succeeds, even with a null destination, unlike asking for
    // a data pointer at that offset.
    EXPECT_EQ(CMBlockBufferCopyDataBytes(buffer, 10, 0, nullptr), kCMBlockBufferNoErr);
}

TEST(AudioSampleBuffer, InvalidationDropsTheBytesOnce) {
    auto block = CMBlockBuffer::make({bytes("abcd")});
    auto format = CMAudioFormatDescriptionCreate(AudioStreamBasicDescription{});
    auto sample = CMSampleBuffer::make(block, format, 1, CMTimeMake(3, 44100));
    std::weak_ptr<CMBlockBuffer> weakBlock = block;
    // Leaves the sample buffer as the owner that keeps the block alive; with this reference still
    // held, the weak pointer could not expire below.
    block.reset();

    EXPECT_TRUE(CMSampleBufferIsValid(sample));
    // lock() makes a temporary owner that is gone at the end of the statement, so this check does
    // not prolong the block's life.
    EXPECT_EQ(CMSampleBufferGetDataBuffer(sample), weakBlock.lock());
    EXPECT_EQ(CMSampleBufferGetFormatDescription(sample), format);
    EXPECT_EQ(CMSampleBufferGetNumSamples(sample), 1);
    EXPECT_EQ(CMSampleBufferGetPresentationTimeStamp(sample), CMTimeMake(3, 44100));

    // The first invalidation releases the block at once, while the sample object itself lives on
    // and answers as invalid. A second call reports an error instead of success.
    EXPECT_EQ(CMSampleBufferInvalidate(sample), 0);
    EXPECT_TRUE(weakBlock.expired());
    EXPECT_FALSE(CMSampleBufferIsValid(sample));
    EXPECT_EQ(CMSampleBufferGetDataBuffer(sample), nullptr);
    EXPECT_EQ(CMSampleBufferInvalidate(sample), kCMSampleBufferError_Invalidated);

    // The getters accept a null sample and answer with null, false or an invalid time.
    EXPECT_EQ(CMSampleBufferGetDataBuffer(nullptr), nullptr);
    EXPECT_FALSE(CMSampleBufferIsValid(nullptr));
    EXPECT_TRUE(CMSampleBufferGetPresentationTimeStamp(nullptr).isInvalid());
}

}  // namespace
}  // namespace platform
