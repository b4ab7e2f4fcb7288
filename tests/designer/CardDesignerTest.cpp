/*
 * Drives the card designer window as a user would and checks what lands in the shared card layout,
 * the messages recorded in prompts.messages, and the tables and ini settings in stores. Each test
 * calls open(), often after changing stored rows with SQL. It then types into named controls,
 * picks combo entries, sends mouse events to the card strip and clicks buttons: "Command3" saves
 * and "Command2" closes. Positions move between twips on the layout and widget pixels through the
 * strip's toWidget and pixelsPerTwip. Tests that reopen the designer check what the next opening
 * reads back from storage.
 */
#include "designer/FontDialog.h"
#include "designer/CardDesigner.h"
#include "designer/LabelSizeDialog.h"

#include "layout/SharedLayout.h"
#include "tests/designer/DesignerTestSupport.h"
#include "tests/support/ScriptedFontChooser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace lumadex;
using namespace lumadex::test;

namespace {

// Sends the event synchronously, so the designer's handler has run when this returns and the test
// can check the layout on the next line. Callers pass the changing button and the held buttons
// separately: a move carries NoButton with the held set, and a release clears the held set.
void sendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, const QPointF& pos)
{
    // The global position is derived from the local one, so a handler that reads either coordinate
    // sees the same point.
    QMouseEvent ev(type, pos, w->mapToGlobal(pos), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &ev);
}

// Adds lookups of designer controls by object name, plus input helpers that reach the designer's
// handlers the way real input does.
class CardDesignerTest : public CardDesignerFixture {
protected:
    // Each lookup returns whatever control<T>() gives for that name; where a control may be
    // absent, the tests compare the result with nullptr.
    static QLineEdit* line(CardDesigner& w, const char* name) { return w.control<QLineEdit>(QString::fromLatin1(name)); }
    static QCheckBox* check(CardDesigner& w, const char* name) { return w.control<QCheckBox>(QString::fromLatin1(name)); }
    static QComboBox* combo(CardDesigner& w, const char* name) { return w.control<QComboBox>(QString::fromLatin1(name)); }
    // Selects an entry by its text and then emits activated by hand. setCurrentIndex alone does
    // not emit activated, which Qt sends only for user choices, so handlers connected to it would
    // not run.
    static void pick(QComboBox* c, const QString& text)
    {
        const int i = c->findText(text);
        // findText gives -1 when no item matches; the assertion then ends only this helper, and
        // its message names the missing text.
        ASSERT_GE(i, 0) << qPrintable(text);
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
    // Drags with the mouse on the strip from a point of the element by a
    // distance in twips.
    static void drag(CardDesigner& w, const CardElement& e, QPointF twips, Qt::MouseButton button = Qt::LeftButton)
    {
        CardStrip* s = w.cardStrip();
        // The element's rectangle is in layout twips. Its centre is mapped to widget pixels so
        // that the press lands on the element.
        const QRectF r = elementRect(*w.cardLayout(), e);
        const QPointF start = s->toWidget(r.center());
        const double perTwip = s->pixelsPerTwip();
        // The twip offset is scaled by the strip's pixel factor. For example, at 0.1 pixels per
        // twip a drag of (150, 0) twips ends 15 pixels to the right of the start.
        const QPointF end = start + QPointF(twips.x() * perTwip, twips.y() * perTwip);
        sendMouse(s, QEvent::MouseButtonPress, button, button, start);
        // One move halfway and one at the end, so the strip sees the drag in progress before the
        // release.
        sendMouse(s, QEvent::MouseMove, Qt::NoButton, button, (start + end) / 2);
        sendMouse(s, QEvent::MouseMove, Qt::NoButton, button, end);
        sendMouse(s, QEvent::MouseButtonRelease, button, Qt::NoButton, end);
    }
    // Counts recorded messages whose text matches exactly; each bool comparison adds 0 or 1.
    int messagesWith(const QString& text) const
    {
        int n = 0;
        for (const ShownMessage& m : prompts.messages)
            n += m.text == text;
        return n;
    }
};

} // namespace

