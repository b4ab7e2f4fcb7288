/*
 * Tests the writers that turn a CardLayout into one row per layout table and into setting.ini
 * keys, and tests saveCardLayout, which stores them together. The row and key builders are checked
 * for column and key order and for value forms, including under a locale with a decimal comma. The
 * fixture tests each start from a fresh SharedLayoutStores. They load the seeded layout, edit and
 * save it, then compare table dumps, settings and the report's failed list, refused flag, fault
 * and message. One test starts this same binary again as a child running
 * LayoutSaver.DISABLED_SavesUntilKilled, kills it at random moments, and checks that all tables
 * then hold values from a single save.
 */
#include "layout/LayoutWriters.h"

#include "layout/LabelNumbering.h"
#include "layout/LayoutLoader.h"
#include "tests/layout/LayoutTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QThread>

#include <iostream>
#include <memory>
#include <random>

#include <signal.h>

using namespace lumadex;
using namespace lumadex::test;

namespace {

// Column names of a built row, in the order the writer produced them.
QStringList names(const ColumnValues& row)
{
    QStringList n;
    for (const auto& c : row)
        n << c.first;
    return n;
}

// Key names of a built settings list, in the writer's order.
QStringList keyNames(const SettingValues& keys)
{
    QStringList n;
    for (const auto& k : keys)
        n << k.first;
    return n;
}

// Value of the first pair with that column name, or an invalid QVariant when the row lacks the
// column, so a missing column fails the typed comparisons.
QVariant valueOf(const ColumnValues& row, const QString& column)
{
    for (const auto& c : row)
        if (c.first == column)
            return c.second;
    return QVariant();
}

// Value of the first matching key, or the text <missing>, which is also
// SharedLayoutStores::setting's default, so an absent key shows plainly in a failed comparison.
QString keyOf(const SettingValues& keys, const QString& key)
{
    for (const auto& k : keys)
        if (k.first == key)
            return k.second;
    return QStringLiteral("<missing>");
}

// A layout changed in every way the stores keep.
void editEverything(CardLayout& l)
{
    // n counts entries from 1 and drives every value, so neighbouring labels differ. For n = 4:
    // the label is shown (4 % 3 != 0), the font is Times New Roman at 12.25 and bold, the colour
    // is 0x80000008 since 4 % 4 == 0, and the position is (47.5, 2956.25).
    int n = 0;
    for (const LabelNumber& num : labelNumbering()) {
        const LabelId id = num.label;
        ++n;
        l.setLabelShown(id, n % 3 != 0);
        FontStyle f;
        f.name = n % 2 ? QStringLiteral("Arial") : QStringLiteral("Times New Roman");
        f.size = 8.25f + n;
        f.bold = n % 2 == 0;
        f.italic = n % 5 == 0;
        f.underline = n % 7 == 0;
        l.setLabelFont(id, f);
        l.setLabelColor(id, n % 4 == 0 ? static_cast<qint32>(0x80000008u) : 0x00102030 + n);
        l.moveLabel(id, -100.5f + 37 * n, 3000.25f - 11 * n);
        // Only entries with size keys get a width, a height and an alignment, which cycles through
        // 0, 1 and 2.
        if (num.hasSizeKeys()) {
            l.setLabelWidth(id, 600 + n);
            l.setLabelHeight(id, 200 + n);
            l.setLabelAlignment(id, n % 3);
        }
    }
    // These texts hold an apostrophe and double quotes, and the round trip must carry them
    // unchanged.
    for (int i : {0, 1, 2, 3, 11, 12, 13, 14})
        l.setText1(i, QStringLiteral("Depan %1 Jum'at \"x\"").arg(i));
    for (int i = 0; i < 12; ++i)
        l.setText2(i, i < 8 ? QStringLiteral("Belakang\r\nbaris %1").arg(i) : QStringLiteral("B%1").arg(i));
    for (int i = 0; i < 10; ++i)
        l.setFieldCaption(i, QStringLiteral("Field '%1'").arg(i));
    l.setFieldSample(8, QStringLiteral("contoh 8"));
    l.setFieldSample(9, QString()); // an empty text is stored empty
    int p = 0;
    // p runs 1 to 6 over the pictures. For p = 2, Logo is placed at left 201 and top 100, sized
    // 402 by 302, and shown. Half-twip lefts test fractional storage, and alternating flags test
    // both shown states.
    for (PictureId id : {PictureId::Photo, PictureId::Logo, PictureId::Logo2, PictureId::Signature,
                         PictureId::Stamp, PictureId::Extra}) {
        ++p;
        PictureElement& e = l.picture(id);
        e.left = 100.5f * p;
        e.top = 50.0f * p;
        e.width = 400.0f + p;
        e.height = 300.0f + p;
        l.setPictureShown(id, p % 2 == 0);
    }
    // Photo's border is turned off and Extra's turned on, so both border states are saved.
    l.setPictureBorder(PictureId::Photo, false);
    l.setPictureBorder(PictureId::Extra, true);
    l.setPaperType(QStringLiteral("A4 PVC"));
    l.setMarginLeft(QStringLiteral("2.5"));
    l.setMarginRight(QStringLiteral("0.3"));
    l.setBarcodeType(1, QStringLiteral("QR Code"));
    l.setBarcodeType(2, QStringLiteral("Desable"));
    // Barcode 1 keeps its default height while barcode 2 gets every dimension, including a
    // fractional top.
    l.barcode(1).left = 333;
    l.barcode(1).top = 444;
    l.barcode(1).width = 777;
    l.barcode(2).left = 6000;
    l.barcode(2).top = 1234.5f;
    l.barcode(2).width = 1111;
    l.barcode(2).height = 222;
    // The value lists are refilled from the captions set above before choosing, since both choices
    // name those captions.
    l.refillBarcodeValueLists();
    l.chooseBarcodeValue(1, QStringLiteral("Field '3'"));
    l.chooseBarcodeValue(2, QStringLiteral("Field '9'"));
}

// One column of each layout table that carries the number of the save that
// wrote it: a label's top in ukuran, ukuran2, ukuran3, a caption in templete
// and templete2.
struct SaveMark {
    // Name of the table the mark is read from.
    QString table;
    // Column that holds the save number: a Top column, or a caption column.
    QString column;
    // Numbering entry whose top or caption carries the number.
    const LabelNumber* label;
    // True when the number is written as the label's caption text, false when it is written as the
    // label's top.
    bool caption;
};

std::vector<SaveMark> saveMarks()
{
    // Takes the first numbering entry found for each layout table and then for each caption table.
    // This gives one mark per table in the order ukuran, ukuran2, ukuran3, templete, templete2,
    // and the kill test compares every mark with the first.
    std::vector<SaveMark> marks;
    for (LayoutTable t : {LayoutTable::Ukuran, LayoutTable::Ukuran2, LayoutTable::Ukuran3})
        for (const LabelNumber& n : labelNumbering())
            if (n.table == t) {
                marks.push_back({layoutTableName(t), n.column(LayoutAttr::Top), &n, false});
                break;
            }
    for (CaptionTable t : {CaptionTable::Templete, CaptionTable::Templete2})
        for (const LabelNumber& n : labelNumbering())
            if (n.captionTable == t) {
                marks.push_back({captionTableName(t), QString::fromLatin1(n.captionColumn), &n, true});
                break;
            }
    return marks;
}

// Writes the save number into every mark, as caption text or as a top with the left kept, so each
// table's row later shows which save wrote it.
void markSave(CardLayout& l, int save)
{
    for (const SaveMark& m : saveMarks()) {
        if (m.caption)
            l.setText(m.label->box, QString::number(save));
        else
            l.moveLabel(m.label->label, l.label(m.label->label).left, static_cast<float>(save));
    }
}

// Environment variable through which the kill test hands the program folder to the child saver;
// when it is empty, the child test skips.
const char* const kSaverFolder = "LUMADEX_SAVER_FOLDER";
// Line the child prints after its first save. The parent waits for it before starting the kill
// delay.
const char* const kFirstSaveDone = "first save done";

} // namespace

