#pragma once
// An asset of the media at a URL.
#include <memory>
#include <string>

#include "Platform/AVFoundation/AVAsset.h"
#include "Platform/Foundation/URL.h"

namespace platform {

class AVURLAsset : public AVAsset {
public:
    static std::shared_ptr<AVURLAsset> make(const URL& url);
    explicit AVURLAsset(URL url) : url_(std::move(url)) {}

    std::string className() const override { return "AVURLAsset"; }

    const URL& url() const { return url_; }

private:
    URL url_;
};

}  // namespace platform
