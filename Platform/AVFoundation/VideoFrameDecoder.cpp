#include "Platform/AVFoundation/VideoFrameDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libswscale/swscale.h>
}

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Platform/AVFoundation/MediaFile.h"

namespace platform::media {

namespace {

struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

FramePtr newFrame() { return FramePtr(av_frame_alloc()); }

NSError failure(const std::string& text, int code = AVERROR_UNKNOWN) {
    return NSError(AVFoundationErrorDomain, code, text);
}

// How a picture is turned to show it upright, as the display matrix says.
enum class Orientation { none, clockwise, counterClockwise, transpose, antiTranspose, hflip, vflip, rotate180 };

Orientation orientationOf(const int32_t* m) {
    const double rotation = av_display_rotation_get(m);
    if (!std::isfinite(rotation)) return Orientation::none;
    double theta = -std::round(rotation);
    theta -= 360 * std::floor(theta / 360 + 0.9 / 360);
    if (std::fabs(theta - 90) < 1.0) return m[3] > 0 ? Orientation::transpose : Orientation::clockwise;
    if (std::fabs(theta - 180) < 1.0) {
        const bool h = m[0] < 0, v = m[4] < 0;
        if (h && v) return Orientation::rotate180;
        if (h) return Orientation::hflip;
        if (v) return Orientation::vflip;
        return Orientation::none;
    }
    if (std::fabs(theta - 270) < 1.0) return m[3] < 0 ? Orientation::antiTranspose : Orientation::counterClockwise;
    if (std::fabs(theta) < 1.0 && m[4] < 0) return Orientation::vflip;
    return Orientation::none;  // other angles are shown unturned
}

bool swapsSides(Orientation o) {
    return o == Orientation::clockwise || o == Orientation::counterClockwise || o == Orientation::transpose ||
           o == Orientation::antiTranspose;
}

// Where output pixel (x, y) of an oriented ow × oh picture comes from in the w × h source.
inline void sourceOf(Orientation o, int x, int y, int w, int h, int& sx, int& sy) {
    switch (o) {
    case Orientation::none: sx = x; sy = y; break;
    case Orientation::clockwise: sx = y; sy = h - 1 - x; break;
    case Orientation::counterClockwise: sx = w - 1 - y; sy = x; break;
    case Orientation::transpose: sx = y; sy = x; break;
    case Orientation::antiTranspose: sx = w - 1 - y; sy = h - 1 - x; break;
    case Orientation::hflip: sx = w - 1 - x; sy = y; break;
    case Orientation::vflip: sx = x; sy = h - 1 - y; break;
    case Orientation::rotate180: sx = w - 1 - x; sy = h - 1 - y; break;
    }
}

int swsColorspace(AVColorSpace space) {
    switch (space) {
    case AVCOL_SPC_BT709: return SWS_CS_ITU709;
    case AVCOL_SPC_FCC: return SWS_CS_FCC;
    case AVCOL_SPC_BT470BG: return SWS_CS_ITU624;
    case AVCOL_SPC_SMPTE170M: return SWS_CS_SMPTE170M;
    case AVCOL_SPC_SMPTE240M: return SWS_CS_SMPTE240M;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL: return SWS_CS_BT2020;
    default: return SWS_CS_DEFAULT;
    }
}

}  // namespace

int scalingFilterFor(int width, int height, int scaledWidth, int scaledHeight) {
    // Past 4× the box filter averages every source pixel once, which is cheaper than the
    // bicubic taps and looks the same at thumbnail sizes; closer sizes keep bicubic.
    const bool large = static_cast<int64_t>(width) > 4 * static_cast<int64_t>(scaledWidth) &&
                       static_cast<int64_t>(height) > 4 * static_cast<int64_t>(scaledHeight);
    return large ? SWS_AREA : SWS_BICUBIC;
}

namespace {

// a + b and a - b held to the 64-bit range (timestamps of a damaged file can be anything).
int64_t saturated(__int128 value) {
    if (value > INT64_MAX) return INT64_MAX;
    if (value < INT64_MIN) return INT64_MIN;
    return static_cast<int64_t>(value);
}
int64_t addSaturating(int64_t a, int64_t b) { return saturated(static_cast<__int128>(a) + b); }
int64_t subtractSaturating(int64_t a, int64_t b) { return saturated(static_cast<__int128>(a) - b); }

// A decoded frame and the interval it shows, in stream ticks; `end` unknown until the next
// frame has been decoded.
struct Shown {
    FramePtr frame;
    int64_t start = 0;
    std::optional<int64_t> end;
};

}  // namespace

std::optional<PixelSize> fitPictureSize(double width, double height, CGSize box) {
    if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) return std::nullopt;
    double scale = 1;
    const bool limitW = std::isfinite(box.width) && box.width > 0;
    const bool limitH = std::isfinite(box.height) && box.height > 0;
    if (limitW) scale = std::min(scale, box.width / width);
    if (limitH) scale = std::min(scale, box.height / height);
    const double w = std::max(1.0, std::round(width * scale));
    const double h = std::max(1.0, std::round(height * scale));
    if (w > kMaxVideoSide || h > kMaxVideoSide) return std::nullopt;
    return PixelSize{static_cast<int64_t>(w), static_cast<int64_t>(h)};
}

