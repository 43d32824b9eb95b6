#pragma once
// A group item standing for several music items: a title, an empty state and the items.
// Created neither draggable nor highlightable; its rules are the media item's.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/Model/EffectModel/VantrelMediaModel.h"
#include "Core/Model/EffectModel/VantrelMusicModel.h"

namespace vantrel {

class VantrelMusicBoxModel : public VantrelMediaModel {
public:
    static std::shared_ptr<VantrelMusicBoxModel> make();
    VantrelMusicBoxModel();

    std::string className() const override { return "VantrelMusicBoxModel"; }

    // emptytitle while the box is empty, normalTitle otherwise.
    const std::string& title() const { return isMusicEmety ? emptytitle : normalTitle; }

    bool isMusicEmety = true;
    std::string normalTitle;
    std::string emptytitle;
    std::optional<std::vector<std::shared_ptr<VantrelMusicModel>>> musicModels;

protected:
    // A copy carries the base and media fields; the box's own fields start at their defaults.
    std::shared_ptr<VantrelBaseModel> newInstance() const override;
    bool isOfReceiverClass(const VantrelBaseModel& model) const override;
};

}  // namespace vantrel
