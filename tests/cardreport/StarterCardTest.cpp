// The card a new installation starts with: lumadex-setup lays out a program
// folder, and the card its stores hold is printed on every paper type as it
// comes, without a visit to the designer.

#include "tests/cardreport/CardFixture.h"
#include "tests/support/SetupFolder.h"

#include "cardreport/CardReport.h"
#include "layout/LayoutWriters.h"
#include "layout/SharedLayout.h"
#include "layout/TextMeasure.h"
#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "platform/IniFile.h"
#include "platform/report/Barcodes.h"
#include "shell/Db.h"

#include <QProcess>
#include <QRegularExpression>

#include <cmath>
#include <map>

using namespace lumadex;
using namespace lumadex::test;

namespace {

constexpr double kTwipsPerMm = 1440.0 / 25.4;

// Values of thirty characters as a school's students have them: typed in
// capitals, as offices often type them, and in mixed case; and the widest
// letters a name uses, alone and between spaces where a line could break.
const QStringList kValues30 = {
    QStringLiteral("MUHAMMAD WAHYU WIRAWAN MAHMUDI"), QStringLiteral("KABUPATEN MUKOMUKO BENGKULU UT"),
    QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"), QStringLiteral("MMMMMMMMMMMMMMMMMMMMMMMMMMMMMM"),
    QStringLiteral("WAWAN MUHAMMAD WIWIM MAWAR WMW"), QStringLiteral("JL. KH. WAHID HASYIM NO. 12 RW"),
    QStringLiteral("MUHAMMAD RIZKY PRATAMA WIJAYAN"), QStringLiteral("Muhammad Wahyu Wirawan Mahmudi"),
    QStringLiteral("Kab. Sidoarjo, 1 Desember 2010"), QStringLiteral("Jl. Pendidikan No. 12 RT 01/02"),
    QStringLiteral("Kepercayaan Terhadap Tuhan YME"), QStringLiteral("XII IPA 1 (Ilmu Pengetahuan A)"),
    QStringLiteral("mmmmmmmmmmmmmmmmmmmmmmmmmmmmmm"), QStringLiteral("001234567890123456789012345678"),
};

// School texts of thirty characters typed into the card's free texts.
const QString kSchoolTexts30[3] = {QStringLiteral("KARTU TANDA PELAJAR SMA/SMK/MA"),
                                   QStringLiteral("SMA NEGERI 1 KABUPATEN BANDUNG"),
                                   QStringLiteral("Jl. Raya Soreang No. 1 Bandung")};

// Student numbers of eight to ten characters: digits (code set C), and
// letters and signs (code set B, the widest Code 128); one a value of the
// table above.
const QStringList kNumbers = {
    QStringLiteral("20240001"),   QStringLiteral("2024/002"),   QStringLiteral("2024-0003"), QStringLiteral("A2024/0004"),
    QStringLiteral("SMA-24-005"), QStringLiteral("2024000006"), QStringLiteral("WMW/24/007"), QStringLiteral("2024/0008"),
    QStringLiteral("X-2024-009"), QStringLiteral("20240010"),   QStringLiteral("MMWW-0011"), QStringLiteral("2024.0012"),
    QStringLiteral("B/24/0013"),  QStringLiteral("2024-00014"),
};

// The back side's report controls; every other control prints on the front.
bool onBack(const QString& control)
{
    static const QRegularExpression backText(QStringLiteral("^Label\\d+x$"));
    return control == ctl::Back || control == ctl::Extra || backText.match(control).hasMatch();
}

// The element a report control belongs to: a barcode's box, its Code 128
// and its QR picture are one element.
QString elementOf(const QString& control)
{
    if (control == ctl::Box1 || control == ctl::Code1 || control == ctl::Qr1)
        return QStringLiteral("barcode 1");
    if (control == ctl::Box2 || control == ctl::Code2 || control == ctl::Qr2)
        return QStringLiteral("barcode 2");
    return control;
}

FontStyle layoutFont(const report::FontStyle& f)
{
    FontStyle s;
    s.name = f.name;
    s.size = float(f.size);
    s.bold = f.bold;
    s.italic = f.italic;
    s.underline = f.underline;
    return s;
}

// Where a text op puts ink: its text's extent within its box, by its
// alignment.
QRectF inkOf(const report::DrawOp& op)
{
    const QSizeF s = qtTextMeasure().textExtent(op.text, layoutFont(op.font));
    const double w = std::min(s.width(), op.rect.width());
    const double h = std::min(s.height(), op.rect.height());
    double x = op.rect.left();
    if (op.alignment == report::AlignRight)
        x = op.rect.right() - w;
    else if (op.alignment == report::AlignCenter)
        x = op.rect.left() + (op.rect.width() - w) / 2;
    return QRectF(x, op.rect.top(), w, h);
}

std::string describe(const QRectF& r)
{
    return QStringLiteral("(%1, %2) %3 x %4")
        .arg(r.left(), 0, 'f', 0)
        .arg(r.top(), 0, 'f', 0)
        .arg(r.width(), 0, 'f', 0)
        .arg(r.height(), 0, 'f', 0)
        .toStdString();
}

// Modules of a symbol across its width.
double modulesAcross(report::BarcodeStyle style, const QString& text)
{
    const QVector<QRectF> unit = report::barcodeBars(style, text);
    double narrowest = 1.0;
    for (const QRectF& u : unit)
        narrowest = std::min(narrowest, u.width());
    return unit.isEmpty() ? 0 : std::round(1.0 / narrowest);
}

class StarterCardTest : public SetupFolderTest {
protected:
    void addStudent(const QStringList& values)
    {
        dbConnection().execute(QStringLiteral("INSERT INTO tblanggota (NIS, nisn, Nama, ttl, agama, kelamin, "
                                              "alamat, kelas, KELAS2, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                               {values.value(0), values.value(1), values.value(2), values.value(3), values.value(4),
                                values.value(5), values.value(6), values.value(7), QStringLiteral("X IPA 1"),
                                QStringLiteral("0")});
    }

