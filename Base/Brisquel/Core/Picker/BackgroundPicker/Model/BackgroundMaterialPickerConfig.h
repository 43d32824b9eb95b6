#pragma once
// What a picker shows: its groups in display order (group i is section i). The picker view
// and its view model share one object, so a change through either is seen by both.
#include <memory>
#include <vector>

#include "Core/Picker/BackgroundPicker/Model/BackgroundMaterialGroupModel.h"
#include "Platform/Foundation/NSObject.h"

namespace brisquel {

class BackgroundMaterialPickerConfig : public platform::NSObject {
public:
    static std::shared_ptr<BackgroundMaterialPickerConfig> make(
        std::vector<std::shared_ptr<BackgroundMaterialGroupModel>> groups = {});
    explicit BackgroundMaterialPickerConfig(std::vector<std::shared_ptr<BackgroundMaterialGroupModel>> groups);

    std::string className() const override { return "BackgroundMaterialPickerConfig"; }

    std::vector<std::shared_ptr<BackgroundMaterialGroupModel>> groups;
};

}  // namespace brisquel
