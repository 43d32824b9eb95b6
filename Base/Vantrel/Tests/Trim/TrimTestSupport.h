#pragma once
// What the trim tests stand on: an 8 s video 800 points wide (1 point = 10 ms, and positions
// of binary fractions of a second are exact) with the playhead at x 200 (2 s; the content
// offset is 5, so screen x = content x − 5), an item selected, and a finger on one of its handles that
// grabs the handle with a vertical move (so the pan begins without moving the edge) and then
// steps sideways, slowly or fast by the clock time between moves.
#include <memory>
#include <string>
#include <vector>

#include "../Support/VantrelViewFixture.h"
#include "Platform/Testing/TouchDriver.h"

namespace vantrel::testing {

class TrimFixture : public VantrelViewFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The view with these items, the playhead at 2 s, nothing logged.
    void showTimeline(const std::vector<std::shared_ptr<VantrelBaseModel>>& items,
                      const std::vector<double>& clips = {8}, platform::CGFloat offsetX = 5);
    // Selects the item at the path without telling the host.
    void select(const platform::IndexPath& path);
    // Finger down on the middle of a handle and the pan begun (one move 10 points down).
    void grab(bool left);
    // One sideways move of the finger, `seconds` after the previous one.
    void step(platform::CGFloat dx, double seconds = 0.2);
    // One move that puts the moving edge (as the finger sets it, before snaps and limits)
    // at content x; the left handle's image reaches a little over the item's edge, so its
    // first move shifts the edge by that bit otherwise.
    void stepTo(platform::CGFloat edgeX, double seconds = 0.2);
    void slowTo(platform::CGFloat edgeX) { stepTo(edgeX, 0.6); }
    void fastTo(platform::CGFloat edgeX) { stepTo(edgeX, 0.01); }
    // A step slower than 100 pt/s whose hold after a snap is over.
    void slow(platform::CGFloat dx) { step(dx, 0.6); }
    // A step faster than 100 pt/s.
    void fast(platform::CGFloat dx) { step(dx, 0.01); }
    // One move that puts the finger `screenX` from the visible left edge.
    void fingerTo(platform::CGFloat screenX, double seconds = 0);
    void lift();

    VantrelViewTestAccess::Trim trim() const { return VantrelViewTestAccess::trim(*view); }
    platform::CGRect overlayFrame() const;
    // The handle's frame in content coordinates.
    platform::CGRect handleFrame(bool left);
    // The log entries of the trim callbacks only.
    std::vector<std::string> trimLog() const;
    std::shared_ptr<platform::UIPanGestureRecognizer> panOf(bool left);

    std::unique_ptr<platform::TouchDriver> touches;
    // The finger's content x and the handle's half width since the last grab.
    platform::CGFloat fingerX = 0;
    platform::CGFloat half = 0;
    bool leftGrabbed = false;
};

// Times at the timescale of the view's own positions, so that sums stay exact.
platform::CMTime exact(double value);
// A base item (kind pip) with exact times.
std::shared_ptr<VantrelBaseModel> item(const std::string& modelID, double start, double duration,
                                       int64_t layerIndex = 0);
// A music item with exact times whose audio lasts `mediaSeconds` and is played from `mediaStart`.
std::shared_ptr<VantrelBaseModel> makeMusic(const std::string& modelID, double start, double duration,
                                          double mediaSeconds, double mediaStart = 0, int64_t layerIndex = 0);

}  // namespace vantrel::testing
