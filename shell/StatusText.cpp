/*
 * Builds the main window's status texts from a Clock: the date and time panels on each clock tick,
 * and frames of a running text that grows one character per tick. StatusTicker holds the clock,
 * locale and counter. runningTick rebuilds the sentence for the current year, advances the
 * counter, and then runningTextFrame turns the counter into a frame and resets it at the end of
 * the cycle.
 */
#include "shell/StatusText.h"

#include "shell/About.h"

namespace lumadex {

namespace {
class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};
} // namespace

Clock& systemClock()
{
    // A function-local static, so the program shares one SystemClock, made on the first call.
    static SystemClock clock;
    return clock;
}

QString statusDateText(const QDate& date, const QLocale& locale)
{
    return QStringLiteral("Tanggal:") + locale.toString(date, QStringLiteral(" dd MMMM yyyy "));
}

QString statusTimeText(const QTime& time)
{
    // The C locale gives the marker as AM / PM whatever the system's language.
    return QLocale::c().toString(time, QStringLiteral(" hh:mm:ss AP "));
}

QString runningSentence(int year)
{
    return QStringLiteral("%1 %2 - Cetak Kartu Siswa - Copyright (c) %3-%4 %5")
        .arg(productName(), productVersion())
        .arg(kCopyrightFirstYear)
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(makerName());
}

QString runningTextFrame(int& counter, const QString& sentence, int padding)
{
    const int length = sentence.size();
    // Example with a 60-character sentence and padding 140: counters 1 to 60 show 1 to 60
    // characters. Counters 61 to 199 show the whole text plus 1 to 139 blanks. At 200 the frame is
    // empty and the counter restarts at 0.
    if (counter == length + padding) {
        counter = 0;
        return QString();
    }
    if (counter > length)
        return sentence + QString(counter - length, QLatin1Char(' '));
    return sentence.left(qMax(0, counter));
}

StatusTicker::ClockTexts StatusTicker::clockTick() const
{
    const QDateTime now = clock_->now();
    return {statusDateText(now.date(), locale_), statusTimeText(now.time())};
}

QString StatusTicker::runningTick()
{
    const QString sentence = runningSentence(clock_->now().date().year());
    // The counter rises before framing, so the first frame after a reset shows one character.
    ++counter_;
    return runningTextFrame(counter_, sentence, kRunningTextPadding);
}

} // namespace lumadex
