/*
 * Checks the fixed label numbering table, the five layout tables after create and seed, and the Qt
 * text measure. The numbering tests reach each entry through every lookup and pin its setting keys
 * and caption mapping exactly as stored. The schema tests open a LayoutStores, whose constructor
 * creates and seeds the tables, then compare column lists, row counts and seeded values. The
 * measure test mostly uses ranges and ratios against one line of the default font rather than
 * exact sizes.
 */
#include "layout/LabelNumbering.h"
#include "layout/LayoutSchema.h"
#include "layout/TextMeasure.h"

#include "tests/layout/LayoutTestSupport.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace lumadex;
using namespace lumadex::test;

namespace {

TEST(LabelNumbering, FortyLabelsEachWithOneEntry)
{
    // Each of the 40 entries must come back at the very same address from both lookups,
    // findLabelNumber by num() and labelNumberOf by label, so no two entries can shadow one
    // another.
    const auto& table = labelNumbering();
    ASSERT_EQ(table.size(), 40u);
    QSet<QString> numbers;
    for (const LabelNumber& n : table) {
        numbers.insert(n.num());
        EXPECT_EQ(findLabelNumber(n.num()), &n);
        EXPECT_EQ(&labelNumberOf(n.label), &n);
        EXPECT_TRUE(textBoxExists(n.box)) << n.number;
    }
    // The set holds each num() once, so a size of 40 proves the numbers are distinct.
    EXPECT_EQ(numbers.size(), 40);
    // An unknown number must give nullptr, not some fallback entry.
    EXPECT_EQ(findLabelNumber(QStringLiteral("0")), nullptr);
}

TEST(LabelNumbering, IrregularNamesStayAsStored)
{
    // Each row pins one entry's keys exactly as stored, odd spellings included: number 36 pairs
    // width key label611w with align key label6110aligment. A null key means the entry has no size
    // keys. In these rows a null captionColumn goes with position -1.
    const struct { const char* number; const char* w; const char* align; const char* captionColumn; int pos; } cases[] = {
        {"12", "label0w", "label0aligment", nullptr, -1},
        {"18", "label9w", "label9aligment", nullptr, -1},
        {"32", "label97w", "label97aligment", nullptr, -1},
        {"23", "label60w", "label60aligment", "Label23", 22},
        {"35", "label610w", "label610aligment", "Text2_10", 3},
        {"36", "label611w", "label6110aligment", "Text2_11", 4},
        {"31", nullptr, nullptr, "Text3", 0},
        {"9_8", "label9_8w", "label9_8aligment", "Text4_8", 7},
        {"10_9", nullptr, nullptr, "Text3_9", 6},
        {"22", nullptr, nullptr, "Label22", 21},
    };
    for (const auto& c : cases) {
        const LabelNumber* n = findLabelNumber(QString::fromLatin1(c.number));
        ASSERT_NE(n, nullptr) << c.number;
        // EXPECT_STREQ treats two null pointers as equal, so the null rows check that the key is
        // absent.
        EXPECT_STREQ(n->widthKey, c.w) << c.number;
        EXPECT_STREQ(n->alignKey, c.align) << c.number;
        EXPECT_STREQ(n->captionColumn, c.captionColumn) << c.number;
        EXPECT_EQ(n->captionPosition, c.pos) << c.number;
    }
    // column() joins the attribute's prefix and the number with the underscore kept: 10_8 with
    // Underline gives FontUnderline10_8, and Shown uses the Label prefix.
    EXPECT_EQ(findLabelNumber(QStringLiteral("10_8"))->column(LayoutAttr::Underline),
              QStringLiteral("FontUnderline10_8"));
    EXPECT_EQ(findLabelNumber(QStringLiteral("7"))->column(LayoutAttr::Shown), QStringLiteral("Label7"));
}

TEST(LayoutSchema, TablesHoldTheirColumnsInOrder)
{
    // Expected column count and first and last column of each table once it has been created and
    // seeded.
    const struct { const char* table; int columns; const char* first; const char* last; } cases[] = {
        {"ukuran", 241, "Label1", "BarSig"},
        {"ukuran2", 116, "Label25", "barcodeShow"},
        {"ukuran3", 36, "Label10_8", "Left9_9"},
        {"templete", 30, "Label1", "Label30"},
        {"templete2", 9, "Text3", "Text4_9"},
    };
    LayoutStores stores;
    for (const auto& c : cases) {
        const QStringList cols = stores.db().columns(QString::fromLatin1(c.table));
        EXPECT_EQ(cols.size(), c.columns) << c.table;
        EXPECT_EQ(cols.value(0), QString::fromLatin1(c.first)) << c.table;
        EXPECT_EQ(cols.value(cols.size() - 1), QString::fromLatin1(c.last)) << c.table;
        // The live columns must equal layoutTableColumns in order, designRow must give one value
        // per column, and seeding leaves exactly one row.
        EXPECT_EQ(cols, layoutTableColumns(QString::fromLatin1(c.table))) << c.table;
        EXPECT_EQ(designRow(QString::fromLatin1(c.table)).size(), c.columns) << c.table;
        EXPECT_EQ(stores.db().scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(c.table))).toInt(), 1)
            << c.table;
    }
    // mid(4, 7) takes positions 4 to 10, so templete's Label5 to Label11 follow one another with
    // no gap.
    EXPECT_EQ(stores.db().columns(QStringLiteral("templete")).mid(4, 7),
              QStringList({QStringLiteral("Label5"), QStringLiteral("Label6"), QStringLiteral("Label7"),
                           QStringLiteral("Label8"), QStringLiteral("Label9"), QStringLiteral("Label10"),
                           QStringLiteral("Label11")}));
}

