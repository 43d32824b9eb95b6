/*
 * Opens a local media file through FFmpeg and reads its tracks and duration. open() creates the
 * I/O context, probes the format, refuses playlist kinds and only then lets the demuxer open; the
 * MediaFile owns the handles, so an early return releases them. info() takes the lengths the
 * streams report, can read all packets to fill gaps, and keeps the longest. That scan moves the
 * read position shared by everyone who uses context(), so it ends with a seek to the start.
 */
#include "Platform/AVFoundation/MediaFile.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

namespace platform::media {

namespace {

std::atomic<int64_t> gOpenCount{0};

// Formats that open further files named inside the data.
bool isRefusedFormat(const char* name) {
    if (!name) return true;
    const std::string text = name;
    // Searched for anywhere in the name, because FFmpeg may list several aliases in one, as in
    // "mov,mp4,m4a,3gp,3g2,mj2".
    for (const char* refused : {"hls", "concat", "applehttp", "dash", "ffconcat"})
        if (text.find(refused) != std::string::npos) return true;
    return false;
}

// The caller must free the result even after passing it to FFmpeg, which hands back a dictionary
// of the entries it did not use.
AVDictionary* localOnlyOptions() {
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    return options;
}

std::string mediaTypeText(AVMediaType type) {
    switch (type) {
    case AVMEDIA_TYPE_VIDEO: return "vide";
    case AVMEDIA_TYPE_AUDIO: return "soun";
    case AVMEDIA_TYPE_SUBTITLE: return "sbtl";
    case AVMEDIA_TYPE_DATA: return "meta";
    default: return "unkn";
    }
}

// ticks × num ÷ den as an exact time, or invalid when it does not fit.
CMTime exactTime(int64_t ticks, AVRational timeBase) {
    if (timeBase.num <= 0 || timeBase.den <= 0) return CMTime::invalid();
    // 128 bits hold any 64-bit tick count times a 32-bit numerator, so the range check sees the
    // true product.
    const __int128 value = static_cast<__int128>(ticks) * timeBase.num;
    if (value > INT64_MAX || value < INT64_MIN) return CMTime::invalid();
    return CMTimeMake(static_cast<int64_t>(value), timeBase.den);
}

// A stream's length in the timescale its media uses.
CMTime streamDuration(const AVStream* stream, int64_t ticks) {
    const AVRational tb = stream->time_base;
    // A time base of 1/den is already a timescale: 90000 ticks of 1/90000 are exactly one second.
    if (tb.num == 1) return CMTimeMake(ticks, tb.den);
    const CMTime exact = exactTime(ticks, tb);
    if (!exact.isNumeric()) return exact;
    // For other time bases, audio is converted to its sample rate and the rest to 600 per second:
    // 300 ticks of 1001/30000 are 10.01 s, or 6006 at 600.
    int32_t timescale = 600;
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && stream->codecpar->sample_rate > 0)
        timescale = stream->codecpar->sample_rate;
    return CMTimeConvertScale(exact, timescale);
}

}  // namespace

// The sides are checked before the product, which then cannot overflow. 16384 × 4096 meets the
// pixel limit exactly and passes; 16384 × 16384 does not.
bool isAcceptableVideoSize(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxVideoSide && height <= kMaxVideoSide &&
           width * height <= kMaxVideoPixels;
}

NSError errorForCode(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    if (av_strerror(code, text, sizeof text) < 0) std::snprintf(text, sizeof text, "Error number %d", code);
    return NSError(AVFoundationErrorDomain, code, text);
}

MediaFile::~MediaFile() {
    // The format context goes first because it reads through io_. AVFMT_FLAG_CUSTOM_IO makes
    // FFmpeg leave io_ open, so it is closed separately.
    if (context_) avformat_close_input(&context_);
    if (io_) avio_closep(&io_);
}

int64_t MediaFile::openCount() { return gOpenCount.load(); }

Result<std::unique_ptr<MediaFile>> MediaFile::open(const std::string& path) {
    ++gOpenCount;
    // Failures come back as errors; FFmpeg's own lines on standard error would only be noise.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    if (path.empty()) return errorForCode(AVERROR(ENOENT));
    // With the prefix, a path such as "a:b.mp4" stays a file name instead of being taken for a
    // protocol "a".
    const std::string url = "file:" + path;
    std::unique_ptr<MediaFile> file(new MediaFile());

    AVDictionary* ioOptions = localOnlyOptions();
    int rc = avio_open2(&file->io_, url.c_str(), AVIO_FLAG_READ, nullptr, &ioOptions);
    av_dict_free(&ioOptions);
    if (rc < 0) return errorForCode(rc);

    // Choose the format first, so a playlist or list is refused before it reads anything.
    const AVInputFormat* format = nullptr;
    // Probing rewinds io_ afterwards, so the demuxer still starts at the first byte.
    rc = av_probe_input_buffer2(file->io_, &format, url.c_str(), nullptr, 0, 0);
    if (rc < 0) return errorForCode(rc);
    if (!format || isRefusedFormat(format->name)) return errorForCode(AVERROR(EPERM));

    AVFormatContext* context = avformat_alloc_context();
    if (!context) return errorForCode(AVERROR(ENOMEM));
    context->pb = file->io_;
    context->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVDictionary* options = localOnlyOptions();
    av_dict_set(&options, "format_whitelist", format->name, 0);
    rc = avformat_open_input(&context, url.c_str(), format, &options);  // frees context on failure
    av_dict_free(&options);
    if (rc < 0) return errorForCode(rc);
    // Stored only after success: a failed open has already freed the context, and the destructor
    // would otherwise close it again.
    file->context_ = context;

    rc = avformat_find_stream_info(context, nullptr);
    if (rc < 0) return errorForCode(rc);
    return file;
}