// Run by LayoutWritersTest.SaveKilledAtAnyMomentLeavesEveryTableFromOneSave
// as a process of its own: saves the layout of the program folder it is given,
// again and again, until it is killed.
TEST(LayoutSaver, DISABLED_SavesUntilKilled)
{
    // Without the folder variable the test was not started by the kill test, so it does nothing.
    const QString folder = qEnvironmentVariable(kSaverFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "run by SaveKilledAtAnyMomentLeavesEveryTableFromOneSave";
    setProgramFolder(folder);
    auto db = Connection::open(databasePath(), QStringLiteral("test-key"));
    CardLayout l;
    // Opens its own connection on the parent's database file, so both processes work on the same
    // tables and setting.ini.
    loadCardLayout(l, db.get(), {false});
    QElapsedTimer running;
    running.start();
    // Saves with numbers 1, 2, 3, … for at most 20 seconds. The parent kills it within about 300
    // ms of the first-save line.
    for (int save = 1; running.elapsed() < 20000; ++save) {
        markSave(l, save);
        saveCardLayout(l, db.get());
        if (save == 1) // the test kills it only from here on, however slowly it started
            std::cout << kFirstSaveDone << std::endl;
    }
}

TEST(LayoutRows, ColumnsAndOrder)
{
    CardLayout l;
    // ukuran starts with the picture blocks (Show, Top, Left, W, H, and for Photo and IM1 also B),
    // followed by nine columns per label from Label1 to Left1.
    const QStringList u = names(ukuranRow(l));
    EXPECT_EQ(u.size(), 233);
    EXPECT_EQ(u.mid(0, 17),
              QStringList({QStringLiteral("PhotoShow"), QStringLiteral("PhotoTop"), QStringLiteral("PhotoLeft"),
                           QStringLiteral("PhotoW"), QStringLiteral("PhotoH"), QStringLiteral("PhotoB"),
                           QStringLiteral("LogoShow"), QStringLiteral("LogoTop"), QStringLiteral("LogoLeft"),
                           QStringLiteral("LogoW"), QStringLiteral("LogoH"), QStringLiteral("IM1Show"),
                           QStringLiteral("IM1Top"), QStringLiteral("IM1Left"), QStringLiteral("IM1W"),
                           QStringLiteral("IM1H"), QStringLiteral("IM1B")}));
    EXPECT_EQ(u.mid(17, 9),
              QStringList({QStringLiteral("Label1"), QStringLiteral("FontBold1"), QStringLiteral("FontItalic1"),
                           QStringLiteral("FontUnderline1"), QStringLiteral("FontName1"), QStringLiteral("Color1"),
                           QStringLiteral("FontSize1"), QStringLiteral("Top1"), QStringLiteral("Left1")}));
    EXPECT_EQ(u.last(), QStringLiteral("Left24"));
    // Columns listed by unusedUkuranColumns are left out of the written row, which has 233 columns
    // while the seeded table has 241.
    for (const QString& unused : unusedUkuranColumns())
        EXPECT_FALSE(u.contains(unused)) << qPrintable(unused);

    const QStringList u2 = names(ukuran2Row(l));
    EXPECT_EQ(u2.size(), 116);
    EXPECT_EQ(u2.first(), QStringLiteral("Label25"));
    // In ukuran2 the signature and barcode columns sit at positions 54 to 61, between label
    // blocks, and Label31 follows at 62.
    EXPECT_EQ(u2.mid(54, 8),
              QStringList({QStringLiteral("ttdTop"), QStringLiteral("ttdLeft"), QStringLiteral("ttdW"),
                           QStringLiteral("ttdH"), QStringLiteral("ttdShow"), QStringLiteral("barcodeTop"),
                           QStringLiteral("barcodeLeft"), QStringLiteral("barcodeShow")}));
    EXPECT_EQ(u2.at(62), QStringLiteral("Label31"));
    EXPECT_EQ(u2.last(), QStringLiteral("Left36"));

    const QStringList u3 = names(ukuran3Row(l));
    EXPECT_EQ(u3.size(), 36);
    EXPECT_EQ(u3.first(), QStringLiteral("Label10_8"));
    // Each ukuran3 label takes nine columns, so the second label's block starts at index 9.
    EXPECT_EQ(u3.at(9), QStringLiteral("Label10_9"));
    EXPECT_EQ(u3.last(), QStringLiteral("Left9_9"));

    const QStringList t = names(templeteRow(l));
    // The templete row skips numbers whose label has no caption column there, such as 12.
    EXPECT_EQ(t.size(), 23);
    EXPECT_EQ(t.first(), QStringLiteral("Label1"));
    EXPECT_FALSE(t.contains(QStringLiteral("Label12")));
    EXPECT_TRUE(t.contains(QStringLiteral("Label19")));
    EXPECT_EQ(t.last(), QStringLiteral("Label30"));
    // The templete2 row must equal templete2Columns exactly, order included.
    EXPECT_EQ(names(templete2Row(l)), templete2Columns());
}

TEST(LayoutRows, ValueForms)
{
    CardLayout l;
    // backText(2) lands in the 25 columns of ukuran2 here. Hidden is written as Label25 = 0, the
    // high-bit colour as -2147483640, and the fractional size and negative top as doubles. The
    // untouched Label26 stays 1.
    l.setLabelShown(backText(2), false);
    l.setLabelColor(backText(2), static_cast<qint32>(0x80000008u));
    l.setLabelFontSize(backText(2), 8.25f);
    l.moveLabel(backText(2), 7800, -15.5f);
    const ColumnValues row = ukuran2Row(l);
    EXPECT_EQ(valueOf(row, QStringLiteral("Label25")).toInt(), 0);
    EXPECT_EQ(valueOf(row, QStringLiteral("Color25")).toLongLong(), -2147483640LL);
    EXPECT_DOUBLE_EQ(valueOf(row, QStringLiteral("FontSize25")).toDouble(), 8.25);
    EXPECT_DOUBLE_EQ(valueOf(row, QStringLiteral("Left25")).toDouble(), 7800);
    EXPECT_DOUBLE_EQ(valueOf(row, QStringLiteral("Top25")).toDouble(), -15.5);
    EXPECT_EQ(valueOf(row, QStringLiteral("FontName25")).toString(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(valueOf(row, QStringLiteral("Label26")).toInt(), 1);
}

TEST(LayoutSettings, KeysInTheLoadsOrder)
{
    CardLayout l;
    // 83 keys in the loader's order: seven general keys, then three keys for each of 20 labels
    // with size keys (positions 7 to 66), then picture and second barcode geometry and the two
    // barcode value choices. The label keys keep their stored spellings, such as label611w with
    // label6110aligment.
    const QStringList k = keyNames(cardSettings(l));
    EXPECT_EQ(k.size(), 83);
    EXPECT_EQ(k.mid(0, 7),
              QStringList({QStringLiteral("cmbkertas"), QStringLiteral("cmbbarcode"), QStringLiteral("cmbbarcode2"),
                           QStringLiteral("textleft"), QStringLiteral("textright"), QStringLiteral("check6"),
                           QStringLiteral("check9")}));
    EXPECT_EQ(k.mid(7, 3),
              QStringList({QStringLiteral("label0w"), QStringLiteral("label0h"), QStringLiteral("label0aligment")}));
    EXPECT_EQ(k.mid(25, 3),
              QStringList({QStringLiteral("label9w"), QStringLiteral("label9h"), QStringLiteral("label9aligment")}));
    EXPECT_EQ(k.mid(28, 3),
              QStringList({QStringLiteral("label60w"), QStringLiteral("label60h"), QStringLiteral("label60aligment")}));
    EXPECT_EQ(k.mid(52, 3),
              QStringList({QStringLiteral("label97w"), QStringLiteral("label97h"), QStringLiteral("label97aligment")}));
    EXPECT_EQ(k.mid(64, 3), QStringList({QStringLiteral("label611w"), QStringLiteral("label611h"),
                                         QStringLiteral("label6110aligment")}));
    EXPECT_EQ(
        k.mid(67, 16),
        QStringList({QStringLiteral("image3w"), QStringLiteral("image3h"), QStringLiteral("logo2left"),
                     QStringLiteral("logo2top"), QStringLiteral("logo2width"), QStringLiteral("logo2height"),
                     QStringLiteral("stempelleft"), QStringLiteral("stempeltop"), QStringLiteral("stempelwidth"),
                     QStringLiteral("stempelheight"), QStringLiteral("barcode2left"), QStringLiteral("barcode2top"),
                     QStringLiteral("barcode2width"), QStringLiteral("barcode2height"),
                     QStringLiteral("cmbnilaibarcode"), QStringLiteral("cmbnilaibarcode2")}));
    // The two extra field labels' keys come only from extraFieldSettings and are not among the 83.
    EXPECT_EQ(
        keyNames(extraFieldSettings(l)),
        QStringList({QStringLiteral("label9_8w"), QStringLiteral("label9_8h"), QStringLiteral("label9_8aligment"),
                     QStringLiteral("label9_9w"), QStringLiteral("label9_9h"), QStringLiteral("label9_9aligment")}));
}

TEST(LayoutSettings, KeyTexts)
{
    // The default locale is switched to German, which uses a decimal comma, and restored from the
    // saved copy at the end so later tests are unaffected.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    CardLayout l;
    l.setLabelWidth(fieldValue(8), 570);
    l.setLabelAlignment(fieldValue(8), AlignCenter);
    l.setLabelWidth(fieldValue(0), 612.5f);
    // Margins typed with a comma must still be written as 1.2 and 0.5.
    l.setMarginLeft(QStringLiteral("1,2"));
    l.setPaperType(QStringLiteral("A4 HVS"));
    l.setMarginRight(QStringLiteral("0,5"));
    l.setPictureShown(PictureId::Stamp, false);
    const SettingValues keys = cardSettings(l);
    EXPECT_EQ(keyOf(keys, QStringLiteral("textleft")), QStringLiteral("1.2"));
    EXPECT_EQ(keyOf(keys, QStringLiteral("textright")), QStringLiteral("0.5")) << "margins are written with a point";
    // Fractional widths keep their decimals with a point: 612.5, not 612,5.
    EXPECT_EQ(keyOf(keys, QStringLiteral("label0w")), QStringLiteral("612.5"));
    EXPECT_EQ(keyOf(keys, QStringLiteral("check6")), QStringLiteral("1"));
    EXPECT_EQ(keyOf(keys, QStringLiteral("check9")), QStringLiteral("0"));
    const SettingValues extra = extraFieldSettings(l);
    EXPECT_EQ(keyOf(extra, QStringLiteral("label9_8w")), QStringLiteral("570"));
    // AlignCenter is written as 2, and a whole width as 570 with no decimals.
    EXPECT_EQ(keyOf(extra, QStringLiteral("label9_8aligment")), QStringLiteral("2"));
    EXPECT_EQ(settingNumberText(8.25f), QStringLiteral("8.25"));
    QLocale::setDefault(saved);
}

// Each test gets a fresh program folder whose seeded database is the process connection, with the
// shared layout discarded before and after the test.
class LayoutWritersTest : public ::testing::Test {
protected:
    SharedLayoutStores stores;
    ScriptedPrompts prompts;
};

TEST_F(LayoutWritersTest, SaveAndLoadGiveTheSameLayout)
{
    CardLayout edited;
    // Starts from the loaded design so every element has stored values. It then edits everything,
    // saves, and loads into a fresh layout to compare field by field.
    loadCardLayout(edited, &stores.db(), {false});
    editEverything(edited);
    const SaveReport report = saveCardLayout(edited, &stores.db());
    EXPECT_TRUE(report.ok()) << qPrintable(report.failed.join(QStringLiteral(", ")));
    // A save that stores everything reports exactly this message.
    EXPECT_EQ(saveMessage(report), QStringLiteral("Simpan Sukses"));

    CardLayout loaded;
    loadCardLayout(loaded, &stores.db(), {false});
    for (const LabelNumber& n : labelNumbering()) {
        const TextLabel& a = edited.label(n.label);
        const TextLabel& b = loaded.label(n.label);
        SCOPED_TRACE(n.number);
        EXPECT_EQ(a.visible, b.visible);
        EXPECT_EQ(a.font, b.font);
        EXPECT_EQ(a.color, b.color);
        EXPECT_EQ(a.left, b.left);
        EXPECT_EQ(a.top, b.top);
        EXPECT_EQ(a.caption, b.caption);
        if (n.hasSizeKeys()) {
            EXPECT_EQ(a.width, b.width);
            EXPECT_EQ(a.height, b.height);
            EXPECT_EQ(a.alignment, b.alignment);
        }
        // Caption texts of the text boxes are compared as well as the label geometry.
        EXPECT_EQ(edited.text(n.box), loaded.text(n.box));
    }
    for (PictureId id : {PictureId::Photo, PictureId::Logo, PictureId::Logo2, PictureId::Signature,
                         PictureId::Stamp, PictureId::Extra}) {
        const PictureElement& a = edited.picture(id);
        const PictureElement& b = loaded.picture(id);
        SCOPED_TRACE(static_cast<int>(id));
        EXPECT_EQ(a.visible, b.visible);
        EXPECT_EQ(a.left, b.left);
        EXPECT_EQ(a.top, b.top);
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.height, b.height);
        EXPECT_EQ(a.border, b.border);
    }
    for (int which = 1; which <= 2; ++which) {
        const BarcodeBox& a = edited.barcode(which);
        const BarcodeBox& b = loaded.barcode(which);
        EXPECT_EQ(a.type, b.type);
        EXPECT_EQ(a.visible, b.visible);
        EXPECT_EQ(a.left, b.left);
        EXPECT_EQ(a.top, b.top);
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.height, b.height);
        EXPECT_EQ(a.valueText(), b.valueText());
    }
    // Barcode 2's chosen value names caption 9, so choices survive the reload by their text.
    EXPECT_EQ(loaded.barcode(2).valueText(), QStringLiteral("Field '9'"));
    EXPECT_EQ(loaded.paperType(), QStringLiteral("A4 PVC"));
    EXPECT_EQ(loaded.marginLeft(), QStringLiteral("2.5"));
    EXPECT_EQ(loaded.marginRight(), QStringLiteral("0.3"));
    EXPECT_EQ(loaded.text1(0), QStringLiteral("Depan 0 Jum'at \"x\""));
    // The raw column holds the apostrophe and the double quotes exactly as typed.
    EXPECT_EQ(stores.value(QStringLiteral("templete"), QStringLiteral("Label1")).toString(),
              QStringLiteral("Depan 0 Jum'at \"x\""));
    EXPECT_EQ(stores.value(QStringLiteral("templete2"), QStringLiteral("Text4_9")).toString(), QString());
}

TEST_F(LayoutWritersTest, EachTableHoldsExactlyOneRow)
{
    // ukuran starts empty, and templete and ukuran3 each get a second row. Each of two saves must
    // leave exactly one row in every table, whatever count it found.
    stores.db().execute(QStringLiteral("DELETE FROM ukuran"));
    stores.db().execute(QStringLiteral("INSERT INTO templete (Label1) VALUES ('zwei')"));
    stores.db().execute(QStringLiteral("INSERT INTO ukuran3 (Label10_8) VALUES (1)"));
    CardLayout l;
    loadCardLayout(l, &stores.db(), {false});
    for (int run = 0; run < 2; ++run) {
        EXPECT_TRUE(saveCardLayout(l, &stores.db()).ok());
        for (const char* t : {"ukuran", "ukuran2", "ukuran3", "templete", "templete2"})
            EXPECT_EQ(stores.rows(QString::fromLatin1(t)), 1) << t << " run " << run;
    }
    // Saving the same layout again must give an identical ukuran2 row, value for value.
    const auto first = stores.dump(QStringLiteral("ukuran2"));
    EXPECT_TRUE(saveCardLayout(l, &stores.db()).ok());
    EXPECT_EQ(stores.dump(QStringLiteral("ukuran2")), first) << "saving twice gives the same row";
}

TEST_F(LayoutWritersTest, SaveKilledAtAnyMomentLeavesEveryTableFromOneSave)
{
    CardLayout l;
    loadCardLayout(l, &stores.db(), {false});
    // Save number 0 is written first, so every mark starts equal before any child runs.
    markSave(l, 0);
    ASSERT_TRUE(saveCardLayout(l, &stores.db()).ok());
    // Reads each table's mark as an integer, in saveMarks order.
    auto marksInStores = [this] {
        QList<int> saves;
        for (const SaveMark& m : saveMarks())
            saves << stores.value(m.table, m.column).toInt();
        return saves;
    };

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kSaverFolder), stores.folder().path());
    // The fixed seed makes the ten kill delays of 0 to 300 ms the same on every run.
    std::mt19937 random(9);
    std::uniform_int_distribution<int> moment(0, 300);
    int lastSave = 0;
    int roundsThatSaved = 0;
    for (int round = 0; round < 10; ++round) {
        QProcess saver;
        saver.setProcessEnvironment(env);
        saver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The child is this test binary, limited to the disabled saver test, which is explicitly
        // allowed to run.
        saver.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=LayoutSaver.DISABLED_SavesUntilKilled")});
        ASSERT_TRUE(saver.waitForStarted());
        QByteArray said;
        // Reads the child's output until the first-save line appears, waiting at most 60 seconds
        // at a time. The kill then never lands before the child has saved once.
        while (!said.contains(kFirstSaveDone) && saver.waitForReadyRead(60000))
            said += saver.readAllStandardOutput();
        ASSERT_TRUE(said.contains(kFirstSaveDone)) << "the saver never saved";
        QThread::msleep(moment(random));
        // SIGKILL ends the child at once, in the middle of a save or between saves, and the tables
        // show whatever that left.
        ASSERT_EQ(::kill(static_cast<pid_t>(saver.processId()), SIGKILL), 0);
        ASSERT_TRUE(saver.waitForFinished());

        const QList<int> saves = marksInStores();
        SCOPED_TRACE(round);
        // Every mark must equal the first, so all five tables come from one save and never partly
        // from one save and partly from the next.
        for (int i = 1; i < saves.size(); ++i)
            EXPECT_EQ(saves.at(i), saves.at(0)) << "tables of different saves: " << saves.at(0) << " and "
                                                << saves.at(i) << " in " << saveMarks().at(i).table.toStdString();
        for (const char* t : {"ukuran", "ukuran2", "ukuran3", "templete", "templete2"})
            EXPECT_EQ(stores.rows(QString::fromLatin1(t)), 1) << t;
        // Counts rounds in which the mark changed, so the test proves the child's saves reached
        // the tables at least once.
        roundsThatSaved += saves.at(0) != lastSave;
        lastSave = saves.at(0);
    }
    EXPECT_GT(roundsThatSaved, 0) << "the saver was killed before it saved anything";
}