TEST_F(CardDesignerTest, ShowsTheStoredLayout)
{
    // The stored captions and the visibility flag are set before opening, so the controls can only
    // show them if they were read from storage.
    stores.db().execute(QStringLiteral("UPDATE templete SET Label1 = 'SMA Negeri 1', Label5 = 'NIS'"));
    stores.db().execute(QStringLiteral("UPDATE ukuran SET Label1 = 1"));
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Setting Card"));
    EXPECT_EQ(line(*w, "Text1(0)")->text(), QStringLiteral("SMA Negeri 1"));
    EXPECT_EQ(line(*w, "Text3(0)")->text(), QStringLiteral("NIS"));
    // Text4(0) mirrors the caption typed in Text3(0) and is read-only; index 8 of the same array
    // is editable.
    EXPECT_EQ(line(*w, "Text4(0)")->text(), QStringLiteral("NIS"));
    EXPECT_FALSE(line(*w, "Text4(0)")->isEnabled());
    EXPECT_TRUE(line(*w, "Text4(8)")->isEnabled());
    EXPECT_TRUE(check(*w, "Check1(0)")->isChecked());
    EXPECT_TRUE(w->cardLayout()->label(frontText(0)).visible);
    EXPECT_FALSE(check(*w, "Check7")->isChecked()) << "the extra picture is hidden at design";
    EXPECT_FALSE(w->control<QWidget>(QStringLiteral("Frame12"))->isVisible()) << "barcode 1 settings stay hidden";
    EXPECT_TRUE(w->control<QWidget>(QStringLiteral("Frame15"))->isVisible());
    // The window edits the one layout object that sharedLayout() returns, not a copy.
    EXPECT_EQ(w->cardLayout(), &sharedLayout());
}

TEST_F(CardDesignerTest, TutupDiscardsEditsAndTheNextOpeningLoadsTheStoredLayout)
{
    stores.db().execute(QStringLiteral("UPDATE templete SET Label2 = 'KARTU PELAJAR'"));
    // A dump taken before editing, used to prove that closing writes nothing.
    const auto before = stores.dump(QStringLiteral("templete"));
    auto w = open();
    QLineEdit* box = line(*w, "Text1(1)");
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("Lain"));
    EXPECT_EQ(w->cardLayout()->label(frontText(1)).caption, QStringLiteral("Lain"));
    // Command2 (Tutup) hides the window, unloads the shared layout and leaves the designer without
    // a layout.
    click(*w, QStringLiteral("Command2"));
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(sharedLayoutLoaded());
    EXPECT_EQ(w->cardLayout(), nullptr);
    EXPECT_TRUE(prompts.messages.empty()) << "nothing is asked";
    EXPECT_EQ(stores.dump(QStringLiteral("templete")), before);

    // A fresh opening reads the stored caption, not the "Lain" that was typed before closing.
    auto again = open();
    EXPECT_EQ(line(*again, "Text1(1)")->text(), QStringLiteral("KARTU PELAJAR"));
    EXPECT_EQ(again->cardLayout()->label(frontText(1)).caption, QStringLiteral("KARTU PELAJAR"));
}

TEST_F(CardDesignerTest, CloseBoxActsLikeTutup)
{
    auto w = open();
    // The edit goes straight into the layout, not through a control, so the test shows that
    // closing drops the whole layout.
    w->cardLayout()->setText1(2, QStringLiteral("tidak disimpan"));
    w->close();
    EXPECT_FALSE(sharedLayoutLoaded());
    auto again = open();
    EXPECT_NE(line(*again, "Text1(2)")->text(), QStringLiteral("tidak disimpan"));
}

