// Texts of the card: front free texts, field captions, values with their
// colons, back texts and the extra fields, checked in the document and in
// the PDF's text positions.

#include "tests/cardreport/CardFixture.h"

#include "cardreport/CardBand.h"
#include "layout/LabelNumbering.h"
#include "platform/Database.h"

namespace lumadex::test {

using report::DrawOp;

namespace {

const PdfWord* findWord(const std::vector<PdfWord>& words, const QString& text, int page = 0)
{
    for (const PdfWord& w : words)
        if (w.text == text && w.page == page)
            return &w;
    return nullptr;
}

} // namespace

class CardTextTest : public CardReportTest {
protected:
    void SetUp() override
    {
        CardReportTest::SetUp();
        layout().setPaperType(QStringLiteral("A4 HVS"));
        // Everything hidden but what a test shows.
        for (LabelId id : allLabels())
            layout().label(id).visible = false;
        for (PictureId id : {PictureId::Photo, PictureId::Logo, PictureId::Logo2, PictureId::Signature,
                             PictureId::Stamp, PictureId::Extra})
            layout().picture(id).visible = false;
        layout().barcode(1).type = QStringLiteral("Desable");
        layout().barcode(2).type = QStringLiteral("Desable");
        dbConnection().execute(QStringLiteral("UPDATE ukuran3 SET Label10_8 = 0, Label10_9 = 0, Label9_8 = 0, "
                                              "Label9_9 = 0"));
    }
};

TEST_F(CardTextTest, TextsLandThirtyFiveTwipsLowerAtTheDesignersLeft)
{
    addStudent(QStringLiteral("Nomor1"), QStringLiteral("Ayu"));
    placeText(layout().label(frontText(0)), 120, 90, 900, 240, QStringLiteral("SEKOLAH"));
    placeText(layout().label(frontText(11)), 3000, 2400, 570, 200, QStringLiteral("Kepala"));
    layout().setFieldCaption(2, QStringLiteral("NamaCap"));
    placeText(layout().label(fieldCaption(2)), 1200, 840, 570, 195);
    placeText(layout().label(fieldValue(2)), 2520, 840, 1500, 195);
    placeText(layout().label(backText(0)), 5800, 0, 2000, 240, QStringLiteral("Belakang"));

    const report::DocumentPtr doc = run();
    ASSERT_TRUE(doc);
    const double left = 680.4; // "A4 HVS" margin 1.2 cm
    struct Case { const char* control; double l, t, w, h; const char* text; };
    const Case cases[] = {
        {"Label1", 120, 125, 4990 - 120, 240, "SEKOLAH"}, // stretched to the front's right edge
        {"Label19", 3000, 2435, 1140, 200, "Kepala"},     // twice as wide
        {"Label7", 1200, 875, 1140, 195, "NamaCap"},      // twice as wide
        {"Label14", 2520, 875, 1500, 195, "Ayu"},         // as wide as designed
        {"Label1x", 5800, 35, 2000, 240, "Belakang"},     // as wide as designed, no back offset
    };
    for (const Case& c : cases) {
        const DrawOp op = textOp(*doc, 0, QString::fromLatin1(c.control));
        EXPECT_EQ(op.text, QString::fromLatin1(c.text)) << c.control;
        EXPECT_NEAR(op.rect.x(), left + c.l, 0.01) << c.control;
        EXPECT_NEAR(op.rect.y(), 200 + c.t, 0.01) << c.control;
        EXPECT_NEAR(op.rect.width(), c.w, 0.01) << c.control;
        EXPECT_NEAR(op.rect.height(), c.h, 0.01) << c.control;
        EXPECT_EQ(op.font.name, QStringLiteral("DejaVu Sans")) << c.control;
        EXPECT_DOUBLE_EQ(op.font.size, 8.25) << c.control;
    }

    // In the PDF: each word at the designer's left and top + 35 (within 2 pt).
    const auto found = words(pdf(QStringLiteral("texts.pdf")));
    for (const Case& c : cases) {
        const PdfWord* w = findWord(found, QString::fromLatin1(c.text));
        ASSERT_TRUE(w) << c.text;
        EXPECT_NEAR(w->xMin, (left + c.l) / 20, 2) << c.text;
        EXPECT_NEAR(w->yMin, (200 + c.t) / 20, 2) << c.text;
    }
}

TEST_F(CardTextTest, FontsColoursAndHiddenLabelsFollowTheDesigner)
{
    addStudent(QStringLiteral("N1"), QStringLiteral("Budi"));
    TextLabel& cap = layout().label(fieldCaption(0));
    placeText(cap, 1200, 360, 570, 195);
    cap.font = FontStyle{QStringLiteral("Tahoma"), 8.25f, true, false, true};
    cap.color = 0x0000FF; // red as 0x00BBGGRR
    TextLabel& hidden = layout().label(backText(3));
    placeText(hidden, 7000, 600, 800, 200, QStringLiteral("Hidden"));
    hidden.visible = false;

    const report::DocumentPtr doc = run();
    const report::Label& l5 = cardReport().band().label(QStringLiteral("Label5"));
    EXPECT_EQ(l5.font().name, QStringLiteral("Tahoma"));
    EXPECT_DOUBLE_EQ(l5.font().size, 8.25);
    EXPECT_TRUE(l5.font().bold);
    EXPECT_FALSE(l5.font().italic);
    EXPECT_TRUE(l5.font().underline);
    EXPECT_EQ(textOp(*doc, 0, QStringLiteral("Label5")).color, QColor(255, 0, 0));
    // A hidden label draws nothing but carries the designer's values.
    EXPECT_TRUE(ops(*doc, 0, QStringLiteral("Label4x")).empty());
    const report::Label& l4x = cardReport().band().label(QStringLiteral("Label4x"));
    EXPECT_FALSE(l4x.visible());
    EXPECT_EQ(l4x.caption(), QStringLiteral("Hidden"));
    EXPECT_DOUBLE_EQ(l4x.top(), 635);
    EXPECT_DOUBLE_EQ(l4x.left(), 7000);
}

TEST_F(CardTextTest, ColonPrintsOnlyWhenValueAndCaptionAreShown)
{
    addStudent(QStringLiteral("N1"), QStringLiteral("Citra"));
    struct Case { bool value, caption, colonDrawn; };
    const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const Case& c : cases) {
        placeText(layout().label(fieldCaption(1)), 1200, 600, 500, 195);
        placeText(layout().label(fieldValue(1)), 3000, 600, 1200, 195);
        layout().label(fieldCaption(1)).visible = c.caption;
        layout().label(fieldValue(1)).visible = c.value;
        const report::DocumentPtr doc = run();
        const auto colon = ops(*doc, 0, QStringLiteral("Label27"), DrawOp::Kind::Text);
        EXPECT_EQ(!colon.empty(), c.colonDrawn) << c.value << c.caption;
        const report::Label& l = cardReport().band().label(QStringLiteral("Label27"));
        EXPECT_EQ(l.caption(), c.caption ? QStringLiteral(":") : QString()) << c.value << c.caption;
        EXPECT_EQ(l.visible(), c.value);
        // The colon 8 twips above and 60 left of its value, with its height.
        EXPECT_DOUBLE_EQ(l.top(), 600 + 35 - 8);
        EXPECT_DOUBLE_EQ(l.left(), 3000 - 60);
        EXPECT_DOUBLE_EQ(l.height(), 195);
        EXPECT_DOUBLE_EQ(l.width(), 810);
    }

