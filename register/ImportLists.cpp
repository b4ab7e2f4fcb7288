/*
 * Builds on the stack a modal, read-only window that lists what an import passed over, one entry
 * per line, and blocks until its single Tutup button or the close box ends it.
 */
#include "register/ImportLists.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumadex {

void showImportList(QWidget* owner, const QString& title, const QString& heading, const QStringList& lines)
{
    QDialog window(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window.setObjectName(QStringLiteral("ImportList"));
    window.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(heading, &window);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto* text = new QPlainTextEdit(&window);
    text->setObjectName(QStringLiteral("lines"));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The lines are joined with newlines and not wrapped, so each skipped row or file stays on one
    // line of its own and a long path scrolls sideways instead.
    text->setPlainText(lines.join(QLatin1Char('\n')));
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(&window);
    buttons->addButton(QStringLiteral("Tutup"), QDialogButtonBox::AcceptRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &window, &QDialog::accept);
    layout->addWidget(buttons);
    window.resize(620, 380);
    window.exec();
}

} // namespace lumadex
