#include "platform/ui/HeldKeys.h"

#include "platform/WindowSystemTime.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QShortcutEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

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

// The top-level window an event sent to receiver reaches: the window itself,
// or the window of a control.
const QWindow* windowOf(const QObject* receiver)
{
    if (receiver->isWindowType())
        return static_cast<const QWindow*>(receiver);
    if (receiver->isWidgetType())
        return static_cast<const QWidget*>(receiver)->window()->windowHandle();
    return nullptr;
}

// The top-level widget a window shows.
QWidget* widgetOf(const QWindow* window)
{
    if (!window)
        return nullptr;
    const QWidgetList tops = QApplication::topLevelWidgets();
    const auto it = std::find_if(tops.begin(), tops.end(), [window](QWidget* w) { return w->windowHandle() == window; });
    return it == tops.end() ? nullptr : *it;
}

// A drop-down list or a menu: part of the window it opened from.
bool isPopup(const QWindow* window)
{
    return window && (window->type() == Qt::Popup || window->type() == Qt::ToolTip);
}

// A chord with Alt that carries a character. It types nothing: on the
// keyboards the program was made for such a chord is an access key or the
// window's menu, never a letter. Alt with Ctrl is left alone, and so is AltGr
// (the keyboard's third level, "@" on a German keyboard), which the window
// system reports without Alt.
bool isAltCharacter(const QKeyEvent& e)
{
    return (e.modifiers() & Qt::AltModifier) && !(e.modifiers() & Qt::ControlModifier) && !e.text().isEmpty();
}

