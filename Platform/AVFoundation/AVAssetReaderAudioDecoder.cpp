/*
 * Turns the packets of one audio stream into cut 16-bit chunks, pulled by the caller through
 * next(). For each call, decodeFrame feeds packets until the decoder yields a frame, convert
 * changes its sample format and stamps a position, and cut trims it to the range. Positions are
 * sample frames counted from the stream's origin: the first frame after opening or seeking sets
 * the count and converted samples advance it. The end comes in stages, tracked by sentFlush,
 * drained and finished. A range has to be set before the first next().
 */
#include "Platform/AVFoundation/AVAssetReaderAudioDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>

#include "Platform/AVFoundation/MediaFile.h"

namespace platform::media {

namespace {

// No single converted chunk may be larger than this; real decoders stay far below.
constexpr int64_t kMaxChunkBytes = int64_t{64} << 20;

}  // namespace

// Owns the FFmpeg objects and the reading state. The stream pointer belongs to the file's context,
// so it is valid only while file lives.
struct AudioStreamDecoder::Impl {
    std::unique_ptr<MediaFile> file;
    AVStream* stream = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* swr = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int index = -1;
    int rate = 0;
    int channels = 0;
    AVSampleFormat inputFormat = AV_SAMPLE_FMT_NONE;
    int64_t origin = 0;

    // The range is half-open, in sample frames; the defaults let everything from position 0 on
    // through.
    int64_t start = 0;
    int64_t end = std::numeric_limits<int64_t>::max();
    bool positioned = false;  // the next frame's position is known
    int64_t nextFrame = 0;
    bool sentFlush = false;   // the decoder was told the input ended
    bool drained = false;     // the decoder gave its last frame
    bool finished = false;

    // Each pointer is tested because open() can return early with only some of them allocated. The
    // file member is destroyed after this body has run.
    ~Impl() {
        if (swr) swr_free(&swr);
        if (codec) avcodec_free_context(&codec);
        if (packet) av_packet_free(&packet);
        if (frame) av_frame_free(&frame);
    }

