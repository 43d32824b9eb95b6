#pragma once
// Images of the library's own resource bundle ("VantrelAssets.bundle" inside the Vantrel
// library bundle), looked up anew on every call.
#include <memory>
#include <string>

#include "Platform/UIKit/UIImage.h"

namespace vantrel {

// The image `name` of "VantrelAssets.bundle"; null when the library bundle or the resource
// bundle is missing or cannot be opened, or holds no such image.
std::shared_ptr<const platform::UIImage> imageNamed(const std::string& name);

// imageNamed(name), else the image of that name in the application's main bundle.
std::shared_ptr<const platform::UIImage> imageNamedInLibraryOrMainBundle(const std::string& name);

}  // namespace vantrel
