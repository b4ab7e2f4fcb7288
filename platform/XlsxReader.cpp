// The .xlsx reader: the workbook is a zip archive of XML parts, read with
// minizip and QXmlStreamReader. The first worksheet is found through the
// package's relationships (workbook part, its <sheets> in order, their
// relationships); cell texts come from the sheet, its shared strings (read
// after the sheet, keeping only the strings the sheet's first columns and
// rows use) and its styles' number formats; the date system from the
// workbook's own properties. Cell text is decoded of the format's _xHHHH_
// escapes as it is read.
//
// Every part is unpacked in chunks fed to the XML reader, and every unpacked
// byte counts against kMaxWorkbookBytes; the sizes the archive declares are
// checked against it, and against what the file can hold, before anything
// is unpacked.

#include "platform/WorkbookCells.h"

#include <minizip/unzip.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

#include <algorithm>
#include <map>
#include <memory>

namespace lumadex::workbook {

namespace {

constexpr int kChunkBytes = 64 * 1024;
constexpr qint64 kMaxEntries = 100000;
// The rows of a sheet.
constexpr qint64 kMaxSheetRows = 1048576;

// ---- The archive -------------------------------------------------------------

struct Entry {
    unz64_file_pos position{};
    qint64 size = 0;
    bool encrypted = false;
};

class Archive {
public:
    Archive(const QString& path, const SheetReading& reading)
        : reading_(reading)
    {
        const QByteArray name = QFile::encodeName(path);
        file_.reset(unzOpen64(name.constData()));
        zip_ = file_.get();
        if (!zip_)
            fail(WorkbookFault::Damaged, QStringLiteral("no readable zip directory in ") + path);
        unz_global_info64 global{};
        if (unzGetGlobalInfo64(zip_, &global) != UNZ_OK)
            fail(WorkbookFault::Damaged, QStringLiteral("zip directory unreadable"));
        // Counts and sizes the file cannot hold are damage, not size: an
        // entry of the zip directory takes at least 46 bytes; a part's packed
        // data lies within the file, and unpacks to no more than deflate
        // gives (1,032 bytes a byte at most) or, stored, to itself.
        const ZPOS64_T fileBytes = ZPOS64_T(std::max<qint64>(0, QFileInfo(path).size()));
        if (global.number_entry > fileBytes / 46)
            fail(WorkbookFault::Damaged, QStringLiteral("zip directory counts %1 entries in %2 bytes")
                                             .arg(global.number_entry)
                                             .arg(fileBytes));
        if (global.number_entry > ZPOS64_T(kMaxEntries))
            fail(WorkbookFault::TooLarge, QStringLiteral("%1 zip entries").arg(global.number_entry));
        qint64 total = 0;
        for (int rc = unzGoToFirstFile(zip_); rc == UNZ_OK; rc = unzGoToNextFile(zip_)) {
            unz_file_info64 info{};
            char nameBuffer[1024];
            if (unzGetCurrentFileInfo64(zip_, &info, nameBuffer, sizeof nameBuffer, nullptr, 0, nullptr, 0) != UNZ_OK)
                fail(WorkbookFault::Damaged, QStringLiteral("zip entry unreadable"));
            const QString name = QString::fromUtf8(nameBuffer); // the array's bytes up to the NUL, if any
            if (info.compressed_size > fileBytes
                || (info.compression_method == 0 && info.uncompressed_size > info.compressed_size)
                || (info.compression_method == Z_DEFLATED && info.uncompressed_size > info.compressed_size * 1032 + 1032))
                fail(WorkbookFault::Damaged, QStringLiteral("zip entry %1 declares %2 bytes packed into %3")
                                                 .arg(name)
                                                 .arg(info.uncompressed_size)
                                                 .arg(info.compressed_size));
            Entry entry;
            unzGetFilePos64(zip_, &entry.position);
            entry.size = qint64(std::min<ZPOS64_T>(info.uncompressed_size, ZPOS64_T(kMaxWorkbookBytes) + 1));
            entry.encrypted = (info.flag & 1) != 0;
            total += entry.size;
            if (total > kMaxWorkbookBytes)
                fail(WorkbookFault::TooLarge, QStringLiteral("parts declare more than %1 bytes").arg(total));
            QString entryName = name;
            while (entryName.startsWith(u'/'))
                entryName.remove(0, 1);
            entries_.insert(entryName.toLower(), entry);
        }
    }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool has(const QString& part) const { return entries_.contains(part.toLower()); }
    qint64 size(const QString& part) const { return entries_.value(part.toLower()).size; }

