#pragma once
// The collection-view cell of one timeline item. It makes the container of the item's kind
// on its first configuration and keeps it for its whole life, only reconfiguring it later;
// the editor view registers the cell once per kind, so a reused cell always gets an item
// of the kind its container was made for. Main thread only.
#include <memory>
#include <string>

#include "Core/CustomView/VantrelBaseContainerView.h"
#include "Core/CustomView/VantrelBaseContainerViewDataSource.h"
#include "Core/Model/EffectModel/VantrelBaseModel.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/UIKit/UICollectionViewCell.h"

namespace vantrel {

class VantrelViewEffectCell : public platform::UICollectionViewCell {
public:
    static std::shared_ptr<VantrelViewEffectCell> make(const platform::CGRect& frame = platform::CGRectZero);
    explicit VantrelViewEffectCell(const platform::CGRect& frame = platform::CGRectZero);

    std::string className() const override { return "VantrelViewEffectCell"; }

    // Made by the first configuration, then kept; it fills the content view.
    std::shared_ptr<VantrelBaseContainerView> containerView;
    bool isShowHighlightView = false;

    // Reads the editor's scale from `dataSource` when it also implements
    // VantrelTimelineScaleSource (a zero scale otherwise). The first call makes the
    // container of the item's kind with that scale and `dataSource`, configures it and pins
    // it into the content view; later calls hand the existing container the scale (as a
    // cell configuration), then the item. The highlight is not touched.
    void configModel(const std::shared_ptr<VantrelBaseModel>& model,
                     const std::shared_ptr<VantrelBaseContainerViewDataSource>& dataSource);
    // The platform's preparation, then shown, not highlighted (cell and container) and
    // fully opaque (cell and content view).
    void prepareForReuse() override;
};

}  // namespace vantrel
