#pragma once
// One track of an asset: its media kind, picture size and orientation, and what its
// samples are. Immutable once the asset has read its file.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/CoreGraphics/CGAffineTransform.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/CoreMedia/CMFormatDescription.h"
#include "Platform/Foundation/NSObject.h"

namespace platform {

inline constexpr const char* AVMediaTypeVideo = "vide";
inline constexpr const char* AVMediaTypeAudio = "soun";

class AVAssetTrack : public NSObject {
public:
    AVAssetTrack(int32_t trackID, std::string mediaType, CGSize naturalSize, CGAffineTransform preferredTransform,
                 std::vector<CMFormatDescriptionRef> formatDescriptions)
        : trackID_(trackID), mediaType_(std::move(mediaType)), naturalSize_(naturalSize),
          preferredTransform_(preferredTransform), formatDescriptions_(std::move(formatDescriptions)) {}

    std::string className() const override { return "AVAssetTrack"; }

    // 1 for the file's first stream, and so on.
    int32_t trackID() const { return trackID_; }
    // AVMediaTypeVideo, AVMediaTypeAudio or another four-letter kind.
    const std::string& mediaType() const { return mediaType_; }
    // Video: the coded size with the sample aspect ratio applied, not turned; zero otherwise.
    CGSize naturalSize() const { return naturalSize_; }
    // The display matrix as a transform; identity without one.
    CGAffineTransform preferredTransform() const { return preferredTransform_; }
    const std::vector<CMFormatDescriptionRef>& formatDescriptions() const { return formatDescriptions_; }

private:
    const int32_t trackID_;
    const std::string mediaType_;
    const CGSize naturalSize_;
    const CGAffineTransform preferredTransform_;
    const std::vector<CMFormatDescriptionRef> formatDescriptions_;
};

}  // namespace platform
