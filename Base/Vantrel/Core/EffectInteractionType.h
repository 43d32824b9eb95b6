/*
 * Pairs an interaction kind with its click target in one comparable value; the private constructor
 * leaves the static factories as the way to build one from parts, so tap and doubleTap hold a
 * click and the other kinds hold none.
 */
#pragma once
// The user action or host call behind a selection change the editor reports.
#include <optional>
#include <ostream>
#include <string>

#include "Core/EffectInteractionClickType.h"

namespace vantrel {

class EffectInteractionType {
public:
    enum class Case { tap, doubleTap, invoke, swipe, pinch, rotate, drag };

    static EffectInteractionType tap(EffectInteractionClickType click) { return {Case::tap, std::move(click)}; }
    static EffectInteractionType doubleTap(EffectInteractionClickType click) {
        return {Case::doubleTap, std::move(click)};
    }
    static EffectInteractionType invoke() { return {Case::invoke, std::nullopt}; }
    static EffectInteractionType swipe() { return {Case::swipe, std::nullopt}; }
    static EffectInteractionType pinch() { return {Case::pinch, std::nullopt}; }
    static EffectInteractionType rotate() { return {Case::rotate, std::nullopt}; }
    static EffectInteractionType drag() { return {Case::drag, std::nullopt}; }

    Case kind() const { return case_; }
    // The payload of `tap` and `doubleTap`; none for the other cases.
    const std::optional<EffectInteractionClickType>& click() const { return click_; }

    // Both parts must match: two taps on different targets differ, while two swipes are equal
    // because neither holds a click.
    bool operator==(const EffectInteractionType& other) const {
        return case_ == other.case_ && click_ == other.click_;
    }
    // "tap(effect(<modelID>))", "doubleTap(background)", "invoke", "drag", ...
    std::string description() const;

private:
    // Kind and payload are stored unchecked, so a new factory has to pair them correctly itself;
    // click() is documented on that pairing.
    EffectInteractionType(Case c, std::optional<EffectInteractionClickType> click)
        : case_(c), click_(std::move(click)) {}
    Case case_;
    std::optional<EffectInteractionClickType> click_;
};

std::ostream& operator<<(std::ostream& os, const EffectInteractionType& interaction);

}  // namespace vantrel
