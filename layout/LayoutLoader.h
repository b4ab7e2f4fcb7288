#pragma once
// Loading the card layout from its four stores: the caption tables, the
// layout tables, section "Form12" of setting.ini and the card pictures in
// images/. The steps run in a fixed order; a step that fails is skipped and
// its element keeps what it had. Nothing is shown and nothing is written.
// The load says which tables it could not read, so that a layout made of
// defaults is never saved over the stored one nor printed in its place.

#include "layout/CardLayout.h"
#include "layout/CardPictureSize.h"
#include "platform/Database.h"

#include <QList>
#include <QSize>
#include <QString>

#include <optional>

namespace lumadex {

// A layout table that is there but could not be read. A table without a row,
// or one the database does not hold, is no such failure: its elements keep
// their design values, as in a new installation.
struct UnreadStore {
    QString table;
    std::optional<DbFault> fault; // none: no database is open
};

// What a load could not read; complete when it read every table.
struct LayoutLoadReport {
    QList<UnreadStore> unread;
    bool complete() const { return unread.isEmpty(); }
};

// The operator's first line for a load that was not complete:
// "Desain kartu tidak dapat dibaca: ..." with the tables and why.
QString layoutUnreadText(const LayoutLoadReport& report);

// Reads "select * from <table>" on db. A table without a row, or one the
// database does not hold, gives an empty set; one that is there but cannot
// be read (a lock held past the wait, damage, no open database) gives an
// empty set and the reason in *unread.
Recordset readLayoutTable(Connection* db, const QString& table, std::optional<UnreadStore>* unread);

struct LayoutLoadOptions {
    bool pictures = true; // load the card pictures from images/
    // The most pixels a card picture is held at in each direction (the
    // designer's screen; see CardPictureSize.h); not valid: as its file has it.
    QSize pictureSize = cardPictureScreenSize();
};

// Loads into a layout in its design state. A null connection counts as a
// database that cannot be read. Once a table is found locked by another
// program the later tables are not tried: each would wait as long again.
LayoutLoadReport loadCardLayout(CardLayout& layout, Connection* db, const LayoutLoadOptions& options = {});

// The load of the extra fields' table ukuran3 and their six keys, which ends
// at its first failing step. Returns false when it ended early; a table that
// could not be read is added to *report.
bool loadExtraFields(CardLayout& layout, Connection* db, LayoutLoadReport* report = nullptr);

} // namespace lumadex
