#pragma once
// What a recognizer asks its delegate: whether it may leave the possible state, and whether
// it may recognise together with another recognizer of the same touch sequence.
namespace platform {

class UIGestureRecognizer;

class UIGestureRecognizerDelegate {
public:
    virtual ~UIGestureRecognizerDelegate() = default;

    virtual bool gestureRecognizerShouldBegin(UIGestureRecognizer& gestureRecognizer) {
        (void)gestureRecognizer;
        return true;
    }
    virtual bool gestureRecognizerShouldRecognizeSimultaneouslyWith(UIGestureRecognizer& gestureRecognizer,
                                                                    UIGestureRecognizer& other) {
        (void)gestureRecognizer;
        (void)other;
        return false;
    }
};

}  // namespace platform
