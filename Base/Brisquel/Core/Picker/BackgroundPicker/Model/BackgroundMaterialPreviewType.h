#pragma once
// What a material's tile shows: an image from a network URL, an image file on the device,
// or an image object the host hands over (none shows no image).
#include <memory>
#include <string>
#include <utility>

#include "Platform/UIKit/UIImage.h"

namespace brisquel {

class BackgroundMaterialPreviewType {
public:
    enum class Kind { url, localPath, image };

    // An absolute "http://" or "https://" URL, or a path under the global base URL.
    static BackgroundMaterialPreviewType url(std::string text) {
        return BackgroundMaterialPreviewType(Kind::url, std::move(text), nullptr);
    }
    static BackgroundMaterialPreviewType localPath(std::string path) {
        return BackgroundMaterialPreviewType(Kind::localPath, std::move(path), nullptr);
    }
    static BackgroundMaterialPreviewType image(std::shared_ptr<const platform::UIImage> picture) {
        return BackgroundMaterialPreviewType(Kind::image, {}, std::move(picture));
    }

    Kind kind() const { return kind_; }
    // The URL text or the file path ("" for `image`).
    const std::string& text() const { return text_; }
    // The image object of `image` (null otherwise, or when the host gave none).
    const std::shared_ptr<const platform::UIImage>& picture() const { return picture_; }

private:
    BackgroundMaterialPreviewType(Kind kind, std::string text, std::shared_ptr<const platform::UIImage> picture)
        : kind_(kind), text_(std::move(text)), picture_(std::move(picture)) {}

    Kind kind_;
    std::string text_;
    std::shared_ptr<const platform::UIImage> picture_;
};

}  // namespace brisquel
