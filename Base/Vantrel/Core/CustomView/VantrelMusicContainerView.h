#pragma once
// The container of a music item: its waveform, name, duration and fades.
// For now it shows only what the base container draws.
#include <memory>
#include <string>

#include "Core/CustomView/VantrelBaseContainerView.h"
#include "Core/CustomView/VantrelBaseContainerViewInterface.h"

namespace vantrel {

class VantrelMusicContainerView : public VantrelBaseContainerView, public VantrelBaseContainerViewInterface {
public:
    static std::shared_ptr<VantrelMusicContainerView> make(platform::CGFloat perThumbWidth,
                                                           const platform::CMTime& perThumbDuration);
    using VantrelBaseContainerView::VantrelBaseContainerView;

    std::string className() const override { return "VantrelMusicContainerView"; }

    void didUpdateModel() override {}
};

}  // namespace vantrel
