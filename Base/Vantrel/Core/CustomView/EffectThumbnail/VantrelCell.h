#pragma once
// One tile of a thumbnail strip: a plain view showing one thumbnail, scaled to fill and
// cropped, one device pixel wider than the tile on each side against seams.
//
// A tile remembers its latest request (the boxed time and a generation number) and takes
// an image only for that request and only while it is shown, so a late or stale image
// never lands on a tile that has moved on.
#include <cstdint>
#include <memory>
#include <optional>

#include "Platform/Foundation/NSValue.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UIView.h"

namespace vantrel {

class VantrelCell : public platform::UIView {
public:
    static std::shared_ptr<VantrelCell> make(const platform::CGRect& frame = platform::CGRectZero);
    explicit VantrelCell(const platform::CGRect& frame);
    void didCreate() override;

    std::string className() const override { return "VantrelCell"; }

    std::shared_ptr<platform::UIImageView> thumbnailView;
    int64_t thumbnailIndex = 0;
    platform::CGSize thumbnailSize;

    // Image view frame (−p, 0, width + 2p, height) with p one device pixel; aspect fill,
    // clipped; added as the tile's subview.
    void setupThumbnailView();

    // The latest request: its time and number, and whether the tile is shown.
    std::optional<platform::NSValue> requestedTime;
    uint64_t requestGeneration = 0;
    bool isShowingThumbnail = false;
};

}  // namespace vantrel
