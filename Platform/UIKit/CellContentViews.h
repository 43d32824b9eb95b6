#pragma once
// The content view and optional background view a cell keeps at its bounds; shared by the
// table-view row and the collection-view cell.
#include <memory>

#include "Platform/UIKit/UIView.h"

namespace platform {

class CellContentViews {
public:
    // Makes the content view at the cell's bounds and adds it to the cell.
    void install(UIView& cell);
    // Replaces the background view, placed behind every other subview of the cell.
    void setBackgroundView(UIView& cell, std::shared_ptr<UIView> view);
    // Sets both views' frames to the cell's bounds where they differ.
    void fitToBounds(const UIView& cell);

    const std::shared_ptr<UIView>& contentView() const { return contentView_; }
    const std::shared_ptr<UIView>& backgroundView() const { return backgroundView_; }

private:
    std::shared_ptr<UIView> contentView_;
    std::shared_ptr<UIView> backgroundView_;
};

}  // namespace platform
