// The box filter a large reduction takes: its thumbnail of a test pattern stays close to the
// bicubic one, and only large reductions take it.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdlib>
#include <vector>

#include "Platform/AVFoundation/AVAssetImageGenerator.h"
#include "Platform/AVFoundation/AVURLAsset.h"
#include "Platform/AVFoundation/VideoFrameDecoder.h"
#include "Platform/Testing/PlatformTestFixture.h"

namespace platform {
namespace {

// Both sides are even, as the halved chroma planes need, and a 128 × 72 thumbnail reduces each by
// ten, well past the four times at which the box filter takes over.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// av_frame_free wants the address of a pointer and nulls it; here that is the local parameter,
// which is enough because unique_ptr has already let go of its own.
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

// A 4:2:0 test pattern: colour bars over the top half, a diagonal luma ramp and a soft
// ring below, so edges, flat areas and gradients are all scaled.
FramePtr testPattern() {
    FramePtr frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = kWidth;
    frame->height = kHeight;
    // The format and size must be set before this call, which derives the planes from them. Rows
    // may be padded, so the loops below index by linesize and not by width.
    if (av_frame_get_buffer(frame.get(), 0) < 0) return nullptr;
    // Y, U and V of each bar, in limited range (luma 16 to 235). A bar is 160 luma columns wide: x
    // = 159 gives 159 * 8 / 1280 = 0, x = 160 gives 1.
    static const int bars[8][3] = {{235, 128, 128}, {210, 16, 146}, {170, 166, 16}, {145, 54, 34},
                                   {106, 202, 222}, {81, 90, 240},  {41, 240, 110}, {16, 128, 128}};
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            int luma;
            if (y < kHeight / 2) {
                luma = bars[x * 8 / kWidth][0];
            } else {
                // The ring is centred at (896, 540) with radius 80 and fades as a Gaussian of
                // deviation 10. Ramp and ring together stay below 16 + 150 + 60 = 226, so the cast
                // to a byte cannot wrap.
                const double dx = x - kWidth * 0.7, dy = y - kHeight * 0.75;
                const double ring = std::exp(-std::pow(std::sqrt(dx * dx + dy * dy) - 80.0, 2) / 200.0);
                luma = static_cast<int>(16 + 150.0 * (x + y) / (kWidth + kHeight) + 60 * ring);
            }
            frame->data[0][y * frame->linesize[0] + x] = static_cast<uint8_t>(luma);
        }
    }
    for (int y = 0; y < kHeight / 2; ++y) {
        for (int x = 0; x < kWidth / 2; ++x) {
            // A chroma sample covers two luma rows and columns, so row 180 here matches luma row
            // 360, and column 80 is doubled to 160 and falls in bar 1 like the luma above it.
            const bool top = y < kHeight / 4;
            const int bar = x * 2 * 8 / kWidth;
            frame->data[1][y * frame->linesize[1] + x] = static_cast<uint8_t>(top ? bars[bar][1] : 128 + x * 64 / kWidth);
            frame->data[2][y * frame->linesize[2] + x] = static_cast<uint8_t>(top ? bars[bar][2] : 160 - y * 64 / kHeight);
        }
    }
    return frame;
}

// Writes `frame` as a one-frame uncompressed clip, so the decoder gives back these exact samples.
bool writeClip(const std::string& path, const AVFrame* frame) {
    AVFormatContext* out = nullptr;
    if (avformat_alloc_output_context2(&out, nullptr, "nut", path.c_str()) < 0) return false;
    bool ok = false;
    AVStream* stream = avformat_new_stream(out, nullptr);
    // Alignment 1 means rows without padding: 1280 * 720 * 3 / 2 = 1382400 bytes, copied into the
    // packet the same way below.
    const int size = av_image_get_buffer_size(AV_PIX_FMT_YUV420P, kWidth, kHeight, 1);
    AVPacket* packet = av_packet_alloc();
    if (stream && packet && av_new_packet(packet, size) == 0) {
        stream->time_base = AVRational{1, 30};
        stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
        stream->codecpar->codec_id = AV_CODEC_ID_RAWVIDEO;
        stream->codecpar->format = AV_PIX_FMT_YUV420P;
        stream->codecpar->codec_tag = avcodec_pix_fmt_to_codec_tag(AV_PIX_FMT_YUV420P);
        stream->codecpar->width = kWidth;
        stream->codecpar->height = kHeight;
        av_image_copy_to_buffer(packet->data, size, frame->data, frame->linesize, AV_PIX_FMT_YUV420P, kWidth, kHeight, 1);
        packet->stream_index = stream->index;
        packet->pts = packet->dts = 0;
        packet->duration = 1;
        packet->flags |= AV_PKT_FLAG_KEY;
        // The header needs an open output, so the order matters; a failure of either skips the
        // writing but still reaches the clean-up.
        ok = avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, nullptr) >= 0;
        if (ok) {
            // Writing the header may replace the stream's time base, so the packet's times are
            // converted from 1/30 only now.
            av_packet_rescale_ts(packet, AVRational{1, 30}, stream->time_base);
            ok = av_interleaved_write_frame(out, packet) >= 0 && av_write_trailer(out) >= 0;
        }
        avio_closep(&out->pb);
    }
    av_packet_free(&packet);
    avformat_free_context(out);
    return ok;
}