    // Position in frames of a decoded frame's timestamp; false when it cannot be told.
    bool positionOf(int64_t pts, int64_t& position) const {
        // The timestamp is made relative to the origin, then rescaled from the stream's time base
        // to the sample rate. With a time base of 1/1000, origin 500 and rate 48000, pts 1500
        // gives offset 1000 and position 48000.
        if (pts == AV_NOPTS_VALUE) return false;
        int64_t offset = 0;
        if (__builtin_sub_overflow(pts, origin, &offset)) return false;
        position = av_rescale_q_rnd(offset, stream->time_base, AVRational{1, rate},
                                    static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
        // The rescale yields INT64_MIN when the result does not fit, and the rounding flag passes
        // both extremes through unchanged, so either one means there is no usable position.
        return position != INT64_MIN && position != INT64_MAX;
    }

    // Converts `input` (null to flush the converter) into a chunk at the running position.
    Step convert(const AVFrame* input, AudioChunk& chunk, NSError& error) {
        const int inputCount = input ? input->nb_samples : 0;
        // This is an upper bound on the output, so the buffer is sized for it first and shrunk to
        // the real count after the conversion.
        const int capacity = swr_get_out_samples(swr, inputCount);
        if (capacity < 0) {
            error = errorForCode(capacity);
            return Step::failed;
        }
        // Nothing can come out. next() reads this as "go on" after a decoded frame and as the real
        // end when flushing.
        if (capacity == 0) return Step::end;
        // Two bytes per sample: 1024 frames of stereo need 1024 × 2 × 2 = 4096 bytes. Starting
        // from int64_t keeps the product from overflowing int.
        const int64_t bytes = int64_t{capacity} * channels * 2;
        if (bytes > kMaxChunkBytes) {
            error = errorForCode(AVERROR(ENOMEM));
            return Step::failed;
        }
        chunk.bytes.resize(static_cast<size_t>(bytes));
        auto* out = reinterpret_cast<uint8_t*>(chunk.bytes.data());
        // Interleaved output needs just one plane pointer. The input uses extended_data because
        // planar audio with more than eight channels does not fit in the frame's data array.
        const int converted = input ? swr_convert(swr, &out, capacity, const_cast<const uint8_t**>(input->extended_data),
                                                  inputCount)
                                    : swr_convert(swr, &out, capacity, nullptr, 0);
        if (converted < 0) {
            error = errorForCode(converted);
            return Step::failed;
        }
        chunk.bytes.resize(static_cast<size_t>(converted) * channels * 2);
        chunk.frameCount = converted;
        chunk.firstFrame = nextFrame;
        // The position advances by samples produced, not by timestamps, so successive chunks join
        // without gaps or overlaps.
        nextFrame += converted;
        return Step::chunk;
    }

    // Drops what lies outside [start, end); `end` when the chunk starts at or past the end.
    Step cut(AudioChunk& chunk) {
        const int64_t frameBytes = int64_t{channels} * 2;
        if (chunk.firstFrame >= end) return Step::end;
        // With start 1000, a chunk of 1024 frames at 512 loses 488 and becomes 536 frames at 1000.
        // A chunk wholly before the start ends up empty but still returns `chunk`, so next() keeps
        // decoding.
        if (chunk.firstFrame < start) {
            const int64_t drop = std::min(start - chunk.firstFrame, chunk.frameCount);
            chunk.bytes.erase(chunk.bytes.begin(), chunk.bytes.begin() + drop * frameBytes);
            chunk.frameCount -= drop;
            chunk.firstFrame += drop;
        }
        // With end 1500, those 536 frames at 1000 are cut to 500. An emptied chunk is skipped
        // because its position may still be negative, and subtracting that from the default end
        // would overflow; where frames remain, the position is at least start, which is never
        // below 0.
        if (chunk.frameCount > 0 && end - chunk.firstFrame < chunk.frameCount) {
            chunk.frameCount = end - chunk.firstFrame;
            chunk.bytes.resize(static_cast<size_t>(chunk.frameCount * frameBytes));
        }
        return Step::chunk;
    }

    // The next decoded frame, in `frame`; `end` once the decoder is drained.
    Step decodeFrame(NSError& error) {
        // The decoder is asked for a frame before it gets more input, since one packet may hold
        // several frames and some decoders need several packets for one.
        for (;;) {
            int rc = avcodec_receive_frame(codec, frame);
            if (rc >= 0) return Step::chunk;
            if (rc == AVERROR_EOF) {
                drained = true;
                return Step::end;
            }
            if (rc != AVERROR(EAGAIN)) {
                error = errorForCode(rc);
                return Step::failed;
            }
            // Without this, a decoder that asks for more input after the flush would send the loop
            // back to reading a finished file.
            if (sentFlush) {  // drained without saying so
                drained = true;
                return Step::end;
            }
            // Feed the next packet of our stream, or the end of the input.
            rc = av_read_frame(file->context(), packet);
            if (rc == AVERROR_EOF) {
                sentFlush = true;
                // A null packet tells the decoder that no input follows, so it releases the frames
                // it has held back. The loop then goes on receiving them.
                rc = avcodec_send_packet(codec, nullptr);
                if (rc < 0 && rc != AVERROR_EOF) {
                    error = errorForCode(rc);
                    return Step::failed;
                }
                continue;
            }
            if (rc < 0) {
                error = errorForCode(rc);
                return Step::failed;
            }
            // Packets of other streams can still arrive despite the discard setting. Each must be
            // unreferenced before the next read, or its buffer leaks.
            if (packet->stream_index != index) {
                av_packet_unref(packet);
                continue;
            }
            rc = avcodec_send_packet(codec, packet);
            // The decoder keeps its own reference to the data, so ours is released before the
            // result is checked and no error path can leak it.
            av_packet_unref(packet);
            if (rc < 0 && rc != AVERROR(EAGAIN) && rc != AVERROR_EOF) {
                error = errorForCode(rc);
                return Step::failed;
            }
        }
    }
};

AudioStreamDecoder::AudioStreamDecoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
AudioStreamDecoder::~AudioStreamDecoder() = default;

int AudioStreamDecoder::sampleRate() const { return impl_->rate; }
int AudioStreamDecoder::channelCount() const { return impl_->channels; }
int AudioStreamDecoder::streamIndex() const { return impl_->index; }

Result<std::unique_ptr<AudioStreamDecoder>> AudioStreamDecoder::open(const std::string& path, int streamIndex) {
    auto opened = MediaFile::open(path);
    if (!opened.ok()) return opened.error();
    auto impl = std::make_unique<Impl>();
    impl->file = std::move(opened.value());
    AVFormatContext* context = impl->file->context();

    int index = streamIndex;
    // Only a negative index starts a search. An explicit index that is out of range or not audio
    // fails below, with no fallback to another stream.
    if (index < 0) {
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            if (context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
                index = static_cast<int>(i);
                break;
            }
        }
    }
    if (index < 0 || static_cast<unsigned>(index) >= context->nb_streams ||
        context->streams[index]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) {
        return errorForCode(AVERROR_STREAM_NOT_FOUND);
    }
    impl->index = index;
    impl->stream = context->streams[index];
    impl->origin = MediaFile::originOf(impl->stream);
    // Only our stream's packets are needed.
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        if (static_cast<int>(i) != index) context->streams[i]->discard = AVDISCARD_ALL;
    }

    const AVCodecParameters* parameters = impl->stream->codecpar;
    const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
    if (!decoder) return errorForCode(AVERROR_DECODER_NOT_FOUND);
    impl->codec = avcodec_alloc_context3(decoder);
    impl->packet = av_packet_alloc();
    impl->frame = av_frame_alloc();
    if (!impl->codec || !impl->packet || !impl->frame) return errorForCode(AVERROR(ENOMEM));
    int rc = avcodec_parameters_to_context(impl->codec, parameters);
    if (rc < 0) return errorForCode(rc);
    // The decoder needs the time base to adjust timestamps when it trims samples, and those
    // timestamps set the starting position.
    impl->codec->pkt_timebase = impl->stream->time_base;
    impl->codec->thread_count = 1;
    rc = avcodec_open2(impl->codec, decoder, nullptr);
    if (rc < 0) return errorForCode(rc);

