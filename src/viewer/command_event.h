// CommandEvent: a menu or keyboard command sent to a window by number.
// Windows that take commands handle it in customEvent() or event().
#pragma once

#include <QCoreApplication>
#include <QEvent>

namespace peekar {

inline constexpr int kCommandCopy = 57634;  // copy the shown picture or entry
inline constexpr int kCommandHelp = 57670;  // open the help page

class CommandEvent : public QEvent {
public:
    explicit CommandEvent(int id) : QEvent(EventType()), m_id(id) {}
    int id() const { return m_id; }

    static QEvent::Type EventType() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

private:
    int m_id;
};

// Delivers command `id` to `target` at once; true when the target accepted it.
inline bool SendCommand(QObject* target, int id) {
    if (!target) return false;
    CommandEvent event(id);
    event.setAccepted(false);
    QCoreApplication::sendEvent(target, &event);
    return event.isAccepted();
}

}  // namespace peekar