struct VideoFrameDecoder::Impl {
    std::unique_ptr<MediaFile> file;
    AVStream* stream = nullptr;
    int streamIndex = -1;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    int64_t origin = 0;
    Orientation orientation = Orientation::none;
    bool sawEndOfFile = false;   // the demuxer ran dry and the decoder was told so
    bool decoderDrained = false;
    std::optional<Shown> held;   // newest decoded frame, its end not known yet
    std::optional<Shown> last;   // frame before it, with its interval complete
    bool positioned = false;     // decoding on continues from the held frame
    int64_t decoded = 0;
    SwsContext* sws = nullptr;

    ~Impl() {
        sws_freeContext(sws);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
    }

    // Stream ticks as media time.
    CMTime timeOf(int64_t ticks) const {
        const __int128 value = (static_cast<__int128>(ticks) - origin) * stream->time_base.num;
        if (value > INT64_MAX) return CMTime::positiveInfinity();
        if (value < INT64_MIN) return CMTime::negativeInfinity();
        return CMTimeMake(static_cast<int64_t>(value), stream->time_base.den);
    }

    // Media time as stream ticks, rounded down or up; ±infinity saturate.
    int64_t ticksOf(const CMTime& time, bool roundUp) const {
        if (time.isNegativeInfinity()) return INT64_MIN;
        if (time.isPositiveInfinity() || !time.isNumeric()) return INT64_MAX;
        const __int128 num = static_cast<__int128>(time.value) * stream->time_base.den;
        const __int128 den = static_cast<__int128>(time.timescale) * stream->time_base.num;
        __int128 q = num / den;
        const __int128 r = num % den;
        if (r != 0 && ((r > 0) == roundUp)) q += roundUp ? 1 : -1;
        q += origin;
        if (q > INT64_MAX) return INT64_MAX;
        if (q < INT64_MIN) return INT64_MIN;
        return static_cast<int64_t>(q);
    }

    void resetCursor() {
        avcodec_flush_buffers(codec);
        held.reset();
        last.reset();
        sawEndOfFile = false;
        decoderDrained = false;
        positioned = true;
    }

