/*
 * Builds animation records through the shared object factory; nothing here runs them.
 */
#include "Platform/QuartzCore/CABasicAnimation.h"

namespace platform {

std::shared_ptr<CABasicAnimation> CABasicAnimation::make(const std::string& keyPath) {
    return platform::make<CABasicAnimation>(keyPath);
}

}  // namespace platform
