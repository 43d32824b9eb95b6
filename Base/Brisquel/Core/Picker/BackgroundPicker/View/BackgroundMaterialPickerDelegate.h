#pragma once
// What the picker tells its host, on the main thread, inside its handling of a tap or of a
// download's end: a download is about to start for a tapped material, and a material was
// chosen (with the local path of its file for a url material, none otherwise). The picker
// holds its delegate weakly.
#include <memory>
#include <optional>
#include <string>

#include "Core/Picker/BackgroundPicker/Model/BackgroundMaterialModel.h"

namespace brisquel {

class BackgroundMaterialPicker;

class BackgroundMaterialPickerDelegate {
public:
    virtual ~BackgroundMaterialPickerDelegate() = default;

    // Once per tap on a url material whose file is not on the device, right before its
    // download starts.
    virtual void backgroundMaterialPickerWillDownload(BackgroundMaterialPicker& picker,
                                                      const std::shared_ptr<BackgroundMaterialModel>& model) = 0;
    // At once for a material whose file is on the device or that needs none; after the
    // download for the last tapped url material. The material is always given.
    virtual void backgroundMaterialPickerDidSelect(BackgroundMaterialPicker& picker,
                                                   const std::shared_ptr<BackgroundMaterialModel>& model,
                                                   const std::optional<std::string>& localPath) = 0;
};

}  // namespace brisquel