    // The next frame in presentation order: 1 when one came, 0 at the end, < 0 on error.
    int decodeNext(FramePtr& out) {
        out = newFrame();
        if (!out) return AVERROR(ENOMEM);
        while (true) {
            if (decoderDrained) return 0;
            int rc = avcodec_receive_frame(codec, out.get());
            if (rc == 0) {
                ++decoded;
                return 1;
            }
            if (rc == AVERROR_EOF) {
                decoderDrained = true;
                return 0;
            }
            if (rc != AVERROR(EAGAIN)) return rc;
            if (sawEndOfFile) {
                decoderDrained = true;  // nothing more will come
                return 0;
            }
            // Feed one packet of our stream.
            while (true) {
                rc = av_read_frame(file->context(), packet);
                if (rc < 0) {
                    sawEndOfFile = true;
                    avcodec_send_packet(codec, nullptr);
                    break;
                }
                if (packet->stream_index != streamIndex) {
                    av_packet_unref(packet);
                    continue;
                }
                rc = avcodec_send_packet(codec, packet);
                av_packet_unref(packet);
                if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_INVALIDDATA) return rc;
                break;
            }
        }
    }

    static int64_t startOf(const AVFrame* frame, int64_t fallback) {
        if (frame->best_effort_timestamp != AV_NOPTS_VALUE) return frame->best_effort_timestamp;
        if (frame->pts != AV_NOPTS_VALUE) return frame->pts;
        return fallback;
    }

    // Ensures `held` has a frame (decoding one if needed); false at the end.
    int fillHeld() {
        if (held) return 1;
        FramePtr frame;
        const int64_t fallback = last && last->end ? *last->end : 0;
        const int rc = decodeNext(frame);
        if (rc <= 0) return rc;
        const int64_t start = startOf(frame.get(), fallback);
        held = Shown{std::move(frame), start, std::nullopt};
        return 1;
    }

    // Completes the held frame's interval by decoding the next one; the completed frame
    // moves to `last`. 1 when `last` was refreshed, 0 at the end of the stream.
    int advance() {
        int rc = fillHeld();
        if (rc <= 0) return rc;
        FramePtr next;
        rc = decodeNext(next);
        if (rc < 0) return rc;
        Shown done = std::move(*held);
        held.reset();
        const int64_t duration = std::max<int64_t>(done.frame->pkt_duration, 1);
        if (rc == 1) {
            const int64_t nextStart = startOf(next.get(), addSaturating(done.start, duration));
            done.end = nextStart > done.start ? nextStart : addSaturating(done.start, duration);
            held = Shown{std::move(next), nextStart, std::nullopt};
        } else {
            done.end = addSaturating(done.start, duration);
        }
        last = std::move(done);
        return 1;
    }

    // A frame from `start` (to `end`, when known) meets the window [lo, hi].
    enum class Fit { yes, no, needEnd };
    Fit fits(int64_t start, std::optional<int64_t> end, const CMTime& lo, const CMTime& hi) const {
        const CMTime s = timeOf(start);
        if (s > hi) return Fit::no;
        if (s >= lo) return Fit::yes;
        if (!end) return Fit::needEnd;
        return timeOf(*end) > lo ? Fit::yes : Fit::no;
    }

    // A seek into [minTs, maxTs]; where the demuxer really lands is checked by the caller.
    bool seek(int64_t minTs, int64_t ts, int64_t maxTs) {
        if (minTs > maxTs) return false;
        // Where the index knows every key frame, skip a seek that cannot land in the window:
        // a failed seek may read on to the end of the file.
        if (avformat_index_get_entries_count(stream) > 0) {
            const AVIndexEntry* entry = avformat_index_get_entry_from_timestamp(stream, minTs, 0);
            if (!entry || entry->timestamp > maxTs) return false;
        }
        ts = std::clamp(ts, minTs, maxTs);
        if (avformat_seek_file(file->context(), streamIndex, minTs, ts, maxTs, 0) < 0) {
            positioned = false;  // the demuxer may have moved anyway
            return false;
        }
        resetCursor();
        return true;
    }

    // Decodes only the packet the seek landed on (a key frame) and drains the decoder, so
    // no frame after it is decoded; decoding on then needs a new seek.
    int peekKeyFrame() {
        while (true) {
            const int rc = av_read_frame(file->context(), packet);
            if (rc < 0) break;
            if (packet->stream_index != streamIndex) {
                av_packet_unref(packet);
                continue;
            }
            avcodec_send_packet(codec, packet);
            av_packet_unref(packet);
            break;
        }
        avcodec_send_packet(codec, nullptr);
        sawEndOfFile = true;
        positioned = false;
        return fillHeld();
    }

    // The same frame asked for again with the same settings is not scaled again.
    struct Converted {
        int64_t start;
        CGSize maximumSize;
        bool transform;
        CGImage image;
    };
    std::optional<Converted> converted;

    Result<DecodedPicture> deliver(const Shown& shown, const FrameRequest& request) {
        const CMTime actual = timeOf(shown.start);
        if (converted && converted->start == shown.start && converted->maximumSize == request.maximumSize &&
            converted->transform == request.appliesPreferredTrackTransform)
            return DecodedPicture{converted->image, actual};
        auto image = convert(shown.frame.get(), request);
        if (!image.ok()) return image.error();
        converted = Converted{shown.start, request.maximumSize, request.appliesPreferredTrackTransform, image.value()};
        return DecodedPicture{std::move(image).value(), actual};
    }

    Result<DecodedPicture> pictureAt(const CMTime& t, const FrameRequest& request) {
        if (!t.isNumeric()) return failure("The requested time is not a number.", AVERROR(EINVAL));
        const CMTime before = request.toleranceBefore.isValid() ? request.toleranceBefore : CMTime::positiveInfinity();
        const CMTime after = request.toleranceAfter.isValid() ? request.toleranceAfter : CMTime::positiveInfinity();
        const CMTime lo = t - before;
        const CMTime hi = t + after;

        // 1. A frame already decoded.
        if (last && fits(last->start, last->end, lo, hi) == Fit::yes) return deliver(*last, request);
        if (held && fits(held->start, std::nullopt, lo, hi) == Fit::yes) return deliver(*held, request);

        // 2. A key frame inside the window (not for an exact request: a key frame rarely
        // starts exactly at t, and step 3 finds the frame at t directly).
        const int64_t minTs = ticksOf(lo, true), maxTs = ticksOf(hi, false), atTs = ticksOf(t, false);
        if (lo < hi && seek(minTs, atTs, maxTs)) {
            int rc = peekKeyFrame();
            if (rc < 0) return errorForCode(rc);
            if (rc > 0) {
                Fit fit = fits(held->start, std::nullopt, lo, hi);
                if (fit == Fit::yes) return deliver(*held, request);
                if (fit == Fit::needEnd && positioned) {
                    rc = advance();
                    if (rc < 0) return errorForCode(rc);
                    if (rc > 0 && fits(last->start, last->end, lo, hi) == Fit::yes) return deliver(*last, request);
                }
            }
        }

        // 3. Decode forward from the key frame at or before t to the frame showing at t.
        const bool canContinue = positioned && ((held && timeOf(held->start) <= t) ||
                                                (!held && last && timeOf(last->start) <= t && !decoderDrained));
        bool mustSeek = !canContinue || !keyFrameBeforeIsBehindCursor(atTs);
        int64_t target = atTs;
        for (int attempt = 0;; ++attempt) {
            if (mustSeek && !seekBackTo(target, attempt >= 6))
                return failure("No frame could be found at the requested time.", AVERROR(ERANGE));
            bool first = true;
            bool retry = false;
            while (true) {
                const int rc = advance();
                if (rc < 0) return errorForCode(rc);
                if (rc == 0) break;
                const CMTime start = timeOf(last->start), end = timeOf(*last->end);
                if (start > t) {
                    // A seek may land on a key frame that is shown after t (its decoding
                    // time is earlier): go further back.
                    if (mustSeek && first && attempt < 6 && target > INT64_MIN) {
                        const int64_t gap = std::max<int64_t>(subtractSaturating(last->start, atTs), 1);
                        target = (target < INT64_MIN / 2) ? INT64_MIN : target - std::min<int64_t>(gap, INT64_MAX / 4) * 2;
                        retry = true;
                        break;
                    }
                    if (fits(last->start, last->end, lo, hi) == Fit::yes) return deliver(*last, request);
                    break;
                }
                first = false;
                if (t < end) return deliver(*last, request);
            }
            if (!retry) break;
            mustSeek = true;
        }
        return failure("No frame shows at the requested time.", AVERROR(ERANGE));
    }

    // Seeks to the key frame at or before ts (or to the stream's very start).
    bool seekBackTo(int64_t ts, bool toStart) {
        AVFormatContext* ctx = file->context();
        int rc = toStart ? avformat_seek_file(ctx, streamIndex, INT64_MIN, INT64_MIN, INT64_MIN, 0)
                         : av_seek_frame(ctx, streamIndex, ts, AVSEEK_FLAG_BACKWARD);
        if (rc < 0 && !toStart) rc = avformat_seek_file(ctx, streamIndex, INT64_MIN, INT64_MIN, INT64_MIN, 0);
        if (rc < 0) {
            positioned = false;
            return false;
        }
        resetCursor();
        return true;
    }

    // True when the key frame a backward seek to ts would land on is not after the
    // cursor, so decoding on from the cursor reaches ts with no more work.
    bool keyFrameBeforeIsBehindCursor(int64_t ts) const {
        const AVIndexEntry* entry = avformat_index_get_entry_from_timestamp(stream, ts, AVSEEK_FLAG_BACKWARD);
        const int64_t cursor = held ? held->start : (last ? last->start : INT64_MIN);
        if (!entry) return true;
        return entry->timestamp <= cursor;
    }

    Result<CGImage> convert(const AVFrame* frame, const FrameRequest& request) {
        const int w = frame->width, h = frame->height;
        if (!isAcceptableVideoSize(w, h)) return failure("The video frame is too large.", AVERROR(ERANGE));
        const auto format = static_cast<AVPixelFormat>(frame->format);
        if (!sws_isSupportedInput(format)) return failure("The video frame format is not supported.", AVERROR_PATCHWELCOME);

        double displayWidth = w;
        AVRational sar = frame->sample_aspect_ratio.num > 0 ? frame->sample_aspect_ratio : stream->sample_aspect_ratio;
        if (sar.num > 0 && sar.den > 0) displayWidth = static_cast<double>(w) * sar.num / sar.den;
        const Orientation orientation = request.appliesPreferredTrackTransform ? this->orientation : Orientation::none;
        const bool swap = swapsSides(orientation);
        const double ow = swap ? h : displayWidth, oh = swap ? displayWidth : h;
        const auto fitted = fitPictureSize(ow, oh, request.maximumSize);
        if (!fitted || !isAcceptableVideoSize(fitted->width, fitted->height))
            return failure("The picture size is out of range.", AVERROR(ERANGE));
        const int outW = static_cast<int>(fitted->width), outH = static_cast<int>(fitted->height);
        const int scaledW = swap ? outH : outW, scaledH = swap ? outW : outH;

        sws = sws_getCachedContext(sws, w, h, format, scaledW, scaledH, AV_PIX_FMT_BGRA,
                                   scalingFilterFor(w, h, scaledW, scaledH), nullptr, nullptr, nullptr);
        if (!sws) return failure("The picture could not be scaled.", AVERROR(ENOMEM));
        const int full = frame->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
        const int* coefficients = sws_getCoefficients(swsColorspace(frame->colorspace));
        sws_setColorspaceDetails(sws, coefficients, full, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16,
                                 1 << 16);

        const int scaledStride = scaledW * 4;
        std::vector<uint8_t> scaled(static_cast<size_t>(scaledStride) * scaledH);
        uint8_t* dst[4] = {scaled.data(), nullptr, nullptr, nullptr};
        int dstStride[4] = {scaledStride, 0, 0, 0};
        if (sws_scale(sws, frame->data, frame->linesize, 0, h, dst, dstStride) != scaledH)
            return failure("The picture could not be scaled.", AVERROR_EXTERNAL);

        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, outW, outH);
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            return failure("The picture could not be allocated.", AVERROR(ENOMEM));
        }
        cairo_surface_flush(surface);
        uint8_t* out = cairo_image_surface_get_data(surface);
        const int outStride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < outH; ++y) {
            uint32_t* row = reinterpret_cast<uint32_t*>(out + static_cast<size_t>(y) * outStride);
            for (int x = 0; x < outW; ++x) {
                int sx = 0, sy = 0;
                sourceOf(orientation, x, y, scaledW, scaledH, sx, sy);
                uint32_t pixel;
                std::memcpy(&pixel, scaled.data() + static_cast<size_t>(sy) * scaledStride + sx * 4, 4);
                row[x] = pixel | 0xff000000u;  // video is opaque
            }
        }
        cairo_surface_mark_dirty(surface);
        auto image = CGImage::makeByAdoptingSurface(surface);
        if (!image) return failure("The picture could not be allocated.", AVERROR(ENOMEM));
        return *image;
    }
};

