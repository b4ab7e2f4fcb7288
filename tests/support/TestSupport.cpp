#include "tests/support/TestSupport.h"

#include "platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lumadex::test {

TempProgramFolder::TempProgramFolder()
{
    setProgramFolder(dir_.path());
}

TempProgramFolder::~TempProgramFolder()
{
    setProgramFolder(QString());
}

QString TempProgramFolder::file(const QString& relative) const
{
    return QDir(dir_.path()).filePath(relative);
}

void TempProgramFolder::write(const QString& relative, const QByteArray& bytes) const
{
    const QString p = file(relative);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

MsgResult ScriptedPrompts::message(QWidget*, const QString& text, MsgIcon icon, const QString& title,
                                   MsgButtons buttons)
{
    messages.push_back({text, icon, title, buttons});
    if (onMessage)
        onMessage(messages.back());
    if (buttons == MsgButtons::Ok)
        return MsgResult::Ok;
    if (answers.empty())
        return MsgResult::Yes;
    const MsgResult r = answers.front();
    answers.pop_front();
    return r;
}

static QString take(std::deque<QString>& q)
{
    if (q.empty())
        return QString();
    QString s = q.front();
    q.pop_front();
    return s;
}

QString ScriptedPrompts::openFile(QWidget*, const QString& title, const QString&, const QString&)
{
    dialogTitles << title;
    return take(files);
}

QString ScriptedPrompts::saveFile(QWidget*, const QString& title, const QString&, const QString&)
{
    dialogTitles << title;
    return take(files);
}

QString ScriptedPrompts::chooseFolder(QWidget*, const QString& title)
{
    dialogTitles << title;
    return take(folders);
}

} // namespace lumadex::test