TEST_F(CardDesignerTest, EscAndEnterDoNotCloseTheWindow)
{
    auto w = open();
    // Escape and Return usually close a dialog; here both must leave the window shown and the
    // layout loaded.
    QTest::keyClick(w.get(), Qt::Key_Escape);
    QTest::keyClick(w.get(), Qt::Key_Return);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(sharedLayoutLoaded());
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(CardDesignerTest, SimpanTwiceLeavesOneRowPerTableAndTheEditSurvives)
{
    // Saving starts with ukuran empty and templete2 holding a second row. Save must therefore
    // insert a missing row and also collapse two rows into one, and a second save must keep one
    // row.
    stores.db().execute(QStringLiteral("DELETE FROM ukuran"));
    stores.db().execute(QStringLiteral("INSERT INTO templete2 (Text3) VALUES ('kedua')"));
    auto w = open();
    QPlainTextEdit* back = w->multiLineBox(0);
    ASSERT_NE(back, nullptr);
    back->selectAll();
    QTest::keyClicks(back, QStringLiteral("Alamat"));
    QTest::keyClick(back, Qt::Key_Return);
    QTest::keyClicks(back, QStringLiteral("Sekolah"));
    // Return typed in a back text box reaches the layout as CR LF.
    EXPECT_EQ(w->cardLayout()->text2(0), QStringLiteral("Alamat\r\nSekolah"));
    click(*w, QStringLiteral("Command3"));
    click(*w, QStringLiteral("Command3"));
    ASSERT_EQ(prompts.messages.size(), 2u);
    for (const ShownMessage& m : prompts.messages) {
        EXPECT_EQ(m.text, QStringLiteral("Simpan Sukses"));
        EXPECT_EQ(m.title, QStringLiteral("Simpan"));
        EXPECT_EQ(m.icon, MsgIcon::Information);
    }
    // After two saves each of the five tables holds exactly one row.
    for (const char* t : {"ukuran", "ukuran2", "ukuran3", "templete", "templete2"})
        EXPECT_EQ(stores.rows(QString::fromLatin1(t)), 1) << t;
    EXPECT_TRUE(w->isVisible()) << "the designer stays open after saving";
    click(*w, QStringLiteral("Command2"));

    auto again = open();
    // The reloaded box shows a plain LF line break, while the layout keeps the CR LF form.
    EXPECT_EQ(again->multiLineBox(0)->toPlainText(), QStringLiteral("Alamat\nSekolah"));
    EXPECT_EQ(again->cardLayout()->label(backText(0)).caption, QStringLiteral("Alamat\r\nSekolah"));
}

// While another program holds the database the layout cannot be read: the
// designer says so, and "Simpan" never writes the defaults shown over the
// stored layout. Once the lock is gone, opening the designer again reads it.
TEST_F(CardDesignerTest, ALayoutNotReadWholeIsToldAndSimpanWritesNothing)
{
    // Stored captions and a paper setting that differ from the defaults, so a wrongful save of the
    // defaults would change them.
    stores.db().execute(QStringLiteral("UPDATE templete SET Label5 = 'NIS', Label6 = 'NISN', Label7 = 'Nama'"));
    ASSERT_TRUE(writeIni(QStringLiteral("Form12"), QStringLiteral("cmbkertas"), QStringLiteral("A4 PVC")));
    QList<QList<QVariantList>> tables;
    const QStringList names{QStringLiteral("ukuran"), QStringLiteral("ukuran2"), QStringLiteral("ukuran3"),
                            QStringLiteral("templete"), QStringLiteral("templete2")};
    // Dumps of all five tables and the ini bytes are taken before the lock, for comparison at the
    // end.
    for (const QString& t : names)
        tables << stores.dump(t);
    const QByteArray ini = stores.iniBytes();
    // The stores reopen under the same key the lock below takes. The shared layout is dropped so
    // that open() has to read the tables.
    reopenWithShortWait(QStringLiteral("test-key"));
    discardSharedLayout();
    const QByteArray dbFile = fileBytes(databasePath());
    {
        // The lock is held only inside this block, while the designer opens.
        ExclusiveLock lock(QStringLiteral("test-key"));
        auto w = open();
        QCoreApplication::processEvents(); // the message follows the window onto the screen
        ASSERT_EQ(prompts.messages.size(), 1u);
        const ShownMessage& told = prompts.messages.at(0);
        // The message names each of the five tables and the lock; only the start of the text is
        // fixed.
        EXPECT_TRUE(told.text.startsWith(QStringLiteral(
            "Desain kartu tidak dapat dibaca: tabel templete, templete2, ukuran, ukuran2, ukuran3. "
            "Database sedang dikunci oleh program lain.\n")))
            << told.text.toStdString();
        EXPECT_EQ(told.icon, MsgIcon::Exclamation);
        EXPECT_EQ(told.title, QStringLiteral("Setting Card"));
        // With the tables unread, the caption box shows the default "Text3" instead of the stored
        // "NIS".
        EXPECT_EQ(line(*w, "Text3(0)")->text(), QStringLiteral("Text3"));

        // The lock gone, the defaults shown are still not saved.
        lock.release();
        // Even with the lock released, Simpan refuses, because the layout shown was never read
        // whole. Both the database file and the ini stay byte-for-byte the same.
        click(*w, QStringLiteral("Command3"));
        ASSERT_EQ(prompts.messages.size(), 2u);
        const ShownMessage& refused = prompts.messages.at(1);
        EXPECT_TRUE(refused.text.startsWith(QStringLiteral("Desain kartu tidak dapat dibaca: ")));
        EXPECT_TRUE(refused.text.contains(QStringLiteral("Desain tidak disimpan.")));
        EXPECT_EQ(refused.title, QStringLiteral("Simpan"));
        EXPECT_EQ(messagesWith(QStringLiteral("Simpan Sukses")), 0);
        EXPECT_EQ(fileBytes(databasePath()), dbFile);
        EXPECT_EQ(stores.iniBytes(), ini);
        click(*w, QStringLiteral("Command2"));
    }
    // After the block the file and every table still equal their earlier dumps.
    EXPECT_EQ(fileBytes(databasePath()), dbFile);
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(stores.dump(names.at(i)), tables.at(i)) << qPrintable(names.at(i));

    // A new opening without the lock reads the tables, adds no message (the count stays at 2),
    // shows the stored captions, and can save again.
    auto w = open();
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts.messages.size(), 2u) << "read whole: nothing to tell";
    EXPECT_EQ(line(*w, "Text3(0)")->text(), QStringLiteral("NIS"));
    EXPECT_EQ(line(*w, "Text3(2)")->text(), QStringLiteral("Nama"));
    click(*w, QStringLiteral("Command3"));
    ASSERT_EQ(prompts.messages.size(), 3u);
    EXPECT_EQ(prompts.messages.at(2).text, QStringLiteral("Simpan Sukses"));
    EXPECT_EQ(stores.value(QStringLiteral("templete"), QStringLiteral("Label5")), QStringLiteral("NIS"));
}

