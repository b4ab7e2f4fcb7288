#pragma once
// The main window: the ribbon of commands across the top, the wallpaper in
// the client area, the status bar with date, time, key states and the running
// text across the bottom. Closing it closes the database and ends the program.

#include "platform/LockKeys.h"
#include "shell/StatusText.h"

#include <QImage>
#include <QMainWindow>
#include <QPixmap>
#include <QVector>

class QLabel;
class QTimer;

namespace lumadex {

class Ribbon;

// One button of the main window's ribbon, in the order added.
struct RibbonButtonDef {
    QString id, cat, caption;
    int picture;
    bool more;
    QString toolTip;
};
// The fourteen buttons; keyCaption is the key field's caption for button 11.
QVector<RibbonButtonDef> mainRibbonButtons(const QString& keyCaption);
// The caption of the print-one-student button: "By " and the key field's caption.
QString printByKeyButtonCaption(const QString& keyCaption);

// The client area: the wallpaper stretched to its size, or a plain canvas.
class WallpaperArea : public QWidget {
    Q_OBJECT
public:
    explicit WallpaperArea(QWidget* parent = nullptr);
    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }
    // The drawing as stretched for the current size (null without a picture).
    QPixmap stretched() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    QImage picture_;
    mutable QPixmap stretched_; // kept for the size it was made for
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Builds the window as its load does once the database is open and the
    // program runs with "/admin": status bar, timers, ribbon, wallpaper.
    // The lock keys' panels read lockKeys.
    explicit MainWindow(Clock& clock = systemClock(), LockKeys& lockKeys = systemLockKeys(),
                        QWidget* parent = nullptr);
    ~MainWindow() override;

    Ribbon* ribbon = nullptr;
    WallpaperArea* client = nullptr;
    QTimer* clockTimer = nullptr; // clock, 100 ms
    QTimer* runningTextTimer = nullptr; // running text, 200 ms

    // Text of status panel 1 to 5.
    QString panelText(int panel) const;
    QLabel* panel(int panel) const;

    // Timer ticks (the timers call these; tests call them directly).
    void clockTick();
    void runningTextTick();
    // Panels 3 and 4 from the lock keys: the text drawn normally when the
    // lock is on, greyed when it is off, as designed when the state is unknown.
    void refreshLockKeys();
    int runningCounter() const { return ticker_.counter(); }

    // Runs the command of a ribbon button id.
    void runCommand(const QString& id);

signals:
    // The window has closed and the database with it: the program ends.
    void unloaded();

protected:
    void closeEvent(QCloseEvent*) override;
    void changeEvent(QEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildStatusBar();
    void buildRibbon();
    // The print-one-student button's caption read again, after a restore.
    void rereadKeyCaption();
    void onButtonClick(const QString& id, const QString& caption);

    StatusTicker ticker_;
    LockKeys* lockKeys_;
    QVector<QLabel*> panels_;
    int themeNumber_ = 0;
};

} // namespace lumadex