    // In the PDF the colon stands 60 twips left of its value and 8 higher.
    layout().label(fieldCaption(1)).visible = true;
    layout().label(fieldValue(1)).visible = true;
    const auto found = words(pdf(QStringLiteral("colon.pdf")));
    const PdfWord* value = findWord(found, QStringLiteral("NN1"));
    const PdfWord* colon = findWord(found, QStringLiteral(":"));
    ASSERT_TRUE(value);
    ASSERT_TRUE(colon);
    EXPECT_NEAR(colon->xMin, value->xMin - 3, 1);
    EXPECT_NEAR(colon->yMin, value->yMin - 0.4, 1);
}

TEST_F(CardTextTest, ValueAlignmentComesFromTheSettings)
{
    addStudent(QStringLiteral("12/A/2024"), QStringLiteral("Dewi"));
    placeText(layout().label(fieldValue(0)), 2000, 300, 2400, 240);
    layout().label(fieldValue(0)).alignment = AlignRight; // the designer's own alignment is not read
    // No key: the stored alignment (left).
    EXPECT_EQ(textOp(*run(), 0, QStringLiteral("Label12")).alignment, 0);
    struct Case { const char* value; int expected; };
    // An empty or non-number value keeps what the label has (the stored left).
    const Case cases[] = {{"", 0}, {"abc", 0}, {"2", 2}, {"1", 1}, {"0", 0}, {"2.5", 2}, {"3.5", 4}, {"7", 7}};
    for (const Case& c : cases) {
        setKey(QStringLiteral("label0aligment"), QString::fromLatin1(c.value));
        EXPECT_EQ(textOp(*run(), 0, QStringLiteral("Label12")).alignment, c.expected) << c.value;
    }

    // Centred in the PDF; an alignment outside 0-2 draws left.
    setKey(QStringLiteral("label0aligment"), QStringLiteral("2"));
    auto found = words(pdf(QStringLiteral("centre.pdf")));
    const PdfWord* w = findWord(found, QStringLiteral("12/A/2024"));
    ASSERT_TRUE(w);
    const double middle = (680.4 + 2000 + 1200) / 20;
    EXPECT_NEAR((w->xMin + w->xMax) / 2, middle, 2);
    setKey(QStringLiteral("label0aligment"), QStringLiteral("7"));
    found = words(pdf(QStringLiteral("seven.pdf")));
    w = findWord(found, QStringLiteral("12/A/2024"));
    ASSERT_TRUE(w);
    EXPECT_NEAR(w->xMin, (680.4 + 2000) / 20, 2);
}

