/*
 * Builds the values each layout store receives from a CardLayout and writes them to those stores.
 * Row builders walk the label numbering and the picture store descriptors to produce column/value
 * pairs for the five tables; the settings builders produce the key/value pairs for section Form12.
 * saveCardLayout drives the whole save through saveLayoutTables, which writes all five tables
 * inside one outer transaction using rewriteTableOrThrow. That helper returns false when only its
 * own table refuses the row, and rethrows a database-wide refusal so that no table is committed.
 * The settings keys follow only when the tables were not refused, and saveMessage turns the
 * resulting SaveReport into the closing text.
 */
#include "layout/LayoutWriters.h"

#include "layout/LabelNumbering.h"
#include "platform/IniFile.h"
#include "platform/Logging.h"

#include <algorithm>

namespace lumadex {

namespace {

// Yes/No values are stored as the integers 1 and 0, which suits the INTEGER Yes/No columns.
QVariant flag(bool on)
{
    return on ? 1 : 0;
}

// The float is widened to double, so the QVariant carries a double for the REAL columns.
QVariant number(float v)
{
    return static_cast<double>(v);
}

// Gives one label attribute in its stored form: flags as 1/0, the font name as text, the colour as
// an int, and size and position as doubles. A value outside the listed enumerators falls through
// to a null QVariant.
QVariant attrValue(const TextLabel& l, LayoutAttr a)
{
    switch (a) {
    case LayoutAttr::Shown: return flag(l.visible);
    case LayoutAttr::Bold: return flag(l.font.bold);
    case LayoutAttr::Italic: return flag(l.font.italic);
    case LayoutAttr::Underline: return flag(l.font.underline);
    case LayoutAttr::FontName: return l.font.name;
    case LayoutAttr::Color: return static_cast<int>(l.color);
    case LayoutAttr::FontSize: return number(l.font.size);
    case LayoutAttr::Top: return number(l.top);
    case LayoutAttr::Left: return number(l.left);
    }
    return QVariant();
}

// The nine columns of every label of the table whose number lies in
// [from, to] (numbers of ukuran3 are all taken when from is 0).
void addLabels(ColumnValues& row, const CardLayout& layout, LayoutTable table, int from = 0, int to = 0)
{
    // Walks the whole numbering and keeps only this table's entries, so labels come out in
    // numbering order. Each kept label adds one column per entry of kLayoutAttrs, named by
    // n.column(a).
    for (const LabelNumber& n : labelNumbering()) {
        if (n.table != table)
            continue;
        // The range test applies only when from > 0. For example, with 25..30, label 27 is kept
        // and 31 is skipped until the 31..36 call. A number text that toInt cannot parse, such as
        // "10_8", gives 0 and is skipped.
        if (from > 0) {
            const int num = n.num().toInt();
            if (num < from || num > to)
                continue;
        }
        const TextLabel& l = layout.label(n.label);
        for (LayoutAttr a : kLayoutAttrs)
            row.append({n.column(a), attrValue(l, a)});
    }
}

// Show flag, top, left, width, height and border of a picture frame whose
// frame lies in a layout table.
void addPicture(ColumnValues& row, const CardLayout& layout, PictureId id)
{
    // s names the columns of this picture and p holds its geometry. The border column is added
    // only when s.border is set, so a picture without one gets five columns.
    const PictureStore& s = pictureStore(id);
    const PictureElement& p = layout.picture(id);
    row.append({QString::fromLatin1(s.show), flag(p.visible)});
    row.append({QString::fromLatin1(s.top), number(p.top)});
    row.append({QString::fromLatin1(s.left), number(p.left)});
    row.append({QString::fromLatin1(s.width), number(p.width)});
    row.append({QString::fromLatin1(s.height), number(p.height)});
    if (s.border)
        row.append({QString::fromLatin1(s.border), flag(p.border)});
}

// One column per caption member of the table, named by its captionColumn and holding the current
// text of its box.
ColumnValues captionRow(const CardLayout& layout, CaptionTable table)
{
    ColumnValues row;
    for (const LabelNumber* n : captionMembers(table))
        row.append({QString::fromLatin1(n->captionColumn), layout.text(n->box)});
    return row;
}

// Three keys per label: width and height as settings number text, and the alignment as a decimal
// integer.
void addSizeKeys(SettingValues& keys, const CardLayout& layout, const LabelNumber& n)
{
    const TextLabel& l = layout.label(n.label);
    keys.append({QString::fromLatin1(n.widthKey), settingNumberText(l.width)});
    keys.append({QString::fromLatin1(n.heightKey), settingNumberText(l.height)});
    keys.append({QString::fromLatin1(n.alignKey), QString::number(l.alignment)});
}

// The keys are appended in the order left, top, width, height, whatever order the caller's
// descriptors list them in.
void addFrameKeys(SettingValues& keys, const char* left, const char* top, const char* width, const char* height,
                  float l, float t, float w, float h)
{
    keys.append({QString::fromLatin1(left), settingNumberText(l)});
    keys.append({QString::fromLatin1(top), settingNumberText(t)});
    keys.append({QString::fromLatin1(width), settingNumberText(w)});
    keys.append({QString::fromLatin1(height), settingNumberText(h)});
}

// A margin as the card reports read it: a point as the decimal separator.
QString marginText(const QString& typed)
{
    // For example, "1,5" becomes "1.5"; a text without a comma is returned unchanged.
    return QString(typed).replace(QLatin1Char(','), QLatin1Char('.'));
}

// Quotes an SQL identifier and doubles any inner quote, e.g. ab"c becomes "ab""c", so table and
// column names cannot end the quoted name early.
QString quoted(const QString& name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// The settings file's reader trims a value and drops one pair of enclosing
// quotes; a value that would lose something that way is put in quotes.
QString protectedValue(const QString& v)
{
    // An empty value stays empty, since there is nothing to trim or unquote.
    if (v.isEmpty())
        return v;
    // For example, " a" (leading blank) and 'x' (already wrapped in single quotes) get double
    // quotes, so the reader's trim and unquote give back " a" and 'x'. A lone quote character has
    // size 1 and is left as is.
    const QChar first = v.front(), last = v.back();
    const bool blankEdge = first.isSpace() || last.isSpace();
    const bool quotedAlready = v.size() >= 2 && first == last
        && (first == QLatin1Char('"') || first == QLatin1Char('\''));
    return blankEdge || quotedAlready ? QLatin1Char('"') + v + QLatin1Char('"') : v;
}

} // namespace

// The value is wrapped as a float, not a double, before iniText formats it.
QString settingNumberText(float value)
{
    return iniText(QVariant::fromValue(value));
}

// The photo, logo and extra picture columns come first, then ukuran's labels; the append order is
// the writing order.
ColumnValues ukuranRow(const CardLayout& layout)
{
    ColumnValues row;
    addPicture(row, layout, PictureId::Photo);
    addPicture(row, layout, PictureId::Logo);
    addPicture(row, layout, PictureId::Extra);
    addLabels(row, layout, LayoutTable::Ukuran);
    return row;
}

ColumnValues ukuran2Row(const CardLayout& layout)
{
    ColumnValues row;
    // The labels are split around the signature and barcode 1 block. The signature is written top,
    // left, width, height, then show, which differs from addPicture's show-first order, and it has
    // no border column.
    addLabels(row, layout, LayoutTable::Ukuran2, 25, 30);
    const PictureStore& s = pictureStore(PictureId::Signature);
    const PictureElement& sig = layout.picture(PictureId::Signature);
    row.append({QString::fromLatin1(s.top), number(sig.top)});
    row.append({QString::fromLatin1(s.left), number(sig.left)});
    row.append({QString::fromLatin1(s.width), number(sig.width)});
    row.append({QString::fromLatin1(s.height), number(sig.height)});
    row.append({QString::fromLatin1(s.show), flag(sig.visible)});
    // Only barcode 1's top, left and show flag live in ukuran2; its width, height and value go to
    // setting.ini through cardSettings.
    const BarcodeBox& b = layout.barcode(1);
    row.append({QString::fromLatin1(kBarcodeTopColumn), number(b.top)});
    row.append({QString::fromLatin1(kBarcodeLeftColumn), number(b.left)});
    row.append({QString::fromLatin1(kUkuran2BarcodeShow), flag(b.visible)});
    addLabels(row, layout, LayoutTable::Ukuran2, 31, 36);
    return row;
}

ColumnValues ukuran3Row(const CardLayout& layout)
{
    ColumnValues row;
    // With from left at 0, every ukuran3 label is taken whatever its number text.
    addLabels(row, layout, LayoutTable::Ukuran3);
    return row;
}

ColumnValues templeteRow(const CardLayout& layout)
{
    return captionRow(layout, CaptionTable::Templete);
}

ColumnValues templete2Row(const CardLayout& layout)
{
    return captionRow(layout, CaptionTable::Templete2);
}

// findLabelNumber's result is dereferenced unchecked, so both 9_8 and 9_9 must be present in the
// numbering.
SettingValues extraFieldSettings(const CardLayout& layout)
{
    SettingValues keys;
    for (const char* num : {"9_8", "9_9"})
        addSizeKeys(keys, layout, *findLabelNumber(QString::fromLatin1(num)));
    return keys;
}

SettingValues cardSettings(const CardLayout& layout)
{
    SettingValues keys;
    // Each put appends one key, so the call order below is the order the keys are written.
    auto put = [&](const char* key, const QString& value) { keys.append({QString::fromLatin1(key), value}); };
    put(key::PaperType, layout.paperType());
    put(key::Barcode1Type, layout.barcode(1).type);
    put(key::Barcode2Type, layout.barcode(2).type);
    put(key::MarginLeft, marginText(layout.marginLeft()));
    put(key::MarginRight, marginText(layout.marginRight()));
    // The Logo2 and Stamp show flags are the texts "1"/"0"; their frames are written further down
    // as keys, not in any table.
    put(pictureStore(PictureId::Logo2).show, layout.picture(PictureId::Logo2).visible ? QStringLiteral("1")
                                                                                          : QStringLiteral("0"));
    put(pictureStore(PictureId::Stamp).show, layout.picture(PictureId::Stamp).visible ? QStringLiteral("1")
                                                                                          : QStringLiteral("0"));
    // ukuran3's labels are left out here; 9_8 and 9_9 get their size keys from extraFieldSettings.
    for (const LabelNumber& n : labelNumbering())
        if (n.hasSizeKeys() && n.table != LayoutTable::Ukuran3)
            addSizeKeys(keys, layout, n);
    put(key::Barcode1Width, settingNumberText(layout.barcode(1).width));
    put(key::Barcode1Height, settingNumberText(layout.barcode(1).height));
    for (PictureId id : {PictureId::Logo2, PictureId::Stamp}) {
        const PictureStore& s = pictureStore(id);
        const PictureElement& p = layout.picture(id);
        addFrameKeys(keys, s.left, s.top, s.width, s.height, p.left, p.top, p.width, p.height);
    }
    const BarcodeBox& b2 = layout.barcode(2);
    addFrameKeys(keys, key::Barcode2Left, key::Barcode2Top, key::Barcode2Width, key::Barcode2Height, b2.left,
                 b2.top, b2.width, b2.height);
    put(key::Barcode1Value, layout.barcode(1).valueText());
    put(key::Barcode2Value, layout.barcode(2).valueText());
    return keys;
}

namespace {

// Whether a failure refuses every write to the database (another program's
// lock, a read-only file, a full disk, damage, the disk itself), not just
// this table's.
bool refusesTheDatabase(const DbError& e)
{
    // Every classified fault counts as a refusal of the whole database; only DbFault::Other is
    // treated as this table's own refusal.
    return e.fault() != DbFault::Other;
}

// rewriteTable; a failure that refuses the whole database is thrown, a
// table's own refusal (missing, a rule of its own) gives false.
bool rewriteTableOrThrow(Connection& db, const QString& table, const ColumnValues& row)
{
    try {
        if (!db.hasTable(table)) {
            qCWarning(lcStores) << "layout table" << table << "not saved: the database has no such table";
            return false;
        }
        // Row names are matched case-insensitively against the table's real columns, and the
        // table's own spelling is used. For example, row entries "Top1" then "TOP1" against column
        // top1 give one column, top1, holding the first value.
        const QStringList existing = db.columns(table);
        QStringList taken, names, marks;
        QVariantList values;
        for (const auto& cv : row) {
            const auto it = std::find_if(existing.begin(), existing.end(), [&](const QString& c) {
                return c.compare(cv.first, Qt::CaseInsensitive) == 0;
            });
            if (it == existing.end())
                continue; // a column the table lacks is passed over
            if (taken.contains(*it))
                continue; // a column named twice takes its first value
            taken << *it;
            names << quoted(*it);
            marks << QStringLiteral("?");
            values << cv.second;
        }
        // The DELETE and INSERT run inside t, which is committed only after both have returned.
        Transaction t(db);
        db.execute(QStringLiteral("DELETE FROM %1").arg(quoted(table)));
        // When none of the row's columns exist, a row of defaults is still inserted, so the table
        // ends with exactly one row.
        if (names.isEmpty())
            db.execute(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(table)));
        else
            db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(quoted(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                       values);
        t.commit();
        return true;
    } catch (const DbError& e) {
        qCWarning(lcStores) << "layout table" << table << "not saved:" << e.what();
        if (refusesTheDatabase(e))
            throw;
        return false;
    } catch (const std::exception& e) {
        qCWarning(lcStores) << "layout table" << table << "not saved:" << e.what();
        return false;
    }
}

} // namespace

// This entry point also catches the rethrown database-wide errors, so callers only see true or
// false; the warning was already logged inside.
bool rewriteTable(Connection& db, const QString& table, const ColumnValues& row)
{
    try {
        return rewriteTableOrThrow(db, table, row);
    } catch (const DbError&) {
        return false; // logged
    }
}

// Every value passes through protectedValue before writeIniKeys, so leading or trailing blanks and
// enclosing quotes survive the reader.
bool writeSettings(const QString& iniFile, const QString& section, const SettingValues& keys, QString* error)
{
    QList<QPair<QString, QVariant>> values;
    values.reserve(keys.size());
    for (const auto& kv : keys)
        values.append({kv.first, protectedValue(kv.second)});
    return writeIniKeys(iniFile, section, values, error);
}

bool saveUkuran(const CardLayout& layout, Connection& db)
{
    return rewriteTable(db, layoutTableName(LayoutTable::Ukuran), ukuranRow(layout));
}

bool saveUkuran2(const CardLayout& layout, Connection& db)
{
    return rewriteTable(db, layoutTableName(LayoutTable::Ukuran2), ukuran2Row(layout));
}

bool saveUkuran3(const CardLayout& layout, Connection& db)
{
    return rewriteTable(db, layoutTableName(LayoutTable::Ukuran3), ukuran3Row(layout));
}

CaptionTablesSaved saveCaptionTables(const CardLayout& layout, Connection& db)
{
    CaptionTablesSaved r;
    // Each caption table is rewritten on its own and reports its own result; a failure of templete
    // does not stop templete2.
    r.templete = rewriteTable(db, captionTableName(CaptionTable::Templete), templeteRow(layout));
    r.templete2 = rewriteTable(db, captionTableName(CaptionTable::Templete2), templete2Row(layout));
    return r;
}

bool saveLayoutSettings(const CardLayout& layout, QString* error)
{
    // The extra-field keys come before the card keys in one list, so a single write covers both.
    return writeSettings(iniPath(), QString::fromLatin1(kCardSection),
                         extraFieldSettings(layout) + cardSettings(layout), error);
}

namespace {

// The name under which the settings file appears in report.failed.
const QString kSettingsStore = QStringLiteral("setting.ini");

// The layout tables, in the order of the save.
QStringList layoutTables()
{
    // This order must match the rows array in saveLayoutTables: index i of both names the same
    // table.
    return {layoutTableName(LayoutTable::Ukuran), layoutTableName(LayoutTable::Ukuran2),
            layoutTableName(LayoutTable::Ukuran3), captionTableName(CaptionTable::Templete),
            captionTableName(CaptionTable::Templete2)};
}

// Stores the layout tables in one transaction. A table that refuses its own
// row keeps it while the others are written; a refusal of the database as a
// whole (a lock, a read-only file, a full disk, damage) or a failed commit
// undoes every table: report.refused, with the fault.
void saveLayoutTables(const CardLayout& layout, Connection* db, SaveReport& report)
{
    const QStringList all = layoutTables();
    // With no open database, every table counts as failed and refused, and fault stays empty,
    // which makes saveMessage use its no-database text.
    if (!db || !db->isOpen()) {
        qCWarning(lcStores) << "the card layout was not saved: no database is open";
        report.failed = all;
        report.refused = true;
        return;
    }
    try {
        Transaction save(*db);
        const ColumnValues rows[5] = {ukuranRow(layout), ukuran2Row(layout), ukuran3Row(layout),
                                      templeteRow(layout), templete2Row(layout)};
        // Starts all false; an entry becomes true only when rewriteTableOrThrow returns true.
        bool written[5] = {};
        for (int i = 0; i < 5; ++i) {
            // A failure that ended the whole transaction must not let the
            // later tables be written one by one.
            if (!db->inTransaction())
                throw DbError(QStringLiteral("the save's transaction ended early"));
            // A table's own refusal gives false and the loop goes on. A database-wide refusal
            // throws to the catch below, and save is left uncommitted.
            written[i] = rewriteTableOrThrow(*db, all.at(i), rows[i]);
        }
        // Checked again after the last table, because the final rewrite can also end the
        // transaction.
        if (!db->inTransaction())
            throw DbError(QStringLiteral("the save's transaction ended early"));
        save.commit();
        // Reached only after a successful commit, so failed then lists just the tables whose own
        // rewrite returned false.
        for (int i = 0; i < all.size(); ++i)
            if (!written[i])
                report.failed << all.at(i);
    } catch (const DbError& e) {
        // Any DbError here, including the early-end checks and a failed commit, marks every table
        // failed and the save refused, and keeps the error's fault.
        qCWarning(lcStores) << "the card layout was not saved, no table changed:" << e.text();
        report.failed = all;
        report.refused = true;
        report.fault = e.fault();
    }
}

} // namespace

SaveReport saveCardLayout(const CardLayout& layout, Connection* db)
{
    SaveReport report;
    saveLayoutTables(layout, db, report);
    // setting.ini only follows tables that were stored: settings keys of a
    // save beside the tables of an older one would mix two layouts.
    if (report.refused) {
        report.failed << kSettingsStore;
        return report;
    }
    QString why;
    // When the settings write fails, setting.ini is added to failed and its reason is kept; an
    // empty reason is replaced by a fixed text.
    if (!saveLayoutSettings(layout, &why)) {
        report.failed << kSettingsStore;
        report.settingsError = why.isEmpty() ? QStringLiteral("File tidak dapat ditulis.") : why;
    }
    return report;
}

QString saveMessage(const SaveReport& report)
{
    // ok() means failed is empty, so neither a table nor setting.ini failed.
    if (report.ok())
        return QStringLiteral("Simpan Sukses");
    // Lists the failed stores joined by ", ", e.g. "templete2, setting.ini".
    QString text = QStringLiteral("Gagal menyimpan: ") + report.failed.join(QStringLiteral(", "));
    // A refused save adds the fault's text, or the no-database text when fault is empty, then a
    // fixed closing line.
    if (report.refused) {
        text += QLatin1Char('\n')
            + (report.fault ? databaseFaultText(*report.fault) : QStringLiteral("Database tidak terbuka."))
            + QStringLiteral("\nDesain yang tersimpan tidak berubah.");
    } else if (!report.settingsError.isEmpty()) {
        // Chooses the wording by whether any layout table is in failed. For example, failed =
        // {"templete2", "setting.ini"} makes tablesWritten false and selects the shorter wording.
        bool tablesWritten = true;
        for (const QString& table : layoutTables())
            tablesWritten = tablesWritten && !report.failed.contains(table);
        text += tablesWritten ? QStringLiteral("\nTabel desain kartu sudah tersimpan, tetapi setting.ini tidak dapat ditulis: ")
                              : QStringLiteral("\nsetting.ini tidak dapat ditulis: ");
        text += report.settingsError;
    }
    return text;
}

} // namespace lumadex
