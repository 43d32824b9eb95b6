#pragma once
// The handle of a running request. cancel() aborts the transfer: the completion then comes
// once, with the cancelled error, and nothing is left at the destination. Once the outcome
// is decided, cancel() does nothing. Dropping the handle never cancels.
namespace platform {

class Cancellable {
public:
    virtual ~Cancellable() = default;
    virtual void cancel() = 0;
    // True once a cancel() has taken effect (the completion carries the cancelled error).
    virtual bool isCancelled() const = 0;
};

}  // namespace platform
