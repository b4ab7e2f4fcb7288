#include "platform/IniFile.h"

#include "platform/AppPaths.h"
#include "platform/Logging.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QStringDecoder>

#include <cmath>

namespace lumadex {

namespace {

constexpr int kMaxRead = 254;

// ---- Windows-1252 ------------------------------------------------------------
// The code page of files written by the Windows profile functions. Bytes
// 0x80..0x9F are mostly typographic characters; the five the code page leaves
// undefined stand for the control character of the same number, as on Windows.

const char16_t kHighBytes[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString fromWindows1252(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        text[i] = b >= 0x80 && b < 0xA0 ? QChar(kHighBytes[b - 0x80]) : QChar(char16_t(b));
    }
    return text;
}

// false when a character has no byte in the code page.
bool toWindows1252(const QString& text, QByteArray& out)
{
    out.resize(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        int b = -1;
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            b = c;
        } else {
            for (int k = 0; k < 32 && b < 0; ++k)
                if (kHighBytes[k] == c)
                    b = 0x80 + k;
        }
        if (b < 0)
            return false;
        out[i] = static_cast<char>(b);
    }
    return true;
}

bool isUtf8(const QByteArray& bytes, QString* text = nullptr)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString t = utf8.decode(bytes);
    if (utf8.hasError())
        return false;
    if (text)
        *text = t;
    return true;
}

// ---- The file as lines of bytes ------------------------------------------------
// A write changes the lines of the keys it writes and adds lines; every other
// line keeps its bytes, its line end included.

struct IniLine {
    QByteArray bytes; // as read, without the line end
    QByteArray end;   // "\r\n", "\n", "\r", or empty for a last line without one
    QString text;     // what the line says
};

struct IniLines {
    QByteArray bom;   // a UTF-8 byte order mark the file starts with
    QList<IniLine> lines;
    QByteArray eol = QByteArrayLiteral("\n"); // the line end of added lines
    bool utf8 = true; // the file's encoding: UTF-8, else Windows-1252

    QStringList texts() const
    {
        QStringList out;
        out.reserve(lines.size());
        for (const IniLine& l : lines)
            out << l.text;
        return out;
    }
    // A line of this file saying text: in the file's encoding, or in UTF-8
    // where Windows-1252 has no byte for a character.
    IniLine line(const QString& text) const
    {
        IniLine l{QByteArray(), eol, text};
        if (utf8 || !toWindows1252(text, l.bytes))
            l.bytes = text.toUtf8();
        return l;
    }
    void setLine(int i, const QString& text)
    {
        IniLine l = line(text);
        l.end = lines.at(i).end;
        lines[i] = l;
    }
    void insertLine(int i, const QString& text)
    {
        if (i > 0 && lines.at(i - 1).end.isEmpty())
            lines[i - 1].end = eol;
        lines.insert(i, line(text));
    }
    QByteArray bytes() const
    {
        QByteArray out = bom;
        for (const IniLine& l : lines)
            out += l.bytes + l.end;
        return out;
    }
};

// Each line reads as UTF-8 where its bytes are UTF-8, else as Windows-1252,
// so one stray byte does not change how the other lines read. Values are
// written in UTF-8 when the whole file is UTF-8 (a new file is), else in
// Windows-1252. A read for a lookup only keeps the lines' texts.
bool readLines(const QString& file, IniLines& out, bool keepBytes = true, QString* error = nullptr)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        // No file is no failure: every key has its default.
        if (f.exists())
            qCWarning(lcSettings) << file << "cannot be read:" << f.errorString();
        if (error)
            *error = f.errorString();
        return false;
    }
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        out.bom = bytes.left(3);
        bytes.remove(0, 3);
    }
    out.utf8 = isUtf8(bytes);
    bool eolSeen = false;
    const char* const data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype from = 0;
    while (from < size) {
        qsizetype end = from;
        bool ascii = true;
        for (; end < size && data[end] != '\n' && data[end] != '\r'; ++end)
            ascii = ascii && static_cast<unsigned char>(data[end]) < 0x80;
        qsizetype next = end;
        if (end < size)
            next += data[end] == '\r' && end + 1 < size && data[end + 1] == '\n' ? 2 : 1;
        const QByteArrayView lineBytes(data + from, end - from);
        IniLine l;
        if (ascii)
            l.text = QString::fromLatin1(lineBytes);
        else if (out.utf8)
            l.text = QString::fromUtf8(lineBytes);
        else if (!isUtf8(lineBytes.toByteArray(), &l.text))
            l.text = fromWindows1252(lineBytes.toByteArray());
        if (keepBytes) {
            l.bytes = lineBytes.toByteArray();
            l.end = QByteArray(data + end, next - end);
        }
        if (!eolSeen && next > end) {
            out.eol = QByteArray(data + end, next - end);
            eolSeen = true;
        }
        out.lines << l;
        from = next;
    }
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
    if (readLines(file, ini, false)) {
        const QStringList lines = ini.texts();
        int begin, end;
        findSection(lines, section, begin, end);
        if (begin >= 0) {
            for (int i = begin; i < end; ++i) {
                QString value;
                const QString k = keyOf(lines.at(i), &value);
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
    const QStringList lines = ini.texts();
    int begin, end;
    findSection(lines, section, begin, end);
    if (begin < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            ini.insertLine(ini.lines.size(), QString());
        ini.insertLine(ini.lines.size(), QLatin1Char('[') + section + QLatin1Char(']'));
        ini.insertLine(ini.lines.size(), key + QLatin1Char('=') + text);
        return;
    }
    int lastEntry = begin - 1;
    for (int i = begin; i < end; ++i) {
        const QString k = keyOf(lines.at(i));
        if (k.isNull())
            continue;
        lastEntry = i;
        if (same(k, key)) {
            ini.setLine(i, k + QLatin1Char('=') + text);
            return;
        }
    }
    ini.insertLine(lastEntry + 1, key + QLatin1Char('=') + text);
}

} // namespace

bool writeIniFile(const QString& file, const QString& section, const QString& key, const QVariant& value)
{
    return writeIniKeys(file, section, {{key, value}});
}

bool writeIniKeys(const QString& file, const QString& section, const QList<QPair<QString, QVariant>>& keys,
                  QString* error)
{
    IniLines ini;
    if (QFile::exists(file) && !readLines(file, ini, true, error))
        return false;
    for (const auto& kv : keys)
        setEntry(ini, section, kv.first, kv.second);
    QSaveFile out(file);
    const QByteArray bytes = ini.bytes();
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        qCWarning(lcSettings) << "section" << section << "of" << file << "not written:" << out.errorString();
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

QString iniPath()
{
    return programFile(QStringLiteral("setting.ini"));
}

QString readIni(const QString& section, const QString& key, const QVariant& def)
{
    return readIniFile(iniPath(), section, key, def);
}

bool writeIni(const QString& section, const QString& key, const QVariant& value)
{
    return writeIniFile(iniPath(), section, key, value);
}

} // namespace lumadex
