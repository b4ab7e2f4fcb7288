#include "platform/ui/HeldKeys.h"

#include "platform/WindowSystemTime.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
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

// The program's clocks: the X server's time, and the steady clock on a
// platform where a person types but the window system's time cannot be read.
class ProgramKeyClock : public KeyClock {
public:
    std::optional<quint32> windowSystemTime() override { return lumadex::windowSystemTime(); }
    std::optional<qint64> arrivalTime() override
    {
        const QString platform = QGuiApplication::platformName();
        if (platform == QLatin1String("offscreen") || platform.startsWith(QLatin1String("minimal")))
            return std::nullopt;
        static QElapsedTimer steady;
        if (!steady.isValid())
            steady.start();
        return steady.elapsed();
    }
};

KeyClock*& keyClockSet()
{
    static KeyClock* clock = nullptr;
    return clock;
}

KeyClock& keyClock()
{
    static ProgramKeyClock program;
    KeyClock* set = keyClockSet();
    return set ? *set : program;
}

// Whether a key typed into the control that has the focus (a box of text)
// is a character typed rather than a button pressed.
bool typesText(const QWidget* focus)
{
    return focus && focus->testAttribute(Qt::WA_InputMethodEnabled);
}

// Whether a key pressed before the window showed would press something in
// it: anything in a question or a message (a letter presses the button it
// underlines there), elsewhere Enter, Escape, Space on a button and a chord
// (an access key, a shortcut). Characters and the keys that move or edit in a
// box reach it.
bool pressesSomething(const QKeyEvent& e)
{
    if (qobject_cast<QMessageBox*>(QApplication::activeWindow()))
        return true;
    if (e.modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))
        return true;
    switch (e.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return true;
    case Qt::Key_Space:
    case Qt::Key_Select:
        return !typesText(QApplication::focusWidget());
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
        // before it showed, and so was a key whose press was made before
        // this instant, on the window system's clock, even where it comes
        // only now.
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
            ++windowTurn_;
            taken_ = {};
            if (!window)
                return;
            KeyClock& clock = keyClock();
            taken_.at = clock.windowSystemTime();
            if (!taken_.at)
                taken_.arrivedAt = clock.arrivalTime();
        });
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

    // When the window that has the keyboard took it.
    struct Taken {
        std::optional<quint32> at;        // on the window system's clock
        std::optional<qint64> arrivedAt;  // on the steady clock, where that one cannot be read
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
            // Pressed before the window was seen: held back as a key held
            // since before it showed, when it would press something there.
            const bool heldBack = pressedUnseen(e) && pressesSomething(e);
            held_.insert(e.key(), Held{windowTurn_, heldBack});
            seen_.swallowed = heldBack;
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

    // Whether a new press was made before the window that has the keyboard
    // could be seen: before it took the keyboard, or in the instant after.
    bool pressedUnseen(const QKeyEvent& e) const
    {
        if (taken_.at) {
            if (e.timestamp() == 0)
                return false; // made by the program itself: no time of its own
            return earlierOnWindowSystemClock(static_cast<quint32>(e.timestamp()), *taken_.at + kKeySeenAfterMs);
        }
        if (taken_.arrivedAt) {
            const std::optional<qint64> now = keyClock().arrivalTime();
            return now && *now - *taken_.arrivedAt < qint64(kKeySeenAfterMs);
        }
        return false;
    }

    QHash<int, Held> held_;
    quint64 windowTurn_ = 0;
    Taken taken_;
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

void setKeyClock(KeyClock* clock)
{
    keyClockSet() = clock;
}

bool isKeyRepeat(const QKeyEvent& event)
{
    const QPointer<HeldKeysWatch>& watch = theWatch();
    return event.isAutoRepeat() || (watch && watch->repeats(event));
}

} // namespace lumadex
