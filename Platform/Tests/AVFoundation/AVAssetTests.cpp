/*
 * Checks that an asset's duration is invalid until one is set, and that a set 441000/44100
 * compares equal to 10/1 while its timescale stays 44100.
 */
#include <gtest/gtest.h>

#include "Platform/AVFoundation/AVURLAsset.h"

namespace platform {
namespace {

TEST(AVAssetTests, DurationIsUnknownUntilSetAndKeepsWhatIsSet) {
    auto asset = AVURLAsset::make(URL::fileURLWithPath("/tmp/song.m4a", false));
    EXPECT_TRUE(asset->duration().isInvalid());
    EXPECT_EQ(asset->url().path(), "/tmp/song.m4a");

    asset->setDuration(CMTimeMake(441000, 44100));
    EXPECT_EQ(asset->duration(), CMTimeMake(10, 1));
    EXPECT_EQ(asset->duration().timescale, 44100);

    // className() reports the concrete type even through the base pointer.
    std::shared_ptr<AVAsset> base = asset;
    EXPECT_EQ(base->className(), "AVURLAsset");
}

}  // namespace
}  // namespace platform
