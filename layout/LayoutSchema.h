#pragma once
// The caption tables (templete, templete2) and layout tables (ukuran,
// ukuran2, ukuran3) of the card layout: their creation in a new database and
// the one row of design values that a new installation starts with.

#include "platform/Database.h"

#include <QStringList>
#include <QVariant>

namespace lumadex {

// Creates the five tables where they are missing. Yes/No columns are
// INTEGER, texts TEXT COLLATE NOCASE, numbers REAL (colours INTEGER).
void createLayoutTables(Connection& c);

// Adds the design row to each of the five tables that has no row yet, so a
// new installation shows the designed card.
void seedLayoutTables(Connection& c);

// The columns of a layout or caption table in their stored order
// ("ukuran", "ukuran2", "ukuran3", "templete", "templete2").
QStringList layoutTableColumns(const QString& table);

// The design row of a table: column name -> value, in column order.
QVariantList designRow(const QString& table);

} // namespace lumadex
