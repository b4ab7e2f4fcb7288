#pragma once
// Keys as the window system hands them to a window, with the time of each:
// a press first goes through the shortcut check, then comes as the key
// press to the window, which hands it to its focused control; a window a
// message box blocks takes none. A key held down repeats in one of three
// forms, as Qt delivers the X server's repeats:
// - repeated presses marked as repeats;
// - a release and a press of one instant, both marked as repeats;
// - the same pair unmarked, where Qt did not see the press in time: a key
//   let go and pressed again at the very same instant.
// And a script of answers for real message boxes, each run in the box's own
// event loop once the box has the keyboard, and a clock the test sets for the
// key watch.

#include "platform/ui/HeldKeys.h"

#include <QApplication>
#include <QGuiApplication>
#include <QAbstractButton>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <deque>
#include <functional>
#include <optional>

namespace lumadex::test {

class KeyFeed {
public:
    enum class Repeats { Presses, Pairs, UnmarkedPairs };

    // Sends one key event at the next instant (sameInstant: at the instant of
    // the last one). A letter types its small letter, also with Alt, as X
    // gives it; a digit its digit, and "@" (AltGr and Q on a German
    // keyboard, which X reports as the group switch) itself.
    void send(QWindow* window, QEvent::Type type, int key, bool autoRepeat = false, bool sameInstant = false,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        if (!sameInstant)
            now_ += 33;
        const QString text = key == Qt::Key_Return ? QStringLiteral("\r")
            : key == Qt::Key_Space                 ? QStringLiteral(" ")
            : key == Qt::Key_Escape                ? QStringLiteral("\x1b")
            : key >= Qt::Key_A && key <= Qt::Key_Z ? QString(QChar(key - Qt::Key_A + 'a'))
            : key >= Qt::Key_0 && key <= Qt::Key_9 ? QString(QChar(key - Qt::Key_0 + '0'))
            : key == Qt::Key_At                    ? QStringLiteral("@")
                                                   : QString();
        if (type == QEvent::KeyPress && qt_sendShortcutOverrideEvent(window, now_, key, modifiers, text, autoRepeat))
            return; // a shortcut took it
        QKeyEvent event(type, key, modifiers, text, autoRepeat);
        event.setTimestamp(now_);
        QSpontaneKeyEvent::setSpontaneous(&event);
        QApplication::instance()->notify(window, &event);
    }
    void press(QWindow* window, int key) { send(window, QEvent::KeyPress, key); }
    void release(QWindow* window, int key) { send(window, QEvent::KeyRelease, key); }
    void click(QWindow* window, int key)
    {
        press(window, key);
        release(window, key);
    }
    // count repeats of a key held down.
    void repeat(QWindow* window, int key, Repeats form, int count)
    {
        for (int i = 0; i < count; ++i) {
            if (form == Repeats::Presses) {
                send(window, QEvent::KeyPress, key, true);
                continue;
            }
            const bool marked = form == Repeats::Pairs;
            send(window, QEvent::KeyRelease, key, marked);
            send(window, QEvent::KeyPress, key, marked, true);
        }
    }

    // An access key (Alt and key) pressed at `at`, and Enter pressed `after`
    // ms later as the very next key, to the window that has the keyboard
    // then (window, where none has it yet). Nothing more runs between the
    // two than the access key does itself. pressing tells, while the access
    // key's press is handled, that it is; enterSent, that the Enter has gone.
    struct AccessKeyThenEnter {
        bool pressing = false;
        bool enterSent = false;
    };
    void accessKeyThenEnter(QWindow* window, int key, ulong at, ulong after, AccessKeyThenEnter& state)
    {
        QTimer::singleShot(0, [this, window, at, after, &state] {
            QWindow* to = QGuiApplication::focusWindow();
            state.enterSent = true;
            now_ = at + after - 33;
            click(to ? to : window, Qt::Key_Return);
        });
        state.pressing = true;
        now_ = at - 33;
        send(window, QEvent::KeyPress, key, false, false, Qt::AltModifier);
        state.pressing = false;
        send(window, QEvent::KeyRelease, key, false, false, Qt::AltModifier);
    }

    // The instant of the last event; the next comes 33 ms after it.
    ulong now() const { return now_; }
    void setNow(ulong now) { now_ = now; }

private:
    ulong now_ = 500000;
};

// Runs one step for each real message box that shows, in its order, inside
// the box's event loop once the box has the keyboard. A box shown past the
// steps is answered No (else OK) and counted.
class BoxScript {
public:
    using Step = std::function<void(QMessageBox* box)>;
    explicit BoxScript(std::deque<Step> steps)
        : steps_(std::move(steps))
    {
        poll_.setInterval(5);
        QObject::connect(&poll_, &QTimer::timeout, [this] { look(); });
        poll_.start();
    }
    bool done() const { return steps_.empty(); }
    int unexpected() const { return unexpected_; }

private:
    void look()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box == last_ || !box->isVisible() || QGuiApplication::focusWindow() != box->windowHandle())
            return;
        last_ = box;
        if (steps_.empty()) {
            ++unexpected_;
            if (QAbstractButton* no = box->button(QMessageBox::No))
                no->click();
            else
                box->accept();
            return;
        }
        Step step = std::move(steps_.front());
        steps_.pop_front();
        step(box);
    }

    std::deque<Step> steps_;
    QPointer<QMessageBox> last_;
    int unexpected_ = 0;
    QTimer poll_;
};

// A clock the test sets, installed for the key watch while it lives: the
// window system's time as a window shows and takes the keyboard, or where
// that cannot be read, the keys' arrival.
class FakeKeyClock : public KeyClock {
public:
    FakeKeyClock() { setKeyClock(this); }
    ~FakeKeyClock() override { setKeyClock(nullptr); }
    FakeKeyClock(const FakeKeyClock&) = delete;
    FakeKeyClock& operator=(const FakeKeyClock&) = delete;

    std::optional<quint32> windowSystemTime() override { return time; }
    std::optional<qint64> arrivalTime() override { return arrival; }

    std::optional<quint32> time;
    std::optional<qint64> arrival;
};

} // namespace lumadex::test
