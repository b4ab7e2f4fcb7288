/*
 * Fixture for the card report tests. SetUp creates the database with the shell and layout tables,
 * writes solid-colour pictures and sets Form12 ini keys; TearDown clears the preview handler,
 * shared layout and connection. Helpers run the report into a Document or a PDF and pick draw ops
 * by page, control and kind. The tools pdftotext, pdftoppm and zbarimg read words, pixels and
 * barcodes back from a PDF. barcodeMix describes fourteen students and the results expected from
 * them.
 */
#include "tests/cardreport/CardFixture.h"

#include "layout/LayoutSchema.h"
#include "layout/SharedLayout.h"
#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "platform/IniFile.h"
#include "platform/ui/ReportPreview.h"
#include "shell/Db.h"
#include "tests/layout/LayoutTestSupport.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>

namespace lumadex::test {

bool near(const QColor& a, const QColor& b, int tolerance)
{
    // Compares channel by channel with an inclusive tolerance and ignores alpha, so colours that
    // drift slightly, as in JPG pictures, still match.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

int px(double twips, int dpi)
{
    // 1440 twips make an inch: 1440 twips at 96 dpi give 96 px, and 720 twips at 150 dpi give 75
    // px; lround rounds halves away from zero.
    return int(std::lround(twips * dpi / 1440.0));
}

QRectF pictureRect(const report::Document& doc, int page, const QString& control, int nth)
{
    const auto v = CardReportTest::ops(doc, page, control, report::DrawOp::Kind::Image);
    // A missing nth image gives a null QRectF rather than an error, so the caller's comparison
    // fails instead of the helper.
    return nth < int(v.size()) ? v.at(size_t(nth)).rect : QRectF();
}

report::DrawOp textOp(const report::Document& doc, int page, const QString& control, int nth)
{
    const auto v = CardReportTest::ops(doc, page, control, report::DrawOp::Kind::Text);
    return nth < int(v.size()) ? v.at(size_t(nth)) : report::DrawOp();
}

void placeText(TextLabel& l, float left, float top, float width, float height, const QString& caption)
{
    l.left = left;
    l.top = top;
    l.width = width;
    l.height = height;
    l.visible = true;
    // Every placed label gets the same font name and size.
    l.font.name = QStringLiteral("DejaVu Sans");
    l.font.size = 8.25f;
    // A null caption leaves the existing caption; an empty but non-null one clears it.
    if (!caption.isNull())
        l.caption = caption;
}

void CardReportTest::SetUp()
{
    // Drops any cached layout first, so nothing read by an earlier test survives into this
    // database.
    discardSharedLayout();
    QDir().mkpath(folder.file(QStringLiteral("database")));
    QDir().mkpath(imagesFolder());
    QDir().mkpath(photosFolder());
    auto c = Connection::create(databasePath(), QStringLiteral("kunci"));
    createShellTables(*c);
    createLayoutTables(*c);
    seedLayoutTables(*c);
    // The connection is moved into the shared holder only after its tables are created and seeded.
    setDbConnection(std::move(c));

    // Each picture is a solid fixture colour, so tests can find it in rasters by colour.
    writePicture(QStringLiteral("images/front.jpg"), colors::Front, QSize(200, 128), "JPG");
    writePicture(QStringLiteral("images/back.jpg"), colors::Back, QSize(200, 128), "JPG");
    writePicture(QStringLiteral("images/logo.gif"), colors::Logo);
    writePicture(QStringLiteral("images/logo2.gif"), colors::Logo2);
    writePicture(QStringLiteral("images/ttd.gif"), colors::Signature);
    writePicture(QStringLiteral("images/stempel.gif"), colors::Stamp);
    writePicture(QStringLiteral("images/lain.gif"), colors::Extra);
    writePicture(QStringLiteral("images/temp.jpg"), colors::Placeholder, QSize(90, 108), "JPG");

    setKey(QStringLiteral("cmbkertas"), QStringLiteral("A4 HVS"));
    setKey(QStringLiteral("textleft"), QStringLiteral("1.2"));
    setKey(QStringLiteral("textright"), QStringLiteral("0"));
}

void CardReportTest::TearDown()
{
    // The preview handler is cleared before the layout and connection, so it cannot outlive this
    // test.
    report::setPreviewHandler({});
    discardSharedLayout();
    closeDbConnection();
}

void CardReportTest::writePicture(const QString& relative, const QColor& color, QSize size, const char* format)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // Quality 100 keeps JPG colours close to the fill. The ASSERT returns only from this helper,
    // not from the test.
    ASSERT_TRUE(img.save(&buf, format, 100));
    folder.write(relative, bytes);
}

void CardReportTest::addStudent(const QString& nis, const QString& nama, const QString& kelas,
                                const QVariant& alamat)
{
    // Other columns derive from the arguments: addStudent("001", "Ani", …) stores nisn "N001",
    // textdata8 "D8-Ani" and textdata9 "D9-Ani". Every student gets KELAS2 "G1" and status "0".
    dbConnection().execute(QStringLiteral("INSERT INTO tblanggota (NIS, nisn, Nama, ttl, agama, kelamin, "
                                          "alamat, kelas, textdata8, textdata9, KELAS2, status) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           {nis, QStringLiteral("N") + nis, nama, QStringLiteral("Bandung"),
                            QStringLiteral("Islam"), QStringLiteral("L"), alamat, kelas,
                            QStringLiteral("D8-") + nama, QStringLiteral("D9-") + nama, QStringLiteral("G1"),
                            QStringLiteral("0")});
}

void CardReportTest::setKey(const QString& key, const QVariant& value)
{
    // As with writePicture, a failed write stops only this helper.
    ASSERT_TRUE(writeIni(QStringLiteral("Form12"), key, value));
}

CardLayout& CardReportTest::layout()
{
    return sharedLayout();
}

report::DocumentPtr CardReportTest::run(const QString& sql, const QVariantList& params)
{
    CardReport& r = cardReport();
    // An empty statement means every student ordered by NIS.
    r.setSelection(sql.isEmpty() ? QStringLiteral("SELECT * FROM tblanggota ORDER BY NIS") : sql, params);
    return r.run();
}

bool CardReportTest::printToPreview(QWidget* owner, const QString& sql,
                                    const std::function<void(report::ReportPreview&)>& shown)
{
    return withPreview([&] { printCards(owner, sql); }, shown);
}

bool CardReportTest::withPreview(const std::function<void()>& print,
                                 const std::function<void(report::ReportPreview&)>& shown)
{
    // Catches the preview as it is shown, and works with it once its own
    // event loop runs.
    struct Watch : QObject {
        std::function<void(report::ReportPreview*)> found;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            // Show events of every object pass through here. Returning false lets each event go on
            // unchanged.
            if (e->type() == QEvent::Show)
                if (auto* preview = qobject_cast<report::ReportPreview*>(o))
                    found(preview);
            return false;
        }
    } watch;
    bool seen = false;
    watch.found = [&](report::ReportPreview* preview) {
        // The call is queued with the preview as context, so it runs inside the preview's own
        // event loop and is dropped if the preview goes first. The seen flag keeps further Show
        // events from running it twice.
        QTimer::singleShot(0, preview, [&, preview] {
            if (seen)
                return;
            seen = true;
            // A preview that never becomes exposed is recorded as a failure but still accepted
            // below, so print() is not left waiting.
            if (QTest::qWaitForWindowExposed(preview->pageView()))
                shown(*preview);
            else
                ADD_FAILURE() << "preview never on screen";
            // Accepting closes the preview, which lets the print call return.
            preview->accept();
        });
    };
    // The filter is installed only around print, and the result tells whether any preview was
    // caught.
    qApp->installEventFilter(&watch);
    print();
    qApp->removeEventFilter(&watch);
    return seen;
}