    // One student a value of the table, each shown value of a student
    // another value of it, so that every field shows every value.
    void addLongStudents()
    {
        ASSERT_EQ(kNumbers.size(), kValues30.size());
        const qsizetype n = kValues30.size();
        for (qsizetype s = 0; s < n; ++s) {
            QStringList values{kNumbers.at(s)};
            for (qsizetype field = 1; field < 8; ++field)
                values << kValues30.at((s + field) % n);
            addStudent(values);
        }
    }
};

} // namespace

TEST_F(StarterCardTest, TheStarterChoosesPaperBarcodesAndFieldsSoNoVisitToTheDesignerIsNeeded)
{
    const CardLayout& l = sharedLayout();
    EXPECT_EQ(l.paperType(), QStringLiteral("A4 HVS"));
    EXPECT_EQ(l.marginLeft(), QStringLiteral("1.2"));
    EXPECT_EQ(l.barcode(1).type, QStringLiteral("Code 128"));
    EXPECT_EQ(l.barcode(2).type, QStringLiteral("QR Code"));
    EXPECT_EQ(l.barcode(1).valueText(), QStringLiteral("NIS"));
    EXPECT_EQ(l.barcode(2).valueText(), QStringLiteral("NIS"));
    EXPECT_EQ(l.fieldCaptions(),
              QStringList({QStringLiteral("NIS"), QStringLiteral("NISN"), QStringLiteral("Nama"),
                           QStringLiteral("Tempat/Tgl Lahir"), QStringLiteral("Agama"), QStringLiteral("Jenis Kelamin"),
                           QStringLiteral("Alamat"), QStringLiteral("Kelas"), QStringLiteral("Gol. Darah"),
                           QStringLiteral("No. Telepon")}));
    EXPECT_EQ(l.text1(0), QStringLiteral("KARTU PELAJAR"));
    // The designer's barcode settings hold the starter's choices.
    EXPECT_EQ(readIni(QStringLiteral("Form12"), QStringLiteral("cmbbarcode"), QString()), QStringLiteral("Code 128"));
    EXPECT_EQ(readIni(QStringLiteral("Form12"), QStringLiteral("cmbnilaibarcode2"), QString()), QStringLiteral("NIS"));
}

