#pragma once
// The lines of a music box: one horizontal line for every stretch of the timeline its music
// items cover, overlapping or touching items merged into one line. Drawn on one reused
// shape layer in the view's display pass. Main thread only.
#include <memory>
#include <optional>
#include <vector>

#include "Core/Model/EffectModel/VantrelMusicModel.h"
#include "Platform/QuartzCore/CAShapeLayer.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIView.h"

namespace vantrel {

class CollectionWaveformView : public platform::UIView {
public:
    // One merged line, in points from the timeline's start.
    struct Segment {
        platform::CGFloat x = 0;
        platform::CGFloat width = 0;
        bool operator==(const Segment&) const = default;
    };

    static std::shared_ptr<CollectionWaveformView> make(const platform::CGRect& frame = platform::CGRectZero);
    explicit CollectionWaveformView(const platform::CGRect& frame = platform::CGRectZero);

    std::string className() const override { return "CollectionWaveformView"; }

    std::optional<std::vector<std::shared_ptr<VantrelMusicModel>>> musicModels;
    platform::CGFloat perSecondScreenWidth = 0;
    std::shared_ptr<const platform::UIColor> color;  // rgba(156, 215, 118, 1)
    platform::CGFloat lineWidth = 2;

    // The items' spans at perSecondScreenWidth, sorted by x (stably) and merged where they
    // overlap or touch. Items whose span is not a finite number of points are left out.
    std::vector<Segment> mergeOverlappingSegments(const std::vector<std::shared_ptr<VantrelMusicModel>>& models) const;
    // Stores both and asks for a redraw.
    void updateWaveformModels(std::optional<std::vector<std::shared_ptr<VantrelMusicModel>>> models,
                              platform::CGFloat perSecondWidth);

    // Without items the previous lines stay; an empty list, or a scale that is not a
    // positive number, leaves an empty path.
    void drawIn(platform::CALayer& layer, platform::CGContext& ctx) override;

    // For tests: the shape layer (null before the first drawing with items).
    const std::shared_ptr<platform::CAShapeLayer>& drawingLayerForTesting() const { return drawingLayer_; }

private:
    std::shared_ptr<platform::CAShapeLayer> drawingLayer_;
};

}  // namespace vantrel
