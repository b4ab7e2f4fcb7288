#pragma once
// The texts of the main window's status bar: the date and time of the clock
// timer and the running text of the second timer, computed without a window
// so that a test can drive them tick by tick with a clock of its own.

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace lumadex {

// Where the status bar takes the time from.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

// The system's local time.
Clock& systemClock();

// Panel 1: "Tanggal:" followed by the date as " dd mmmm yyyy " (the month's
// full name in the language of the locale).
QString statusDateText(const QDate& date, const QLocale& locale = QLocale::system());
// Panel 2: the time as " hh:mm:ss AM " on the 12-hour clock.
QString statusTimeText(const QTime& time);

// The running text of panel 5 for the given year.
QString runningSentence(int year);

// The extra length of the running text's cycle: frames after the whole text.
inline constexpr int kRunningTextPadding = 140;

// One frame of the running text. L is the length of sentence:
// counter == L + padding: counter is reset to 0 and the frame is empty;
// counter > L: the whole sentence followed by counter - L blanks;
// otherwise: the first counter characters.
QString runningTextFrame(int& counter, const QString& sentence, int padding);

// The status texts of the main window and the running text's frame counter.
class StatusTicker {
public:
    explicit StatusTicker(Clock& clock = systemClock(), const QLocale& locale = QLocale::system())
        : clock_(&clock), locale_(locale) {}

    // Clock tick: the texts of panels 1 and 2.
    struct ClockTexts { QString date, time; };
    ClockTexts clockTick() const;

    // Running-text tick: rebuilds the text for the current year, advances the
    // counter and returns the frame for panel 5.
    QString runningTick();

    int counter() const { return counter_; }
    void resetCounter() { counter_ = 0; }

private:
    Clock* clock_;
    QLocale locale_;
    int counter_ = 0;
};

} // namespace lumadex
