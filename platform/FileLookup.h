#pragma once
// Finding a file by name the way the office's Windows machines did: without
// regard to letter case, so that "12-A.JPG" copied from a Windows folder is
// found as "12-A.jpg".

#include <QHash>
#include <QString>
#include <QStringList>

namespace lumadex {

// The path of the file named `fileName` in `folder`: the file of exactly that
// name when there is one, else a file whose name differs from it only in
// letter case (the first in name order); empty when there is neither.
// Folders are indexed once and indexed again when they change, so looking up
// thousands of names in a large folder stays quick.
QString findFileIgnoringCase(const QString& folder, const QString& fileName);

// A folder's files as listed once, for many lookups in a row (the photos of
// one print): find() answers as findFileIgnoringCase does, from the listing.
class FolderSnapshot {
public:
    explicit FolderSnapshot(const QString& folder);
    QString find(const QString& fileName) const;

private:
    QString folder_;
    QHash<QString, QString> byName_;       // exact names
    QHash<QString, QString> byFoldedName_; // case-folded -> first in name order
};

// Every file in `folder` whose name equals `fileName` without regard to
// letter case, the exact name included, read from the folder as it is now.
QStringList filesNamedIgnoringCase(const QString& folder, const QString& fileName);

} // namespace lumadex