    impl->rate = impl->codec->sample_rate;
    impl->channels = impl->codec->ch_layout.nb_channels;
    impl->inputFormat = impl->codec->sample_fmt;
    // Every later size and position calculation divides or multiplies by these values, so a zero
    // or absurd one is refused before the converter is set up.
    if (impl->rate <= 0 || impl->channels <= 0 || impl->channels > kMaxAudioChannels ||
        impl->inputFormat == AV_SAMPLE_FMT_NONE) {
        return errorForCode(AVERROR_INVALIDDATA);
    }

    AVChannelLayout layout;
    // An unspecified order gives only a channel count, so the default layout for that count stands
    // in for it.
    if (impl->codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        av_channel_layout_default(&layout, impl->channels);
    } else {
        rc = av_channel_layout_copy(&layout, &impl->codec->ch_layout);
        if (rc < 0) return errorForCode(rc);
    }
    // Input and output differ only in sample format. Keeping the rate the same is what lets
    // nextFrame count in the stream's own sample frames.
    rc = swr_alloc_set_opts2(&impl->swr, &layout, AV_SAMPLE_FMT_S16, impl->rate, &layout, impl->inputFormat,
                             impl->rate, 0, nullptr);
    av_channel_layout_uninit(&layout);
    if (rc < 0 || !impl->swr) return errorForCode(rc < 0 ? rc : AVERROR(ENOMEM));
    rc = swr_init(impl->swr);
    if (rc < 0) return errorForCode(rc);
    return std::unique_ptr<AudioStreamDecoder>(new AudioStreamDecoder(std::move(impl)));
}

bool AudioStreamDecoder::setFrameRange(int64_t startFrame, int64_t endFrame) {
    auto& d = *impl_;
    // A negative start becomes 0 and an end before the start becomes the start, which gives an
    // empty range rather than an inverted one.
    d.start = std::max<int64_t>(startFrame, 0);
    d.end = std::max(endFrame, d.start);
    if (d.start == 0) return true;
    // This is positionOf in reverse: at rate 48000, time base 1/1000 and origin 500, start 48000
    // gives offset 1000 and target 1500. The result is false only if adding the origin overflows.
    const int64_t offset = av_rescale_q(d.start, AVRational{1, d.rate}, d.stream->time_base);
    int64_t target = 0;
    if (__builtin_add_overflow(d.origin, offset, &target)) return false;
    if (av_seek_frame(d.file->context(), d.index, target, AVSEEK_FLAG_BACKWARD) < 0) {
        // Not seekable: decode from the start and drop what comes before.
        return true;
    }
    // The decoder may hold data from before the jump. Clearing positioned makes the next frame's
    // timestamp set the count again, since a backward seek usually lands before the target and
    // cut() must know by how much.
    avcodec_flush_buffers(d.codec);
    d.positioned = false;
    return true;
}

AudioStreamDecoder::Step AudioStreamDecoder::next(AudioChunk& chunk, NSError& error) {
    auto& d = *impl_;
    // Once finished is set, further calls return `end`, even after a failure, so the error is
    // delivered only once.
    while (!d.finished) {
        if (d.drained) {
            // Whatever the converter still holds, then the end.
            const Step step = d.convert(nullptr, chunk, error);
            d.finished = true;
            if (step != Step::chunk) return step;
            if (d.cut(chunk) == Step::chunk && chunk.frameCount > 0) return Step::chunk;
            return Step::end;
        }
        const Step decoded = d.decodeFrame(error);
        if (decoded == Step::failed) {
            d.finished = true;
            return decoded;
        }
        // decodeFrame has just set drained, so the next turn of the loop flushes the converter.
        if (decoded == Step::end) continue;

        const AVFrame* frame = d.frame;
        // The converter was set up for one format, rate and channel count; a frame that differs
        // would be misread, so a change in mid-stream ends in an error.
        if (frame->format != d.inputFormat || frame->sample_rate != d.rate ||
            frame->ch_layout.nb_channels != d.channels) {
            av_frame_unref(d.frame);
            error = errorForCode(AVERROR_INPUT_CHANGED);
            d.finished = true;
            return Step::failed;
        }
        if (!d.positioned) {
            int64_t position = 0;
            d.nextFrame = d.positionOf(frame->best_effort_timestamp, position) ? position : 0;
            d.positioned = true;
        }
        const Step step = d.convert(frame, chunk, error);
        // The samples are already copied into the chunk, so the frame is released on success and
        // failure alike.
        av_frame_unref(d.frame);
        if (step == Step::failed) {
            d.finished = true;
            return step;
        }
        if (step != Step::chunk) continue;
        // Positions only grow, so the first chunk at or past the end finishes the stream without
        // decoding the rest.
        if (d.cut(chunk) == Step::end) {
            d.finished = true;
            return Step::end;
        }
        if (chunk.frameCount > 0) return Step::chunk;
    }
    return Step::end;
}

}  // namespace platform::media
