#pragma once
// Rounded backgrounds for the cells of grouped table sections: each cell of a section gets
// a filled shape inset from the table's sides, with the top corners of the section's first
// row and the bottom corners of its last row rounded, so the section reads as one card.
#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/CoreGraphics/CGPath.h"
#include "Platform/UIKit/IndexPath.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UITableView.h"
#include "Platform/UIKit/UITableViewCell.h"

namespace platform {
class ObjectRuntime;
}

namespace dorrik {

// Clears the cell's and its content view's backgrounds and gives the cell a new clear
// background view holding, as its lowest sublayer, a shape layer that fills (non-zero rule,
// clear stroke, nothing masked) the cell's bounds inset by `width` on the left and right:
// all four corners rounded by `cornerRadius` when the section has one row, the top ones for
// its first row, the bottom ones for its last row, none for the rows between. The row count
// comes from `tableView` (none counts as zero rows, so row 0 counts as the first).
// A negative or non-finite radius counts as 0; when twice the width exceeds the cell's width
// (or the width is not finite) the path is empty and nothing is drawn. A null fill colour
// fills nothing; a null cell changes nothing. Main thread; call it whenever a cell is
// configured, as it replaces the background view each time.
void shearTableViewSection(const std::shared_ptr<platform::UITableView>& tableView,
                           const std::shared_ptr<platform::UITableViewCell>& cell,
                           const platform::IndexPath& indexPath, std::shared_ptr<const platform::UIColor> fillColor,
                           platform::CGFloat cornerRadius, platform::CGFloat width);

// Registers "shearTableViewSection:IndexPath:fillColor:cornerRadius:width:" as an instance
// method of "UITableView(Rounded)": the receiver is the table view; the arguments are the
// cell (an object, or null), the index path as an array of two integers [section, row],
// the fill colour (an object, or null) and the radius and width (numbers).
void registerUITableViewRoundedCategory(platform::ObjectRuntime& runtime);

namespace detail {

enum class SectionRowPosition { only, first, last, middle };

// Checked in this order: the only row, the first row, the last row, any other row.
SectionRowPosition sectionRowPosition(int64_t row, int64_t rowCount);

// One step of building the shape's path.
struct SectionPathOperation {
    enum class Kind { moveTo, addArcTangent, addLineTo, addRect };
    Kind kind = Kind::moveTo;
    platform::CGPoint point;     // moveTo, addLineTo; the first tangent end of an arc
    platform::CGPoint point2;    // the second tangent end of an arc
    platform::CGFloat radius = 0;
    platform::CGRect rect;       // addRect
    bool operator==(const SectionPathOperation&) const = default;
};

// The steps for a shape rectangle (none for a null one) and a radius already made valid.
std::vector<SectionPathOperation> sectionPathOperations(const platform::CGRect& rect, platform::CGFloat radius,
                                                        SectionRowPosition position);
platform::CGPath sectionPath(const std::vector<SectionPathOperation>& operations);

}  // namespace detail

}  // namespace dorrik
