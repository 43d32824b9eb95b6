/*
 * Gives a table cell a background shape whose rounded corners depend on the row's place in its
 * section. The row index and row count select a position, the position selects a list of path
 * steps, and the steps are replayed into a path for a shape layer in a new background view.
 * Keeping the steps as comparable data separates the geometry from the drawing calls. The runtime
 * registration at the end unpacks and checks loosely typed arguments, then calls the same
 * function.
 */
#include "Core/Extension/UITableView/UITableViewRounded.h"

#include <cmath>

#include "Platform/CoreGraphics/CGColor.h"
#include "Platform/CoreGraphics/CGMutablePath.h"
#include "Platform/Foundation/ObjectRuntime.h"
#include "Platform/QuartzCore/CAShapeLayer.h"
#include "Platform/UIKit/UIView.h"

namespace dorrik {

using platform::CGFloat;
using platform::CGPoint;
using platform::CGRect;
using platform::IndexPath;
using platform::NSError;
using platform::ObjectRuntime;
using platform::Result;
using platform::RuntimeKind;
using platform::RuntimeValue;
using platform::UIColor;
using platform::UITableView;
using platform::UITableViewCell;

namespace detail {

SectionRowPosition sectionRowPosition(int64_t row, int64_t rowCount) {
    // This test comes first because the single row of a section is also its first and its last,
    // and would otherwise get only its top corners rounded.
    if (rowCount == 1) return SectionRowPosition::only;
    if (row == 0) return SectionRowPosition::first;
    // With five rows, row 4 is the last and rows 1 to 3 fall through to the middle.
    if (row == rowCount - 1) return SectionRowPosition::last;
    return SectionRowPosition::middle;
}

std::vector<SectionPathOperation> sectionPathOperations(const CGRect& rect, CGFloat radius,
                                                        SectionRowPosition position) {
    using Kind = SectionPathOperation::Kind;
    // A null rectangle has no usable corners; the empty list turns into an empty path.
    if (rect.isNull()) return {};
    const CGFloat minX = rect.minX(), minY = rect.minY(), maxX = rect.maxX(), maxY = rect.maxY();
    const CGFloat midX = rect.midX(), midY = rect.midY();
    auto moveTo = [](CGPoint p) { return SectionPathOperation{Kind::moveTo, p, {}, 0, {}}; };
    auto lineTo = [](CGPoint p) { return SectionPathOperation{Kind::addLineTo, p, {}, 0, {}}; };
    // An arc step draws a straight line from the current point to where the curve begins, then the
    // curve touching both sides of the corner. The sides therefore need no line steps of their
    // own, and `towards` only sets a direction, for which the middle of the next side is enough.
    auto arc = [radius](CGPoint corner, CGPoint towards) {
        return SectionPathOperation{Kind::addArcTangent, corner, towards, radius, {}};
    };
    switch (position) {
    case SectionRowPosition::only:
        // The path starts and ends at the bottom left corner point, yet that corner stays round.
        // In a 100 by 44 rectangle with radius 10 the last arc ends at (0, 34); the line down to
        // (0, 44) retraces the start of the first upward line and encloses no area.
        return {moveTo({minX, maxY}),
                arc({minX, minY}, {midX, minY}),
                arc({maxX, minY}, {maxX, midY}),
                arc({maxX, maxY}, {midX, maxY}),
                arc({minX, maxY}, {minX, midY}),
                lineTo({minX, maxY})};
    case SectionRowPosition::first:
        // The bottom side is left open because filling closes a path implicitly. Both lower
        // corners stay square and meet the next row without a notch.
        return {moveTo({minX, maxY}), arc({minX, minY}, {midX, minY}), arc({maxX, minY}, {maxX, midY}),
                lineTo({maxX, maxY})};
    case SectionRowPosition::last:
        // The first row's path mirrored: it runs down from the top left and leaves the top side
        // open.
        return {moveTo({minX, minY}), arc({minX, maxY}, {midX, maxY}), arc({maxX, maxY}, {maxX, midY}),
                lineTo({maxX, minY})};
    case SectionRowPosition::middle:
        return {SectionPathOperation{Kind::addRect, {}, {}, 0, rect}};
    }
    return {};
}

platform::CGPath sectionPath(const std::vector<SectionPathOperation>& operations) {
    using Kind = SectionPathOperation::Kind;
    platform::CGMutablePath path;
    // Order matters, as each arc or line continues from the point where the previous step ended.
    for (const auto& step : operations) {
        switch (step.kind) {
        case Kind::moveTo: path.moveTo(step.point); break;
        case Kind::addArcTangent: path.addArcTangent1End(step.point, step.point2, step.radius); break;
        case Kind::addLineTo: path.addLineTo(step.point); break;
        case Kind::addRect: path.addRect(step.rect); break;
        }
    }
    return path;
}

}  // namespace detail

void shearTableViewSection(const std::shared_ptr<UITableView>& tableView, const std::shared_ptr<UITableViewCell>& cell,
                           const IndexPath& indexPath, std::shared_ptr<const UIColor> fillColor, CGFloat cornerRadius,
                           CGFloat width) {
    if (!cell) return;
    // The background view lies behind the content view, so an opaque colour on either would hide
    // or tint the shape.
    cell->setBackgroundColor(UIColor::clear());
    cell->contentView()->setBackgroundColor(UIColor::clear());

    // Twice the width beyond the cell's width leaves no rectangle: nothing is drawn then.
    const CGRect shapeRect = std::isfinite(width) ? cell->bounds().insetBy(width, 0) : platform::CGRectNull;
    const CGFloat radius = std::isfinite(cornerRadius) && cornerRadius > 0 ? cornerRadius : 0;
    // The row count and the bounds are read once per call. After rows are added or removed, or the
    // cell is resized, the old shape stays until this runs again.
    const int64_t rowCount = tableView ? tableView->numberOfRowsInSection(indexPath.section) : 0;
    const auto position = detail::sectionRowPosition(indexPath.item, rowCount);

    auto shape = platform::CAShapeLayer::make();
    shape->path = detail::sectionPath(detail::sectionPathOperations(shapeRect, radius, position));
    shape->fillColor = fillColor ? std::optional<platform::CGColor>(fillColor->cgColor()) : std::nullopt;
    shape->strokeColor = UIColor::clear()->cgColor();
    shape->fillRule = platform::CAShapeLayerFillRule::nonZero;

    // The view needs a finite frame, so a null rectangle is replaced with a zero one.
    auto background = platform::UIView::make(shapeRect.isNull() ? platform::CGRectZero : shapeRect);
    background->setBackgroundColor(UIColor::clear());
    background->layer()->insertSublayerAt(shape, 0);
    cell->setBackgroundView(background);
}

namespace {

NSError argumentError(int argument, const std::string& what) {
    return NSError(platform::ObjectRuntimeErrorDomain, platform::ObjectRuntimeErrorWrongArgumentKind,
                   "-[UITableView shearTableViewSection:IndexPath:fillColor:cornerRadius:width:]: argument " +
                       std::to_string(argument) + " is not " + what);
}

// [section, row] as two integers.
std::optional<IndexPath> indexPathArgument(const RuntimeValue& value) {
    const auto* items = value.arrayPointer();
    if (!items || items->size() != 2) return std::nullopt;
    auto section = (*items)[0].intValue();
    auto row = (*items)[1].intValue();
    // This tests presence, not value, so section 0 and row 0 are accepted.
    if (!section || !row) return std::nullopt;
    return IndexPath{*section, *row};
}

}  // namespace

void registerUITableViewRoundedCategory(ObjectRuntime& runtime) {
    runtime.registerInstanceMethodOf<UITableView>(
        "UITableView", "shearTableViewSection:IndexPath:fillColor:cornerRadius:width:",
        {platform::nullable(RuntimeKind::object), RuntimeKind::array, platform::nullable(RuntimeKind::object),
         RuntimeKind::real, RuntimeKind::real},
        [](const std::shared_ptr<UITableView>& tableView,
           const ObjectRuntime::Arguments& arguments) -> Result<RuntimeValue> {
            auto cell = arguments[0].objectAs<UITableViewCell>();
            // The cast gives null both for a null argument and for a wrong type; isNull tells them
            // apart, so only the second is an error.
            if (!arguments[0].isNull() && !cell) return argumentError(1, "a UITableViewCell");
            auto indexPath = indexPathArgument(arguments[1]);
            if (!indexPath) return argumentError(2, "an index path [section, row] of two integers");
            std::shared_ptr<const UIColor> fill = arguments[2].objectAs<UIColor>();
            if (!arguments[2].isNull() && !fill) return argumentError(3, "a UIColor");
            // The two numbers are dereferenced without a test, relying on the non-nullable real
            // kinds declared above. Change those kinds and this line together.
            shearTableViewSection(tableView, cell, *indexPath, std::move(fill), *arguments[3].doubleValue(),
                                  *arguments[4].doubleValue());
            return RuntimeValue();
        },
        "Rounded");
}

}  // namespace dorrik