TEST_F(CardDesignerTest, RightButtonDragMovesBackTextAndSimpanStoresIt)
{
    auto w = open();
    const CardElement e = CardElement::ofLabel(backText(2));
    const TextLabel& l = w->cardLayout()->label(backText(2));
    const float left = l.left, top = l.top;
    CardStrip* s = w->cardStrip();
    // The press is two pixels inside the top-left corner of back text 2, so it lands on that
    // label.
    const QPointF start = s->toWidget(QPointF(left, top)) + QPointF(2, 2);
    sendMouse(s, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, start);
    EXPECT_EQ(s->markedElement(), e) << "the border shows while the button is held";
    const double perTwip = s->pixelsPerTwip();
    // A move of 300 twips across and 150 down moves the label by exactly those amounts in layout
    // twips.
    const QPointF end = start + QPointF(300 * perTwip, 150 * perTwip);
    sendMouse(s, QEvent::MouseMove, Qt::NoButton, Qt::RightButton, end);
    EXPECT_FLOAT_EQ(l.left, left + 300);
    EXPECT_FLOAT_EQ(l.top, top + 150);
    sendMouse(s, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, end);
    EXPECT_TRUE(s->markedElement().isNone());
    // Once the button is released, a move carries no button, so the label stays where it was.
    sendMouse(s, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, end + QPointF(40, 40));
    EXPECT_FLOAT_EQ(l.left, left + 300) << "moving without a button moves nothing";

    click(*w, QStringLiteral("Command3"));
    // Back text 2 is stored in the ukuran2 columns ending in 25.
    EXPECT_DOUBLE_EQ(stores.value(QStringLiteral("ukuran2"), QStringLiteral("Left25")).toDouble(), left + 300.0);
    EXPECT_DOUBLE_EQ(stores.value(QStringLiteral("ukuran2"), QStringLiteral("Top25")).toDouble(), top + 150.0);
}

TEST_F(CardDesignerTest, PicturesDragAndGetTheirOwnBorderBack)
{
    auto w = open();
    const CardElement photo = CardElement::ofPicture(PictureId::Photo);
    // Check3 switches the photo border; the first click turns it off in the layout.
    check(*w, "Check3")->click(); // border off
    EXPECT_FALSE(w->cardLayout()->picture(PictureId::Photo).border);
    const PictureElement& p = w->cardLayout()->picture(PictureId::Photo);
    const float left = p.left;
    // A middle-button drag moves a picture just as a left-button drag does.
    drag(*w, photo, QPointF(-600, 0), Qt::MiddleButton);
    EXPECT_FLOAT_EQ(p.left, left - 600);
    // With the border off, the photo is drawn without a border after the drag; turning Check3 back
    // on restores it.
    EXPECT_FALSE(elementBordered(*w->cardLayout(), photo, w->cardStrip()->markedElement()));
    check(*w, "Check3")->click();
    EXPECT_TRUE(elementBordered(*w->cardLayout(), photo, w->cardStrip()->markedElement()));
    // Dragged past the left edge of the strip: kept as computed.
    drag(*w, photo, QPointF(-4000, -2000));
    EXPECT_FLOAT_EQ(p.left, left - 4600);
    EXPECT_LT(p.top, 0);
}

TEST_F(CardDesignerTest, HiddenBackTextKeepsItsLookAndIsStoredHidden)
{
    auto w = open();
    // Back text 2 starts out shown.
    QCheckBox* box = check(*w, "Check4(2)");
    ASSERT_TRUE(box->isChecked());
    box->click();
    EXPECT_FALSE(w->cardLayout()->label(backText(2)).visible);
    // The point (7810, 1150) lies just inside the label's stored corner (7800, 1140); once the
    // label is hidden, elementAt finds nothing there.
    EXPECT_TRUE(elementAt(*w->cardLayout(), QPointF(7810, 1150)).isNone()) << "a hidden text takes no press";
    click(*w, QStringLiteral("Command3"));
    // Hiding stores only the flag as 0; colour, font size, position and font name keep their
    // values.
    EXPECT_EQ(stores.value(QStringLiteral("ukuran2"), QStringLiteral("Label25")).toInt(), 0);
    EXPECT_EQ(stores.value(QStringLiteral("ukuran2"), QStringLiteral("Color25")).toLongLong(), -2147483640LL);
    EXPECT_DOUBLE_EQ(stores.value(QStringLiteral("ukuran2"), QStringLiteral("FontSize25")).toDouble(), 8.25);
    EXPECT_DOUBLE_EQ(stores.value(QStringLiteral("ukuran2"), QStringLiteral("Left25")).toDouble(), 7800);
    EXPECT_DOUBLE_EQ(stores.value(QStringLiteral("ukuran2"), QStringLiteral("Top25")).toDouble(), 1140);
    EXPECT_EQ(stores.value(QStringLiteral("ukuran2"), QStringLiteral("FontName25")).toString(),
              QStringLiteral("MS Sans Serif"));
    click(*w, QStringLiteral("Command2"));
    auto again = open();
    // Reopened, the box is still unchecked, and checking it shows the label at its kept left
    // position.
    EXPECT_FALSE(check(*again, "Check4(2)")->isChecked());
    check(*again, "Check4(2)")->click();
    EXPECT_FLOAT_EQ(again->cardLayout()->label(backText(2)).left, 7800);
}

