#pragma once
// One group of materials, shown as one section of the picker.
#include <memory>
#include <string>
#include <vector>

#include "Core/Picker/BackgroundPicker/Model/BackgroundMaterialModel.h"
#include "Platform/Foundation/NSObject.h"

namespace brisquel {

class BackgroundMaterialGroupModel : public platform::NSObject {
public:
    static std::shared_ptr<BackgroundMaterialGroupModel> make(
        std::string name, std::vector<std::shared_ptr<BackgroundMaterialModel>> models);
    BackgroundMaterialGroupModel(std::string name, std::vector<std::shared_ptr<BackgroundMaterialModel>> models);

    std::string className() const override { return "BackgroundMaterialGroupModel"; }

    // Carried for the host; the picker does not show it.
    const std::string name;
    // The group's materials in display order.
    std::vector<std::shared_ptr<BackgroundMaterialModel>> models;
};

}  // namespace brisquel
