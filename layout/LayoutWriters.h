#pragma once
// Saving the card layout into its stores: the layout tables ukuran, ukuran2,
// ukuran3, the caption tables templete, templete2 and section "Form12" of
// setting.ini. Each writer is the mirror of the layout load: it writes every
// column and key the load reads, named through the one label numbering, in
// the form the load reads back.
//
// A table is rewritten in one transaction (its rows removed, then the one new
// row inserted with bound values), so a failure keeps the previous row. A
// column the table lacks is passed over. A whole save commits its tables in
// one transaction, so a save cut off at any moment leaves every table from
// the same save; its settings keys go into setting.ini in one atomic
// replacement of the file, and only once the tables are committed.

#include "layout/CardLayout.h"
#include "platform/Database.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace lumadex {

// A row or a list of settings keys, in writing order.
using ColumnValues = QList<QPair<QString, QVariant>>;
using SettingValues = QList<QPair<QString, QString>>;

// ---- What each store receives (no I/O) ---------------------------------
// ukuran: the 17 picture columns (photo, logo, extra picture), then the nine
// columns of card labels 1..24: 233 columns.
ColumnValues ukuranRow(const CardLayout& layout);
// ukuran2: labels 25..30, the signature and barcode 1 box (8 columns), then
// labels 31..36: 116 columns.
ColumnValues ukuran2Row(const CardLayout& layout);
// ukuran3: labels 10_8, 10_9, 9_8, 9_9: 36 columns.
ColumnValues ukuran3Row(const CardLayout& layout);
// templete (23 of its 30 columns) and templete2 (all 9): caption box texts.
ColumnValues templeteRow(const CardLayout& layout);
ColumnValues templete2Row(const CardLayout& layout);
// The six keys of the two extra value labels (label9_8w .. label9_9aligment).
SettingValues extraFieldSettings(const CardLayout& layout);
// The 83 other keys of section "Form12", in the order the load reads them.
SettingValues cardSettings(const CardLayout& layout);

// A number as a settings key holds it: the shortest decimal text of the
// single-precision value, with a point ("570", "8.25").
QString settingNumberText(float value);

// ---- Writing ----------------------------------------------------------------
// Replaces every row of the table by one row of the values (columns the table
// lacks are skipped). false, with the previous rows kept, when the table
// cannot be read, the removal or the insert fails.
bool rewriteTable(Connection& db, const QString& table, const ColumnValues& row);

// Writes the keys into section of the settings file as one replacement of
// the whole file: either every key is written or the file is unchanged (and
// *error, when given, holds the file system's reason).
bool writeSettings(const QString& iniFile, const QString& section, const SettingValues& keys,
                   QString* error = nullptr);

// Each table rewritten with the layout's row (rewriteTable above).
bool saveUkuran(const CardLayout& layout, Connection& db);
bool saveUkuran2(const CardLayout& layout, Connection& db);
// The table ukuran3; its six keys are written by saveLayoutSettings.
bool saveUkuran3(const CardLayout& layout, Connection& db);
struct CaptionTablesSaved {
    bool templete = false;
    bool templete2 = false;
};
CaptionTablesSaved saveCaptionTables(const CardLayout& layout, Connection& db);
// Every key of section "Form12" that the layout keeps (the six keys of the
// extra value labels, then the others) in one replacement of setting.ini.
bool saveLayoutSettings(const CardLayout& layout, QString* error = nullptr);

// The whole save, in its order: ukuran, ukuran2, ukuran3, templete,
// templete2 in one transaction, then, once it is committed, setting.ini.
// A table that refuses its own row (missing, a rule of its own) keeps it
// while the others are written. When the database refuses the save as a
// whole (another program's lock past the wait, a read-only file, a full
// disk, damage) or the commit fails, no table changes and setting.ini is
// not touched: the save is refused. db null counts as such a refusal.
struct SaveReport {
    QStringList failed; // names of the stores not written: "ukuran", ..., "setting.ini"
    bool refused = false;         // nothing was written: the database refused the tables
    std::optional<DbFault> fault; // why, when refused; none: no database was open
    QString settingsError;        // the file system's reason when setting.ini was not written
    bool ok() const { return failed.isEmpty(); }
};
SaveReport saveCardLayout(const CardLayout& layout, Connection* db);

// The closing message of a save: "Simpan Sukses" when every store was
// written; otherwise a text naming the stores that were not and why: the
// database's fault in the program's words when it refused the save (then
// nothing changed), the file system's reason when setting.ini could not be
// written after the tables were stored.
QString saveMessage(const SaveReport& report);

} // namespace lumadex