    // Unpacking of one part at a time, counted against the limit.
    void open(const QString& part)
    {
        const auto it = entries_.constFind(part.toLower());
        if (it == entries_.constEnd())
            fail(WorkbookFault::Damaged, QStringLiteral("part %1 missing").arg(part));
        if (it->encrypted)
            fail(WorkbookFault::Encrypted, QStringLiteral("zip entry %1 encrypted").arg(part));
        close();
        if (unzGoToFilePos64(zip_, &it->position) != UNZ_OK || unzOpenCurrentFile(zip_) != UNZ_OK)
            fail(WorkbookFault::Damaged, QStringLiteral("part %1 cannot be opened").arg(part));
        part_ = part;
    }
    // Ends the unpacking of the open part, read to its end or not.
    void close()
    {
        if (!part_.isEmpty())
            unzCloseCurrentFile(zip_);
        part_.clear();
    }
    // The next chunk of the open part; empty at its end (whose check sum is
    // then proved).
    QByteArray read()
    {
        QByteArray chunk(kChunkBytes, Qt::Uninitialized);
        const int n = unzReadCurrentFile(zip_, chunk.data(), unsigned(chunk.size()));
        if (n < 0) {
            const QString part = part_;
            close();
            fail(WorkbookFault::Damaged, QStringLiteral("part %1 does not unpack (%2)").arg(part).arg(n));
        }
        if (n == 0) {
            const QString part = part_;
            part_.clear();
            if (unzCloseCurrentFile(zip_) != UNZ_OK)
                fail(WorkbookFault::Damaged, QStringLiteral("part %1 fails its check sum").arg(part));
            return QByteArray();
        }
        unpacked_ += n;
        if (unpacked_ > kMaxWorkbookBytes) {
            close();
            fail(WorkbookFault::TooLarge, QStringLiteral("parts unpack to more than %1 bytes").arg(unpacked_));
        }
        chunk.truncate(n);
        if (reading_.progress && progressTotal_ > 0
            && !reading_.progress(std::min(1.0, double(unpacked_ - progressStart_) / double(progressTotal_))))
            fail(WorkbookFault::Cancelled);
        return chunk;
    }
    // The parts whose unpacking the progress counts from now on.
    void countProgressOver(qint64 bytes)
    {
        progressStart_ = unpacked_;
        progressTotal_ = bytes;
    }

private:
    struct Close {
        void operator()(void* zip) const { unzClose(zip); }
    };
    const SheetReading& reading_;
    std::unique_ptr<void, Close> file_; // closed also when the constructor fails
    unzFile zip_ = nullptr;
    QHash<QString, Entry> entries_;
    QString part_;
    qint64 unpacked_ = 0;
    qint64 progressStart_ = 0;
    qint64 progressTotal_ = 0;
};

// ---- XML of one part -----------------------------------------------------------

// Cell text as the format writes it: a character XML cannot hold as _xHHHH_
// (the four hex digits of its UTF-16 code), and an underscore that would
// begin such a sequence as _x005F_. Decoded into `out` as the characters
// come, in whatever pieces the XML reader gives them; an escape may span
// pieces, and at most its first six characters wait for the next.
class EscapedText {
public:
    explicit EscapedText(QString& out) : out_(out) {}

