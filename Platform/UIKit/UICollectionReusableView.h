#pragma once
// The base of views a collection view shows and reuses: cells and decoration views. The
// collection view sets the reuse identifier when it makes the view for a registration and
// calls prepareForReuse() when it hands a pooled view out again.
#include <functional>
#include <memory>
#include <string>

#include "Platform/UIKit/UIView.h"

namespace platform {

class UICollectionReusableView : public UIView {
public:
    using Factory = std::function<std::shared_ptr<UICollectionReusableView>()>;

    // A factory making views of class T (constructed from a frame).
    template <typename T>
    static Factory viewClass() {
        return [] { return std::static_pointer_cast<UICollectionReusableView>(platform::make<T>(CGRectZero)); };
    }

    static std::shared_ptr<UICollectionReusableView> make(const CGRect& frame = CGRectZero);
    explicit UICollectionReusableView(const CGRect& frame = CGRectZero);

    // Empty for a view that was not made by a collection view's registration.
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    virtual void prepareForReuse() {}

    std::string className() const override { return "UICollectionReusableView"; }

private:
    friend class UICollectionView;
    std::string reuseIdentifier_;
};

}  // namespace platform