int64_t MediaFile::originOf(const AVStream* stream) {
    return stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
}

FileInfo MediaFile::info(bool precise) {
    FileInfo result;
    AVFormatContext* ctx = context_;
    // When the duration was estimated from the bit rate, the streams' own lengths are estimates
    // too, so none of them counts as known below.
    const bool estimated = ctx->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE;

    std::map<int, int64_t> lengths;  // stream index to length in its time base
    bool needScan = false;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* stream = ctx->streams[i];
        const AVCodecParameters* par = stream->codecpar;
        TrackInfo track;
        track.streamIndex = static_cast<int>(i);
        track.mediaType = mediaTypeText(par->codec_type);
        track.codecName = avcodec_get_name(par->codec_id);
        const uint32_t tag = par->codec_tag;
        // FFmpeg keeps the first character in the low byte, so the bytes are reversed: "avc1" is
        // 0x31637661 in the tag and becomes 0x61766331.
        track.fourCharCode = ((tag & 0xffu) << 24) | ((tag & 0xff00u) << 8) | ((tag >> 8) & 0xff00u) | (tag >> 24);
        if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
            double width = par->width;
            // The stream's ratio wins over the codec parameters' one. Only the width is scaled:
            // 720 at 16:15 becomes 768.
            AVRational sar = stream->sample_aspect_ratio.num > 0 ? stream->sample_aspect_ratio : par->sample_aspect_ratio;
            if (sar.num > 0 && sar.den > 0) width = width * sar.num / sar.den;
            track.naturalSize = CGSize{width, static_cast<CGFloat>(par->height)};
            size_t size = 0;
            const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
            if (matrix && size >= sizeof(int32_t) * 9) {
                track.hasDisplayMatrix = true;
                std::memcpy(track.displayMatrix.data(), matrix, sizeof(int32_t) * 9);
                const auto& m = track.displayMatrix;
                // The entries are 16.16 fixed point, so 65536 is 1.0. m[2], m[5] and m[8] are left
                // out because an affine transform has no place for them.
                track.preferredTransform = CGAffineTransform{m[0] / 65536.0, m[1] / 65536.0, m[3] / 65536.0,
                                                             m[4] / 65536.0, m[6] / 65536.0, m[7] / 65536.0};
            }
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
            track.sampleRate = par->sample_rate;
            track.channelCount = par->ch_layout.nb_channels;
        }
        result.tracks.push_back(track);

        // Other streams are listed as tracks but neither add to the duration nor cause a scan.
        if (par->codec_type != AVMEDIA_TYPE_VIDEO && par->codec_type != AVMEDIA_TYPE_AUDIO) continue;
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0 && !estimated)
            lengths[static_cast<int>(i)] = stream->duration;
        else
            needScan = true;
    }

    if (precise && needScan) {
        std::map<int, int64_t> ends;
        AVPacket* packet = av_packet_alloc();
        // A read error ends the loop just as the end of the file does, so a damaged file gets the
        // length of its readable part.
        while (packet && av_read_frame(ctx, packet) >= 0) {
            const int index = packet->stream_index;
            const int64_t at = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (at != AV_NOPTS_VALUE && index >= 0 && static_cast<unsigned>(index) < ctx->nb_streams) {
                // In 128 bits: a damaged file's timestamps may lie anywhere in the 64-bit range.
                const __int128 wide = static_cast<__int128>(at) - originOf(ctx->streams[index]) +
                                      std::max<int64_t>(packet->duration, 0);
                const int64_t length = wide > INT64_MAX ? INT64_MAX : wide < INT64_MIN ? INT64_MIN : static_cast<int64_t>(wide);
                auto [it, inserted] = ends.emplace(index, length);
                // Keeps the largest end rather than the last, because packets come in decoding
                // order: ends of 4, 2 and 3 give 4.
                if (!inserted && length > it->second) it->second = length;
            }
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        for (auto [index, length] : ends) {
            const AVMediaType type = ctx->streams[index]->codecpar->codec_type;
            // Fills gaps only; a length the stream itself reported is kept.
            if ((type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO) && !lengths.count(index) && length > 0)
                lengths[index] = length;
        }
        av_seek_frame(ctx, -1, 0, AVSEEK_FLAG_BACKWARD);  // back to the start for later readers
    }

    for (auto [index, length] : lengths) {
        const CMTime duration = streamDuration(ctx->streams[index], length);
        // A length that does not fit a CMTime is passed over, so another stream can still supply
        // the duration.
        if (!duration.isNumeric()) continue;
        if (!result.duration.isNumeric() || duration > result.duration) result.duration = duration;
    }
    // The container's value is the last resort, also for estimated lengths when no scan was asked
    // for. It counts microseconds: 2500000 is 2.5 s.
    if (!result.duration.isNumeric() && ctx->duration != AV_NOPTS_VALUE && ctx->duration > 0)
        result.duration = CMTimeMake(ctx->duration, AV_TIME_BASE);
    return result;
}

}  // namespace platform::media