    void add(QStringView chars)
    {
        qsizetype at = 0;
        while (at < chars.size()) {
            if (pending_.isEmpty()) { // up to the next underscore as it stands
                const qsizetype underscore = chars.indexOf(u'_', at);
                out_ += chars.mid(at, underscore < 0 ? -1 : underscore - at);
                if (underscore < 0)
                    return;
                pending_ += u'_';
                code_ = 0;
                at = underscore + 1;
                continue;
            }
            next(chars[at++]);
        }
    }
    // The end of a text: an escape begun but not finished stands as written.
    void finish()
    {
        out_ += pending_;
        pending_.clear();
    }

private:
    // The next character after "_", "_x", "_x0" ... "_x0041".
    void next(QChar c)
    {
        const qsizetype n = pending_.size();
        const int digit = hexDigit(c);
        if (n == 6 ? c == u'_' : n == 1 ? c == u'x' : digit >= 0) {
            if (n == 6) {
                out_ += QChar(char16_t(code_));
                pending_.clear();
                return;
            }
            if (n > 1)
                code_ = code_ * 16 + digit;
            pending_ += c;
            return;
        }
        // No escape: what was held stands as written, and an underscore
        // may begin the next one (nothing held after the first is one).
        out_ += pending_;
        pending_.clear();
        if (c == u'_') {
            pending_ += c;
            code_ = 0;
        } else {
            out_ += c;
        }
    }
    static int hexDigit(QChar c)
    {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            return u - u'0';
        if (u >= u'a' && u <= u'f')
            return u - u'a' + 10;
        if (u >= u'A' && u <= u'F')
            return u - u'A' + 10;
        return -1;
    }

    QString& out_;
    QString pending_; // at most "_x" and four hex digits
    unsigned code_ = 0;
};

class PartXml {
public:
    PartXml(Archive& archive, const QString& part)
        : archive_(archive), part_(part)
    {
        archive_.open(part);
    }
    ~PartXml() { archive_.close(); }

    // The next token; false at the end of the document.
    bool next()
    {
        for (;;) {
            const QXmlStreamReader::TokenType t = xml.readNext();
            if (t == QXmlStreamReader::Invalid) {
                if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && !finished_) {
                    const QByteArray chunk = archive_.read();
                    if (chunk.isEmpty())
                        finished_ = true;
                    else
                        xml.addData(chunk);
                    continue;
                }
                fail(WorkbookFault::Damaged, QStringLiteral("%1: %2 at line %3")
                                                 .arg(part_, xml.errorString())
                                                 .arg(xml.lineNumber()));
            }
            if (t == QXmlStreamReader::EndDocument)
                return false;
            return true;
        }
    }
    // Skips the element just started, with everything inside it.
    void skipElement()
    {
        for (int depth = 1; depth > 0 && next();) {
            if (xml.isStartElement())
                ++depth;
            else if (xml.isEndElement())
                --depth;
        }
    }
    // The text of the element just started: its own characters (<v>), or
    // those of its <t> elements outside phonetic runs <rPh> (shared and
    // inline strings, rich text joined), each with its escapes decoded,
    // bounded by the longest cell.
    QString text(int row = 0, int column = 0)
    {
        const bool direct = xml.name() != QLatin1String("si") && xml.name() != QLatin1String("is");
        QString text;
        EscapedText chars(text);
        const auto bounded = [&] {
            if (text.size() > kMaxCellCharacters)
                failCellTooLong(row, column);
        };
        int depth = 1;
        int phonetic = 0;
        int inText = 0;
        while (depth > 0 && next()) {
            if (xml.isStartElement()) {
                ++depth;
                if (xml.name() == QLatin1String("rPh"))
                    ++phonetic;
                else if (xml.name() == QLatin1String("t"))
                    ++inText;
            } else if (xml.isEndElement()) {
                --depth;
                if (xml.name() == QLatin1String("rPh")) {
                    --phonetic;
                } else if (xml.name() == QLatin1String("t")) {
                    --inText;
                    chars.finish(); // each <t> is a text of its own
                    bounded();
                }
            } else if (xml.isCharacters() && (direct ? depth == 1 : inText > 0 && phonetic == 0)) {
                chars.add(xml.text());
                bounded();
            }
        }
        chars.finish();
        bounded();
        return text;
    }

