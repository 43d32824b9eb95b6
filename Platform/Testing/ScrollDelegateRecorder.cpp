/*
 * Turns each delegate callback into one entry of a single list, in call order. record() fills the
 * fields common to all callbacks, and two callbacks then add the detail that only they receive.
 * The name queries return copies, so their results outlast clear().
 */
#include "Platform/Testing/ScrollDelegateRecorder.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/UIKit/UICollectionView.h"

namespace platform {

void ScrollDelegateRecorder::record(const std::string& name, UIScrollView& scrollView) {
    Entry entry;
    entry.name = name;
    entry.offset = scrollView.contentOffset();
    entry.time = Clock::current()->now();
    // May reallocate the vector, so a reference to an element of entries() must not be kept across
    // callbacks.
    entries_.push_back(entry);
}

void ScrollDelegateRecorder::scrollViewDidScroll(UIScrollView& scrollView) { record("didScroll", scrollView); }

void ScrollDelegateRecorder::scrollViewWillBeginDragging(UIScrollView& scrollView) {
    record("willBeginDragging", scrollView);
}

void ScrollDelegateRecorder::scrollViewDidEndDraggingWillDecelerate(UIScrollView& scrollView, bool willDecelerate) {
    record("didEndDragging", scrollView);
    // back() is the entry record() has just appended, so this has to follow that call.
    entries_.back().willDecelerate = willDecelerate;
}

void ScrollDelegateRecorder::scrollViewDidEndDecelerating(UIScrollView& scrollView) {
    record("didEndDecelerating", scrollView);
}

void ScrollDelegateRecorder::scrollViewDidEndScrollingAnimation(UIScrollView& scrollView) {
    record("didEndScrollingAnimation", scrollView);
}

void ScrollDelegateRecorder::collectionViewDidSelectItemAt(UICollectionView& collectionView, const IndexPath& indexPath) {
    record("didSelectItem", collectionView);
    entries_.back().indexPath = indexPath;
}

std::vector<std::string> ScrollDelegateRecorder::names() const {
    std::vector<std::string> out;
    for (auto& entry : entries_) out.push_back(entry.name);
    return out;
}

// Matches the exact name and keeps call order; a name never recorded gives an empty vector.
std::vector<ScrollDelegateRecorder::Entry> ScrollDelegateRecorder::entriesNamed(const std::string& name) const {
    std::vector<Entry> out;
    for (auto& entry : entries_)
        if (entry.name == name) out.push_back(entry);
    return out;
}

}  // namespace platform
