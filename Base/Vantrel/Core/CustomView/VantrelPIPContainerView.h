#pragma once
// The container of a picture-in-picture item: thumbnails of its video, image or GIF, its
// chips and masks.
// For now it shows only what the base container draws.
#include <memory>
#include <string>

#include "Core/CustomView/VantrelBaseContainerView.h"
#include "Core/CustomView/VantrelBaseContainerViewInterface.h"

namespace vantrel {

class VantrelPIPContainerView : public VantrelBaseContainerView, public VantrelBaseContainerViewInterface {
public:
    static std::shared_ptr<VantrelPIPContainerView> make(platform::CGFloat perThumbWidth,
                                                         const platform::CMTime& perThumbDuration);
    using VantrelBaseContainerView::VantrelBaseContainerView;

    std::string className() const override { return "VantrelPIPContainerView"; }

    void didUpdateModel() override {}
};

}  // namespace vantrel