TEST_F(StarterCardTest, EveryValueBoxHoldsThirtyCharactersInItsFaceOnOneLine)
{
    const CardLayout& l = sharedLayout();
    int shown = 0;
    for (int field = 0; field < 10; ++field) {
        const TextLabel& value = l.label(fieldValue(field));
        if (!value.visible)
            continue;
        ++shown;
        EXPECT_EQ(value.alignment, int(AlignLeft)) << field;
        for (const QString& text : kValues30) {
            ASSERT_EQ(text.size(), 30) << text.toStdString();
            const QSizeF s = qtTextMeasure().textExtent(text, value.font);
            EXPECT_LE(s.width(), value.width) << "field " << field << ": " << text.toStdString();
            EXPECT_LE(s.height(), value.height) << "field " << field << ": " << text.toStdString();
        }
    }
    EXPECT_EQ(shown, 8);
}

namespace {

// What one card of a page printed on its front: the ink of each element, and
// the operations of each control.
struct CardFront {
    QRectF front; // the front's background
    std::map<QString, QRectF> elements;
    std::map<QString, std::vector<report::DrawOp>> byControl;

    std::vector<report::DrawOp> bars(const QString& control) const
    {
        std::vector<report::DrawOp> out;
        const auto it = byControl.find(control);
        if (it != byControl.end())
            for (const report::DrawOp& op : it->second)
                if (op.kind == report::DrawOp::Kind::Bars)
                    out.push_back(op);
        return out;
    }
    QRectF rect(const QString& control) const
    {
        const auto it = byControl.find(control);
        return it == byControl.end() || it->second.empty() ? QRectF() : it->second.front().rect;
    }
};

// The cards of a page, each from its front's background down to the band's
// end; the back's controls are left out.
std::vector<CardFront> cardFronts(const report::Page& page)
{
    std::vector<CardFront> cards;
    for (const report::DrawOp& op : page.ops)
        if (op.control == ctl::Front && op.kind == report::DrawOp::Kind::Image)
            cards.push_back(CardFront{op.rect, {}, {}});
    for (CardFront& card : cards)
        for (const report::DrawOp& op : page.ops) {
            if (op.control == ctl::Front || onBack(op.control))
                continue;
            const double y = op.rect.center().y();
            if (y < card.front.top() || y >= card.front.top() + kDesignBandHeight)
                continue;
            const QRectF ink = op.kind == report::DrawOp::Kind::Text ? inkOf(op) : op.rect;
            QRectF& e = card.elements[elementOf(op.control)];
            e = e.isNull() ? ink : e.united(ink);
            card.byControl[op.control].push_back(op);
        }
    return cards;
}

void expectInsideAndApart(const CardFront& card)
{
    for (const auto& [name, rect] : card.elements)
        EXPECT_TRUE(card.front.contains(rect))
            << name.toStdString() << " " << describe(rect) << " outside the front " << describe(card.front);
    for (auto a = card.elements.begin(); a != card.elements.end(); ++a)
        for (auto b = std::next(a); b != card.elements.end(); ++b) {
            const QRectF over = a->second.intersected(b->second);
            EXPECT_FALSE(over.width() > 0 && over.height() > 0)
                << a->first.toStdString() << " " << describe(a->second) << " over " << b->first.toStdString() << " "
                << describe(b->second);
        }
}

// Every text prints whole on one line of its box.
void expectWholeTexts(const CardFront& card)
{
    for (const auto& [control, ops] : card.byControl)
        for (const report::DrawOp& op : ops) {
            if (op.kind != report::DrawOp::Kind::Text)
                continue;
            const QSizeF s = qtTextMeasure().textExtent(op.text, layoutFont(op.font));
            const std::string what = control.toStdString() + ": " + op.text.toStdString();
            EXPECT_LE(s.width(), op.rect.width()) << what;
            EXPECT_LE(s.height(), op.rect.height()) << what;
        }
}

// Barcode 1 a Code 128 whose narrowest module is 0.25 mm or more, with ten
// modules of white box on either side; barcode 2 a QR code of the same
// number, 12 mm high or more, with four modules of white box around it.
void expectBarcodes(const CardFront& card)
{
    const std::vector<report::DrawOp> code = card.bars(ctl::Code1);
    const std::vector<report::DrawOp> qr = card.bars(ctl::Qr2);
    ASSERT_EQ(code.size(), 1u);
    ASSERT_EQ(qr.size(), 1u);
    EXPECT_TRUE(card.bars(ctl::Qr1).empty());
    EXPECT_TRUE(card.bars(ctl::Code2).empty());

    const report::DrawOp& c = code.front();
    EXPECT_TRUE(kNumbers.contains(c.text)) << c.text.toStdString();
    const double module = c.rect.width() / modulesAcross(report::BarcodeStyle::Code128, c.text);
    EXPECT_GE(module, 0.25 * kTwipsPerMm) << c.text.toStdString();
    const QRectF box1 = card.rect(ctl::Box1);
    EXPECT_GE(c.rect.left() - box1.left(), 10 * module);
    EXPECT_GE(box1.right() - c.rect.right(), 10 * module);

    const report::DrawOp& q = qr.front();
    EXPECT_EQ(q.text, c.text);
    EXPECT_GE(q.rect.height(), 12 * kTwipsPerMm) << q.text.toStdString();
    const double qrModule = q.rect.width() / modulesAcross(report::BarcodeStyle::QRCode, q.text);
    const QRectF box2 = card.rect(ctl::Box2);
    EXPECT_GE(q.rect.left() - box2.left(), 4 * qrModule);
    EXPECT_GE(q.rect.top() - box2.top(), 4 * qrModule);
    EXPECT_GE(box2.right() - q.rect.right(), 4 * qrModule);
    EXPECT_GE(box2.bottom() - q.rect.bottom(), 4 * qrModule);
}

} // namespace