// The bicubic BGRA reduction of `frame`, with the colour conversion the decoder uses for
// untagged limited-range video.
std::vector<uint8_t> bicubic(const AVFrame* frame, int width, int height) {
    SwsContext* sws = sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUV420P, width, height, AV_PIX_FMT_BGRA,
                                     SWS_BICUBIC, nullptr, nullptr, nullptr);
    const int* coefficients = sws_getCoefficients(SWS_CS_DEFAULT);
    // The 0 marks the source as limited range and the 1 the output as full range. Brightness is 0,
    // and 1 << 16 is 1.0 in fixed point for contrast and saturation.
    sws_setColorspaceDetails(sws, coefficients, 0, coefficients, 1, 0, 1 << 16, 1 << 16);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    uint8_t* dst[4] = {pixels.data(), nullptr, nullptr, nullptr};
    int stride[4] = {width * 4, 0, 0, 0};
    sws_scale(sws, frame->data, frame->linesize, 0, kHeight, dst, stride);
    sws_freeContext(sws);
    return pixels;
}

class ThumbnailScalingTests : public PlatformTestFixture {};

// Sends the pattern through the whole path, file, decoder and scaler, and compares the result
// channel by channel with a direct bicubic reduction of the same samples.
TEST_F(ThumbnailScalingTests, ABoxFilteredThumbnailStaysCloseToTheBicubicOne) {
    const auto frame = testPattern();
    ASSERT_TRUE(frame);
    const std::string path = rootFolder() + "/pattern.nut";
    ASSERT_TRUE(writeClip(path, frame.get()));

    auto generator = AVAssetImageGenerator::make(AVURLAsset::make(URL::fileURLWithPath(path)));
    // Zero tolerance on both sides asks for the frame at exactly the requested time.
    generator->setRequestedTimeToleranceBefore(CMTime::zero());
    generator->setRequestedTimeToleranceAfter(CMTime::zero());
    // The limit is a box the picture is fitted into: 1280 × 720 keeps its shape and becomes 128 ×
    // 72.
    generator->setMaximumSize(CGSize{128, 128});
    auto image = generator->copyCGImageAt(CMTime::zero(), nullptr);
    ASSERT_TRUE(image.ok()) << image.error().description();
    ASSERT_EQ(image.value().width(), 128);
    ASSERT_EQ(image.value().height(), 72);

    const auto reference = bicubic(frame.get(), 128, 72);
    int worst = 0;
    long total = 0;
    long close = 0;
    for (int y = 0; y < 72; ++y) {
        for (int x = 0; x < 128; ++x) {
            const auto pixel = image.value().pixelAt(x, y);
            ASSERT_TRUE(pixel);
            const uint8_t* expected = reference.data() + (y * 128 + x) * 4;  // B, G, R, A
            for (const auto& [got, want] : {std::pair{pixel->b, expected[0]}, std::pair{pixel->g, expected[1]},
                                            std::pair{pixel->r, expected[2]}}) {
                const int difference = std::abs(int{got} - int{want});
                worst = std::max(worst, difference);
                if (difference <= 8) ++close;
                total += difference;
            }
        }
    }
    // Flat areas and gradients agree within a few levels (mean ≈ 3.2, 93 % within 8 here); the two filters' different widths
    // show only at the sharp edges between bars.
    constexpr double channels = 128 * 72 * 3;
    // Over 27648 channel values this allows a summed difference of 110592, and the next line wants
    // at least 24884 of them within 8 levels.
    EXPECT_LE(static_cast<double>(total) / channels, 4.0);
    EXPECT_GE(static_cast<double>(close) / channels, 0.9);
    EXPECT_LE(worst, 48);
}

// Pins the threshold from both sides: 1920 / 480 is exactly 4 and stays bicubic, while 1920 / 479
// and 1080 / 269 are just above it and switch. The kept-height case shows that one strongly
// reduced side is not enough.
TEST(ThumbnailScaling, OnlyReductionsBeyondFourTimesOnBothSidesTakeTheBoxFilter) {
    struct Case {
        int width, height, scaledWidth, scaledHeight, filter;
    };
    const std::vector<Case> cases = {
        {1920, 1080, 128, 72, SWS_AREA},
        {1080, 1920, 72, 128, SWS_AREA},
        {1920, 1080, 480, 270, SWS_BICUBIC},   // exactly 4×
        {1920, 1080, 479, 269, SWS_AREA},
        {1920, 1080, 1920, 1080, SWS_BICUBIC},
        {1920, 1080, 128, 1080, SWS_BICUBIC},  // one side kept
        {64, 36, 128, 72, SWS_BICUBIC},        // enlarging
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " to " + std::to_string(c.scaledWidth) +
                     "x" + std::to_string(c.scaledHeight));
        EXPECT_EQ(media::scalingFilterFor(c.width, c.height, c.scaledWidth, c.scaledHeight), c.filter);
    }
}

}  // namespace
}  // namespace platform
