/*
 * Builds default formats; the empty braces run the constructor, so each call reads the screen's
 * scale afresh.
 */
#include "Platform/UIKit/UIGraphicsImageRendererFormat.h"

#include "Platform/UIKit/UIScreen.h"

namespace platform {

UIGraphicsImageRendererFormat::UIGraphicsImageRendererFormat() : scale(UIScreen::main()->scale()) {}

UIGraphicsImageRendererFormat UIGraphicsImageRendererFormat::default_() { return {}; }

}  // namespace platform
