#pragma once
// Message boxes and common dialogs behind one small interface, so windows can
// be driven offscreen: tests install a scripted implementation that answers.

#include <QString>

class QWidget;

namespace lumadex {

enum class MsgIcon { None, Information, Exclamation, Critical, Question };
enum class MsgButtons { Ok, YesNo };
enum class MsgResult { Ok, Yes, No };

class Prompts {
public:
    virtual ~Prompts() = default;
    virtual MsgResult message(QWidget* owner, const QString& text, MsgIcon icon,
                              const QString& title, MsgButtons buttons) = 0;
    // File dialogs: the chosen path, or "" when cancelled. filter is in Qt's
    // form ("Pictures (*.jpg *.JPG)").
    virtual QString openFile(QWidget* owner, const QString& title, const QString& filter,
                             const QString& startFolder) = 0;
    virtual QString saveFile(QWidget* owner, const QString& title, const QString& filter,
                             const QString& startPath) = 0;
    virtual QString chooseFolder(QWidget* owner, const QString& title) = 0;
};

// The implementation in use: real dialogs unless a test installed another.
Prompts& prompts();
// Installs p (not owned); nullptr restores the real dialogs.
void setPrompts(Prompts* p);
// The real dialogs, whatever is installed.
Prompts& widgetPrompts();

// Shorthand for a message box.
inline MsgResult msgBox(QWidget* owner, const QString& text, MsgIcon icon = MsgIcon::None,
                        const QString& title = QString(), MsgButtons buttons = MsgButtons::Ok)
{
    return prompts().message(owner, text, icon, title, buttons);
}

// The application title, shown on a message without a title of its own.
QString applicationTitle();

} // namespace lumadex
