// Status bar texts: the clock panels and the running text, tick by tick.

#include "shell/StatusText.h"

#include <gtest/gtest.h>

using namespace lumadex;

namespace {

// Reports whatever at holds, so a test moves time by assigning to it between ticks.
class FakeClock : public Clock {
public:
    QDateTime at;
    QDateTime now() const override { return at; }
};

} // namespace

TEST(MainWindowStatusTest, DateTextHasTheMonthNameOfTheLocale)
{
    const QDate d(2025, 1, 5);
    // The label stays Indonesian in every locale; only the month name follows the locale, and the
    // text ends with a blank.
    EXPECT_EQ(statusDateText(d, QLocale(QLocale::English)), QStringLiteral("Tanggal: 05 January 2025 "));
    EXPECT_EQ(statusDateText(d, QLocale(QLocale::Indonesian)), QStringLiteral("Tanggal: 05 Januari 2025 "));
    EXPECT_EQ(statusDateText(QDate(2024, 12, 31), QLocale(QLocale::Indonesian)),
              QStringLiteral("Tanggal: 31 Desember 2024 "));
}

TEST(MainWindowStatusTest, TimeTextIsOnTheTwelveHourClock)
{
    // Midnight and noon both show as 12, told apart by AM and PM, and single-digit hours, minutes
    // and seconds get a leading zero.
    const struct { QTime t; const char* text; } cases[] = {
        {QTime(0, 0, 0), " 12:00:00 AM "},
        {QTime(9, 5, 7), " 09:05:07 AM "},
        {QTime(12, 0, 1), " 12:00:01 PM "},
        {QTime(13, 45, 9), " 01:45:09 PM "},
        {QTime(23, 59, 59), " 11:59:59 PM "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(statusTimeText(c.t), QString::fromLatin1(c.text)) << c.t.toString().toStdString();
}

TEST(MainWindowStatusTest, RunningTextFrames)
{
    const QString text = QStringLiteral("Lumadex");
    // runningTextFrame reads the counter without advancing it. The frame is the first h
    // characters, then h minus L blanks past the end. When h reaches L plus the extra length (7 +
    // 10 = 17), the frame is empty and h is set back to 0.
    const int L = text.size(); // 7; the extra length is 10 here
    const struct { int in; const char* frame; int out; } cases[] = {
        {0, "", 0},
        {1, "L", 1},
        {3, "Lum", 3},
        {L, "Lumadex", L},
        {L + 1, "Lumadex ", L + 1},
        {L + 9, "Lumadex         ", L + 9},
        {L + 10, "", 0}, // the end of the cycle: empty, counter reset
    };
    for (const auto& c : cases) {
        int h = c.in;
        EXPECT_EQ(runningTextFrame(h, text, 10), QString::fromLatin1(c.frame)) << c.in;
        EXPECT_EQ(h, c.out) << c.in;
    }
    // An empty text: only blanks, then the reset.
    int h = 2;
    // With no text every frame is blanks only: h = 2 gives two blanks, and h = 3 equals the extra
    // length, so it resets.
    EXPECT_EQ(runningTextFrame(h, QStringLiteral(""), 3), QStringLiteral("  "));
    h = 3;
    EXPECT_EQ(runningTextFrame(h, QStringLiteral(""), 3), QStringLiteral(""));
    EXPECT_EQ(h, 0);
}

TEST(MainWindowStatusTest, RunningTextCycleTickByTick)
{
    FakeClock clock;
    clock.at = QDateTime(QDate(2025, 6, 1), QTime(10, 0, 0));
    // The ticker keeps the counter itself, adding one before each frame, and takes the year of its
    // running sentence from the clock.
    StatusTicker ticker(clock);
    const QString sentence = runningSentence(2025);
    const int L = sentence.size();
    ASSERT_TRUE(sentence.contains(QStringLiteral("Lumadex")));
    ASSERT_TRUE(sentence.contains(QStringLiteral("Tavimora")));
    ASSERT_TRUE(sentence.contains(QStringLiteral("2025")));

    // L + 140 ticks make one full cycle: the ticker's extra length is 140, so the last tick is the
    // empty frame that resets the counter.
    for (int tick = 1; tick <= L + 140; ++tick) {
        const QString frame = ticker.runningTick();
        if (tick == 1) {
            EXPECT_EQ(frame, sentence.left(1));
        } else if (tick < L) {
            EXPECT_EQ(frame, sentence.left(tick));
        } else if (tick == L) {
            EXPECT_EQ(frame, sentence);
        } else if (tick == L + 1) {
            EXPECT_EQ(frame, sentence + QStringLiteral(" "));
        } else if (tick < L + 140) {
            // ASSERT stops at the first bad frame instead of reporting up to 138 of them.
            ASSERT_EQ(frame, sentence + QString(tick - L, QLatin1Char(' '))) << tick;
        } else {
            EXPECT_TRUE(frame.isEmpty());
            EXPECT_EQ(ticker.counter(), 0);
        }
    }
    // The next cycle starts with one character again.
    EXPECT_EQ(ticker.runningTick(), sentence.left(1));
}

TEST(MainWindowStatusTest, NewYearShowsInTheRunningTextAtTheNextTick)
{
    FakeClock clock;
    clock.at = QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59));
    StatusTicker ticker(clock);
    const QString old = runningSentence(2025);
    for (int i = 0; i < old.size(); ++i)
        ticker.runningTick();
    // After old.size() ticks the counter stands at the sentence's length, so the next tick adds
    // one blank.
    EXPECT_EQ(ticker.runningTick(), old + QStringLiteral(" "));
    clock.at = QDateTime(QDate(2026, 1, 1), QTime(0, 0, 0));
    // The counter carries on at L + 2 while the sentence is built anew from the clock's year, so
    // the changed year shows mid-cycle.
    EXPECT_EQ(ticker.runningTick(), runningSentence(2026) + QStringLiteral("  "));
    EXPECT_EQ(ticker.clockTick().date, statusDateText(QDate(2026, 1, 1)));
    EXPECT_EQ(ticker.clockTick().time, QStringLiteral(" 12:00:00 AM "));
}
