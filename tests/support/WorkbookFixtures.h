#pragma once
// Workbooks made in the tests: a filled import template written with
// libxlsxwriter (numbers, a date, formulas with their cached values, rich
// text, a truth value, apostrophes, an empty column A in row 5), the rows its
// preview shows, and zip archives of hand-written parts (minizip) for
// packages that no spreadsheet program writes: inline strings, damaged parts,
// zip bombs.
//
// tests/data/filled-template.xls holds the same workbook saved as
// Excel 97-2003. It was made once from the .xlsx that writeFilledTemplate
// writes, with LibreOffice 7.4 set to recalculate formulas on loading (so
// that the string formula's cached value is written), in a fresh profile:
//   registrymodifications.xcu: /org.openoffice.Office.Calc/Formula/Load
//     OOXMLRecalcMode = 0
//   soffice -env:UserInstallation=file:///tmp/lo-profile --headless --convert-to xls filled-template.xlsx

#include <xlsxwriter.h>

#include <minizip/zip.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QVector>

#include <utility>
#include <vector>

namespace lumadex::test {

// Writes the filled template (first sheet "Sheet1"; a second sheet "Lain"
// holds rows that must never show). Returns false when it cannot be written.
inline bool writeFilledTemplate(const QString& path, const QStringList& headers)
{
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    if (!wb)
        return false;
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_format* longDate = workbook_add_format(wb);
    format_set_num_format(longDate, "d mmmm yyyy");
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    const auto text = [&](int r, int c, const char* s) { worksheet_write_string(ws, r, c, s, nullptr); };

    for (int c = 0; c < headers.size(); ++c)
        worksheet_write_string(ws, 0, c, headers.at(c).toUtf8().constData(), nullptr);

    // Row 2.
    worksheet_write_number(ws, 1, 0, 1, nullptr);
    text(1, 1, "2024/001");
    worksheet_write_number(ws, 1, 2, 9912345678.0, nullptr);
    text(1, 3, "Siti Nur'aini");
    lxw_datetime born = {2009, 3, 15, 0, 0, 0};
    worksheet_write_datetime(ws, 1, 4, &born, date);
    lxw_rich_string_tuple plain = {nullptr, const_cast<char*>("Is")};
    lxw_rich_string_tuple strong = {bold, const_cast<char*>("lam")};
    lxw_rich_string_tuple* rich[] = {&plain, &strong, nullptr};
    worksheet_write_rich_string(ws, 1, 5, rich, nullptr);
    text(1, 6, "P");
    worksheet_write_formula_str(ws, 1, 7, "=CONCATENATE(\"Jl. \",\"Merdeka No. 1\")", nullptr, "Jl. Merdeka No. 1");
    text(1, 8, "VII-A");
    worksheet_write_number(ws, 1, 9, 3.5, nullptr);
    worksheet_write_boolean(ws, 1, 10, 1, nullptr);
    text(1, 11, "Kelas 7A");

    // Row 3.
    worksheet_write_number(ws, 2, 0, 2, nullptr);
    text(2, 1, "2024'002");
    text(2, 2, "0012345679");
    text(2, 3, "Budi Santoso");
    text(2, 4, "Garut, 1 Mei 2009");
    text(2, 5, "Islam");
    text(2, 6, "L");
    text(2, 7, "Jl. Asia Afrika");
    text(2, 8, "VII-B");
    worksheet_write_formula_num(ws, 2, 9, "=2*21", nullptr, 42);
    text(2, 10, "O");
    text(2, 11, "Kelas 7B");

    // Row 4.
    worksheet_write_number(ws, 3, 0, 3, nullptr);
    worksheet_write_number(ws, 3, 1, 20240003, nullptr);
    text(3, 3, "Dewi Lestari");
    lxw_datetime december = {2009, 12, 1, 0, 0, 0};
    worksheet_write_datetime(ws, 3, 4, &december, longDate);
    text(3, 5, "Kristen");
    text(3, 6, "P");
    text(3, 8, "VII-A");
    text(3, 11, "kelas 7a");

    // Row 5: column A empty, the preview ends here; row 6 never shows.
    text(4, 1, "2024/005");
    text(4, 3, "Rina");
    worksheet_write_number(ws, 5, 0, 5, nullptr);
    text(5, 1, "2024/006");
    text(5, 3, "Agus");

    lxw_worksheet* other = workbook_add_worksheet(wb, "Lain");
    worksheet_write_number(other, 1, 0, 9, nullptr);
    worksheet_write_string(other, 1, 1, "bukan", nullptr);
    return workbook_close(wb) == LXW_NO_ERROR;
}

// The rows the preview of the filled template shows (rows 2 to 4).
inline std::vector<QStringList> filledTemplatePreview()
{
    return {
        {QStringLiteral("1"), QStringLiteral("2024/001"), QStringLiteral("9912345678"), QStringLiteral("Siti Nur`aini"),
         QStringLiteral("15/03/2009"), QStringLiteral("Islam"), QStringLiteral("P"),
         QStringLiteral("Jl. Merdeka No. 1"), QStringLiteral("VII-A"), QStringLiteral("3.5"), QStringLiteral("TRUE"),
         QStringLiteral("Kelas 7A")},
        {QStringLiteral("2"), QStringLiteral("2024`002"), QStringLiteral("0012345679"), QStringLiteral("Budi Santoso"),
         QStringLiteral("Garut, 1 Mei 2009"), QStringLiteral("Islam"), QStringLiteral("L"),
         QStringLiteral("Jl. Asia Afrika"), QStringLiteral("VII-B"), QStringLiteral("42"), QStringLiteral("O"),
         QStringLiteral("Kelas 7B")},
        {QStringLiteral("3"), QStringLiteral("20240003"), QStringLiteral(""), QStringLiteral("Dewi Lestari"),
         QStringLiteral("01/12/2009"), QStringLiteral("Kristen"), QStringLiteral("P"), QStringLiteral(""),
         QStringLiteral("VII-A"), QStringLiteral(""), QStringLiteral(""), QStringLiteral("kelas 7a")},
    };
}

// A zip archive of the given entries (name, content), deflated.
inline bool writeZip(const QString& path, const std::vector<std::pair<QString, QByteArray>>& entries)
{
    zipFile zf = zipOpen64(QFile::encodeName(path).constData(), 0);
    if (!zf)
        return false;
    bool ok = true;
    for (const auto& [name, bytes] : entries) {
        zip_fileinfo info = {};
        ok = ok
            && zipOpenNewFileInZip64(zf, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                     Z_DEFLATED, Z_BEST_COMPRESSION, 1)
                == ZIP_OK
            && zipWriteInFileInZip(zf, bytes.constData(), unsigned(bytes.size())) == ZIP_OK
            && zipCloseFileInZip(zf) == ZIP_OK;
    }
    return zipClose(zf, nullptr) == ZIP_OK && ok;
}

// The parts of a minimal workbook around one sheet's XML (inside <sheetData>),
// with optional shared strings (the <si> elements) and styles (inside
// <styleSheet>).
inline std::vector<std::pair<QString, QByteArray>> minimalXlsxParts(const QByteArray& sheetData,
                                                                    const QByteArray& sharedStrings = {},
                                                                    const QByteArray& styles = {})
{
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    std::vector<std::pair<QString, QByteArray>> parts = {
        {QStringLiteral("[Content_Types].xml"),
         "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/"
         "2006/content-types\"/>"},
        {QStringLiteral("_rels/.rels"),
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/"
         "2006/relationships\"><Relationship Id=\"rId1\" Type=\""
             + rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {QStringLiteral("xl/workbook.xml"),
         "<?xml version=\"1.0\"?><workbook " + ns + " xmlns:r=\"" + rel
             + "\"><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
         "relationships\"><Relationship Id=\"rId1\" Type=\""
             + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + rel
             + "/sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship Id=\"rId3\" Type=\"" + rel
             + "/styles\" Target=\"styles.xml\"/></Relationships>"},
        {QStringLiteral("xl/worksheets/sheet1.xml"),
         "<?xml version=\"1.0\"?><worksheet " + ns + "><sheetData>" + sheetData + "</sheetData></worksheet>"},
    };
    if (!sharedStrings.isEmpty())
        parts.push_back({QStringLiteral("xl/sharedStrings.xml"),
                         "<?xml version=\"1.0\"?><sst " + ns + ">" + sharedStrings + "</sst>"});
    if (!styles.isEmpty())
        parts.push_back({QStringLiteral("xl/styles.xml"),
                         "<?xml version=\"1.0\"?><styleSheet " + ns + ">" + styles + "</styleSheet>"});
    return parts;
}

} // namespace lumadex::test