// Whether a key pressed before the window showed would press something in
// it: anything in a question or a message (a letter presses the button it
// underlines there), elsewhere Enter, Escape, Space on a button and a chord
// (an access key, a shortcut). Characters and the keys that move or edit in a
// box reach it.
bool pressesSomething(const QKeyEvent& e, const QWindow* window)
{
    if (qobject_cast<QMessageBox*>(window ? widgetOf(window) : QApplication::activeWindow()))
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

// The button of a message box whose underlined letter a key without Alt,
// Ctrl or Meta is: there the letter alone is the button's access key.
QAbstractButton* letteredButton(const QKeyEvent& e, const QWindow* window)
{
    auto* box = qobject_cast<QMessageBox*>(widgetOf(window));
    if (!box || (e.modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)))
        return nullptr;
    const QList<QAbstractButton*> buttons = box->buttons();
    const auto it = std::find_if(buttons.begin(), buttons.end(), [&e](QAbstractButton* b) {
        const QKeySequence letter = b->shortcut();
        return !letter.isEmpty() && letter[0].key() == e.key();
    });
    return it == buttons.end() ? nullptr : *it;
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
        // before it had it, and presses nothing there until it is let go. A
        // window that takes the keyboard for the first time since it showed
        // is guarded: a press made before this instant, on the window
        // system's clock, or in the instant after, was made before anyone
        // saw it, even where it comes only now. A window that gets the
        // keyboard back (a message it opened has closed, a drop-down list is
        // folded) was on the screen all along and takes every key at once.
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) {
            ++windowTurn_;
            taken_ = {window, std::nullopt};
            const auto shown = notYetTaken_.constFind(window);
            if (shown == notYetTaken_.cend())
                return;
            notYetTaken_.erase(shown);
            taken_.guard = now();
        });
    }

    bool repeats(const QKeyEvent& event) const { return &event == seen_.event && seen_.repeat; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Shortcut) {
            auto* button = qobject_cast<QAbstractButton*>(watched);
            return button && pressedByAccessKey(button, *static_cast<QShortcutEvent*>(event));
        }
        if (type == QEvent::Show || type == QEvent::Hide) {
            if (watched->isWindowType())
                windowShownOrHidden(static_cast<QWindow*>(watched), type == QEvent::Show);
            return false;
        }
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (isModifierOrLock(key->key()))
            return false;
        const QWindow* window = windowOf(watched);
        if (!isSeen(*key)) {
            // A key event a control hands on by code was judged as it came.
            if (type != QEvent::ShortcutOverride && !event->spontaneous()) {
                seen_ = {};
                return false;
            }
            judge(*key, window);
        }
        if (!seen_.swallowed && type == QEvent::KeyPress) {
            if (QAbstractButton* button = letteredButton(*key, window)) {
                // Pressed here, at once and once a press; the box goes no
                // further with the key.
                seen_.swallowed = true;
                event->accept();
                if (!seen_.repeat && button->isEnabled())
                    button->click();
                return true;
            }
            if (isAltCharacter(*key) && !isPopup(window))
                passOnWithoutCharacter(watched, *key);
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

    // An instant on the clocks a press is judged by.
    struct Instant {
        std::optional<quint32> at;        // on the window system's clock
        std::optional<qint64> arrivedAt;  // on the steady clock, where that one cannot be read
    };

    // The window that has the keyboard, and when it took it where that was
    // the first time since it showed.
    struct Taken {
        const QWindow* window = nullptr;
        std::optional<Instant> guard;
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

    // The key event judged last, modifiers and lock keys aside.
    struct LastKey {
        bool release = false;
        int key = 0;
    };

    static Instant now()
    {
        KeyClock& clock = keyClock();
        Instant instant;
        instant.at = clock.windowSystemTime();
        if (!instant.at)
            instant.arrivedAt = clock.arrivalTime();
        return instant;
    }

    // A top-level window shown is guarded until it has taken the keyboard
    // once; a drop-down list or a menu is part of its window and never is.
    void windowShownOrHidden(const QWindow* window, bool shown)
    {
        if (!shown) {
            notYetTaken_.remove(window);
            return;
        }
        if (window->isTopLevel() && !isPopup(window))
            notYetTaken_.insert(window, now());
    }

    // A button's own access key presses it at once, as a click does, and
    // once a press: whatever it opens shows before the next key comes, which
    // is judged there. The button takes the focus first, as a click gives it.
    // A key shared by several buttons only moves the focus, as Qt does.
    bool pressedByAccessKey(QAbstractButton* button, const QShortcutEvent& e) const
    {
        if (e.isAmbiguous() || e.key() != button->shortcut() || !button->isEnabled())
            return false;
        if (seen_.type == QEvent::ShortcutOverride && seen_.repeat)
            return true; // held down
        if (button->focusPolicy() & Qt::TabFocus)
            button->setFocus(Qt::ShortcutFocusReason);
        button->click();
        return true;
    }

    // The chord goes on to the control and up to its window as the key it
    // is, without its character; its own event reaches nothing more.
    void passOnWithoutCharacter(QObject* receiver, const QKeyEvent& e)
    {
        QKeyEvent bare(e.type(), e.key(), e.modifiers(), e.nativeScanCode(), e.nativeVirtualKey(),
                       e.nativeModifiers(), QString(), e.isAutoRepeat(), e.count(), e.device());
        bare.setTimestamp(e.timestamp());
        const Seen kept = seen_;
        QCoreApplication::sendEvent(receiver, &bare);
        seen_ = kept;
        seen_.swallowed = true;
    }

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

    void judge(const QKeyEvent& e, const QWindow* window)
    {
        seen_ = {&e, e.type(), e.key(), e.modifiers(), e.isAutoRepeat(), e.timestamp()};
        const LastKey before = lastKey_;
        lastKey_ = {e.type() == QEvent::KeyRelease, e.key()};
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
        // press of one instant). The X server sends a repeat's release and
        // press next to each other: a press of the instant its key was let
        // go with other keys between (a key let go and pressed again by a
        // program, within a millisecond) is a new press.
        const bool pairedWithRelease = it != held_.end() && !it->down && e.timestamp() != 0
            && e.timestamp() == it->letGoAt && before.release && before.key == e.key();
        if (!e.isAutoRepeat() && !pairedWithRelease) {
            // Pressed before the window was seen: held back as a key held
            // since before it showed, when it would press something there.
            const bool heldBack = pressedUnseen(e, window) && pressesSomething(e, window);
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

    // Whether a new press reaching window was made before that window could
    // be seen: before it took the keyboard for the first time since it
    // showed, or in the instant after. A window shown that has not yet taken
    // the keyboard (the window system hands it a key before it tells that it
    // has) is judged by when it showed.
    bool pressedUnseen(const QKeyEvent& e, const QWindow* window) const
    {
        std::optional<Instant> since;
        if (!window || window == taken_.window) {
            since = taken_.guard;
        } else if (const auto shown = notYetTaken_.constFind(window); shown != notYetTaken_.cend()) {
            since = *shown;
        }
        if (!since)
            return false;
        if (since->at) {
            if (e.timestamp() == 0)
                return false; // made by the program itself: no time of its own
            return earlierOnWindowSystemClock(static_cast<quint32>(e.timestamp()), *since->at + kKeySeenAfterMs);
        }
        if (since->arrivedAt) {
            const std::optional<qint64> now = keyClock().arrivalTime();
            return now && *now - *since->arrivedAt < qint64(kKeySeenAfterMs);
        }
        return false;
    }

    QHash<int, Held> held_;
    quint64 windowTurn_ = 0;
    Taken taken_;
    QHash<const QWindow*, Instant> notYetTaken_; // shown, and not yet taken the keyboard since
    Seen seen_;
    LastKey lastKey_;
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