TEST_F(LayoutWritersTest, RejectedInsertKeepsThePreviousRowAndIsReported)
{
    CardLayout l;
    loadCardLayout(l, &stores.db(), {false});
    const auto before = stores.dump(QStringLiteral("ukuran2"));
    // The trigger aborts every insert into ukuran2, so only that table's write fails.
    stores.db().execute(QStringLiteral(
        "CREATE TRIGGER no_insert BEFORE INSERT ON ukuran2 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    l.moveLabel(backText(2), 1, 2);
    l.setText1(0, QStringLiteral("baru"));
    const SaveReport report = saveCardLayout(l, &stores.db());
    // Only ukuran2 is reported. Its previous row stays intact while templete takes the new text,
    // so a failed table is neither emptied nor stops the others.
    EXPECT_EQ(report.failed, QStringList({QStringLiteral("ukuran2")}));
    EXPECT_EQ(stores.dump(QStringLiteral("ukuran2")), before);
    EXPECT_EQ(stores.value(QStringLiteral("templete"), QStringLiteral("Label1")).toString(), QStringLiteral("baru"))
        << "the others are written";
    EXPECT_NE(saveMessage(report), QStringLiteral("Simpan Sukses"));
    EXPECT_TRUE(saveMessage(report).contains(QStringLiteral("ukuran2")));
}

TEST_F(LayoutWritersTest, MissingColumnIsPassedOverMissingTableFails)
{
    // ukuran3 is rebuilt with only two columns, and templete2 is dropped. A column the table lacks
    // is skipped, while a missing table counts as a failed store.
    stores.db().execute(QStringLiteral("CREATE TABLE tmp AS SELECT Label10_8, Top10_8 FROM ukuran3"));
    stores.db().execute(QStringLiteral("DROP TABLE ukuran3"));
    stores.db().execute(QStringLiteral("ALTER TABLE tmp RENAME TO ukuran3"));
    stores.db().execute(QStringLiteral("DROP TABLE templete2"));
    CardLayout l;
    l.moveLabel(fieldCaption(8), 10, 4321);
    const SaveReport report = saveCardLayout(l, &stores.db());
    EXPECT_EQ(report.failed, QStringList({QStringLiteral("templete2")}));
    EXPECT_EQ(stores.rows(QStringLiteral("ukuran3")), 1);
    // The one remaining position column still receives the moved caption's top.
    EXPECT_DOUBLE_EQ(stores.value(QStringLiteral("ukuran3"), QStringLiteral("Top10_8")).toDouble(), 4321);
}

TEST_F(LayoutWritersTest, WithoutDatabaseNothingIsWritten)
{
    stores.folder().write(QStringLiteral("setting.ini"), "[Form12]\ncmbkertas=A4 HVS\n");
    const QByteArray ini = stores.iniBytes();
    CardLayout l;
    l.setPaperType(QStringLiteral("ID Card CR80i"));
    // A null connection refuses the whole save without a database fault. All five tables and
    // setting.ini are reported, and the settings file keeps its exact bytes.
    const SaveReport report = saveCardLayout(l, nullptr);
    EXPECT_EQ(report.failed,
              QStringList({QStringLiteral("ukuran"), QStringLiteral("ukuran2"), QStringLiteral("ukuran3"),
                           QStringLiteral("templete"), QStringLiteral("templete2"), QStringLiteral("setting.ini")}));
    EXPECT_TRUE(report.refused);
    EXPECT_FALSE(report.fault.has_value());
    EXPECT_EQ(stores.iniBytes(), ini) << "settings without their tables would mix two layouts";
    EXPECT_TRUE(saveMessage(report).contains(QStringLiteral("\nDatabase tidak terbuka.\n")))
        << saveMessage(report).toStdString();
}

// Another program holding the database, or a database that takes no
// changes, refuses the save as a whole: no table and not one byte of
// setting.ini changes, and the message says why in the program's words.
TEST_F(LayoutWritersTest, SaveRefusedByTheDatabaseChangesNothingAndSaysWhy)
{
    // Reopens the process connection with a 100 ms lock wait so the Locked case fails quickly.
    reopenWithShortWait(QStringLiteral("test-key"));
    CardLayout l;
    loadCardLayout(l, &stores.db(), {false});
    ASSERT_TRUE(saveCardLayout(l, &stores.db()).ok()); // setting.ini holds every key
    const QStringList tables{QStringLiteral("ukuran"), QStringLiteral("ukuran2"), QStringLiteral("ukuran3"),
                             QStringLiteral("templete"), QStringLiteral("templete2")};

    // Two ways the database refuses changes, each with the DbFault the report must carry.
    enum class Refusal { Locked, ReadOnly };
    const struct {
        Refusal refusal;
        const char* name;
        DbFault fault;
    } cases[] = {
        {Refusal::Locked, "another program holds BEGIN EXCLUSIVE", DbFault::Locked},
        {Refusal::ReadOnly, "the database takes no changes", DbFault::ReadOnly},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++round;
        QList<QList<QVariantList>> before;
        for (const QString& t : tables)
            before << stores.dump(t);
        const QByteArray ini = stores.iniBytes();
        // Each round changes a margin, a label position and a text, so any partly written save
        // would show in the ini bytes or the dumps.
        l.setMarginLeft(QStringLiteral("%1.5").arg(round));
        l.moveLabel(backText(2), 100.0f * round, 50);
        l.setText1(0, QStringLiteral("baru %1").arg(round));

        // Locked: a second connection holds BEGIN EXCLUSIVE. ReadOnly: query_only makes this
        // connection refuse writes.
        std::unique_ptr<ExclusiveLock> lock;
        if (c.refusal == Refusal::Locked)
            lock = std::make_unique<ExclusiveLock>(QStringLiteral("test-key"));
        else
            stores.db().execute(QStringLiteral("PRAGMA query_only = ON"));
        const SaveReport report = saveCardLayout(l, &stores.db());
        // The lock is dropped and query_only turned off right after the save, before any checks,
        // so the dumps and the retry below can run.
        lock.reset();
        stores.db().execute(QStringLiteral("PRAGMA query_only = OFF"));

        EXPECT_TRUE(report.refused);
        ASSERT_TRUE(report.fault.has_value());
        EXPECT_EQ(*report.fault, c.fault);
        // Every table plus setting.ini is reported, and the message lists them, adds
        // databaseFaultText for the fault and ends with the fixed closing sentence.
        EXPECT_EQ(report.failed, tables + QStringList{QStringLiteral("setting.ini")});
        EXPECT_EQ(saveMessage(report),
                  QStringLiteral("Gagal menyimpan: ukuran, ukuran2, ukuran3, templete, templete2, setting.ini\n")
                      + databaseFaultText(c.fault) + QStringLiteral("\nDesain yang tersimpan tidak berubah."));
        EXPECT_EQ(stores.iniBytes(), ini);
        for (int i = 0; i < tables.size(); ++i)
            EXPECT_EQ(stores.dump(tables.at(i)), before.at(i)) << qPrintable(tables.at(i));
        EXPECT_FALSE(stores.db().inTransaction()) << "nothing of the save is left open";

        // The fault gone, the same save stores everything.
        ASSERT_TRUE(saveCardLayout(l, &stores.db()).ok());
        // After the retry, both the settings file and the tables hold this round's values.
        EXPECT_EQ(stores.setting(QStringLiteral("textleft")), QStringLiteral("%1.5").arg(round));
        EXPECT_EQ(stores.value(QStringLiteral("templete"), QStringLiteral("Label1")).toString(),
                  QStringLiteral("baru %1").arg(round));
    }
}

TEST_F(LayoutWritersTest, UnwritableSettingsFileIsAFailedStoreAndStaysAsItWas)
{
    // A folder where the settings file should be cannot be replaced.
    ASSERT_TRUE(QDir().mkpath(iniPath()));
    // A directory sits where setting.ini should be, so only the settings write fails while the
    // database works.
    CardLayout l;
    l.setText1(0, QStringLiteral("tersimpan"));
    const SaveReport report = saveCardLayout(l, &stores.db());
    EXPECT_EQ(report.failed, QStringList({QStringLiteral("setting.ini")}));
    // Not refused: the tables were written, and only the settings store is listed as failed.
    EXPECT_FALSE(report.refused);
    EXPECT_TRUE(QFileInfo(iniPath()).isDir());
    EXPECT_EQ(stores.rows(QStringLiteral("ukuran")), 1);
    EXPECT_EQ(stores.value(QStringLiteral("templete"), QStringLiteral("Label1")).toString(),
              QStringLiteral("tersimpan"));
    // The operator learns that the tables were stored and the settings not.
    EXPECT_FALSE(report.settingsError.isEmpty());
    EXPECT_EQ(saveMessage(report),
              QStringLiteral("Gagal menyimpan: setting.ini\nTabel desain kartu sudah tersimpan, tetapi setting.ini "
                             "tidak dapat ditulis: ")
                  + report.settingsError);
}

TEST_F(LayoutWritersTest, SettingsKeepOtherSectionsAndQuotedValues)
{
    // The file starts with another section and unrelated Form12 keys, which a settings save must
    // keep.
    stores.folder().write(QStringLiteral("setting.ini"),
                          "[Database]\nPassword=rahasia\n[Form12]\noption1=1\ntextwidth=320\n");
    CardLayout l;
    loadCardLayout(l, &stores.db(), {false});
    // Captions with double quotes, and with leading and trailing spaces, become barcode choices.
    // Their keys must read back exactly as chosen, quotes and spaces included.
    l.setFieldCaption(3, QStringLiteral("\"Kelas\""));
    l.setFieldCaption(4, QStringLiteral(" Agama "));
    l.refillBarcodeValueLists();
    l.chooseBarcodeValue(1, QStringLiteral("\"Kelas\""));
    l.chooseBarcodeValue(2, QStringLiteral(" Agama "));
    // Writes only setting.ini and reports success as true.
    EXPECT_TRUE(saveLayoutSettings(l));
    EXPECT_EQ(readIni(QStringLiteral("Database"), QStringLiteral("Password")), QStringLiteral("rahasia"));
    EXPECT_EQ(stores.setting(QStringLiteral("option1")), QStringLiteral("1"));
    EXPECT_EQ(stores.setting(QStringLiteral("textwidth")), QStringLiteral("320"));
    EXPECT_EQ(stores.setting(QStringLiteral("cmbnilaibarcode")), QStringLiteral("\"Kelas\""));
    EXPECT_EQ(stores.setting(QStringLiteral("cmbnilaibarcode2")), QStringLiteral(" Agama "));
}
