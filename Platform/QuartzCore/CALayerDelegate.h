#pragma once
// What a layer asks of its delegate (a view is the delegate of its own layer): the drawing
// of the layer's content when it is displayed.
namespace platform {

class CALayer;
class CGContext;

class CALayerDelegate {
public:
    virtual ~CALayerDelegate() = default;
    // Paints the layer's content into `ctx`, a bitmap of the layer's bounds at its contents
    // scale with the bounds' origin at the context's origin. May change the layer tree.
    virtual void drawIn(CALayer& layer, CGContext& ctx) {
        (void)layer;
        (void)ctx;
    }
};

}  // namespace platform
