#include "platform/WholeFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>

using namespace lumadex;

namespace {

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// A file written whole: while it is written nothing new shows in its
// folder and the name holds what it held; committed, the name holds all of
// it and nothing else is left; dropped, nothing changed. An existing file's
// permissions stay; a link is written through and stays a link.
TEST(WholeFile, TheNameHoldsTheWholeFileOnlyOnceCommitted)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cards.pdf"));
    QFile earlier(path);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("an earlier PDF");
    earlier.close();
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QString link = dir.filePath(QStringLiteral("link.pdf"));
    ASSERT_TRUE(QFile::link(path, link));
    const QStringList before = entries(dir.path());
    const QByteArray content = QByteArray(3 << 20, 'x') + "end"; // past what is held before it is written

    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "committed" : "dropped");
        WholeFileWriter file;
        ASSERT_TRUE(file.begin(link));
        EXPECT_EQ(file.write(content), content.size());
        EXPECT_EQ(file.taken(), content.size());
        EXPECT_EQ(entries(dir.path()), before);
        EXPECT_EQ(contentOf(path), QByteArray("an earlier PDF"));
        if (commit)
            EXPECT_TRUE(file.commit());
        else
            file.discard();
        EXPECT_EQ(file.errorCode(), 0);
        EXPECT_EQ(entries(dir.path()), before);
        EXPECT_EQ(contentOf(path), commit ? content : QByteArray("an earlier PDF"));
    }
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFile::permissions(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser
                                            | QFile::ReadGroup);
}

// What cannot be begun is told with its reason; a name that is no file's is
// told in the program's own words.
TEST(WholeFile, WhatCannotBeBegunIsToldWithItsReason)
{
    QTemporaryDir dir;
    const struct {
        const char* name;
        QString path;
        int code;
        QString told;
    } cases[] = {
        {"no such folder", dir.filePath(QStringLiteral("gone/x.pdf")), ENOENT,
         dir.filePath(QStringLiteral("gone/x.pdf")) + QStringLiteral(" tidak dapat ditulis: No such file or directory")},
        {"a folder of the name", dir.path(), 0,
         dir.path() + QStringLiteral(" tidak dapat ditulis: sudah ada folder dengan nama itu")},
        {"no name", QString(), 0, QStringLiteral(" tidak dapat ditulis: nama file kosong")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WholeFileWriter file;
        EXPECT_FALSE(file.begin(c.path));
        EXPECT_EQ(file.errorCode(), c.code);
        EXPECT_EQ(file.failureText().toStdString(), c.told.toStdString());
        EXPECT_FALSE(file.commit());
    }
    EXPECT_TRUE(entries(dir.path()).isEmpty());
}

} // namespace