TEST_F(CardDesignerTest, CaptionBoxFeedsCaptionSampleAndValueLabel)
{
    auto w = open();
    QLineEdit* caption = line(*w, "Text3(0)");
    caption->clear();
    // One caption box updates three things: the caption label, the read-only mirror box and the
    // value label, which shows the caption after ": ".
    QTest::keyClicks(caption, QStringLiteral("NIS"));
    const CardLayout& l = *w->cardLayout();
    EXPECT_EQ(l.label(fieldCaption(0)).caption, QStringLiteral("NIS"));
    EXPECT_EQ(line(*w, "Text4(0)")->text(), QStringLiteral("NIS"));
    EXPECT_EQ(l.label(fieldValue(0)).caption, QStringLiteral(": NIS"));
    QComboBox* values = combo(*w, "CmbNilaibarcode2");
    // The barcode value combo lists the field captions, with the edited caption first.
    EXPECT_EQ(values->count(), 10);
    EXPECT_EQ(values->itemText(0), QStringLiteral("NIS"));

    // Check11(2) hides caption 2, so its value label shows the caption with no ": " in front.
    check(*w, "Check11(2)")->click();
    QLineEdit* c2 = line(*w, "Text3(2)");
    c2->clear();
    QTest::keyClicks(c2, QStringLiteral("Kelas"));
    EXPECT_EQ(l.label(fieldValue(2)).caption, QStringLiteral("Kelas")) << "no colon while the caption is hidden";

    click(*w, QStringLiteral("Command3"));
    EXPECT_EQ(stores.value(QStringLiteral("templete"), QStringLiteral("Label5")).toString(), QStringLiteral("NIS"));
}

TEST_F(CardDesignerTest, TextBoxLimits)
{
    auto w = open();
    EXPECT_EQ(line(*w, "Text1(0)")->maxLength(), 200);
    QPlainTextEdit* back1 = w->multiLineBox(1);
    back1->clear();
    // 105 characters are typed but the box keeps 100, and the layout text is cut to the same
    // length.
    QTest::keyClicks(back1, QString(105, QLatin1Char('x')));
    EXPECT_EQ(back1->toPlainText().size(), 100);
    EXPECT_EQ(w->cardLayout()->text2(1).size(), 100);
    // Back texts from index 8 on have no multi-line box but a single-line Text2 edit.
    EXPECT_EQ(w->multiLineBox(8), nullptr) << "back texts 9..12 are single-line";
    EXPECT_NE(line(*w, "Text2(8)"), nullptr);
}

TEST_F(CardDesignerTest, PaperSetsDefaultMarginsAndTheMarginBoxesTakeNumbersOnly)
{
    auto w = open();
    QLineEdit* left = line(*w, "TextLeft");
    QLineEdit* right = line(*w, "TextRight");
    left->setText(QString());
    QTest::keyClicks(left, QStringLiteral("2.5"));
    // The margin is kept in the layout as the typed string.
    EXPECT_EQ(w->cardLayout()->marginLeft(), QStringLiteral("2.5"));
    // Choosing a paper overwrites both margin boxes with that paper's defaults, here 1.7 and 0.
    pick(combo(*w, "CMBKertas"), QStringLiteral("A4 PVC"));
    EXPECT_EQ(left->text(), QStringLiteral("1.7"));
    EXPECT_EQ(right->text(), QStringLiteral("0"));

    left->setText(QStringLiteral("1"));
    // A comma is refused: the text stays "1" and a "Perhatian" warning is recorded.
    QTest::keyClick(left, Qt::Key_Comma);
    EXPECT_EQ(left->text(), QStringLiteral("1"));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, QStringLiteral("Isikan Angka Saja, jika koma, ganti dengan titik"));
    EXPECT_EQ(prompts.messages[0].title, QStringLiteral("Perhatian"));
    EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Exclamation);
    // Return, Ctrl+V and the letter A each bring one more refusal, so 1 + 3 = 4 messages, and
    // neither box changes.
    QTest::keyClick(left, Qt::Key_Return);
    QTest::keyClick(right, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(right, Qt::Key_A);
    EXPECT_EQ(prompts.messages.size(), 4u);
    EXPECT_EQ(left->text(), QStringLiteral("1"));
    EXPECT_EQ(right->text(), QStringLiteral("0"));
    EXPECT_TRUE(w->isVisible()) << "Enter in a margin box does not close the window";

    // The keys go to the end of "1", giving "15 .2". Left puts the cursor before "2", and
    // Backspace removes the point, leaving "15 2".
    QTest::keyClicks(left, QStringLiteral("5 .2"));
    QTest::keyClick(left, Qt::Key_Left);
    QTest::keyClick(left, Qt::Key_Backspace);
    EXPECT_EQ(prompts.messages.size(), 4u) << "digits, blank, point, arrows and Backspace pass";
    EXPECT_EQ(left->text(), QStringLiteral("15 2"));
    // A chord with Alt (a clerk's Alt+S) types nothing and is not refused.
    for (const Qt::Key k : {Qt::Key_S, Qt::Key_A, Qt::Key_5})
        QTest::keyClick(left, k, Qt::AltModifier);
    EXPECT_EQ(prompts.messages.size(), 4u);
    EXPECT_EQ(left->text(), QStringLiteral("15 2"));
    // The margin reaches the layout unchecked, even with a blank in it.
    EXPECT_EQ(w->cardLayout()->marginLeft(), QStringLiteral("15 2"));

    // Another paper sets its own default margin, and save writes the paper and margin into the ini
    // settings.
    pick(combo(*w, "CMBKertas"), QStringLiteral("ID Card CR80i"));
    EXPECT_EQ(left->text(), QStringLiteral("0"));
    click(*w, QStringLiteral("Command3"));
    EXPECT_EQ(stores.setting(QStringLiteral("cmbkertas")), QStringLiteral("ID Card CR80i"));
    EXPECT_EQ(stores.setting(QStringLiteral("textleft")), QStringLiteral("0"));
}

