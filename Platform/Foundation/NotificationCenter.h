#pragma once
// Process-wide broadcast of named notifications. Observers register a handler and keep the
// returned token for as long as they want to hear; dropping the token unregisters them.
// Delivery is synchronous, on the posting thread, in registration order.
#include <any>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Foundation/NSObject.h"

namespace platform {

inline constexpr const char* UIApplicationDidReceiveMemoryWarningNotification =
    "UIApplicationDidReceiveMemoryWarningNotification";

struct Notification {
    std::string name;
    std::shared_ptr<NSObject> object;            // the sender; may be null
    std::map<std::string, std::any> userInfo;    // extra values the sender attaches
};

class NotificationCenter;

// Keeps one observer registered while it lives. Destroying it (or calling
// removeObserver) unregisters the observer; afterwards no new delivery to it starts.
class NotificationObserverToken {
public:
    ~NotificationObserverToken();
    NotificationObserverToken(const NotificationObserverToken&) = delete;
    NotificationObserverToken& operator=(const NotificationObserverToken&) = delete;

private:
    friend class NotificationCenter;
    struct Entry;
    NotificationObserverToken(std::weak_ptr<NotificationCenter> center, std::shared_ptr<Entry> entry)
        : center_(std::move(center)), entry_(std::move(entry)) {}
    std::weak_ptr<NotificationCenter> center_;
    std::shared_ptr<Entry> entry_;
};

class NotificationCenter : public std::enable_shared_from_this<NotificationCenter> {
public:
    using Handler = std::function<void(const Notification&)>;
    using Token = std::shared_ptr<NotificationObserverToken>;

    // The process-wide centre, created on first use and never destroyed.
    static std::shared_ptr<NotificationCenter> defaultCenter();
    // A separate centre (tests).
    static std::shared_ptr<NotificationCenter> make();

    // Observes `name` from any sender, or only from `sender` when one is given (held weakly).
    // An observer added while a post is being delivered does not receive that post.
    Token addObserver(const std::string& name, Handler handler);
    Token addObserver(const std::string& name, const std::shared_ptr<NSObject>& sender, Handler handler);

    // Same as dropping the token; safe at any time, also from inside a handler.
    void removeObserver(const Token& token);

    // Delivers to every observer of the name registered when the post starts, unless it is
    // removed before its turn comes.
    void post(const std::string& name, std::shared_ptr<NSObject> object = nullptr,
              std::map<std::string, std::any> userInfo = {});
    void post(const Notification& notification);

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

private:
    friend class NotificationObserverToken;
    using Entry = NotificationObserverToken::Entry;
    void remove(const std::shared_ptr<Entry>& entry);

    std::mutex mutex_;
    std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace platform