QString CardReportTest::pdf(const QString& name, const QString& sql, const QVariantList& params)
{
    const QString path = folder.file(name);
    QString error;
    int cards = 0;
    // EXPECT rather than ASSERT, so the path is still returned and kept when writing fails; the
    // writer's error text goes with the failure.
    EXPECT_TRUE(writeCardsPdf(path, sql.isEmpty() ? QStringLiteral("SELECT * FROM tblanggota ORDER BY NIS") : sql,
                              params, &error, &cards))
        << error.toStdString();
    keepPdf(path, name);
    return path;
}

void CardReportTest::keepPdf(const QString& path, const QString& name)
{
    // LUMADEX_KEEP_PDF names a folder for copies named after the test and file. The copy is
    // removed first because QFile::copy does not overwrite an existing file.
    const QString keep = qEnvironmentVariable("LUMADEX_KEEP_PDF");
    if (keep.isEmpty())
        return;
    const QString test = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
    QFile::remove(QDir(keep).filePath(test + QLatin1Char('-') + name));
    QFile::copy(path, QDir(keep).filePath(test + QLatin1Char('-') + name));
}

std::vector<report::DrawOp> CardReportTest::ops(const report::Document& doc, int page, const QString& control)
{
    std::vector<report::DrawOp> out;
    // A page outside the document yields no ops rather than an error.
    if (page < 0 || page >= doc.pageCount())
        return out;
    for (const report::DrawOp& op : doc.pages.at(page).ops)
        if (op.control == control)
            out.push_back(op);
    return out;
}

