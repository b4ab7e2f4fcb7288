#include "platform/ui/HeldKeys.h"

#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QWindow>

namespace lumadex {

namespace {

// Keys that press nothing of their own.
bool isModifierOrLock(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

// Watches every key event of the application before any window or control
// has it. A press comes as a shortcut check (ShortcutOverride), which goes
// first, then as the key press, unless a shortcut took it; Qt hands each
// event on from the window to the focused control and up to its parents,
// which the watch sees as the one event it is.
class HeldKeysWatch : public QObject {
public:
    explicit HeldKeysWatch(QObject* parent)
        : QObject(parent)
    {
        // Another window has the keyboard: a key down now was pressed
        // before it showed.
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] { ++windowTurn_; });
    }

    bool repeats(const QKeyEvent& event) const { return &event == seen_.event && seen_.repeat; }

    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (isModifierOrLock(key->key()))
            return false;
        if (!isSeen(*key)) {
            // A key event a control hands on by code was judged as it came.
            if (type != QEvent::ShortcutOverride && !event->spontaneous()) {
                seen_ = {};
                return false;
            }
            judge(*key);
        }
        if (!seen_.swallowed)
            return false;
        // Taken here: a shortcut check taken is no shortcut, and the key
        // press that follows it comes here too.
        event->accept();
        return true;
    }

private:
    struct Held {
        quint64 windowTurn = 0; // the windows' turn it was pressed in
        bool stale = false;     // pressed before another window took the keyboard
        bool down = true;
        ulong letGoAt = 0;      // when it was let go (0: not known)
    };

    struct Seen {
        const QKeyEvent* event = nullptr;
        QEvent::Type type = QEvent::None;
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat = false;
        ulong timestamp = 0;
        bool repeat = false;
        bool swallowed = false;
    };

    bool sameKeystroke(const QKeyEvent& e) const
    {
        return seen_.key == e.key() && seen_.modifiers == e.modifiers() && seen_.autoRepeat == e.isAutoRepeat()
            && seen_.timestamp == e.timestamp();
    }

    // The event seen last, handed on to another receiver; or the key press
    // of the shortcut check seen last.
    bool isSeen(const QKeyEvent& e)
    {
        if (!seen_.event || !sameKeystroke(e))
            return false;
        if (&e == seen_.event && seen_.type == e.type())
            return true;
        if (seen_.type == QEvent::ShortcutOverride && e.type() == QEvent::KeyPress) {
            seen_.event = &e;
            seen_.type = QEvent::KeyPress;
            return true;
        }
        return false;
    }

    void judge(const QKeyEvent& e)
    {
        seen_ = {&e, e.type(), e.key(), e.modifiers(), e.isAutoRepeat(), e.timestamp()};
        auto it = held_.find(e.key());
        if (e.type() == QEvent::KeyRelease) {
            if (it == held_.end())
                return; // its press came before the watch; a release presses nothing of itself
            Held& h = *it;
            if (h.windowTurn != windowTurn_)
                h.stale = true;
            seen_.repeat = e.isAutoRepeat();
            seen_.swallowed = h.stale;
            if (!e.isAutoRepeat()) {
                h.down = false;
                h.letGoAt = e.timestamp();
            }
            return;
        }
        // A press: new, or a repeat (Qt's, or the press of a release and
        // press of one instant).
        const bool pairedWithRelease =
            it != held_.end() && !it->down && e.timestamp() != 0 && e.timestamp() == it->letGoAt;
        if (!e.isAutoRepeat() && !pairedWithRelease) {
            held_.insert(e.key(), Held{windowTurn_});
            return;
        }
        seen_.repeat = true;
        if (it == held_.end()) {
            // Repeats of a press the watch never saw: pressed elsewhere.
            it = held_.insert(e.key(), Held{windowTurn_, true});
        }
        Held& h = *it;
        h.down = true;
        if (h.windowTurn != windowTurn_)
            h.stale = true;
        seen_.swallowed = h.stale;
    }

    QHash<int, Held> held_;
    quint64 windowTurn_ = 0;
    Seen seen_;
};

QPointer<HeldKeysWatch>& theWatch()
{
    static QPointer<HeldKeysWatch> watch;
    return watch;
}

} // namespace

void watchHeldKeys()
{
    QPointer<HeldKeysWatch>& watch = theWatch();
    if (watch || !qGuiApp)
        return;
    watch = new HeldKeysWatch(qGuiApp);
    qGuiApp->installEventFilter(watch);
}

bool isKeyRepeat(const QKeyEvent& event)
{
    const QPointer<HeldKeysWatch>& watch = theWatch();
    return event.isAutoRepeat() || (watch && watch->repeats(event));
}

} // namespace lumadex