TEST_F(CardDesignerTest, BarcodeTypeSizesShowsAndMovesTheBox)
{
    auto w = open();
    QComboBox* type = combo(*w, "CmbBarcode2");
    QComboBox* value = combo(*w, "CmbNilaibarcode2");
    const BarcodeBox& b = w->cardLayout()->barcode(2);
    // Each barcode type sets the box size and sample picture: QR Code gives 500 by 500, Code 128
    // gives 1200 by 300.
    pick(type, QStringLiteral("QR Code"));
    EXPECT_EQ(b.width, 500);
    EXPECT_EQ(b.height, 500);
    EXPECT_EQ(b.picture, BarcodePicture::QrSample);
    EXPECT_TRUE(value->isEnabled());
    EXPECT_TRUE(b.visible);
    pick(type, QStringLiteral("Code 128"));
    EXPECT_EQ(b.width, 1200);
    EXPECT_EQ(b.height, 300);
    EXPECT_EQ(b.picture, BarcodePicture::Code128Sample);

    // Dragged low on the strip, the box jumps back at the next type click.
    const float down = 3100 - b.top;
    drag(*w, CardElement::ofBarcode(2), QPointF(0, down));
    EXPECT_FLOAT_EQ(b.top, 3100);
    // "Desable" hides the box, disables the value combo and puts the box back at (100, 100), but
    // keeps its size.
    pick(type, QStringLiteral("Desable"));
    EXPECT_FALSE(b.visible);
    EXPECT_FALSE(value->isEnabled());
    EXPECT_EQ(b.left, 100);
    EXPECT_EQ(b.top, 100);
    EXPECT_EQ(b.width, 1200) << "Desable keeps the size";

    pick(type, QStringLiteral("QR Code"));
    // The value combo is set to the caption of field 4, read from its box.
    pick(value, line(*w, "Text3(4)")->text());
    // From (100, 100), a drag of (900, 450) gives (1000, 550). Save writes position and size as
    // number strings into the ini settings.
    drag(*w, CardElement::ofBarcode(2), QPointF(900, 450));
    click(*w, QStringLiteral("Command3"));
    EXPECT_EQ(stores.setting(QStringLiteral("cmbbarcode2")), type->currentText());
    EXPECT_EQ(stores.setting(QStringLiteral("cmbnilaibarcode2")), value->currentText());
    EXPECT_EQ(stores.setting(QStringLiteral("barcode2left")), QString::number(b.left));
    EXPECT_EQ(stores.setting(QStringLiteral("barcode2top")), QString::number(b.top));
    EXPECT_EQ(stores.setting(QStringLiteral("barcode2width")), QStringLiteral("500"));
    EXPECT_EQ(stores.setting(QStringLiteral("barcode2height")), QStringLiteral("500"));
    EXPECT_EQ(b.left, 1000);
    EXPECT_EQ(b.top, 550);
}

