/*
 * Reads card settings by key through a replaceable reader. Each answer, including a missing key,
 * is cached under the lower-cased key, so every card of a print sees the same value. number() and
 * wholeNumber() build on text() to turn stored text into a property value. ExtraFieldsRow keeps
 * ukuran3's first row for lookup without regard to case. valNumber() parses text leniently as a
 * number.
 */
#include "cardreport/CardSettings.h"

#include "layout/LabelNumbering.h"
#include "platform/IniFile.h"
#include "platform/Logging.h"

#include <cmath>
#include <limits>

namespace lumadex {

namespace {
// Stands for "no such key": no settings value holds control characters.
const QString& missingMark()
{
    static const QString mark = QStringLiteral("\x01\x02(missing)\x03");
    return mark;
}
} // namespace

CardKeyReader iniCardKeyReader()
{
    return [](const QString& key) -> std::optional<QString> {
        // Passing the mark as the default is how a missing key is told apart from a key stored
        // empty.
        const QString v = readIni(QString::fromLatin1(kCardSection), key, missingMark());
        if (v == missingMark())
            return std::nullopt;
        return v;
    };
}

CardSettings::CardSettings(CardKeyReader reader)
    : reader_(std::move(reader))
{
}

std::optional<QString> CardSettings::text(const QString& key) const
{
    // Keys are cached lower-cased, so "Top" and "top" share one read, but the reader gets the key
    // as given.
    const QString k = key.toLower();
    auto it = cache_.constFind(k);
    if (it != cache_.constEnd())
        return it.value();
    // Without a reader every key counts as missing.
    std::optional<QString> v = reader_ ? reader_(key) : std::nullopt;
    // A missing key is cached as nullopt too, so it is not asked for again.
    cache_.insert(k, v);
    return v;
}

std::optional<double> CardSettings::number(const QString& key, double current) const
{
    const std::optional<QString> t = text(key);
    if (!t)
        return current;
    bool ok = false;
    const double d = iniNumber(*t, &ok);
    // Text that iniNumber cannot read gives nullopt, and the property keeps its value.
    if (!ok)
        return std::nullopt;
    return d;
}

std::optional<int> CardSettings::wholeNumber(const QString& key, int current) const
{
    const std::optional<double> d = number(key, current);
    if (!d)
        return std::nullopt;
    // Round half to even, as the platform's conversion to a whole number does.
    const double r = std::nearbyint(*d); // the default rounding mode: half to even
    if (r < double(std::numeric_limits<int>::min()) || r > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(r);
}

// ---------------------------------------------------------------- ExtraFieldsRow

void ExtraFieldsRow::read(Connection* db)
{
    // Cleared first, so a failed or empty read keeps nothing from the previous print.
    clear();
    const Recordset rs = readLayoutTable(db, layoutTableName(LayoutTable::Ukuran3), &unread_);
    // An empty table leaves available_ false, though unread_ may still have been set by the read.
    if (rs.recordCount() == 0)
        return;
    names_ = rs.fieldNames();
    values_ = QVariantList(rs.row(0).begin(), rs.row(0).end());
    available_ = true;
}

std::optional<QVariant> ExtraFieldsRow::value(const QString& column) const
{
    if (!available_)
        return std::nullopt;
    for (int i = 0; i < names_.size(); ++i)
        if (names_.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return values_.value(i);
    return std::nullopt;
}

// ---------------------------------------------------------------- valNumber

double valNumber(const QString& text)
{
    // Blanks are removed first, so "1 .5" is read as "1.5".
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            s.append(c);

    int i = 0;
    const int n = s.size();
    auto digit = [&](int at) { return at < n && s.at(at) >= QLatin1Char('0') && s.at(at) <= QLatin1Char('9'); };
    QString num;
    if (i < n && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+')))
        num.append(s.at(i++));
    bool any = false;
    while (digit(i)) {
        num.append(s.at(i++));
        any = true;
    }
    if (i < n && s.at(i) == QLatin1Char('.')) {
        num.append(s.at(i++));
        while (digit(i)) {
            num.append(s.at(i++));
            any = true;
        }
    }
    // A sign or a point alone, such as "-" or ".", has no digit and gives 0.
    if (!any)
        return 0.0;
    // D counts like E, but the exponent is kept only when digits follow: "2e" gives 2, "2d3" gives
    // 2000.
    if (i < n && QStringLiteral("eEdD").contains(s.at(i))) {
        int j = i + 1;
        QString exp = QStringLiteral("e");
        if (j < n && (s.at(j) == QLatin1Char('-') || s.at(j) == QLatin1Char('+')))
            exp.append(s.at(j++));
        if (digit(j)) {
            while (digit(j))
                exp.append(s.at(j++));
            num.append(exp);
        }
    }
    bool ok = false;
    const double d = num.toDouble(&ok);
    // A result that does not convert or is not finite, such as "1e999", gives 0.
    return ok && std::isfinite(d) ? d : 0.0;
}

} // namespace lumadex
