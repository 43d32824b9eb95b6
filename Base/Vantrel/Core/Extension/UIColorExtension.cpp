/*
 * Scales red, green and blue without clamping them here: 255 becomes 1 and 51 becomes 0.2.
 */
#include "Core/Extension/UIColorExtension.h"

namespace vantrel {

std::shared_ptr<const platform::UIColor> rgba(platform::CGFloat red, platform::CGFloat green,
                                              platform::CGFloat blue, platform::CGFloat alpha) {
    return platform::UIColor::make(red / 255.0, green / 255.0, blue / 255.0, alpha);
}

}  // namespace vantrel