VideoFrameDecoder::VideoFrameDecoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
VideoFrameDecoder::~VideoFrameDecoder() = default;

int64_t VideoFrameDecoder::decodedFrameCount() const { return impl_->decoded; }

Result<DecodedPicture> VideoFrameDecoder::pictureAt(const CMTime& time, const FrameRequest& request) {
    return impl_->pictureAt(time, request);
}

Result<std::unique_ptr<VideoFrameDecoder>> VideoFrameDecoder::open(const std::string& path) {
    auto file = MediaFile::open(path);
    if (!file.ok()) return file.error();
    auto impl = std::make_unique<Impl>();
    impl->file = std::move(file).value();
    AVFormatContext* ctx = impl->file->context();

    const AVCodec* decoder = nullptr;
    const int index = av_find_best_stream(ctx, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (index < 0 || !decoder) return failure("The file has no video track that can be decoded.", index < 0 ? index : AVERROR_DECODER_NOT_FOUND);
    impl->streamIndex = index;
    impl->stream = ctx->streams[index];
    const AVCodecParameters* par = impl->stream->codecpar;
    if (!isAcceptableVideoSize(par->width, par->height)) return failure("The video frame is too large.", AVERROR(ERANGE));
    if (impl->stream->time_base.num <= 0 || impl->stream->time_base.den <= 0)
        return failure("The video track has no time base.", AVERROR_INVALIDDATA);

    impl->codec = avcodec_alloc_context3(decoder);
    if (!impl->codec) return errorForCode(AVERROR(ENOMEM));
    int rc = avcodec_parameters_to_context(impl->codec, par);
    if (rc < 0) return errorForCode(rc);
    impl->codec->thread_count = 1;
    impl->codec->max_pixels = kMaxVideoPixels;  // the decoder refuses larger pictures before allocating them
    impl->codec->pkt_timebase = impl->stream->time_base;
    rc = avcodec_open2(impl->codec, decoder, nullptr);
    if (rc < 0) return errorForCode(rc);
    impl->packet = av_packet_alloc();
    if (!impl->packet) return errorForCode(AVERROR(ENOMEM));
    impl->origin = MediaFile::originOf(impl->stream);

    size_t size = 0;
    const uint8_t* matrix = av_stream_get_side_data(impl->stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (matrix && size >= sizeof(int32_t) * 9) {
        int32_t m[9];
        std::memcpy(m, matrix, sizeof m);
        impl->orientation = orientationOf(m);
    }
    impl->positioned = true;  // a fresh file reads from its start
    return std::unique_ptr<VideoFrameDecoder>(new VideoFrameDecoder(std::move(impl)));
}

}  // namespace platform::media
