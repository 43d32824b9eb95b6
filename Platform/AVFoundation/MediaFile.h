#pragma once
// A media file opened for demuxing, with the rules every asset follows: local files only
// (the path is handed over with a "file:" prefix and only the "file" protocol is allowed),
// and no playlist or list formats that would open further files. Also reads what an asset
// tells about its file: the tracks and the duration. Internal to the AVFoundation stand-in.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/CoreGraphics/CGAffineTransform.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/CoreMedia/CMTime.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/Result.h"

struct AVFormatContext;
struct AVIOContext;
struct AVStream;

namespace platform::media {

// Video frames and pictures larger than this are refused before anything is allocated.
inline constexpr int kMaxVideoSide = 16384;
inline constexpr int64_t kMaxVideoPixels = int64_t{1} << 26;
bool isAcceptableVideoSize(int64_t width, int64_t height);

// The AVFoundation error for an FFmpeg return code: the code and its av_strerror text.
NSError errorForCode(int code);

// What one stream of the file is.
struct TrackInfo {
    int streamIndex = 0;
    std::string mediaType;      // "vide", "soun" or another four-letter kind
    std::string codecName;
    CGSize naturalSize;         // video: coded size with the sample aspect ratio applied
    CGAffineTransform preferredTransform;  // from the display matrix; identity without one
    bool hasDisplayMatrix = false;
    std::array<int32_t, 9> displayMatrix{};
    int sampleRate = 0;
    int channelCount = 0;
    uint32_t fourCharCode = 0;  // the codec's tag, first character in the high byte
};

struct FileInfo {
    CMTime duration = CMTime::invalid();
    std::vector<TrackInfo> tracks;
};

class MediaFile {
public:
    ~MediaFile();
    MediaFile(const MediaFile&) = delete;
    MediaFile& operator=(const MediaFile&) = delete;

    // Opens and probes the file at a local path.
    static Result<std::unique_ptr<MediaFile>> open(const std::string& path);
    // How many opens were attempted in this process (tests check that assets open once).
    static int64_t openCount();

    AVFormatContext* context() const { return context_; }

    // Tracks and duration. With `precise`, a duration that is missing or only estimated
    // from the bit rate is found by reading every packet.
    FileInfo info(bool precise);

    // Media time zero of a stream, in its time base: its first presentation time.
    static int64_t originOf(const AVStream* stream);

private:
    MediaFile() = default;
    AVFormatContext* context_ = nullptr;
    AVIOContext* io_ = nullptr;
};

}  // namespace platform::media
