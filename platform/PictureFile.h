#pragma once
// What the operator is told about a picture file that was not read: a
// sentence in the program's own words that names the file, then the
// reader's own text (the image reader's, or the file system's refusal).
// Every place where the operator chooses a picture says it so: the photo
// import, the entry window's photo and the designer's card pictures.

#include <QString>

namespace lumadex {

QString unreadablePictureText(const QString& path, const QString& readerText);

} // namespace lumadex
