#include "platform/PictureFile.h"

#include <QDir>

namespace lumadex {

QString unreadablePictureText(const QString& path, const QString& readerText)
{
    return QStringLiteral("File \"%1\" bukan gambar yang dapat dibuka.\n%2")
        .arg(QDir::toNativeSeparators(path), readerText);
}

} // namespace lumadex