    QXmlStreamReader xml;

private:
    Archive& archive_;
    QString part_;
    bool finished_ = false;
};

// Whether a namespace is the spreadsheet's main one, transitional or Strict.
bool isMainNamespace(QStringView uri)
{
    return uri == QLatin1String("http://schemas.openxmlformats.org/spreadsheetml/2006/main")
        || uri == QLatin1String("http://purl.oclc.org/ooxml/spreadsheetml/main");
}

// An attribute by its local name, whatever its namespace.
QString attribute(const QXmlStreamReader& xml, QLatin1String name)
{
    for (const QXmlStreamAttribute& a : xml.attributes())
        if (a.name() == name)
            return a.value().toString();
    return QString();
}

// ---- Package structure ---------------------------------------------------------

struct Relationship {
    QString type;
    QString target; // a part name
};

QString folderOf(const QString& part)
{
    const int slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

// A relationship's target as a part name: relative to the source's folder
// unless it starts with "/".
QString resolve(const QString& sourceFolder, const QString& target)
{
    QStringList parts;
    const QString path = target.startsWith(u'/') ? target.mid(1) : sourceFolder + target;
    for (const QString& p : path.split(u'/', Qt::SkipEmptyParts)) {
        if (p == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
        } else if (p != QLatin1String(".")) {
            parts << p;
        }
    }
    return parts.join(u'/');
}

QString relsOf(const QString& part)
{
    const int slash = part.lastIndexOf(u'/');
    return folderOf(part) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// The relationships of a part by id (missing relationships part: none).
QHash<QString, Relationship> relationships(Archive& archive, const QString& part)
{
    QHash<QString, Relationship> rels;
    const QString relsPart = relsOf(part);
    if (!archive.has(relsPart))
        return rels;
    PartXml x(archive, relsPart);
    while (x.next()) {
        if (x.xml.isStartElement() && x.xml.name() == QLatin1String("Relationship")) {
            if (attribute(x.xml, QLatin1String("TargetMode")) == QLatin1String("External"))
                continue;
            rels.insert(attribute(x.xml, QLatin1String("Id")),
                        {attribute(x.xml, QLatin1String("Type")),
                         resolve(folderOf(part), attribute(x.xml, QLatin1String("Target")))});
        }
    }
    return rels;
}

bool isType(const Relationship& r, QLatin1String kind)
{
    return r.type.endsWith(QLatin1Char('/') + kind);
}

struct Workbook {
    QString sheet;
    QString sharedStrings;
    QString styles;
    bool date1904 = false;
};

Workbook findWorkbook(Archive& archive)
{
    QString main = QStringLiteral("xl/workbook.xml");
    for (const Relationship& r : relationships(archive, QString()))
        if (isType(r, QLatin1String("officeDocument")))
            main = r.target;
    if (!archive.has(main))
        fail(WorkbookFault::NotWorkbook, QStringLiteral("zip without a workbook part"));

    Workbook book;
    QStringList sheetIds;
    {
        PartXml x(archive, main);
        int depth = 0; // of the element just started: 1 the root
        while (x.next()) {
            if (x.xml.isEndElement())
                --depth;
            if (!x.xml.isStartElement())
                continue;
            ++depth;
            // The date system is the workbook's own property; an element of
            // that name in an extension (Excel's x15:workbookPr) is another.
            if (depth == 2 && x.xml.name() == QLatin1String("workbookPr") && isMainNamespace(x.xml.namespaceUri())) {
                const QString v = attribute(x.xml, QLatin1String("date1904"));
                book.date1904 = v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            } else if (x.xml.name() == QLatin1String("sheet")) {
                sheetIds << attribute(x.xml, QLatin1String("id"));
            }
        }
    }
    const QHash<QString, Relationship> rels = relationships(archive, main);
    for (const QString& id : sheetIds) {
        const auto it = rels.constFind(id);
        if (it != rels.constEnd() && isType(*it, QLatin1String("worksheet"))) {
            book.sheet = it->target;
            break;
        }
    }
    if (book.sheet.isEmpty())
        fail(WorkbookFault::NoWorksheet);
    if (!archive.has(book.sheet))
        fail(WorkbookFault::Damaged, QStringLiteral("worksheet part %1 missing").arg(book.sheet));
    for (const Relationship& r : rels) {
        if (isType(r, QLatin1String("sharedStrings")) && archive.has(r.target))
            book.sharedStrings = r.target;
        else if (isType(r, QLatin1String("styles")) && archive.has(r.target))
            book.styles = r.target;
    }
    return book;
}

// The number format of each cell style.
std::vector<NumberFormat> styleFormats(Archive& archive, const QString& part)
{
    std::vector<NumberFormat> formats;
    if (part.isEmpty())
        return formats;
    QHash<int, QString> codes;
    PartXml x(archive, part);
    bool inCellXfs = false;
    while (x.next()) {
        if (x.xml.isStartElement()) {
            if (x.xml.name() == QLatin1String("numFmt")) {
                codes.insert(attribute(x.xml, QLatin1String("numFmtId")).toInt(),
                             attribute(x.xml, QLatin1String("formatCode")));
            } else if (x.xml.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && x.xml.name() == QLatin1String("xf")) {
                const int id = attribute(x.xml, QLatin1String("numFmtId")).toInt();
                const auto code = codes.constFind(id);
                formats.push_back(code != codes.constEnd() ? numberFormatOfCode(*code) : numberFormatOfBuiltIn(id));
                x.skipElement();
            } else if (!inCellXfs && x.xml.name() != QLatin1String("numFmts")
                       && x.xml.name() != QLatin1String("styleSheet")) {
                x.skipElement();
            }
        } else if (x.xml.isEndElement() && x.xml.name() == QLatin1String("cellXfs")) {
            break;
        }
    }
    return formats;
}

// ---- The sheet -----------------------------------------------------------------------

// Column (from 0) of a reference such as "AB12"; -1 when it has no letters.
int columnOfReference(QStringView ref)
{
    int column = 0;
    int letters = 0;
    for (const QChar c : ref) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            break;
        column = column * 26 + (u - u'A' + 1);
        if (++letters > 3)
            return -1;
    }
    return letters ? column - 1 : -1;
}

QString isoDateText(const QString& value)
{
    QDateTime when = QDateTime::fromString(value, Qt::ISODateWithMs);
    if (!when.isValid())
        when = QDateTime(QDate::fromString(value.left(10), Qt::ISODate), QTime(0, 0));
    if (!when.isValid())
        return value;
    const QString day = when.date().toString(QStringLiteral("dd/MM/yyyy"));
    return when.time() == QTime(0, 0) ? day : day + when.time().toString(QStringLiteral(" HH:mm:ss"));
}

struct SharedCell {
    int row;
    int column;
    qint64 index;
};

class SheetParser {
public:
    SheetParser(SheetRows& rows, const std::vector<NumberFormat>& formats, bool date1904)
        : rows_(rows), formats_(formats), date1904_(date1904) {}

    void parse(PartXml& x)
    {
        qint64 row = -1;
        qint64 column = -1;
        while (x.next()) {
            if (!x.xml.isStartElement())
                continue;
            const QStringView name = x.xml.name();
            if (name == QLatin1String("row")) {
                const QString r = attribute(x.xml, QLatin1String("r"));
                row = r.isEmpty() ? row + 1 : r.toLongLong() - 1;
                column = -1;
                if (row >= kMaxSheetRows)
                    fail(WorkbookFault::Damaged, QStringLiteral("row %1 past a sheet's last row").arg(row + 1));
                // Rows stand in ascending order: past the rows read, the
                // rest of the sheet is not needed.
                if (!rows_.wantsRow(row) && row >= 0)
                    return;
            } else if (name == QLatin1String("c")) {
                const QString ref = attribute(x.xml, QLatin1String("r"));
                column = ref.isEmpty() ? column + 1 : columnOfReference(ref);
                if (!rows_.wantsRow(row) || !rows_.wantsColumn(column)) {
                    x.skipElement();
                    continue;
                }
                cell(x, int(row), int(column));
            } else if (name == QLatin1String("sheetData") || name == QLatin1String("worksheet")) {
                continue;
            } else {
                x.skipElement(); // columns, views, merged cells, ...
            }
        }
    }

    std::vector<SharedCell> shared;

private:
    void cell(PartXml& x, int row, int column)
    {
        const QString type = attribute(x.xml, QLatin1String("t"));
        const QString style = attribute(x.xml, QLatin1String("s"));
        QString value;
        bool hasValue = false;
        while (x.next() && !x.xml.isEndElement()) {
            if (!x.xml.isStartElement())
                continue;
            if (x.xml.name() == QLatin1String("v") || x.xml.name() == QLatin1String("is")) {
                value = x.text(row, column);
                hasValue = true;
            } else {
                x.skipElement(); // the formula, extensions
            }
        }
        if (!hasValue)
            return;
        if (type == QLatin1String("s")) {
            bool ok = false;
            const qint64 index = value.trimmed().toLongLong(&ok);
            if (!ok || index < 0)
                fail(WorkbookFault::Damaged, QStringLiteral("shared string index \"%1\" in %2")
                                                 .arg(value, cellName(row, column)));
            shared.push_back({row, column, index});
        } else if (type == QLatin1String("b")) {
            rows_.set(row, column, value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE")
                                                                          : QStringLiteral("FALSE"));
        } else if (type == QLatin1String("d")) {
            rows_.set(row, column, isoDateText(value.trimmed()));
        } else if (type == QLatin1String("n") || type.isEmpty()) {
            rows_.set(row, column, numberText(value, style));
        } else { // "str", "inlineStr", "e"
            rows_.set(row, column, value);
        }
    }

    QString numberText(const QString& value, const QString& style) const
    {
        bool ok = false;
        const double number = value.trimmed().toDouble(&ok);
        if (!ok)
            return value;
        const int s = style.toInt();
        return numberCellText(number, date1904_,
                              s >= 0 && std::size_t(s) < formats_.size() ? formats_[std::size_t(s)]
                                                                         : numberFormatOfBuiltIn(0));
    }

    SheetRows& rows_;
    const std::vector<NumberFormat>& formats_;
    bool date1904_;
};

// The shared strings that the cells use, put into their cells.
void fillSharedStrings(Archive& archive, const QString& part, std::vector<SharedCell>& cells, SheetRows& rows)
{
    if (cells.empty())
        return;
    if (part.isEmpty())
        fail(WorkbookFault::Damaged, QStringLiteral("shared strings used but missing"));
    std::sort(cells.begin(), cells.end(), [](const SharedCell& a, const SharedCell& b) { return a.index < b.index; });
    PartXml x(archive, part);
    std::size_t next = 0;
    qint64 index = 0;
    while (next < cells.size() && x.next()) {
        if (!x.xml.isStartElement())
            continue;
        if (x.xml.name() != QLatin1String("si")) {
            if (x.xml.name() != QLatin1String("sst"))
                x.skipElement();
            continue;
        }
        if (cells[next].index != index) {
            x.skipElement();
        } else {
            const QString text = x.text(cells[next].row, cells[next].column);
            for (; next < cells.size() && cells[next].index == index; ++next)
                rows.set(cells[next].row, cells[next].column, text);
        }
        ++index;
    }
    if (next < cells.size())
        fail(WorkbookFault::Damaged, QStringLiteral("shared string %1 missing").arg(cells[next].index));
}

} // namespace

std::vector<QStringList> readXlsx(const QString& path, const SheetReading& reading)
{
    Archive archive(path, reading);
    const Workbook book = findWorkbook(archive);
    const std::vector<NumberFormat> formats = styleFormats(archive, book.styles);

    SheetRows rows(reading);
    archive.countProgressOver(archive.size(book.sheet)
                              + (book.sharedStrings.isEmpty() ? 0 : archive.size(book.sharedStrings)));
    SheetParser parser(rows, formats, book.date1904);
    {
        PartXml x(archive, book.sheet);
        parser.parse(x);
    }
    fillSharedStrings(archive, book.sharedStrings, parser.shared, rows);
    if (reading.progress && !reading.progress(1.0))
        fail(WorkbookFault::Cancelled);
    return rows.take();
}

} // namespace lumadex::workbook
