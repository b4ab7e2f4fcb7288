/*
 * Describes the five layout tables in SQL and gives each one a first row of design values.
 * tableColumns builds each table's columns from the label numbering and the picture frame
 * prefixes. createLayoutTables turns those columns into CREATE TABLE statements, and
 * seedLayoutTables inserts designRow's values into any table that has no row. designRow must give
 * its values in exactly the order tableColumns gives the columns, because the insert binds them by
 * position. The tables must be created before seeding, since the seed first counts each table's
 * rows.
 */
#include "layout/LayoutSchema.h"

#include "layout/CardLayout.h"
#include "layout/LabelNumbering.h"

namespace lumadex {

namespace {

enum class ColType { Flag, Text, Color, Number };

struct Column {
    QString name;
    ColType type;
};

// Flag and Color both map to INTEGER, so flags are stored as 0 or 1. Text columns compare without
// regard to case.
const char* sqlType(ColType t)
{
    switch (t) {
    case ColType::Flag: return "INTEGER";
    case ColType::Text: return "TEXT COLLATE NOCASE";
    case ColType::Color: return "INTEGER";
    case ColType::Number: return "REAL";
    }
    return "";
}

// Gives a type for each of the nine attributes: Shown, Bold, Italic and Underline are flags, and
// FontSize, Top and Left are REAL numbers.
ColType attrType(LayoutAttr a)
{
    if (isFlagAttr(a))
        return ColType::Flag;
    if (a == LayoutAttr::FontName)
        return ColType::Text;
    if (a == LayoutAttr::Color)
        return ColType::Color;
    return ColType::Number;
}

// Adds nine columns per label, in kLayoutAttrs order, with labels in numbering order. The labels
// lambda in designRow walks the same order to keep values aligned.
void addLabelColumns(QVector<Column>& cols, LayoutTable table)
{
    for (const LabelNumber& n : labelNumbering()) {
        if (n.table != table)
            continue;
        for (LayoutAttr a : kLayoutAttrs)
            cols.push_back({n.column(a), attrType(a)});
    }
}

// For example, prefix "Photo" gives PhotoShow, PhotoTop, PhotoLeft, PhotoW, PhotoH and, with a
// border, PhotoB.
void addFrame(QVector<Column>& cols, const char* prefix, bool withBorder)
{
    const QString p = QString::fromLatin1(prefix);
    cols.push_back({p + QStringLiteral("Show"), ColType::Flag});
    cols.push_back({p + QStringLiteral("Top"), ColType::Number});
    cols.push_back({p + QStringLiteral("Left"), ColType::Number});
    cols.push_back({p + QStringLiteral("W"), ColType::Number});
    cols.push_back({p + QStringLiteral("H"), ColType::Number});
    if (withBorder)
        cols.push_back({p + QStringLiteral("B"), ColType::Flag});
}

QVector<Column> tableColumns(const QString& table)
{
    QVector<Column> cols;
    // Names are matched in lower case, so "Ukuran" gets the same columns as "ukuran". A name not
    // listed here gives an empty list.
    const QString t = table.toLower();
    if (t == QLatin1String("ukuran")) {
        addLabelColumns(cols, LayoutTable::Ukuran);
        addFrame(cols, "Photo", true);
        addFrame(cols, "Logo", true);
        addFrame(cols, "IM1", true);
        addFrame(cols, "IM2", true);
        // In ukuran the label columns come first, then four frames of six columns, then BarSig as
        // the last column.
        cols.push_back({QStringLiteral("BarSig"), ColType::Flag});
    } else if (t == QLatin1String("ukuran2")) {
        addLabelColumns(cols, LayoutTable::Ukuran2);
        // The signature's columns are named one by one, with the show flag last rather than first
        // as in addFrame. designRow writes them in this same order.
        cols.push_back({QStringLiteral("ttdTop"), ColType::Number});
        cols.push_back({QStringLiteral("ttdLeft"), ColType::Number});
        cols.push_back({QStringLiteral("ttdW"), ColType::Number});
        cols.push_back({QStringLiteral("ttdH"), ColType::Number});
        cols.push_back({QStringLiteral("ttdShow"), ColType::Flag});
        cols.push_back({QString::fromLatin1(kBarcodeTopColumn), ColType::Number});
        cols.push_back({QString::fromLatin1(kBarcodeLeftColumn), ColType::Number});
        cols.push_back({QString::fromLatin1(kUkuran2BarcodeShow), ColType::Flag});
    } else if (t == QLatin1String("ukuran3")) {
        addLabelColumns(cols, LayoutTable::Ukuran3);
    } else if (t == QLatin1String("templete")) {
        for (const QString& c : templeteColumns())
            cols.push_back({c, ColType::Text});
    } else if (t == QLatin1String("templete2")) {
        for (const QString& c : templete2Columns())
            cols.push_back({c, ColType::Text});
    }
    return cols;
}

const QStringList& tableNames()
{
    static const QStringList names = {QStringLiteral("templete"), QStringLiteral("templete2"),
                                      QStringLiteral("ukuran"), QStringLiteral("ukuran2"),
                                      QStringLiteral("ukuran3")};
    return names;
}

// Wraps a name in double quotes and doubles any quote inside it, so a"b becomes "a""b".
QString quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// Flags become 1 or 0 and floats are widened to double, which suits the INTEGER and REAL columns.
QVariant attrValue(const TextLabel& l, LayoutAttr a)
{
    switch (a) {
    case LayoutAttr::Shown: return l.visible ? 1 : 0;
    case LayoutAttr::Bold: return l.font.bold ? 1 : 0;
    case LayoutAttr::Italic: return l.font.italic ? 1 : 0;
    case LayoutAttr::Underline: return l.font.underline ? 1 : 0;
    case LayoutAttr::FontName: return l.font.name;
    case LayoutAttr::Color: return l.color;
    case LayoutAttr::FontSize: return static_cast<double>(l.font.size);
    case LayoutAttr::Top: return static_cast<double>(l.top);
    case LayoutAttr::Left: return static_cast<double>(l.left);
    }
    return QVariant();
}

void addFrameValues(QVariantList& row, const PictureElement& p, bool withBorder)
{
    // Writes values in the order addFrame names the columns: Show, Top, Left, W, H, then B if
    // there is a border.
    row << (p.visible ? 1 : 0) << double(p.top) << double(p.left) << double(p.width) << double(p.height);
    if (withBorder)
        row << (p.border ? 1 : 0);
}

} // namespace

QStringList layoutTableColumns(const QString& table)
{
    QStringList names;
    for (const Column& c : tableColumns(table))
        names << c.name;
    return names;
}

QVariantList designRow(const QString& table)
{
    // A default-constructed CardLayout supplies the design values.
    const CardLayout design;
    QVariantList row;
    const QString t = table.toLower();
    auto labels = [&](LayoutTable lt) {
        for (const LabelNumber& n : labelNumbering()) {
            if (n.table != lt)
                continue;
            for (LayoutAttr a : kLayoutAttrs)
                row << attrValue(design.label(n.label), a);
        }
    };
    if (t == QLatin1String("ukuran")) {
        labels(LayoutTable::Ukuran);
        addFrameValues(row, design.picture(PictureId::Photo), true);
        // Logo's frame is written without its border, and the 0 that follows fills the LogoB
        // column that addFrame created.
        addFrameValues(row, design.picture(PictureId::Logo), false);
        row << 0; // LogoB: logo 1 has no border
        addFrameValues(row, design.picture(PictureId::Extra), true);
        row << 0 << 0.0 << 0.0 << 0.0 << 0.0 << 0; // IM2: no second extra picture
        row << 0;                                   // BarSig
    } else if (t == QLatin1String("ukuran2")) {
        labels(LayoutTable::Ukuran2);
        const PictureElement& s = design.picture(PictureId::Signature);
        row << double(s.top) << double(s.left) << double(s.width) << double(s.height) << (s.visible ? 1 : 0);
        const BarcodeBox& b = design.barcode(1);
        // The trailing 1 fills barcodeShow, so barcode 1 starts shown.
        row << double(b.top) << double(b.left) << 1;
    } else if (t == QLatin1String("ukuran3")) {
        labels(LayoutTable::Ukuran3);
    } else if (t == QLatin1String("templete") || t == QLatin1String("templete2")) {
        const CaptionTable ct = t == QLatin1String("templete") ? CaptionTable::Templete : CaptionTable::Templete2;
        const int count = ct == CaptionTable::Templete ? templeteColumns().size() : templete2Columns().size();
        // Every column starts as an empty string; then each member of the caption table puts its
        // box's design text at its captionPosition.
        for (int i = 0; i < count; ++i)
            row << QString(QLatin1String("")); // columns no box feeds stay empty
        for (const LabelNumber& n : labelNumbering())
            if (n.captionTable == ct)
                row[n.captionPosition] = design.text(n.box);
    }
    return row;
}

void createLayoutTables(Connection& c)
{
    for (const QString& table : tableNames()) {
        QStringList defs;
        for (const Column& col : tableColumns(table))
            defs << quoted(col.name) + QLatin1Char(' ') + QLatin1String(sqlType(col.type));
        // IF NOT EXISTS leaves a table that is already there, and its columns, unchanged.
        c.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(quoted(table), defs.join(QStringLiteral(", "))));
    }
}

void seedLayoutTables(Connection& c)
{
    for (const QString& table : tableNames()) {
        // Only a table with no row is seeded, so a table that has rows keeps its stored values.
        if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoted(table))).toLongLong() > 0)
            continue;
        const QStringList cols = layoutTableColumns(table);
        QStringList quotedCols, marks;
        for (const QString& col : cols) {
            quotedCols << quoted(col);
            marks << QStringLiteral("?");
        }
        // One placeholder per column; designRow's values are bound in the same order as
        // layoutTableColumns.
        c.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(quoted(table), quotedCols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                  designRow(table));
    }
}

} // namespace lumadex
