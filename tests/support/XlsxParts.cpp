/*
 * Opens a workbook's zip with minizip and reads its parts back for test assertions. zipEntryNames
 * and zipEntry give the raw entries, and malformedXmlParts runs every .xml and .rels entry through
 * QXmlStreamReader. readFirstSheet combines the shared strings, the cellXfs number formats and
 * xl/worksheets/sheet1.xml into one XlsxSheetParts. Every reader opens the zip afresh and closes
 * it before returning, so no handle is shared between calls. A missing file or entry yields empty
 * data rather than an error.
 */
#include "tests/support/XlsxParts.h"

#include <QFile>
#include <QXmlStreamReader>

#include <unzip.h>

#include <algorithm>

namespace lumadex::test {

QStringList zipEntryNames(const QString& zipPath)
{
    QStringList names;
    // QFile::encodeName gives the path in the local 8-bit encoding that unzOpen64 takes; a file
    // that is not a zip leaves zip null and the list empty.
    unzFile zip = unzOpen64(QFile::encodeName(zipPath).constData());
    if (!zip)
        return names;
    // Walks the entries in the archive's order; the loop ends on the first code other than UNZ_OK,
    // whether that is the end of the list or an error.
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        char name[512];
        // Only the name is asked for; an entry whose info cannot be read is skipped, not reported.
        if (unzGetCurrentFileInfo64(zip, nullptr, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK)
            names << QString::fromUtf8(name);
    }
    unzClose(zip);
    return names;
}

QByteArray zipEntry(const QString& zipPath, const QString& entry)
{
    QByteArray bytes;
    unzFile zip = unzOpen64(QFile::encodeName(zipPath).constData());
    if (!zip)
        return bytes;
    // The third argument 1 makes the lookup case-sensitive; an absent entry leaves bytes empty.
    if (unzLocateFile(zip, entry.toUtf8().constData(), 1) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        char buffer[65536];
        int n = 0;
        // Reads in 64 KiB chunks until unzReadCurrentFile returns 0 at the end or a negative error
        // code, so an error keeps the bytes read so far.
        while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, n);
        unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    return bytes;
}

QStringList malformedXmlParts(const QString& zipPath)
{
    QStringList faults;
    int parsed = 0;
    // Each part is unzipped by its own zipEntry call, which reopens the archive.
    for (const QString& name : zipEntryNames(zipPath)) {
        if (!name.endsWith(QLatin1String(".xml")) && !name.endsWith(QLatin1String(".rels")))
            continue;
        ++parsed;
        QXmlStreamReader xml(zipEntry(zipPath, name));
        // Reading to the end is the whole check; the reader stops at the first well-formedness
        // error and keeps its line and column for the message.
        while (!xml.atEnd())
            xml.readNext();
        if (xml.hasError())
            faults << QStringLiteral("%1: %2 at line %3, column %4")
                          .arg(name, xml.errorString())
                          .arg(xml.lineNumber())
                          .arg(xml.columnNumber());
    }
    // A file with no XML part at all is reported too, so a non-zip or empty archive cannot pass
    // with an empty list.
    if (parsed == 0)
        faults << QStringLiteral("%1: no XML part").arg(zipPath);
    return faults;
}

namespace {

QStringList sharedStrings(const QString& path)
{
    QStringList strings;
    QXmlStreamReader xml(zipEntry(path, QStringLiteral("xl/sharedStrings.xml")));
    QString current;
    // A plain <si><t>Ani</t></si> gives "Ani"; rich text such as <r><t>An</t></r><r><t>i</t></r>
    // also gives "Ani", since every <t> inside one <si> is appended.
    bool inSi = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
            inSi = true;
            current.clear();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("t") && inSi) {
            current += xml.readElementText();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("si")) {
            inSi = false;
            // Strings are appended in file order, so index n of the list is shared string n as
            // cells refer to it.
            strings << current;
        }
    }
    return strings;
}

