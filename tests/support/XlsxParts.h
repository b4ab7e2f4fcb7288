#pragma once
// Reads back, in tests, what a written .xlsx workbook holds: its zip
// entries, the cells of a sheet (shared strings resolved), the number
// format code of each cell style, and the sheet's column settings.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

namespace lumadex::test {

// The names of the entries of a zip file; empty when it is no zip file.
QStringList zipEntryNames(const QString& zipPath);
// The bytes of one entry; empty when the file or the entry is missing.
QByteArray zipEntry(const QString& zipPath, const QString& entry);

// The entries of a zip file that are no well-formed XML document, each with
// the parser's reason ("xl/sharedStrings.xml: ..."); every entry whose name
// ends in ".xml" or ".rels" is parsed. Empty when every one is well-formed;
// a file that is no zip file, or holds no such entry, gives one line saying so.
QStringList malformedXmlParts(const QString& zipPath);

struct XlsxCell {
    QString type;  // "s" shared string, "inlineStr", "str", "n" or "" (a number)
    QString value; // the text or the number as written
    int style = 0; // index into the cell styles
};

struct XlsxColumn {
    int first = 0, last = 0; // 1-based, as the file counts
    double width = 0;
    int style = 0;
};

struct XlsxSheetParts {
    QMap<QString, XlsxCell> cells; // by reference, "A1"
    QVector<XlsxColumn> columns;
    QStringList rowRefs;           // row numbers in file order, "1", "2", ...
    QStringList styleNumberFormats; // number format code of each cell style ("General", "@", ...)
    // The cell texts of one sheet row from column A, as far as cells go
    // (a missing cell in between gives "").
    QStringList rowTexts(int row) const;
};

// The first sheet of a workbook; empty parts when it cannot be read.
XlsxSheetParts readFirstSheet(const QString& xlsxPath);

} // namespace lumadex::test
