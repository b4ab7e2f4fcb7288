#pragma once
// The card settings that a print reads: section "Form12" of setting.ini and
// the extra fields' layout row of ukuran3. Both are read once per print and
// kept for its cards: nothing can change them while a print is formatted
// (the preview is modal), so every card sees what a read of its own would see.

#include "layout/LayoutLoader.h"
#include "platform/Database.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace lumadex {

// Reads one key of section "Form12": its text, or std::nullopt when the file,
// the section or the key is missing. A key present with an empty value gives "".
using CardKeyReader = std::function<std::optional<QString>(const QString& key)>;

// The reader over setting.ini (readIni).
CardKeyReader iniCardKeyReader();

class CardSettings {
public:
    explicit CardSettings(CardKeyReader reader = iniCardKeyReader());

    // The key's text; std::nullopt when it is missing. Each key is read once.
    std::optional<QString> text(const QString& key) const;

    // A number stored under the key, for a property whose current value is
    // `current`: the current value when the key is missing; std::nullopt when
    // the key holds an empty text or no number (the property stays as it is).
    std::optional<double> number(const QString& key, double current) const;
    // The same as a whole number (an alignment): a fraction goes to the
    // nearest whole number, a half to the even one; out of the 32-bit range
    // gives std::nullopt.
    std::optional<int> wholeNumber(const QString& key, int current) const;

    // Forgets every key read (the next print reads the file again).
    void clear() { cache_.clear(); }

private:
    CardKeyReader reader_;
    mutable QHash<QString, std::optional<QString>> cache_;
};

// The first row of the extra fields' layout table ukuran3, read once per
// print: column values by name, without regard to case.
class ExtraFieldsRow {
public:
    // Reads "select * from ukuran3" on the connection; a missing table, a
    // failing statement or an empty table leaves the row unavailable. A
    // table that is there but could not be read is told by unread().
    void read(Connection* db);
    void clear() { available_ = false; names_.clear(); values_.clear(); unread_.reset(); }
    const std::optional<UnreadStore>& unread() const { return unread_; }

    bool available() const { return available_; }
    // The column's value; std::nullopt when there is no row or no such column.
    std::optional<QVariant> value(const QString& column) const;

private:
    bool available_ = false;
    QStringList names_;
    QVariantList values_;
    std::optional<UnreadStore> unread_;
};

// A text read as VB's Val reads it: blanks are ignored wherever they stand,
// the number runs from the start up to the first character that cannot
// continue it, with a point as the only decimal separator; a text that does
// not start with a number gives 0 ("1.5" 1.5, "1,5" 1, "1 .5" 1.5, "" 0).
double valNumber(const QString& text);

} // namespace lumadex
