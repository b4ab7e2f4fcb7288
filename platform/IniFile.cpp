#include "platform/IniFile.h"

#include "platform/AppPaths.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QStringDecoder>

#include <cmath>

namespace lumadex {

namespace {

constexpr int kMaxRead = 254;

// A parsed file: its lines, kept as read so a write changes one line only.
struct IniLines {
    QStringList lines;
    QString eol = QStringLiteral("\n");
};

QString decode(const QByteArray& bytes)
{
    // Files written on Windows are in the ANSI code page; ours are UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

bool readLines(const QString& file, IniLines& out)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString text = decode(bytes);
    if (text.contains(QLatin1String("\r\n")))
        out.eol = QStringLiteral("\r\n");
    QString norm = text;
    norm.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    norm.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    out.lines = norm.split(QLatin1Char('\n'));
    if (!out.lines.isEmpty() && out.lines.last().isEmpty())
        out.lines.removeLast();
    return true;
}

// Section name of a "[name]" line, or a null string for other lines.
QString sectionOf(const QString& line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return QString();
    const int close = t.indexOf(QLatin1Char(']'));
    const QString name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
    return name.isNull() ? QStringLiteral("") : name;
}

// Key of an entry line ("key=value"), or a null string for other lines.
QString keyOf(const QString& line, QString* value = nullptr)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('[')))
        return QString();
    const int eq = t.indexOf(QLatin1Char('='));
    if (eq < 0)
        return QString();
    if (value) {
        QString v = t.mid(eq + 1).trimmed();
        // The profile functions drop one pair of enclosing quotes.
        if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\''))
            && v.back() == v.front())
            v = v.mid(1, v.size() - 2);
        *value = v;
    }
    const QString k = t.left(eq).trimmed();
    return k.isNull() ? QStringLiteral("") : k;
}

bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index range [begin, end) of the entries of the first section named so;
// begin = -1 when the section is missing.
void findSection(const QStringList& lines, const QString& section, int& begin, int& end)
{
    begin = -1;
    end = lines.size();
    for (int i = 0; i < lines.size(); ++i) {
        const QString s = sectionOf(lines.at(i));
        if (s.isNull())
            continue;
        if (begin >= 0) {
            end = i;
            return;
        }
        if (same(s, section))
            begin = i + 1;
    }
}

} // namespace

QString iniText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(static_cast<qlonglong>(d));
        // Shortest text that reads back to the same single-precision value,
        // as the original platform printed such numbers.
        if (value.typeId() == QMetaType::Float)
            return QString::number(value.toFloat(), 'g', QLocale::FloatingPointShortest);
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

double iniNumber(const QString& text, bool* ok)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool good = false;
    const double d = t.isEmpty() ? 0.0 : t.toDouble(&good);
    if (ok)
        *ok = good && std::isfinite(d);
    return good ? d : 0.0;
}

QString readIniFile(const QString& file, const QString& section, const QString& key, const QVariant& def)
{
    QString result = iniText(def);
    IniLines ini;
    if (readLines(file, ini)) {
        int begin, end;
        findSection(ini.lines, section, begin, end);
        if (begin >= 0) {
            for (int i = begin; i < end; ++i) {
                QString value;
                const QString k = keyOf(ini.lines.at(i), &value);
                if (!k.isNull() && same(k, key)) {
                    result = value;
                    break;
                }
            }
        }
    }
    return result.left(kMaxRead);
}

namespace {

// Sets key in section of the parsed file, adding section and key as needed.
void setEntry(IniLines& ini, const QString& section, const QString& key, const QVariant& value)
{
    const QString text = iniText(value).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    int begin, end;
    findSection(ini.lines, section, begin, end);
    if (begin < 0) {
        if (!ini.lines.isEmpty() && !ini.lines.last().trimmed().isEmpty())
            ini.lines << QString();
        ini.lines << QLatin1Char('[') + section + QLatin1Char(']');
        ini.lines << key + QLatin1Char('=') + text;
    } else {
        bool replaced = false;
        int lastEntry = begin - 1;
        for (int i = begin; i < end; ++i) {
            const QString k = keyOf(ini.lines.at(i));
            if (k.isNull())
                continue;
            lastEntry = i;
            if (same(k, key)) {
                ini.lines[i] = k + QLatin1Char('=') + text;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            ini.lines.insert(lastEntry + 1, key + QLatin1Char('=') + text);
    }
}

} // namespace

bool writeIniFile(const QString& file, const QString& section, const QString& key, const QVariant& value)
{
    return writeIniKeys(file, section, {{key, value}});
}

bool writeIniKeys(const QString& file, const QString& section, const QList<QPair<QString, QVariant>>& keys)
{
    IniLines ini;
    if (QFile::exists(file) && !readLines(file, ini))
        return false;
    for (const auto& kv : keys)
        setEntry(ini, section, kv.first, kv.second);
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = (ini.lines.join(ini.eol) + ini.eol).toUtf8();
    if (out.write(bytes) != bytes.size())
        return false;
    return out.commit();
}

QString IniPath()
{
    return programFile(QStringLiteral("setting.ini"));
}

QString ReadIni(const QString& section, const QString& key, const QVariant& def)
{
    return readIniFile(IniPath(), section, key, def);
}

bool WriteIni(const QString& section, const QString& key, const QVariant& value)
{
    return writeIniFile(IniPath(), section, key, value);
}

} // namespace lumadex
