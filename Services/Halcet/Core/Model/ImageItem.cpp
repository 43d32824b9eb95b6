/*
 * Carries a pair of file names between memory and a JSON object; the strings are stored exactly as
 * given, and both directions use the same keys.
 */
#include "Core/Model/ImageItem.h"

#include <utility>

namespace halcet {

ImageItem::ImageItem(std::string srcFile, std::string previewFile)
    : srcFile(std::move(srcFile)), previewFile(std::move(previewFile)) {}

ImageItem::ImageItem(const platform::JSONValue& decoder)
    : srcFile(decoder["srcFile"].stringValue()), previewFile(decoder["previewFile"].stringValue()) {}

void ImageItem::encodeTo(nlohmann::ordered_json& encoder) const {
    encoder["srcFile"] = srcFile;
    encoder["previewFile"] = previewFile;
}

}  // namespace halcet
