/*
 * Shows real message boxes and file dialogs behind the Prompts interface, and holds one
 * process-wide pointer to an installed replacement. prompts() gives that replacement when one is
 * set, else the single WidgetPrompts instance, so callers never check which is active. Each real
 * dialog calls watchHeldKeys() before it opens.
 */
#include "platform/ui/Prompts.h"

#include "platform/ui/HeldKeys.h"

#include <QFileDialog>
#include <QMessageBox>

namespace lumadex {

namespace {

class WidgetPrompts : public Prompts {
public:
    MsgResult message(QWidget* owner, const QString& text, MsgIcon icon, const QString& title,
                      MsgButtons buttons) override
    {
        watchHeldKeys();
        QMessageBox box(owner);
        box.setWindowTitle(title.isEmpty() ? applicationTitle() : title);
        box.setText(text);
        switch (icon) {
        case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
        case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
        case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
        case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
        case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
        }
        // With Yes and No, Yes is the default button, and any ending other than Yes, such as
        // Escape, counts as No.
        if (buttons == MsgButtons::YesNo) {
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::Yes);
            return box.exec() == QMessageBox::Yes ? MsgResult::Yes : MsgResult::No;
        }
        // Every other buttons value shows a lone OK and returns Ok, however the box is closed.
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return MsgResult::Ok;
    }

    QString openFile(QWidget* owner, const QString& title, const QString& filter,
                     const QString& startFolder) override
    {
        watchHeldKeys();
        return QFileDialog::getOpenFileName(owner, title, startFolder, filter);
    }

    QString saveFile(QWidget* owner, const QString& title, const QString& filter,
                     const QString& startPath) override
    {
        watchHeldKeys();
        return QFileDialog::getSaveFileName(owner, title, startPath, filter);
    }

    QString chooseFolder(QWidget* owner, const QString& title) override
    {
        watchHeldKeys();
        return QFileDialog::getExistingDirectory(owner, title, QString(), QFileDialog::ShowDirsOnly);
    }
};

// The pointer lives in a function-local static, so it is null before any caller, and it is
// returned by reference so setPrompts writes the same slot prompts() reads.
Prompts*& current()
{
    static Prompts* p = nullptr;
    return p;
}

} // namespace

Prompts& widgetPrompts()
{
    // Built on first use and kept until exit, so the reference stays valid after
    // setPrompts(nullptr).
    static WidgetPrompts real;
    return real;
}

Prompts& prompts()
{
    return current() ? *current() : widgetPrompts();
}

void setPrompts(Prompts* p)
{
    current() = p;
}

QString applicationTitle()
{
    return QStringLiteral("Lumadex");
}

} // namespace lumadex