TEST_F(StarterCardTest, OnEveryPaperEveryElementLiesInsideTheFrontAndNoneOverAnother)
{
    addLongStudents();
    CardLayout& l = sharedLayout();
    // The school types its texts into the free texts it finds on the card.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(kSchoolTexts30[i].size(), 30);
        l.setText1(i, kSchoolTexts30[i]);
    }
    for (const QString& paper : paperTypes()) {
        SCOPED_TRACE(paper.toStdString());
        ASSERT_TRUE(l.setPaperType(paper));
        CardReport& r = cardReport();
        r.setSelection(QStringLiteral("SELECT * FROM tblanggota ORDER BY NIS"));
        const report::DocumentPtr doc = r.run();
        ASSERT_TRUE(doc);
        int cards = 0;
        for (int page = 0; page < doc->pageCount(); ++page) {
            const std::vector<CardFront> fronts = cardFronts(doc->pages.at(page));
            ASSERT_FALSE(fronts.empty());
            for (const CardFront& card : fronts) {
                ++cards;
                expectInsideAndApart(card);
                expectWholeTexts(card);
                expectBarcodes(card);
            }
        }
        EXPECT_EQ(cards, kNumbers.size());
        r.releasePrint();
    }
}

namespace {

// Neither barcode's white box nor its symbol lies over the box of any text
// of the card, so every word stays in view.
void expectNoBarcodeOverText(const CardFront& card)
{
    for (const auto& [control, ops] : card.byControl) {
        if (!elementOf(control).startsWith(QLatin1String("barcode")))
            continue;
        for (const report::DrawOp& barcode : ops)
            for (const auto& [textControl, texts] : card.byControl)
                for (const report::DrawOp& text : texts) {
                    if (text.kind != report::DrawOp::Kind::Text)
                        continue;
                    const QRectF over = barcode.rect.intersected(text.rect);
                    EXPECT_FALSE(over.width() > 0 && over.height() > 0)
                        << control.toStdString() << " " << describe(barcode.rect) << " over "
                        << textControl.toStdString() << " \"" << text.text.toStdString() << "\" "
                        << describe(text.rect);
                }
    }
}

} // namespace

