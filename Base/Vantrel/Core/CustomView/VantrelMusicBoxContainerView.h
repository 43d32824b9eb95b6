#pragma once
// The container of a music box: its name and the lines of the music it groups.
// For now it shows only what the base container draws.
#include <memory>
#include <string>

#include "Core/CustomView/VantrelBaseContainerView.h"
#include "Core/CustomView/VantrelBaseContainerViewInterface.h"

namespace vantrel {

class VantrelMusicBoxContainerView : public VantrelBaseContainerView, public VantrelBaseContainerViewInterface {
public:
    static std::shared_ptr<VantrelMusicBoxContainerView> make(platform::CGFloat perThumbWidth,
                                                              const platform::CMTime& perThumbDuration);
    using VantrelBaseContainerView::VantrelBaseContainerView;

    std::string className() const override { return "VantrelMusicBoxContainerView"; }

    void didUpdateModel() override {}
};

}  // namespace vantrel
