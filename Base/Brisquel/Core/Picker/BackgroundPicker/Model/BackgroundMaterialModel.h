#pragma once
// One material the host offers: how its tile is previewed and where its file comes from.
// Compared by identity only: two materials with equal contents are two tiles.
#include <memory>
#include <string>

#include "Core/Picker/BackgroundPicker/Model/BackgroundMaterialPreviewType.h"
#include "Core/Picker/BackgroundPicker/Model/BackgroundMaterialSrcType.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/UIKit/IndexPath.h"
#include "Platform/UIKit/UIImage.h"

namespace brisquel {

class BackgroundMaterialModel : public platform::NSObject {
public:
    static std::shared_ptr<BackgroundMaterialModel> make(std::string groupName, BackgroundMaterialPreviewType preview,
                                                         BackgroundMaterialSrcType materialSrc);
    BackgroundMaterialModel(std::string groupName, BackgroundMaterialPreviewType preview,
                            BackgroundMaterialSrcType materialSrc);

    std::string className() const override { return "BackgroundMaterialModel"; }

    // Carried for the host; the picker does not read it.
    const std::string groupName;
    BackgroundMaterialPreviewType preview;
    BackgroundMaterialSrcType materialSrc;
    // Drawn while the tile is highlighted; null means the library's check mark.
    std::shared_ptr<const platform::UIImage> selectedIcon;
    // Drawn in the middle of the tile, below the preview.
    std::shared_ptr<const platform::UIImage> centerIcon;
    // Where the tile of this material was last shown (written by the picker).
    platform::IndexPath location{0, 0};
};

}  // namespace brisquel