TEST(LayoutSchema, SeedingTwiceKeepsOneRowAndCreateKeepsData)
{
    LayoutStores stores;
    // Writes a value into the seeded row first, so the test can tell whether create or seed
    // replaces the row.
    stores.setColumn(QStringLiteral("templete"), QStringLiteral("Label5"), QStringLiteral("NIS"));
    // Creating again must keep existing tables and their data, and seeding must not add a second
    // row where one already exists.
    createLayoutTables(stores.db());
    seedLayoutTables(stores.db());
    EXPECT_EQ(stores.db().scalar(QStringLiteral("select count(*) from templete")).toInt(), 1);
    EXPECT_EQ(stores.db().scalar(QStringLiteral("select Label5 from templete")).toString(), QStringLiteral("NIS"));
    // With ukuran3 emptied, seeding must put back exactly one row.
    stores.sql(QStringLiteral("DELETE FROM ukuran3"));
    seedLayoutTables(stores.db());
    EXPECT_EQ(stores.db().scalar(QStringLiteral("select count(*) from ukuran3")).toInt(), 1);
}

TEST(LayoutSchema, DesignRowsHoldTheDesignValues)
{
    LayoutStores stores;
    // The checked values cover each kind the design row holds: 0/1 shown flags, a font name, a
    // fractional font size, a negative colour, and positions and sizes in twips.
    const Recordset u = stores.db().query(QStringLiteral("select * from ukuran"));
    EXPECT_EQ(u.row(0).at(u.fieldIndex(QStringLiteral("Label1"))).toInt(), 0);
    EXPECT_EQ(u.row(0).at(u.fieldIndex(QStringLiteral("Label2"))).toInt(), 1);
    EXPECT_EQ(u.row(0).at(u.fieldIndex(QStringLiteral("FontName5"))).toString(), QStringLiteral("MS Sans Serif"));
    EXPECT_DOUBLE_EQ(u.row(0).at(u.fieldIndex(QStringLiteral("FontSize5"))).toDouble(), 8.25);
    // ValueForms in the writers test expects this same signed value from the colour 0x80000008u,
    // so a colour with the high bit set is kept as a negative number.
    EXPECT_EQ(u.row(0).at(u.fieldIndex(QStringLiteral("Color24"))).toLongLong(), -2147483640LL);
    EXPECT_EQ(u.row(0).at(u.fieldIndex(QStringLiteral("Left12"))).toDouble(), 2520);
    EXPECT_EQ(u.row(0).at(u.fieldIndex(QStringLiteral("IM1Show"))).toInt(), 0);
    EXPECT_EQ(u.row(0).at(u.fieldIndex(QStringLiteral("PhotoW"))).toDouble(), 1245);
    const Recordset t2 = stores.db().query(QStringLiteral("select * from templete2"));
    // templete2's one row holds texts, with Text5 in its first column and Text8 in its ninth.
    EXPECT_EQ(t2.row(0).at(0).toString(), QStringLiteral("Text5"));
    EXPECT_EQ(t2.row(0).at(8).toString(), QStringLiteral("Text8"));
}

TEST(QtTextMeasureTest, MeasuresInTwipsAtOneResolution)
{
    // Only the scale is pinned: one 8.25-point line must be 150 to 260 twips high. Everything else
    // is compared against that line.
    const TextMeasure& m = qtTextMeasure();
    FontStyle f; // MS Sans Serif 8.25, or the face standing in for it
    const QSizeF one = m.textExtent(QStringLiteral("Nama"), f);
    EXPECT_GT(one.height(), 150);
    EXPECT_LT(one.height(), 260);
    EXPECT_GT(m.textExtent(QStringLiteral("Nama Lengkap"), f).width(), one.width());
    // Doubling the size to 16.5 must make the line more than 1.7 times as tall as the 8.25 line.
    f.size = 16.5f;
    EXPECT_GT(m.textExtent(QStringLiteral("Nama"), f).height(), one.height() * 1.7);
    f.size = 8.25f;
    // An empty text has zero width. A text with one newline measures as two lines, so it is taller
    // than 1.7 single lines.
    EXPECT_EQ(m.textExtent(QStringLiteral(""), f).width(), 0);
    EXPECT_EQ(m.textExtent(QStringLiteral("a\nb"), f).height() > one.height() * 1.7, true);
    const QString words = QStringLiteral("Kartu ini milik sekolah dan harus dikembalikan bila ditemukan");
    // At 1000 twips the sentence must wrap to more than three lines' height. At 100000 it fits on
    // one line, within a twip of the unwrapped height.
    const double narrow = m.wrappedHeight(words, f, 1000);
    const double wide = m.wrappedHeight(words, f, 100000);
    EXPECT_NEAR(wide, one.height(), 1);
    EXPECT_GT(narrow, wide * 3);
}

} // namespace