// A school switches a barcode to another type in the designer, whose switch
// gives the box the size of its type, and stores it with "Simpan". On every
// paper, whichever barcode is switched to whichever type, the card keeps
// every element on its front and apart, and no barcode covers a text.
TEST_F(StarterCardTest, ABarcodeSwitchedToAnyTypeOnAnyPaperCoversNoText)
{
    addLongStudents();
    const CardLayout starter = sharedLayout();
    for (const QString& paper : paperTypes())
        for (int which : {1, 2})
            for (const QString& type : barcodeTypes()) {
                SCOPED_TRACE((paper + QStringLiteral(", barcode %1 as ").arg(which) + type).toStdString());
                CardLayout& l = sharedLayout();
                l = starter;
                ASSERT_TRUE(l.setPaperType(paper));
                ASSERT_TRUE(l.setBarcodeType(which, type));
                ASSERT_TRUE(saveCardLayout(l, &dbConnection()).ok());
                const BarcodeBox& switched = l.barcode(which);

                CardReport& r = cardReport();
                r.setSelection(QStringLiteral("SELECT * FROM tblanggota ORDER BY NIS"));
                const report::DocumentPtr doc = r.run();
                ASSERT_TRUE(doc);
                int cards = 0;
                for (int page = 0; page < doc->pageCount(); ++page)
                    for (const CardFront& card : cardFronts(doc->pages.at(page))) {
                        ++cards;
                        expectInsideAndApart(card);
                        expectNoBarcodeOverText(card);
                        // The box prints at the size the switch gave it.
                        const QRectF box = card.rect(which == 1 ? ctl::Box1 : ctl::Box2);
                        if (switched.visible)
                            EXPECT_EQ(box.size(), QSizeF(switched.width, switched.height)) << describe(box);
                        else
                            EXPECT_TRUE(box.isNull()) << describe(box);
                    }
                EXPECT_EQ(cards, kNumbers.size());
                r.releasePrint();
            }
}

TEST_F(StarterCardTest, OnEveryPaperAPdfShowsEveryThirtyCharacterValueWholeAndBothBarcodesDecode)
{
    addLongStudents();
    CardLayout& l = sharedLayout();
    for (const QString& paper : paperTypes()) {
        SCOPED_TRACE(paper.toStdString());
        ASSERT_TRUE(l.setPaperType(paper));
        const QString path = folder.file(QStringLiteral("cards.pdf"));
        QString error;
        int cards = 0;
        ASSERT_TRUE(writeCardsPdf(path, QStringLiteral("SELECT * FROM tblanggota ORDER BY NIS"), {}, &error, &cards))
            << error.toStdString();
        ASSERT_EQ(cards, kNumbers.size());
        CardReportTest::keepPdf(path, paper + QStringLiteral(".pdf"));

        // Each value is shown in seven fields of seven cards, each time whole
        // among the words of its page.
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(60000));
        const QString all = QString::fromUtf8(text.readAllStandardOutput()).simplified();
        for (const QString& value : kValues30)
            EXPECT_EQ(all.count(value), 7) << value.toStdString();

        // Both symbols of every card decode at 300 dpi (on A4 the fronts
        // stand in the left 11 cm of the page).
        QStringList decoded;
        const std::vector<PdfWord> pdfWords = CardReportTest::words(path);
        const int pages = pdfWords.empty() ? 0 : pdfWords.back().page + 1;
        ASSERT_GE(pages, 1);
        const QRect fronts = paper.startsWith(QLatin1String("A4")) ? QRect(0, 0, 1300, 3508) : QRect();
        for (int page = 0; page < pages; ++page)
            decoded += CardReportTest::zbar(CardReportTest::raster(path, page, 300, fronts));
        for (const QString& nis : kNumbers) {
            EXPECT_TRUE(decoded.contains(QStringLiteral("CODE-128:") + nis)) << nis.toStdString();
            EXPECT_TRUE(decoded.contains(QStringLiteral("QR-Code:") + nis)) << nis.toStdString();
        }
    }
}

