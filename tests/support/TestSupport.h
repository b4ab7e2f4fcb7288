#pragma once
// Shared helpers of the tests: a temporary program folder and scripted answers
// to message boxes and dialogs.

#include "platform/ui/Prompts.h"

#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace lumadex::test {

// Points the program folder at a fresh temporary folder for the fixture's life.
class TempProgramFolder {
public:
    TempProgramFolder();
    ~TempProgramFolder();
    QString path() const { return dir_.path(); }
    QString file(const QString& relative) const;
    // Writes bytes to a file under the folder, creating folders on the way.
    void write(const QString& relative, const QByteArray& bytes) const;
private:
    QTemporaryDir dir_;
};

// One message box as it was shown.
struct ShownMessage {
    QString text;
    MsgIcon icon;
    QString title;
    MsgButtons buttons;
};

// Answers dialogs from queues and records every message box.
class ScriptedPrompts : public Prompts {
public:
    ScriptedPrompts() { setPrompts(this); }
    ~ScriptedPrompts() override { setPrompts(nullptr); }

    std::vector<ShownMessage> messages;
    std::deque<MsgResult> answers;        // for YesNo questions; default Yes
    std::deque<QString> files;            // answers of open/save dialogs; default ""
    std::deque<QString> folders;          // answers of folder pickers; default ""
    QStringList dialogTitles;             // titles of file and folder dialogs shown
    std::function<void(const ShownMessage&)> onMessage;

    MsgResult message(QWidget*, const QString& text, MsgIcon icon, const QString& title,
                      MsgButtons buttons) override;
    QString openFile(QWidget*, const QString& title, const QString&, const QString&) override;
    QString saveFile(QWidget*, const QString& title, const QString&, const QString&) override;
    QString chooseFolder(QWidget*, const QString& title) override;

    const ShownMessage* last() const { return messages.empty() ? nullptr : &messages.back(); }
};

} // namespace lumadex::test
