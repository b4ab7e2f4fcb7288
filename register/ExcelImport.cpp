/*
 * Builds the import template's header row and a free file name for it, writes the template, reads
 * a filled workbook's first worksheet into a preview, and takes the previewed rows into
 * tblanggota. readImportPreview turns each sheet row into a cleaned preview row via previewRow and
 * also keeps column B raw in numbers. importStudents later rebuilds each student from both: it
 * checks the number against the table and against earlier rows inside one transaction, and adds
 * new filter groups as it goes. importSummary turns the resulting counts into the one closing
 * message.
 */
#include "register/ExcelImport.h"

#include "platform/Database.h"
#include "platform/WorkbookReader.h"
#include "platform/XlsxWriter.h"
#include "register/StudentEntry.h"
#include "shell/StudentRecords.h"
#include "shell/MasterFilter.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

namespace lumadex {

QStringList importTemplateHeaders(const QStringList& fieldCaptions)
{
    // value(i) gives an empty text for a caption that is missing, so the header always has twelve
    // cells, even with fewer than ten captions.
    QStringList headers{QStringLiteral("No")};
    for (int i = 0; i < 10; ++i)
        headers << fieldCaptions.value(i);
    headers << QStringLiteral("Filter");
    return headers;
}

QString newTemplatePath(const QString& folder)
{
    const QDir dir(folder);
    QString path = dir.filePath(QStringLiteral("Form Import.xlsx"));
    // Counting starts at 2, so the names tried are "Form Import.xlsx", then "Form Import
    // (2).xlsx", "(3)" and so on, until one does not exist.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("Form Import (%1).xlsx").arg(n));
    return path;
}

void writeImportTemplate(const QString& path, const QStringList& headers)
{
    XlsxWorkbook book(path);
    XlsxSheet sheet = book.addSheet();
    for (int c = 0; c < headers.size(); ++c)
        sheet.writeText(0, c, headers.at(c));
    book.save();
}

ListRow previewRow(const QStringList& cells)
{
    ListRow row;
    row.reserve(kImportColumns);
    for (int c = 0; c < kImportColumns; ++c)
        row << (c > 0 ? cleanStudentField(cells.value(c)) : cells.value(c));
    return row;
}

QString tooManyRowsReason()
{
    // The limit is written as 32,766 rows, rows 2 to 32,767 (kMaxImportRows + 1), with the
    // Indonesian locale's digit grouping.
    return QStringLiteral("file berisi lebih dari %1 baris data (baris 2 sampai %2)")
        .arg(QLocale(QLocale::Indonesian).toString(kMaxImportRows))
        .arg(QLocale(QLocale::Indonesian).toString(kMaxImportRows + 1));
}

ImportPreview readImportPreview(const QString& path, const std::function<bool(double done)>& progress)
{
    SheetReading reading;
    reading.columns = kImportColumns;
    reading.rows = kMaxImportRows + 2; // row 1, the rows read, and one to tell whether more follow
    reading.progress = progress;
    const std::vector<QStringList> cells = readFirstWorksheet(path, reading);

    ImportPreview preview;
    if (!cells.empty())
        preview.header = cells.front();
    // Starts after row 1 and stops at the first row whose column A is empty. At most 32,768 rows
    // are read (indices 0 to 32,767); index 32,767 (sheet row 32,768) throws only when its column
    // A is filled, otherwise the loop ends on it.
    for (std::size_t r = 1; r < cells.size() && !cells[r].value(0).isEmpty(); ++r) {
        if (int(r) > kMaxImportRows)
            throw WorkbookError(WorkbookFault::TooLarge, tooManyRowsReason());
        preview.rows.push_back(previewRow(cells[r]));
        // The raw column B is kept because the preview row's column B is already cleaned, and the
        // import cleans the raw text as a number instead.
        preview.numbers << cells[r].value(1);
    }
    return preview;
}

bool isStudentExportHeader(const QStringList& header, const QString& numberCaption)
{
    // An empty or blank caption never matches, so an unset number caption cannot make a header
    // look like an export.
    const auto same = [](const QString& cell, const QString& text) {
        return !text.trimmed().isEmpty() && cell.trimmed().compare(text.trimmed(), Qt::CaseInsensitive) == 0;
    };
    const QString filter = QStringLiteral("Filter");
    // Indices 10 and 11 are columns K and L; a template carries "Filter" only in L, so "Filter" in
    // L rules the export out.
    return same(header.value(0), numberCaption) && same(header.value(10), filter) && !same(header.value(11), filter);
}

QString exportNotImportText(const QString& path)
{
    return QStringLiteral("File \"%1\" adalah hasil Export Data, bukan Form Import.\n"
                          "Tidak ada data yang ditampilkan.\n\n"
                          "Gunakan \"Buat Form Import\", salin data siswa ke form tersebut mulai baris 2 "
                          "(kolom A diisi nomor urut), lalu pilih form itu dengan \"Browser\".")
        .arg(QDir::toNativeSeparators(path));
}

namespace {

// A text as the database compares it: letter case of A to Z ignored.
QString comparable(const QString& text)
{
    // Only ASCII A to Z are folded, so "AB-12" becomes "ab-12" and other letters are left as they
    // are.
    QString folded = text;
    for (QChar& c : folded)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return folded;
}

} // namespace

ImportOutcome importStudents(Connection& db, const ImportPreview& preview, const QString& numberCaption,
                             const QString& nameCaption)
{
    ImportOutcome out;
    // Every insert runs under t, and commit is reached only after the whole loop.
    Transaction t(db);

    // Numbers already stored are folded once here; numbers inserted by this import go into
    // firstRowOf, not into this set.
    QSet<QString> existing;
    db.forEachRow(QStringLiteral("SELECT NIS FROM tblanggota"), {},
                  [&](const RowReader& row) { existing.insert(comparable(row.text(0))); });
    QSet<QString> groups;
    for (const QString& g : filterGroupNames(db))
        groups.insert(comparable(g));
    QHash<QString, int> firstRowOf; // number -> sheet row

    for (std::size_t i = 0; i < preview.rows.size(); ++i) {
        const ListRow& row = preview.rows[i];
        // Preview row 0 is sheet row 2, because row 1 is the header.
        const int sheetRow = int(i) + 2;
        // The start of a skipped row's line, made only for a skipped row.
        const auto where = [&] { return QStringLiteral("Baris %1 (No %2): ").arg(sheetRow).arg(row.value(0)); };

        StudentEntry entry;
        // The number comes from the raw column B, cleaned as a number; fields 1 to 9 are preview
        // columns C to K (f + 1), and the group is column L, already cleaned by previewRow.
        entry.fields[0] = cleanStudentNumber(preview.numbers.value(int(i)));
        for (int f = 1; f < 10; ++f)
            entry.fields[std::size_t(f)] = cleanStudentField(row.value(f + 1));
        entry.group = row.value(11);

        const QString& number = entry.fields[0];
        const QString& name = entry.fields[2];
        // Completeness is checked before either duplicate check; with both missing the line reads
        // "<number caption> dan <name caption> kosong".
        if (number.isEmpty() || name.isEmpty()) {
            ++out.incomplete;
            QStringList missing;
            if (number.isEmpty())
                missing << numberCaption.trimmed();
            if (name.isEmpty())
                missing << nameCaption.trimmed();
            out.skipped << where() + missing.join(QStringLiteral(" dan ")) + QStringLiteral(" kosong");
            continue;
        }
        const QString key = comparable(number);
        if (existing.contains(key)) {
            ++out.existing;
            out.skipped << where() + QStringLiteral("%1 \"%2\" sudah ada di database").arg(numberCaption.trimmed(), number);
            continue;
        }
        // Only rows that got this far are recorded, so with "A1" in rows 3 and 7 the line for row
        // 7 says "sudah ada di baris 3".
        if (const auto first = firstRowOf.constFind(key); first != firstRowOf.constEnd()) {
            ++out.repeated;
            out.skipped << where()
                    + QStringLiteral("%1 \"%2\" sudah ada di baris %3").arg(numberCaption.trimmed(), number).arg(*first);
            continue;
        }
        firstRowOf.insert(key, sheetRow);

        insertStudent(db, entry);
        ++out.imported;
        // groups gains the folded name, so "Kelas 1" and later "KELAS 1" add one group, listed
        // with the first row's spelling.
        if (!entry.group.isEmpty() && !groups.contains(comparable(entry.group))) {
            addFilterGroup(db, entry.group);
            groups.insert(comparable(entry.group));
            out.groupsAdded << entry.group;
        }
    }
    t.commit();
    return out;
}

QString importSummary(const ImportOutcome& o)
{
    QString text = QStringLiteral("Import selesai.\n\n"
                                  "Berhasil diimport: %1 siswa\n"
                                  "Dilewati, sudah ada di database: %2\n"
                                  "Dilewati, ganda di dalam file: %3\n"
                                  "Dilewati, data belum lengkap: %4")
                       .arg(o.imported)
                       .arg(o.existing)
                       .arg(o.repeated)
                       .arg(o.incomplete);
    if (!o.groupsAdded.isEmpty())
        text += QStringLiteral("\n\nFilter baru ditambahkan: ") + o.groupsAdded.join(QStringLiteral(", "));
    // The question appears only when lines were skipped; the caller then offers Yes and No.
    if (!o.skipped.isEmpty())
        text += QStringLiteral("\n\nTampilkan daftar baris yang dilewati?");
    return text;
}

} // namespace lumadex
