#pragma once
// The text attributes that measuring and drawing read: the font (null: the system font of
// 12 points) and the foreground colour (null: black).
#include <memory>

namespace platform {

class UIColor;
class UIFont;

struct NSStringAttributes {
    std::shared_ptr<const UIFont> font;
    std::shared_ptr<const UIColor> foregroundColor;
};

}  // namespace platform
