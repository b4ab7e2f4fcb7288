#pragma once
// An opener for window tests that answers at once, inside open(), with what
// the test's function says; the program's opener answers later, and tests of
// that one run real commands.

#include "platform/FileOpener.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <utility>

namespace lumadex::test {

class FakeFileOpener : public FileOpener {
public:
    // opens(path): whether the file counts as opened.
    explicit FakeFileOpener(std::function<bool(const QString& path)> opens) : opens_(std::move(opens)) {}
    void open(const QString& path, Done done) override
    {
        const bool opened = opens_(path);
        done(opened, opened ? QString() : QStringLiteral("the fake opener opens nothing"));
    }

private:
    std::function<bool(const QString& path)> opens_;
};

// Writes an opener script into folder and returns its path: it notes its
// arguments, one a line, in the file "arguments" beside it, then runs `ending`
// (e.g. "exit 1", "exit 0", "kill -KILL $$").
inline QString writeOpenerScript(const QString& folder, const QString& name, const QString& ending)
{
    const QString path = QDir(folder).filePath(name);
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return QString();
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\n%2\n")
                     .arg(QDir(folder).filePath(QStringLiteral("arguments")), ending)
                     .toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace lumadex::test