std::vector<report::DrawOp> CardReportTest::ops(const report::Document& doc, int page, const QString& control,
                                                report::DrawOp::Kind kind)
{
    std::vector<report::DrawOp> out;
    for (const report::DrawOp& op : ops(doc, page, control))
        if (op.kind == kind)
            out.push_back(op);
    return out;
}

std::vector<PdfWord> CardReportTest::words(const QString& pdfPath)
{
    std::vector<PdfWord> out;
    QProcess p;
    // -bbox makes pdftotext write HTML with a box for each word, and "-" sends it to standard
    // output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfPath, QStringLiteral("-")});
    // A run that does not finish within 60 s gives an empty list, the same as a PDF with no words.
    if (!p.waitForFinished(60000))
        return out;
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression pageRe(QStringLiteral("<page "));
    static const QRegularExpression wordRe(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    // Starts at −1 so the first "<page " line makes it 0; pages are counted from zero, like
    // Document pages.
    int page = -1;
    const QStringList lines = html.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.contains(pageRe))
            ++page;
        const auto m = wordRe.match(line);
        if (!m.hasMatch())
            continue;
        PdfWord w;
        w.page = page;
        w.xMin = m.captured(1).toDouble();
        w.yMin = m.captured(2).toDouble();
        w.xMax = m.captured(3).toDouble();
        w.yMax = m.captured(4).toDouble();
        w.text = m.captured(5);
        // Only &amp; is turned back into "&"; other entities stay as written.
        w.text.replace(QLatin1String("&amp;"), QLatin1String("&"));
        out.push_back(w);
    }
    return out;
}

QImage CardReportTest::raster(const QString& pdfPath, int page, int dpi, const QRect& crop)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    // pdftoppm counts pages from 1, while page here counts from 0; -f and -l both name that one
    // page.
    QStringList args{QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page + 1),
                     QStringLiteral("-l"), QString::number(page + 1), QStringLiteral("-png"),
                     QStringLiteral("-singlefile")};
    // The crop is in pixels at the chosen dpi and applies only when the rect is valid.
    if (crop.isValid())
        args << QStringLiteral("-x") << QString::number(crop.x()) << QStringLiteral("-y") << QString::number(crop.y())
             << QStringLiteral("-W") << QString::number(crop.width()) << QStringLiteral("-H")
             << QString::number(crop.height());
    args << pdfPath << prefix;
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), args);
    if (!p.waitForFinished(120000))
        return QImage();
    // With -singlefile the output is prefix.png, without a page number. It is loaded before the
    // temporary folder is removed on return; a timeout or a missing file gives a null image.
    return QImage(prefix + QStringLiteral(".png"));
}

