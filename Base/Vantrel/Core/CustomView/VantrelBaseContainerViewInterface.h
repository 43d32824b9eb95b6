#pragma once
// How the editor view tells a kind's container that its item or the timeline's scroll
// position changed. The kind containers adopt it; the base container does not.
#include "Platform/CoreGraphics/CGGeometry.h"

namespace vantrel {

class VantrelBaseContainerViewInterface {
public:
    virtual ~VantrelBaseContainerViewInterface() = default;

    // The item's times were changed in place while the container keeps showing it.
    virtual void didUpdateModel() = 0;
    // The timeline scrolled to `offset` (the collection view's content offset).
    virtual void updateContentOffset(const platform::CGPoint& offset) { (void)offset; }
};

}  // namespace vantrel