TEST_F(CardDesignerTest, ReloadListsTheCaptionsAndSelectsTheStoredChoice)
{
    auto w = open();
    QComboBox* value = combo(*w, "CmbNilaibarcode2");
    const QStringList captions = w->cardLayout()->fieldCaptions();
    // The ini holds caption 3 while the combo is set to caption 5, so reloading must take the
    // stored choice, not the current one.
    ASSERT_TRUE(writeIni(QStringLiteral("Form12"), QStringLiteral("cmbnilaibarcode2"), captions.at(3)));
    pick(value, captions.at(5));
    EXPECT_EQ(w->cardLayout()->barcode(2).valueIndex, 5);
    // Command10 refills the combo from the layout's field captions and selects the stored choice.
    click(*w, QStringLiteral("Command10"));
    QStringList items;
    for (int i = 0; i < value->count(); ++i)
        items << value->itemText(i);
    EXPECT_EQ(items, captions);
    EXPECT_EQ(value->currentText(), captions.at(3));

    // A stored choice that matches no caption selects index 0.
    ASSERT_TRUE(writeIni(QStringLiteral("Form12"), QStringLiteral("cmbnilaibarcode2"), QStringLiteral("Hilang")));
    click(*w, QStringLiteral("Command10"));
    EXPECT_EQ(value->currentIndex(), 0) << "a stored choice that is no caption gives the first caption";
}

TEST_F(CardDesignerTest, RejectedTableIsReportedAndKeepsItsRow)
{
    auto w = open();
    const auto before = stores.dump(QStringLiteral("ukuran2"));
    // The trigger aborts every insert into ukuran2, so saving that table fails while the others
    // can still be written.
    stores.db().execute(QStringLiteral(
        "CREATE TRIGGER no_insert BEFORE INSERT ON ukuran2 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    drag(*w, CardElement::ofLabel(backText(3)), QPointF(150, 0));
    QLineEdit* t = line(*w, "Text1(3)");
    t->clear();
    QTest::keyClicks(t, QStringLiteral("Tahun 2024"));
    click(*w, QStringLiteral("Command3"));
    // Only the failure message is shown; it names ukuran2 and is titled Simpan.
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(messagesWith(QStringLiteral("Simpan Sukses")), 0);
    EXPECT_EQ(prompts.messages[0].title, QStringLiteral("Simpan"));
    EXPECT_EQ(prompts.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_TRUE(prompts.messages[0].text.contains(QStringLiteral("ukuran2")));
    // ukuran2 keeps its old row, but templete takes the new caption and the ini label setting is
    // still written.
    EXPECT_EQ(stores.dump(QStringLiteral("ukuran2")), before);
    EXPECT_EQ(stores.value(QStringLiteral("templete"), QStringLiteral("Label4")).toString(),
              QStringLiteral("Tahun 2024"));
    EXPECT_EQ(stores.setting(QStringLiteral("label9_8w")), QStringLiteral("570"));
}

TEST_F(CardDesignerTest, HooksOfTheEditingDialogs)
{
    // Keeps a list of the presets of the font dialogs it answers, one per dialog opened.
    ScriptedFontChooser chooser; // every font dialog answers Cancel
    auto w = open();
    QSignalSpy fonts(w.get(), &CardDesigner::fontButtonClicked);
    QSignalSpy pictures(w.get(), &CardDesigner::pictureButtonClicked);
    QSignalSpy sizes(w.get(), &CardDesigner::labelDoubleClicked);
    // Three font buttons from different arrays; each emits fontButtonClicked with a label family
    // and an index.
    click(*w, QStringLiteral("Command1(3)"));
    click(*w, QStringLiteral("cmd1(11)"));
    click(*w, QStringLiteral("CmdFont(12)"));
    ASSERT_EQ(fonts.size(), 3);
    EXPECT_EQ(chooser.presets.size(), 3u);
    EXPECT_EQ(fonts[0][0].value<LabelFamily>(), LabelFamily::FieldCaption);
    EXPECT_EQ(fonts[0][1].toInt(), 3);
    EXPECT_EQ(fonts[1][0].value<LabelFamily>(), LabelFamily::BackText);
    EXPECT_EQ(fonts[2][1].toInt(), 12);
    // Each picture button emits pictureButtonClicked with its object name; there are seven.
    for (const QString& name : CardDesigner::pictureButtonNames())
        click(*w, name);
    ASSERT_EQ(pictures.size(), 7);
    EXPECT_EQ(pictures[0][0].toString(), QStringLiteral("CmdLoadLogo"));

    CardStrip* s = w->cardStrip();
    const QRectF r = elementRect(*w->cardLayout(), CardElement::ofLabel(fieldValue(0)));
    // The double click opens a modal LabelSizeDialog. This zero-delay timer runs inside that
    // dialog's event loop and clicks its button, because otherwise mouseDClick would not return.
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<LabelSizeDialog*>(QApplication::activeModalWidget()))
            d->button()->click();
    });
    QTest::mouseDClick(s, Qt::LeftButton, Qt::NoModifier, s->toWidget(r.center()).toPoint());
    ASSERT_EQ(sizes.size(), 1);
    EXPECT_EQ(sizes[0][0].value<LabelId>(), fieldValue(0));
    EXPECT_EQ(w->sizeBar(QStringLiteral("HScroll13"))->value(), 0);
    EXPECT_NE(w->sizeBar(QStringLiteral("HScroll7")), nullptr);
}