QStringList CardReportTest::zbar(const QImage& image)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("symbol.png"));
    image.save(file);
    QProcess p;
    // -q drops zbarimg's summary, leaving the decoded symbol lines on standard output.
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), file});
    if (!p.waitForFinished(60000))
        return {};
    // Empty lines are skipped, so no symbols found gives an empty list.
    QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return out;
}

// ---------------------------------------------------------------- barcode mix

std::vector<BarcodeMixStudent> barcodeMix()
{
    std::vector<BarcodeMixStudent> mix;
    for (int n = 1; n <= 14; ++n) {
        BarcodeMixStudent s;
        // Numbers run S01 to S14, two digits, so ordering by NIS keeps them in this order.
        s.nis = QStringLiteral("S%1").arg(n, 2, 10, QLatin1Char('0'));
        s.alamat = QStringLiteral("Jl. Mawar ") + s.nis;
        // S01 and S14 have plain Latin names and short addresses, so both barcodes succeed. S03's
        // 3000-character address makes only the QR fail.
        if (n == 1 || n == 14) {
            s.nama = n == 1 ? QStringLiteral("Ani") : QStringLiteral("Nina");
        } else if (n == 3) {
            s.nama = QStringLiteral("Citra");
            s.alamat = QString(3000, QLatin1Char('x'));
            s.qrFails = true;
        } else {
            // Arabic and Chinese script, each name its own.
            s.nama = (n % 2 ? QStringLiteral("\u0645\u062d\u0645\u062f ") : QStringLiteral("\u738b\u5c0f\u660e "))
                + s.nis;
            s.code128Fails = true;
            // S05 also gets a long address, so both of its barcodes fail.
            if (n == 5) {
                s.alamat = QString(3000, QLatin1Char('y'));
                s.qrFails = true;
            }
        }
        mix.push_back(s);
    }
    return mix;
}

QString barcodeMixWarning()
{
    const QString arabic = QStringLiteral("\u0645\u062d\u0645\u062f ");
    const QString chinese = QStringLiteral("\u738b\u5c0f\u660e ");
    // Twelve students fail (S02 to S13). The warning names the first ten in NIS order, S02 to S11,
    // with the barcode that failed, then counts the remaining two.
    return QStringLiteral("Barcode siswa berikut tidak dapat dibuat; kartunya tampil tanpa barcode itu:\n")
        + QStringLiteral("S02 - ") + chinese + QStringLiteral("S02 (Barcode 1)\n")
        + QStringLiteral("S03 - Citra (Barcode 2)\n")
        + QStringLiteral("S04 - ") + chinese + QStringLiteral("S04 (Barcode 1)\n")
        + QStringLiteral("S05 - ") + arabic + QStringLiteral("S05 (Barcode 1 dan 2)\n")
        + QStringLiteral("S06 - ") + chinese + QStringLiteral("S06 (Barcode 1)\n")
        + QStringLiteral("S07 - ") + arabic + QStringLiteral("S07 (Barcode 1)\n")
        + QStringLiteral("S08 - ") + chinese + QStringLiteral("S08 (Barcode 1)\n")
        + QStringLiteral("S09 - ") + arabic + QStringLiteral("S09 (Barcode 1)\n")
        + QStringLiteral("S10 - ") + chinese + QStringLiteral("S10 (Barcode 1)\n")
        + QStringLiteral("S11 - ") + arabic + QStringLiteral("S11 (Barcode 1)\n")
        + QStringLiteral("\u2026 dan 2 siswa lainnya");
}

