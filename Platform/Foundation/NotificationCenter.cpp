/*
 * Keeps observers as shared entries in registration order and delivers a post by calling the
 * matching ones directly. The centre and the observer's token both hold the entry, while the token
 * refers to the centre weakly, so either may go first. The mutex guards the list alone; the atomic
 * flag in each entry is what stops delivery to an observer removed while a post is under way.
 */
#include "Platform/Foundation/NotificationCenter.h"

#include <algorithm>

namespace platform {

struct NotificationObserverToken::Entry {
    std::string name;
    // Tells "any sender" apart from "a sender that has since died", since the weak pointer locks
    // to null in both cases.
    bool filtersSender = false;
    std::weak_ptr<NSObject> sender;
    NotificationCenter::Handler handler;
    std::atomic<bool> active{true};
};

NotificationObserverToken::~NotificationObserverToken() {
    // With the centre gone there is no list to clean, but a post still running from its snapshot
    // reads the flag.
    if (auto center = center_.lock()) center->remove(entry_);
    else entry_->active = false;
}

std::shared_ptr<NotificationCenter> NotificationCenter::defaultCenter() {
    // Never destroyed: observers may unregister during static destruction.
    static auto* center = new std::shared_ptr<NotificationCenter>(std::make_shared<NotificationCenter>());
    return *center;
}

std::shared_ptr<NotificationCenter> NotificationCenter::make() { return std::make_shared<NotificationCenter>(); }

NotificationCenter::Token NotificationCenter::addObserver(const std::string& name, Handler handler) {
    auto entry = std::make_shared<Entry>();
    entry->name = name;
    entry->handler = std::move(handler);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.push_back(entry);
    }
    return Token(new NotificationObserverToken(weak_from_this(), entry));
}

NotificationCenter::Token NotificationCenter::addObserver(const std::string& name,
                                                          const std::shared_ptr<NSObject>& sender,
                                                          Handler handler) {
    // A null sender means any sender, so it must not reach the filtering set-up below, where it
    // would match nothing.
    if (!sender) return addObserver(name, std::move(handler));
    auto entry = std::make_shared<Entry>();
    entry->name = name;
    entry->filtersSender = true;
    entry->sender = sender;
    entry->handler = std::move(handler);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.push_back(entry);
    }
    return Token(new NotificationObserverToken(weak_from_this(), entry));
}

void NotificationCenter::removeObserver(const Token& token) {
    if (token) remove(token->entry_);
}

void NotificationCenter::remove(const std::shared_ptr<Entry>& entry) {
    // Cleared before the lock is taken, so running posts skip the entry at once. A handler already
    // running is not waited for.
    entry->active = false;
    std::lock_guard<std::mutex> lock(mutex_);
    // The caller's token still holds the entry, so erasing it here does not destroy the handler
    // under the mutex.
    entries_.erase(std::remove(entries_.begin(), entries_.end(), entry), entries_.end());
}

void NotificationCenter::post(const std::string& name, std::shared_ptr<NSObject> object,
                              std::map<std::string, std::any> userInfo) {
    post(Notification{name, std::move(object), std::move(userInfo)});
}

void NotificationCenter::post(const Notification& notification) {
    // Deliver from a snapshot taken without the lock held during handlers, so a handler may
    // add or remove observers (itself included) or post again.
    std::vector<std::shared_ptr<Entry>> receivers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& entry : entries_)
            if (entry->name == notification.name) receivers.push_back(entry);
    }
    for (const auto& entry : receivers) {
        // Read at each observer's turn, because an earlier handler or another thread may have
        // removed it since the snapshot.
        if (!entry->active) continue;
        if (entry->filtersSender) {
            auto sender = entry->sender.lock();
            // Without the null test, an observer whose sender has died would match a notification
            // posted with no object.
            if (!sender || sender != notification.object) continue;
        }
        // An exception thrown here leaves post, and the remaining receivers are not called.
        entry->handler(notification);
    }
}

}  // namespace platform
