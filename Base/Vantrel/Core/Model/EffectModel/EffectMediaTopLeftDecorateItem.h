#pragma once
// One chip at the top left of an item: an image, a text, or both.
#include <memory>
#include <optional>
#include <string>

#include "Platform/UIKit/UIImage.h"

namespace vantrel {

struct EffectMediaTopLeftDecorateItem {
    EffectMediaTopLeftDecorateItem(std::shared_ptr<const platform::UIImage> image,
                                   std::optional<std::string> string)
        : image(std::move(image)), string(std::move(string)) {}

    std::shared_ptr<const platform::UIImage> image;
    std::optional<std::string> string;
};

}  // namespace vantrel