// Barcode 2 switched to Code 128 in the designer (1,200 x 300 twips) and
// stored: on every paper a PDF of the cards shows each word of them as the
// same cards show it with barcode 2 off, no pixel of a word covered.
TEST_F(StarterCardTest, WithBarcode2AsCode128EveryWordOfThePdfStaysInViewOnEveryPaper)
{
    addLongStudents();
    const CardLayout starter = sharedLayout();
    constexpr int kDpi = 150;
    for (const QString& paper : paperTypes()) {
        SCOPED_TRACE(paper.toStdString());
        const auto printed = [&](const char* type, const QString& name) {
            CardLayout& l = sharedLayout();
            l = starter;
            EXPECT_TRUE(l.setPaperType(paper));
            EXPECT_TRUE(l.setBarcodeType(2, QString::fromLatin1(type)));
            EXPECT_TRUE(saveCardLayout(l, &dbConnection()).ok());
            const QString path = folder.file(name);
            QString error;
            int cards = 0;
            EXPECT_TRUE(writeCardsPdf(path, QStringLiteral("SELECT * FROM tblanggota ORDER BY NIS"), {}, &error, &cards))
                << error.toStdString();
            EXPECT_EQ(cards, kNumbers.size());
            return path;
        };
        const QString off = printed(kBarcodeDisabled, QStringLiteral("off.pdf"));
        const QString code128 = printed(kBarcodeCode128, QStringLiteral("code128.pdf"));
        EXPECT_EQ(sharedLayout().barcode(2).width, 1200.0f);
        EXPECT_EQ(sharedLayout().barcode(2).height, 300.0f);
        CardReportTest::keepPdf(code128, paper + QStringLiteral(" barcode 2 Code 128.pdf"));

        const std::vector<PdfWord> pdfWords = CardReportTest::words(off);
        ASSERT_FALSE(pdfWords.empty());
        const int pages = pdfWords.back().page + 1;
        int wordsSeen = 0;
        bool barcodePrinted = false;
        for (int page = 0; page < pages; ++page) {
            const QImage before = CardReportTest::raster(off, page, kDpi).convertToFormat(QImage::Format_RGB32);
            const QImage after = CardReportTest::raster(code128, page, kDpi).convertToFormat(QImage::Format_RGB32);
            ASSERT_FALSE(before.isNull());
            ASSERT_EQ(before.size(), after.size());
            barcodePrinted = barcodePrinted || before != after;
            for (const PdfWord& w : pdfWords) {
                if (w.page != page)
                    continue;
                ++wordsSeen;
                // The word's box in pixels, less one pixel on each side for
                // the smoothing of a neighbour's edge.
                const double scale = kDpi / 72.0;
                const QRect box = QRect(QPoint(int(std::ceil(w.xMin * scale)) + 1, int(std::ceil(w.yMin * scale)) + 1),
                                        QPoint(int(w.xMax * scale) - 1, int(w.yMax * scale) - 1))
                                      .intersected(before.rect());
                int covered = 0;
                for (int y = box.top(); y <= box.bottom(); ++y)
                    for (int x = box.left(); x <= box.right(); ++x)
                        covered += near(before.pixelColor(x, y), after.pixelColor(x, y), 8) ? 0 : 1;
                EXPECT_EQ(covered, 0) << "\"" << w.text.toStdString() << "\" on page " << page + 1;
            }
        }
        EXPECT_TRUE(barcodePrinted);
        EXPECT_GE(wordsSeen, int(kNumbers.size()) * 20);
    }
}
