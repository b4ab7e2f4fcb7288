#include "register/StudentExport.h"

#include "platform/FileOpener.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Prompts.h"
#include "platform/WorkbookReader.h"
#include "platform/XlsxWriter.h"
#include "register/RegisterLog.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

#include <algorithm>
#include <vector>

namespace lumadex {

QString offeredExportName(const QString& windowCaption, const QDate& day)
{
    return QStringLiteral("Export") + windowCaption + day.toString(QStringLiteral("ddMMyyyy"));
}

QString exportFilePath(const QString& chosen)
{
    if (chosen.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return chosen;
    // The old ".xls" ending names the same workbook: its place goes to ".xlsx".
    const QString extension = QStringLiteral(".xlsx");
    if (chosen.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        return chosen.chopped(4) + extension;
    return chosen + extension;
}

bool isTextExportColumn(int column)
{
    return (column >= 0 && column <= 3) || column == 9;
}

namespace {

// A text of a message naming a student: at most 40 characters, a longer
// one cut with "...".
QString shortened(const QString& text)
{
    if (text.size() <= 40)
        return text;
    const int cut = text[39].isHighSurrogate() ? 39 : 40;
    return text.left(cut) + QStringLiteral("...");
}

// The error of a value longer than a cell holds: the student (the number
// and name the list shows) and the column.
XlsxError valueTooLong(const QStringList& headers, const ListRow& row, int column)
{
    return textTooLongError(QStringLiteral("Siswa %1 %2 (%3): isi kolom %4 sepanjang %5 karakter melebihi batas "
                                           "Excel %6 karakter per sel. File tidak dibuat.")
                                .arg(headers.value(0), shortened(row.value(0)), shortened(row.value(2)),
                                     headers.value(column))
                                .arg(row.at(column).size())
                                .arg(kMaxCellCharacters));
}

} // namespace

void writeStudentWorkbook(const QString& path, const ListModel& list)
{
    const int columns = list.columnCount();
    const QStringList headers = list.captions();

    // Every value is measured before the file is begun: one a cell cannot
    // hold stops the export with the student and column named, and nothing
    // is written.
    std::vector<int> longest(static_cast<std::size_t>(columns), 0);
    for (int c = 0; c < columns; ++c)
        longest[static_cast<std::size_t>(c)] = headers.value(c).size();
    for (int r = 0; r < list.count(); ++r) {
        const ListRow& row = list.rowAt(r);
        for (int c = 0; c < columns && c < row.size(); ++c) {
            if (row.at(c).size() > kMaxCellCharacters)
                throw valueTooLong(headers, row, c);
            longest[static_cast<std::size_t>(c)] = std::max(longest[static_cast<std::size_t>(c)], int(row.at(c).size()));
        }
    }

    XlsxWorkbook book(path, XlsxWorkbook::Filling::RowByRow);
    XlsxSheet sheet = book.addSheet(QStringLiteral("Sheet1"));
    const XlsxFormat text = book.numberFormat(QStringLiteral("@"));
    for (int c = 0; c < columns; ++c)
        sheet.setColumns(c, c, fittedColumnWidth(longest[static_cast<std::size_t>(c)]),
                         isTextExportColumn(c) ? text : XlsxFormat());

    for (int c = 0; c < columns; ++c)
        sheet.writeText(0, c, headers.value(c));
    for (int r = 0; r < list.count(); ++r) {
        const ListRow& row = list.rowAt(r);
        for (int c = 0; c < columns && c < row.size(); ++c) {
            const QString& value = row.at(c);
            if (value.isEmpty())
                continue;
            double number = 0;
            if (isTextExportColumn(c))
                sheet.writeText(r + 1, c, value, text);
            else if (plainDecimalNumber(value, &number))
                sheet.writeNumber(r + 1, c, number);
            else
                sheet.writeText(r + 1, c, value);
        }
    }
    book.save();
}

ExportOutcome exportStudentList(QWidget* owner, const ListModel& list, const QString& windowCaption,
                                FileOpener& opener)
{
    if (list.count() < 1) {
        msgBox(owner, QStringLiteral("No data to export"), MsgIcon::Information, windowCaption);
        return ExportOutcome::NoData;
    }
    // The dialog opens in the user's documents (else home).
    const QString folder = userDocumentsFolder();
    const QString chosen =
        prompts().saveFile(owner, QStringLiteral("Save As"), QStringLiteral("Excel File (*.xlsx)"),
                           QDir(folder).filePath(offeredExportName(windowCaption, QDate::currentDate())));
    if (chosen.isEmpty()) {
        msgBox(owner, QStringLiteral("you cancelled the dialog box"));
        return ExportOutcome::Cancelled;
    }
    const QString path = exportFilePath(chosen);
    // The dialog asked before replacing the name it was given; a name that
    // gained its extension here is asked about here.
    if (path != chosen && QFileInfo::exists(path)
        && msgBox(owner,
                  QStringLiteral("File %1 sudah ada.\nApakah akan diganti?").arg(QDir::toNativeSeparators(path)),
                  MsgIcon::Question, windowCaption, MsgButtons::YesNo)
            != MsgResult::Yes)
        return ExportOutcome::Cancelled;

    try {
        writeStudentWorkbook(path, list);
    } catch (const XlsxError& e) {
        qCWarning(lcRegister) << "export to" << path << "failed:" << e.code() << e.description();
        // A disk or folder that would not take the file is told as Save PDF
        // tells it; any other error in the words of the export's own handler.
        msgBox(owner, e.refusedByDestination()
                          ? e.description()
                          : QStringLiteral("Unexpected error. Err %1 : %2").arg(e.code()).arg(e.description()));
        return ExportOutcome::Failed;
    }
    msgBox(owner, QStringLiteral("Export Completed"), MsgIcon::Information, windowCaption);
    openWrittenWorkbook(owner, path, opener, windowCaption);
    return ExportOutcome::Saved;
}

void openWrittenWorkbook(QWidget* owner, const QString& path, FileOpener& opener, const QString& title)
{
    const QPointer<QWidget> window(owner);
    opener.open(path, [window, path, title](bool opened, const QString& why) {
        if (opened)
            return;
        qCInfo(lcRegister) << "no program opened" << path << "-" << why;
        msgBox(window.data(),
               QStringLiteral("Tidak ada program yang dapat membuka file Excel.\nFile tersimpan di:\n%1")
                   .arg(QDir::toNativeSeparators(path)),
               MsgIcon::Information, title);
    });
}

QString userDocumentsFolder()
{
    // As the system's own dialogs do when given no folder.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return QDir::homePath();
    return folder;
}

} // namespace lumadex
