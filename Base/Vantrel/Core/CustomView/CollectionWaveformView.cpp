/*
 * Draws the time spans of music items as horizontal strokes. An update stores the items and the
 * scale and marks the layer for display; the drawing pass then merges the spans, builds one path
 * from them and hands it to a shape layer kept between passes. Merging needs the spans sorted by
 * start, because each is compared with just the last merged one.
 */
#include "Core/CustomView/CollectionWaveformView.h"

#include <algorithm>
#include <cmath>

#include "Core/Extension/UIColorExtension.h"
#include "Platform/CoreGraphics/CGMutablePath.h"
#include "Platform/UIKit/UIScreen.h"

namespace vantrel {

using platform::CGFloat;
using platform::CGPoint;

std::shared_ptr<CollectionWaveformView> CollectionWaveformView::make(const platform::CGRect& frame) {
    return platform::make<CollectionWaveformView>(frame);
}

CollectionWaveformView::CollectionWaveformView(const platform::CGRect& frame)
    : UIView(frame), color(rgba(156, 215, 118, 1)) {}

std::vector<CollectionWaveformView::Segment> CollectionWaveformView::mergeOverlappingSegments(
    const std::vector<std::shared_ptr<VantrelMusicModel>>& models) const {
    const CGFloat pps = perSecondScreenWidth;
    std::vector<Segment> pairs;
    if (!(std::isfinite(pps) && pps > 0)) return pairs;
    pairs.reserve(models.size());
    for (const auto& model : models) {
        if (!model) continue;
        // From the timeline's start, not from the box's.
        const Segment segment{pps * model->startTime.seconds(), pps * model->duration.seconds()};
        // A NaN start compares false with everything, which would break the ordering the sort
        // relies on.
        if (std::isfinite(segment.x) && std::isfinite(segment.width)) pairs.push_back(segment);
    }
    std::stable_sort(pairs.begin(), pairs.end(), [](const Segment& a, const Segment& b) { return a.x < b.x; });

    std::vector<Segment> merged;
    for (const auto& pair : pairs) {
        if (merged.empty()) {
            merged.push_back(pair);
            continue;
        }
        Segment& last = merged.back();
        const CGFloat end = last.x + last.width;
        if (end < pair.x) {
            merged.push_back(pair);
        } else {
            // The larger end wins, so a span lying inside the last one does not shorten it. At 10
            // points per second, items at 0 s for 2 s and 1 s for 3 s give {0, 20} and {10, 30},
            // which merge to {0, 40}; an item starting at 4 s touches that end and extends it.
            last.width = std::max(pair.x + pair.width, end) - last.x;
        }
    }
    return merged;
}

void CollectionWaveformView::updateWaveformModels(std::optional<std::vector<std::shared_ptr<VantrelMusicModel>>> models,
                                                  CGFloat perSecondWidth) {
    musicModels = std::move(models);
    perSecondScreenWidth = perSecondWidth;
    layer()->setNeedsDisplay();
}

void CollectionWaveformView::drawIn(platform::CALayer& layer, platform::CGContext&) {
    auto shape = drawingLayer_ ? drawingLayer_ : platform::CAShapeLayer::make();
    shape->setContentsScale(platform::UIScreen::main()->scale());
    // No items: whatever was drawn before stays.
    if (!musicModels) return;

    const CGFloat y = bounds().height() / 2 - lineWidth / 2;
    const CGFloat width = bounds().width();
    platform::CGMutablePath path;
    for (const auto& segment : mergeOverlappingSegments(*musicModels)) {
        // Skips lines that start beyond the right edge; one that starts inside and runs past it is
        // added at full length.
        if (width < segment.x) continue;
        path.moveTo(CGPoint{segment.x, y});
        path.addLineTo(CGPoint{segment.x + segment.width, y});
    }
    shape->path = path;
    shape->lineWidth = lineWidth;
    shape->lineCap = platform::CAShapeLayerLineCap::round;
    shape->fillColor = platform::UIColor::clear()->cgColor();
    shape->strokeColor = color ? std::optional<platform::CGColor>(color->cgColor()) : std::nullopt;
    // The layer is attached on the first drawing with items; later passes change it in place, so
    // sublayers do not pile up.
    if (!drawingLayer_) {
        drawingLayer_ = shape;
        layer.addSublayer(shape);
    }
}

}  // namespace vantrel