// The number format code of each cell style: the workbook's own codes, and
// the two built-in ones a writer uses ("General" and the text format "@").
QStringList styleNumberFormats(const QString& path)
{
    // Ids 0 and 49 are preset because a writer may use them without a <numFmt> entry; a workbook's
    // own <numFmt> with the same id replaces the preset.
    QMap<int, QString> codes{{0, QStringLiteral("General")}, {49, QStringLiteral("@")}};
    QVector<int> ids;
    QXmlStreamReader xml(zipEntry(path, QStringLiteral("xl/styles.xml")));
    // Only <xf> elements inside <cellXfs> count, so the <xf> list of cellStyleXfs does not shift
    // the indices that cells use.
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        const auto a = xml.attributes();
        if (xml.isStartElement() && xml.name() == QLatin1String("numFmt"))
            codes.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
        else if (xml.isStartElement() && xml.name() == QLatin1String("cellXfs"))
            inCellXfs = true;
        else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs"))
            inCellXfs = false;
        else if (inCellXfs && xml.isStartElement() && xml.name() == QLatin1String("xf"))
            ids << a.value(QLatin1String("numFmtId")).toInt();
    }
    QStringList formats;
    // An id with no known code becomes its number as text: a style with numFmtId 14 and no
    // <numFmt> gives "14".
    for (int id : ids)
        formats << codes.value(id, QString::number(id));
    return formats;
}

// Reads the leading letters as a base-26 number without zero: "AB12" gives A = 1, then 1 * 26 + 2
// = 28; the first digit stops the loop.
int columnNumber(const QString& ref)
{
    int n = 0;
    for (const QChar c : ref) {
        if (!c.isLetter())
            break;
        n = n * 26 + (c.toLatin1() - 'A' + 1);
    }
    return n;
}

QString columnLetters(int n)
{
    QString s;
    // Inverse of columnNumber: 28 takes (27 % 26) = 1, giving 'B', then n = 27 / 26 = 1 gives 'A',
    // so "AB"; n = 0 gives "".
    for (; n > 0; n = (n - 1) / 26)
        s.prepend(QChar('A' + (n - 1) % 26));
    return s;
}

} // namespace

QStringList XlsxSheetParts::rowTexts(int row) const
{
    int last = 0;
    const QString suffix = QString::number(row);
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        const QString& ref = it.key();
        // Strips the column letters by rebuilding them from their number, so "B3" leaves "3" and
        // matches row 3, while "B30" leaves "30" and does not.
        if (ref.mid(columnLetters(columnNumber(ref)).size()) == suffix)
            last = std::max(last, columnNumber(ref));
    }
    QStringList texts;
    // A cell absent from the map gives a default XlsxCell, whose value is empty.
    for (int c = 1; c <= last; ++c)
        texts << cells.value(columnLetters(c) + suffix).value;
    return texts;
}

XlsxSheetParts readFirstSheet(const QString& path)
{
    XlsxSheetParts parts;
    const QStringList strings = sharedStrings(path);
    parts.styleNumberFormats = styleNumberFormats(path);
    QXmlStreamReader xml(zipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref;
    XlsxCell cell;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            // A cell is stored at its end tag, after its <v> or inline <t> text has been gathered;
            // for type "s" that text is an index, replaced by the shared string, and an index past
            // the list gives "".
            if (xml.isEndElement() && xml.name() == QLatin1String("c")) {
                if (cell.type == QLatin1String("s"))
                    cell.value = strings.value(cell.value.toInt());
                parts.cells.insert(ref, cell);
            }
            continue;
        }
        const auto a = xml.attributes();
        if (xml.name() == QLatin1String("col")) {
            parts.columns.push_back({a.value(QLatin1String("min")).toInt(), a.value(QLatin1String("max")).toInt(),
                                     a.value(QLatin1String("width")).toDouble(),
                                     a.value(QLatin1String("style")).toInt()});
        } else if (xml.name() == QLatin1String("row")) {
            parts.rowRefs << a.value(QLatin1String("r")).toString();
        } else if (xml.name() == QLatin1String("c")) {
            ref = a.value(QLatin1String("r")).toString();
            // Each <c> start resets the cell, so no text carries over from the previous cell; a
            // missing s attribute gives style 0.
            cell = XlsxCell{a.value(QLatin1String("t")).toString(), QString(), a.value(QLatin1String("s")).toInt()};
        } else if (xml.name() == QLatin1String("v") || xml.name() == QLatin1String("t")) {
            // Only <v> and inline <t> texts are appended to the current cell; other child elements
            // such as a formula's <f> are not collected.
            cell.value += xml.readElementText();
        }
    }
    return parts;
}

} // namespace lumadex::test