void expectBarcodeMix(const report::Document& doc)
{
    QStringList numbers, codes, qrs, expectedNumbers, expectedCodes, expectedQrs;
    // Expected: all 14 numbers, Code 128 texts only for Ani, Citra and Nina, and QR addresses for
    // the 12 students other than S03 and S05.
    for (const BarcodeMixStudent& s : barcodeMix()) {
        expectedNumbers << s.nis;
        if (!s.code128Fails)
            expectedCodes << s.nama;
        if (!s.qrFails)
            expectedQrs << s.alamat;
    }
    for (int page = 0; page < doc.pageCount(); ++page) {
        // Ops are gathered page by page, so the order across pages must match the NIS order.
        for (const report::DrawOp& op : CardReportTest::ops(doc, page, ctl::valueLabel(0), report::DrawOp::Kind::Text))
            numbers << op.text;
        for (const report::DrawOp& op : CardReportTest::ops(doc, page, ctl::Code1, report::DrawOp::Kind::Bars))
            codes << op.text;
        for (const report::DrawOp& op : CardReportTest::ops(doc, page, ctl::Qr2, report::DrawOp::Kind::Bars))
            qrs << op.text;
        // Only Code1 and Qr2 are expected to draw bars; Qr1 and Code2 must draw none on any page.
        EXPECT_TRUE(CardReportTest::ops(doc, page, ctl::Qr1, report::DrawOp::Kind::Bars).empty());
        EXPECT_TRUE(CardReportTest::ops(doc, page, ctl::Code2, report::DrawOp::Kind::Bars).empty());
    }
    EXPECT_EQ(numbers, expectedNumbers);
    EXPECT_EQ(codes, expectedCodes);
    EXPECT_EQ(qrs, expectedQrs);
}

} // namespace lumadex::test

namespace lumadex::test {

void CardReportTest::expectRefusedWhileLocked(const std::function<void(QWidget*)>& print,
                                              const std::function<bool(const QString&, QString*, int*)>& writePdf)
{
    // Sets a caption that is checked after the lock is released, to show the layout was read
    // again.
    dbConnection().execute(QStringLiteral("UPDATE templete SET Label5 = 'NIS'"));
    reopenWithShortWait(QStringLiteral("kunci"));
    // Without the cached layout, printing must read the design tables while the lock is held.
    discardSharedLayout();
    int previews = 0;
    // Counts previews instead of showing them, so a refused print can be told from a shown one.
    report::setPreviewHandler([&](report::Report&, report::DocumentPtr, QWidget*) { ++previews; });
    QWidget owner;
    const QString pdf = folder.file(QStringLiteral("locked.pdf"));
    QString error;
    int cards = -1;
    // The message count before printing; each print is checked against it.
    const size_t shown = prompts.messages.size();
    {
        // The lock lasts only to the end of this block.
        ExclusiveLock lock(QStringLiteral("kunci"));
        print(&owner);
        // Exactly one new message; the ASSERT ends this method, not the whole test.
        ASSERT_EQ(prompts.messages.size(), shown + 1);
        const ShownMessage& m = prompts.messages.back();
        EXPECT_TRUE(m.text.startsWith(
            QStringLiteral("Desain kartu tidak dapat dibaca: tabel templete, templete2, ukuran, ukuran2, ukuran3. "
                           "Database sedang dikunci oleh program lain.\nKartu tidak dicetak.")))
            << m.text.toStdString();
        EXPECT_EQ(m.icon, MsgIcon::Critical);
        EXPECT_EQ(previews, 0);
        EXPECT_FALSE(writePdf(pdf, &error, &cards));
        EXPECT_TRUE(error.startsWith(QStringLiteral("Desain kartu tidak dapat dibaca: "))) << error.toStdString();
        // cards starts at −1, so 0 shows the writer set it on refusal; no PDF file may appear.
        EXPECT_EQ(cards, 0);
        EXPECT_FALSE(QFileInfo::exists(pdf));
    }
    // Once the lock is gone the same print succeeds. It shows one preview, adds no message, and
    // the reread layout carries the new "NIS" caption.
    print(&owner);
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(prompts.messages.size(), shown + 1);
    EXPECT_TRUE(sharedLayoutLoad().complete());
    EXPECT_EQ(layout().keyFieldCaption(), QStringLiteral("NIS"));
    EXPECT_TRUE(writePdf(pdf, &error, &cards)) << error.toStdString();
    EXPECT_EQ(cards, 1);
}

} // namespace lumadex::test
