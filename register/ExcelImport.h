#pragma once
// The Excel import: the empty template workbook whose row 1 carries the
// field captions, the preview of a filled workbook, and the import of the
// previewed rows into tblanggota.
//
// Template and workbook have twelve columns: A "No" (the row's number, not
// stored), B to K the ten student fields NIS ... textdata9 in field order,
// L the filter group (KELAS2). The preview reads the first worksheet from
// row 2 down to the first row whose column A is empty.

#include "platform/ui/ListView.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace lumadex {

class Connection;

// Columns of a workbook row (and of a preview row).
inline constexpr int kImportColumns = 12;
// The most students one workbook holds: rows 2 to 32,767.
inline constexpr int kMaxImportRows = 32766;

// Row 1 of the template: "No", the ten field captions, "Filter".
QStringList importTemplateHeaders(const QStringList& fieldCaptions);

// The first of "Form Import.xlsx", "Form Import (2).xlsx", ... that exists
// nowhere in folder yet.
QString newTemplatePath(const QString& folder);

// Writes the template to path: one sheet whose row 1 holds the headers and
// nothing else. Throws XlsxError.
void writeImportTemplate(const QString& path, const QStringList& headers);

// What the preview shows, and what the import takes.
struct ImportPreview {
    // The rows as the list shows them: column A as the workbook holds it,
    // columns B to L with every apostrophe turned into a grave accent.
    std::vector<ListRow> rows;
    // Column B of each row as the workbook holds it (apostrophes kept).
    QStringList numbers;
    // Row 1 as the workbook holds it; never taken in, only looked at.
    QStringList header;
};

// Whether a workbook's row 1 is the header of the student list's export
// rather than of the import template: the number's caption in A and
// "Filter" in K (where the template has "No" in A and "Filter" in L).
// Letter case and surrounding blanks are ignored.
bool isStudentExportHeader(const QStringList& header, const QString& numberCaption);
// The message that refuses an export chosen for the import.
QString exportNotImportText(const QString& path);

// A preview row of a workbook row's twelve texts.
ListRow previewRow(const QStringList& cells);

// Reads the preview of a workbook; any thread. progress as in
// SheetReading. Throws WorkbookError, also for a workbook whose rows go on
// past kMaxImportRows.
ImportPreview readImportPreview(const QString& path, const std::function<bool(double done)>& progress = {});

// The reason a workbook's rows go past the limit, as WorkbookError::reason.
QString tooManyRowsReason();

struct ImportOutcome {
    int imported = 0;
    int existing = 0;   // the number was in tblanggota already
    int repeated = 0;   // the number stood in an earlier row of the file
    int incomplete = 0; // an empty number or name
    QStringList skipped;      // one line per skipped row, in row order
    QStringList groupsAdded;  // filter groups new to t_kelas
};

// Takes the previewed rows into tblanggota, in one transaction: each with
// card status "0", the number as the workbook holds it cleaned as the entry
// window cleans a number, the other fields as the preview shows them. A row
// with an empty number or name is skipped, and so is a number that exists
// already or stood in an earlier row (letter case ignored, as the database
// compares). A filter group new to t_kelas (letter case ignored, never an
// empty name) is added to it. numberCaption and nameCaption name the two
// fields in the lines of skipped rows. Throws DbError; then nothing is
// written.
ImportOutcome importStudents(Connection& db, const ImportPreview& preview, const QString& numberCaption,
                             const QString& nameCaption);

// The one message after an import: the counts, and with skipped rows the
// offer to list them.
QString importSummary(const ImportOutcome& outcome);

} // namespace lumadex
