#pragma once
// Images of the picker: the image assets of the library's resource bundle (none when the
// bundle or the asset is missing).
#include <memory>
#include <string>

#include "Platform/UIKit/UIImage.h"

namespace brisquel {

// The image asset `name` of the resource bundle, or none.
std::shared_ptr<const platform::UIImage> imageEmNamed(const std::string& name);

}  // namespace brisquel
