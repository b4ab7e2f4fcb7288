#pragma once
// A program folder with a database (student and layout tables), solid-colour
// card pictures and photos, and the shared layout loaded from them, for the
// card report's tests.

#include "cardreport/CardReport.h"
#include "layout/CardLayout.h"
#include "platform/report/ReportDocument.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace lumadex::report {
class ReportPreview;
}

namespace lumadex::test {

// One word that pdftotext found, in points from the page's top-left corner.
struct PdfWord {
    int page = 0; // 0-based
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// Colours of the card picture fixtures, one per element.
namespace colors {
inline const QColor Front(200, 230, 255);   // light blue
inline const QColor Back(255, 240, 200);    // light yellow
inline const QColor Logo(0, 160, 0);        // green
inline const QColor Logo2(0, 0, 200);       // blue
inline const QColor Signature(120, 60, 0);  // brown
inline const QColor Stamp(160, 0, 160);     // purple
inline const QColor Extra(0, 160, 160);     // teal
inline const QColor Placeholder(128, 128, 128); // grey temp.jpg
} // namespace colors

class CardReportTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a solid picture of `size` pixels to a file under the program
    // folder; the format follows `format` ("PNG", "JPG"), whatever the name.
    void writePicture(const QString& relative, const QColor& color, QSize size = QSize(60, 40),
                      const char* format = "PNG");
    // Adds a student row (the other columns empty).
    void addStudent(const QString& nis, const QString& nama, const QString& kelas = QStringLiteral("X"),
                    const QVariant& alamat = QStringLiteral("Jl. Mawar"));
    void setKey(const QString& key, const QVariant& value);
    CardLayout& layout();

public:
    // Formats the cards of a selection (default: every student by NIS).
    report::DocumentPtr run(const QString& sql = QString(), const QVariantList& params = {});
    // Prints them with printCards under `owner` and, once the modal preview
    // is on screen, hands it to `shown`, then closes it. Returns whether a
    // preview showed.
    static bool printToPreview(QWidget* owner, const QString& sql,
                               const std::function<void(report::ReportPreview&)>& shown);
    // Runs `print` and, once the modal preview it opens is on screen, hands
    // the preview to `shown`, then closes it. Returns whether a preview showed.
    static bool withPreview(const std::function<void()>& print,
                            const std::function<void(report::ReportPreview&)>& shown);
    // Writes them to a PDF in the program folder and returns its path.
    QString pdf(const QString& name, const QString& sql = QString(), const QVariantList& params = {});
    // With LUMADEX_KEEP_PDF=folder set, keeps a copy of a test's PDF there to look at.
    static void keepPdf(const QString& path, const QString& name);

    // The stored key field caption "NIS"; then, while another program holds
    // the database, `print` (under an owner, previews counted) and
    // `writePdf` (into a file of the program folder) refuse with the
    // layout's message; the lock gone, both print one card. Leaves the
    // process's connection with a short wait for locks, and the messages
    // shown in prompts.
    void expectRefusedWhileLocked(const std::function<void(QWidget*)>& print,
                                  const std::function<bool(const QString&, QString*, int*)>& writePdf);

    // The draw operations a control made on a page.
    static std::vector<report::DrawOp> ops(const report::Document& doc, int page, const QString& control);
    static std::vector<report::DrawOp> ops(const report::Document& doc, int page, const QString& control,
                                           report::DrawOp::Kind kind);
    // pdftotext -bbox of a PDF.
    static std::vector<PdfWord> words(const QString& pdfPath);
    // pdftoppm of one page at `dpi`.
    static QImage raster(const QString& pdfPath, int page, int dpi, const QRect& crop = QRect());
    // zbarimg's decoded symbols ("CODE-128:..." / "QR-Code:...") on a picture.
    static QStringList zbar(const QImage& image);

protected:
    TempProgramFolder folder;
    ScriptedPrompts prompts;
};

// Fourteen students S01 to S14 for barcode 1 as Code 128 on the name and
// barcode 2 as QR Code on the address, each address of its own: twelve
// whose barcodes cannot be made (names in Arabic or Chinese script that Code
// 128 cannot hold; S03's address too long for a QR symbol; S05 both) between
// S01 and S14, whose can.
struct BarcodeMixStudent {
    QString nis;
    QString nama;
    QString alamat;
    bool code128Fails = false;
    bool qrFails = false;
};
std::vector<BarcodeMixStudent> barcodeMix();
// The warning the whole mix gives: the first ten named, two more counted.
QString barcodeMixWarning();
// Every card of the mix formatted in order (the student numbers its value
// label of field 0 printed), each with the symbols that could be made from
// its own values and none where they could not.
void expectBarcodeMix(const report::Document& doc);

// Shows a layout text label at a place and size in "DejaVu Sans" 8.25, with
// the caption when one is given.
void placeText(TextLabel& l, float left, float top, float width, float height, const QString& caption = QString());

// Whether two colours are within `tolerance` on every channel.
bool near(const QColor& a, const QColor& b, int tolerance = 24);

// Pixels of `twips` at `dpi`, rounded.
int px(double twips, int dpi);

// The box of the nth picture op a control drew on a page (the nth card); an
// empty box when there is none.
QRectF pictureRect(const report::Document& doc, int page, const QString& control, int nth = 0);
// The nth text op a control drew on a page (the nth card); an empty op when
// there is none.
report::DrawOp textOp(const report::Document& doc, int page, const QString& control, int nth = 0);

} // namespace lumadex::test