TEST_F(CardTextTest, AMissingAlignmentKeyKeepsTheStoredAlignment)
{
    addStudent(QStringLiteral("N1"), QStringLiteral("Eka"));
    placeText(layout().label(backText(11)), 6000, 900, 2000, 240, QStringLiteral("Dua"));
    setKey(QStringLiteral("label611aligment"), QStringLiteral("2")); // not the key of back text 12
    EXPECT_EQ(textOp(*run(), 0, QStringLiteral("Label12x")).alignment, 0);
    setKey(QStringLiteral("label6110aligment"), QStringLiteral("1"));
    EXPECT_EQ(textOp(*run(), 0, QStringLiteral("Label12x")).alignment, 1);
}

TEST_F(CardTextTest, ExtraFieldsFollowTheirOwnTableWithoutTheOffset)
{
    addStudent(QStringLiteral("N1"), QStringLiteral("Fajar"));
    dbConnection().execute(
        QStringLiteral("UPDATE ukuran3 SET Label10_8 = 1, FontName10_8 = ?, Color10_8 = 255, FontSize10_8 = 9, "
                       "Top10_8 = 2268, Left10_8 = 1039, Label9_8 = 1, FontName9_8 = ?, Color9_8 = 0, "
                       "FontSize9_8 = 8, Top9_8 = 2173, Left9_8 = 3307, FontBold9_8 = 1, FontUnderline9_8 = 1, "
                       "Label10_9 = 0, Label9_9 = NULL"),
        {QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Sans")});
    layout().setFieldCaption(8, QStringLiteral("Hobi"));
    layout().label(fieldCaption(8)).width = 570;
    layout().label(fieldCaption(9)).width = 735;
    setKey(QStringLiteral("label9_8w"), QStringLiteral("1500"));
    setKey(QStringLiteral("label9_8aligment"), QStringLiteral("2"));

    const report::DocumentPtr doc = run();
    const CardBand& band = cardReport().band();
    const report::Label& c8 = band.label(ctl::ExtraCaption8);
    EXPECT_TRUE(c8.visible());
    EXPECT_EQ(c8.caption(), QStringLiteral("Hobi"));
    EXPECT_DOUBLE_EQ(c8.top(), 2268); // no 35-twip offset
    EXPECT_DOUBLE_EQ(c8.left(), 1039);
    EXPECT_DOUBLE_EQ(c8.width(), 570 + 300);
    EXPECT_DOUBLE_EQ(c8.height(), 3199 - 2268);
    EXPECT_EQ(c8.foreColor(), 255u);
    EXPECT_FALSE(band.label(ctl::ExtraCaption9).visible());
    EXPECT_DOUBLE_EQ(band.label(ctl::ExtraCaption9).width(), 735 + 300);

    const report::Label& v8 = band.label(ctl::ExtraValue8);
    EXPECT_EQ(v8.caption(), QStringLiteral("D8-Fajar"));
    EXPECT_DOUBLE_EQ(v8.width(), 1500);
    EXPECT_DOUBLE_EQ(v8.height(), 284); // no key: as designed
    EXPECT_EQ(v8.alignment(), 2);
    EXPECT_TRUE(v8.font().bold);
    // Its colon at the value's top, 60 to the left, shown with the value,
    // with ":" because the caption is shown.
    const report::Label& k8 = band.label(ctl::ExtraColon8);
    EXPECT_TRUE(k8.visible());
    EXPECT_DOUBLE_EQ(k8.top(), 2173);
    EXPECT_DOUBLE_EQ(k8.left(), 3307 - 60);
    EXPECT_TRUE(k8.font().underline);
    EXPECT_EQ(k8.caption(), QStringLiteral(":"));
    // An empty show flag hides the value of field 9 and its colon.
    EXPECT_FALSE(band.label(ctl::ExtraValue9).visible());
    EXPECT_FALSE(band.label(ctl::ExtraColon9).visible());

    const auto found = words(pdf(QStringLiteral("extra.pdf")));
    const PdfWord* w = findWord(found, QStringLiteral("Hobi"));
    ASSERT_TRUE(w);
    EXPECT_NEAR(w->yMin, (200 + 2268) / 20.0, 2);
    EXPECT_NEAR(w->xMin, (680.4 + 1039) / 20.0, 2);
    EXPECT_TRUE(ops(*doc, 0, ctl::ExtraValue9).empty());
}

TEST_F(CardTextTest, ExtraFieldsStopAtTheirFirstBadValue)
{
    addStudent(QStringLiteral("N1"), QStringLiteral("Gita"));
    // A missing size key is no failure; an empty one ends the layout there.
    dbConnection().execute(QStringLiteral("UPDATE ukuran3 SET Label10_8 = 1, Label9_8 = 1, Label9_9 = 1"));
    setKey(QStringLiteral("label9_8w"), QString());
    layout().setFieldCaption(8, QStringLiteral("Hobi"));
    run();
    const CardBand& band = cardReport().band();
    EXPECT_TRUE(band.label(ctl::ExtraCaption8).visible());
    EXPECT_DOUBLE_EQ(band.label(ctl::ExtraValue8).width(), 850);
    EXPECT_EQ(band.label(ctl::ExtraCaption8).caption(), QStringLiteral("Label35")); // not reached

    // An empty table keeps the stored design.
    dbConnection().execute(QStringLiteral("DELETE FROM ukuran3"));
    run();
    EXPECT_TRUE(band.label(ctl::ExtraCaption8).visible());
    EXPECT_DOUBLE_EQ(band.label(ctl::ExtraCaption8).top(), 2268);
    EXPECT_EQ(band.label(ctl::ExtraCaption9).caption(), QStringLiteral("Label36"));
    EXPECT_EQ(band.label(ctl::ExtraValue8).caption(), QStringLiteral("D8-Gita"));
}

TEST_F(CardTextTest, AColumnThatCannotBeReadGivesAnEmptyText)
{
    addStudent(QStringLiteral("N1"), QStringLiteral("Hana"), QStringLiteral("X"), QStringLiteral("Jl. Satu"));
    addStudent(QStringLiteral("N2"), QStringLiteral("Indra"), QStringLiteral("X"), QVariant());
    placeText(layout().label(fieldValue(6)), 3000, 1500, 1500, 195);
    placeText(layout().label(fieldValue(1)), 3000, 600, 1500, 195);
    // A NULL address on the second card is empty, not the first card's.
    report::DocumentPtr doc = run();
    ASSERT_EQ(ops(*doc, 0, QStringLiteral("Label18"), DrawOp::Kind::Text).size(), 1u);
    EXPECT_EQ(cardReport().band().label(QStringLiteral("Label18")).caption(), QString());
    // A selection without the column: every card shows the empty text.
    doc = run(QStringLiteral("SELECT nis, nama, alamat FROM tblanggota ORDER BY nis"));
    EXPECT_TRUE(ops(*doc, 0, QStringLiteral("Label13"), DrawOp::Kind::Text).empty());
    EXPECT_EQ(cardReport().band().label(QStringLiteral("Label13")).caption(), QString());
}

} // namespace lumadex::test
