/*
 * Opens the nested bundles one after the other and stops with null at the first that is missing.
 */
#include "Core/Extension/UIImageExtension.h"

#include "Platform/Foundation/Bundle.h"

namespace vantrel {

std::shared_ptr<const platform::UIImage> imageNamed(const std::string& name) {
    auto library = platform::Bundle::forLibrary("Vantrel");
    if (!library) return nullptr;
    auto resourcePath = library->pathForResource("VantrelAssets", "bundle");
    if (!resourcePath) return nullptr;
    auto assets = platform::Bundle::make(*resourcePath);
    if (!assets) return nullptr;
    return platform::UIImage::makeNamed(name, assets);
}

std::shared_ptr<const platform::UIImage> imageNamedInLibraryOrMainBundle(const std::string& name) {
    // A null leads to the fallback whether a bundle or just the image is missing; the second
    // lookup may come back null as well.
    if (auto image = imageNamed(name)) return image;
    return platform::UIImage::makeNamed(name, nullptr);
}

}  // namespace vantrel