TEST_F(CardDesignerTest, BarcodeOnePreviewFollowsFrontTextOne)
{
    auto w = open();
    QStringList drawn;
    QImage marker(10, 4, QImage::Format_RGB32);
    marker.fill(Qt::red);
    // The renderer records each text it is asked to draw. It returns an empty image for text
    // starting with 'X' and the red marker for anything else.
    w->cardStrip()->setPreviewRenderer([&](const QString& text) {
        drawn << text;
        return text.startsWith(QLatin1Char('X')) ? QImage() : marker;
    });
    // Editing front text 1 switches barcode 1 to a Code 128 preview of the text in the Text4(0)
    // mirror.
    line(*w, "Text1(0)")->setText(QStringLiteral("apa saja"));
    const BarcodeBox& b = w->cardLayout()->barcode(1);
    EXPECT_EQ(b.picture, BarcodePicture::Code128Preview);
    EXPECT_EQ(b.previewText, line(*w, "Text4(0)")->text());
    EXPECT_EQ(w->cardStrip()->barcodePicture(1), marker);
    // A caption the drawer cannot encode leaves the picture as it was.
    w->cardLayout()->setText1(0, QStringLiteral("lagi"));
    // The preview text is changed directly to one the renderer refuses; the strip keeps showing
    // the last marker image.
    w->cardLayout()->barcode(1).previewText = QStringLiteral("Xyz");
    EXPECT_EQ(w->cardStrip()->barcodePicture(1), marker);
    // The grab checks that the whole window still paints.
    EXPECT_FALSE(w->grab().isNull());
}

TEST_F(CardDesignerTest, StripPaintsShownElementsInStackingOrder)
{
    auto w = open();
    CardLayout& l = *w->cardLayout();
    QImage red(8, 8, QImage::Format_RGB32), green(8, 8, QImage::Format_RGB32), blue(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    green.fill(Qt::green);
    blue.fill(Qt::blue);
    // Background blue, logo green, stamp red, all at one spot, so the colour found there shows
    // which layer is on top.
    l.frontBackground().picture = blue;
    // The stamp lies above the logo; both are put on an empty spot of the front.
    for (PictureId id : {PictureId::Logo, PictureId::Stamp}) {
        PictureElement& p = l.picture(id);
        p.picture = id == PictureId::Logo ? green : red;
        p.left = 4700;
        p.top = 2100;
        p.width = 300;
        p.height = 600;
    }
    CardStrip* s = w->cardStrip();
    // (4850, 2400) is the centre of the 300 by 600 box at (4700, 2100): 4700 + 150 across and 2100
    // + 300 down.
    const QPoint spot = s->toWidget(QPointF(4850, 2400)).toPoint();
    auto colourAt = [&] {
        const QImage im = s->grab().toImage();
        // The grab can be larger than the widget on high-DPI screens, so the point is scaled by
        // the image's device pixel ratio.
        return im.pixelColor((QPointF(spot) * im.devicePixelRatio()).toPoint());
    };
    EXPECT_EQ(colourAt(), QColor(Qt::red));
    // Hiding the stamp uncovers the logo, and hiding the logo uncovers the background.
    check(*w, "Check9")->click(); // stamp hidden
    EXPECT_EQ(colourAt(), QColor(Qt::green));
    check(*w, "Check5")->click(); // logo hidden
    EXPECT_EQ(colourAt(), QColor(Qt::blue)) << "the background lies beneath every element";
    // The strip widget takes exactly the size the strip asks for.
    EXPECT_EQ(s->size(), s->stripSize());
}

TEST_F(CardDesignerTest, Screenshot)
{
    // Set LUMADEX_DESIGNER_SHOT to a PNG path to look at the window.
    const QString path = qEnvironmentVariable("LUMADEX_DESIGNER_SHOT");
    // With no path set the test is skipped, so normal runs write no file.
    if (path.isEmpty())
        GTEST_SKIP() << "LUMADEX_DESIGNER_SHOT not set";
    const QString pictures = qEnvironmentVariable("LUMADEX_DESIGNER_PICTURES");
    // Copies pictures from the optional folder into the images folder before opening, so the
    // designer can show them.
    if (!pictures.isEmpty()) {
        QDir src(pictures);
        QDir().mkpath(imagesFolder());
        for (const QString& f : src.entryList(QDir::Files))
            QFile::copy(src.filePath(f), QDir(imagesFolder()).filePath(f));
    }
    auto w = open();
    w->cardLayout()->setText1(0, QStringLiteral("KARTU PELAJAR"));
    // The designer refreshes after the direct layout edit, and waits 200 ms for repainting before
    // the window is grabbed and saved.
    w->refresh();
    QTest::qWait(200);
    EXPECT_TRUE(w->grab().save(path));
}
