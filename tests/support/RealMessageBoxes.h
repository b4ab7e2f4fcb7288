#pragma once
// Real message boxes for window tests: each box runs its own nested event
// loop, as it does for the operator, so a window's timers and deferred work
// run inside it. Installed over the scripted prompts, whose file and folder
// answers still serve; a timer answers every box (Yes, else OK) once it has
// stood for a while, and notes whether a progress window showed over it.

#include "platform/ui/Prompts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <vector>

namespace lumadex::test {

class RealMessageBoxes : public Prompts {
public:
    // standMs: how long a box stands before it is answered.
    explicit RealMessageBoxes(Prompts& others, int standMs = 700)
        : others_(others)
        , standMs_(standMs)
    {
        setPrompts(this);
        poll_.setInterval(20);
        QObject::connect(&poll_, &QTimer::timeout, [this] { look(); });
        poll_.start();
    }
    ~RealMessageBoxes() override { setPrompts(&others_); }
    RealMessageBoxes(const RealMessageBoxes&) = delete;
    RealMessageBoxes& operator=(const RealMessageBoxes&) = delete;

    QStringList answered;       // the text of each box, in the order answered
    bool progressShown = false; // a progress window showed while a box stood
    // Called with each box's text as it first shows, inside its event loop:
    // a test looks there at what is done while the operator reads it.
    std::function<void(const QString& text)> onShown;

    MsgResult message(QWidget* owner, const QString& text, MsgIcon icon, const QString& title,
                      MsgButtons buttons) override
    {
        return widgetPrompts().message(owner, text, icon, title, buttons);
    }
    QString openFile(QWidget* owner, const QString& title, const QString& filter,
                     const QString& startFolder) override
    {
        return others_.openFile(owner, title, filter, startFolder);
    }
    QString saveFile(QWidget* owner, const QString& title, const QString& filter,
                     const QString& startPath) override
    {
        return others_.saveFile(owner, title, filter, startPath);
    }
    QString chooseFolder(QWidget* owner, const QString& title) override
    {
        return others_.chooseFolder(owner, title);
    }

private:
    void look()
    {
        // The box in front; also one that a window shown over it covers.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* shown = qobject_cast<QMessageBox*>(top); !box && shown && shown->isVisible())
                box = shown;
        }
        if (!box)
            return;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<QProgressDialog*>(top) && top->isVisible())
                progressShown = true;
        if (box != shown_) {
            shown_ = box;
            since_.start();
            if (onShown)
                onShown(box->text());
            return;
        }
        if (since_.elapsed() < standMs_)
            return;
        answered << box->text();
        shown_ = nullptr;
        if (QAbstractButton* yes = box->button(QMessageBox::Yes))
            yes->click();
        else if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->accept();
    }

    Prompts& others_;
    int standMs_;
    QTimer poll_;
    QPointer<QMessageBox> shown_;
    QElapsedTimer since_;
};

} // namespace lumadex::test
