/*
 * Builds the main window: a ribbon whose buttons run commands through runCommand, a WallpaperArea
 * that keeps the picture stretched to its size in device pixels, and a five-panel status bar fed
 * by two timers through StatusTicker. The CAPS and NUM panels are refreshed on each clock tick,
 * when the window is activated, when the application becomes active, and on key events caught by a
 * filter on the whole application. A finished restore makes the print-by-key button read its
 * caption again. Closing the window stops the timers, closes the database and emits unloaded.
 */
#include "shell/MainWindow.h"
#include "shell/ShellLog.h"

#include "platform/Database.h"
#include "platform/ScaledPicture.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/RibbonPictures.h"
#include "shell/About.h"
#include "shell/Commands.h"
#include "shell/KeyFieldCaption.h"
#include "shell/Restore.h"
#include "platform/ui/FormTable.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>
#include <QLabel>
#include <QPainter>
#include <QStatusBar>
#include <QTimer>

namespace lumadex {

namespace {

void tellKeyCaptionUnread(QWidget* owner, const QString& unread)
{
    msgBox(owner, unread, MsgIcon::Critical, QStringLiteral("Error Load"));
}

} // namespace

// Each id is the decimal form of a CommandId, which commandNumber turns back into a number in
// runCommand. The categories "1" to "3" are the ones buildRibbon adds. Each picture number indexes
// the ribbon's image list.
QVector<RibbonButtonDef> mainRibbonButtons(const QString& keyCaption)
{
    const QString mainMenu = QStringLiteral("1"), cetak = QStringLiteral("2"), setting = QStringLiteral("3");
    return {
        {QStringLiteral("0"), mainMenu, QStringLiteral("Import Excel"), 27, false, QStringLiteral("untuk Input database")},
        {QStringLiteral("13"), mainMenu, QStringLiteral("Import Photo"), 34, false, QStringLiteral("untuk Input photo")},
        {QStringLiteral("1"), mainMenu, QStringLiteral("Input Data"), 20, false, QString()},
        {QStringLiteral("15"), mainMenu, QStringLiteral("Data Anggota"), 19, false, QString()},
        {QStringLiteral("3"), mainMenu, QStringLiteral("Back Up"), 7, false, QString()},
        {QStringLiteral("4"), mainMenu, QStringLiteral("Restore"), 8, false, QString()},
        {QStringLiteral("5"), mainMenu, QStringLiteral("Reset"), 6, false, QString()},
        {QStringLiteral("17"), mainMenu, QStringLiteral("Wallpaper"), 32, false, QString()},
        {QStringLiteral("6"), setting, QStringLiteral("Setting"), 28, false, QString()},
        {QStringLiteral("8"), mainMenu, QStringLiteral("About"), 31, false, QString()},
        {QStringLiteral("10"), cetak, QStringLiteral("All"), 33, false, QString()},
        {QStringLiteral("11"), cetak, printByKeyButtonCaption(keyCaption), 33, false, QString()},
        {QStringLiteral("12"), cetak, QStringLiteral("By Filter"), 33, false, QString()},
        {QStringLiteral("14"), cetak, QStringLiteral("Print Custome"), 33, false, QString()},
    };
}

QString printByKeyButtonCaption(const QString& keyCaption)
{
    // "NIS" gives "By NIS"; a caption that was not read gives just "By ".
    return QStringLiteral("By ") + keyCaption;
}

// ---------------------------------------------------------------------------

WallpaperArea::WallpaperArea(QWidget* parent)
    : QWidget(parent)
{
    // paintEvent covers the whole area, either with the pixmap or with the plain fill, so Qt need
    // not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setObjectName(QStringLiteral("Picture2"));
}

void WallpaperArea::setPicture(const QImage& picture)
{
    picture_ = picture;
    // Drops the cached pixmap, so the next stretched() builds it again from the new picture.
    stretched_ = QPixmap();
    update();
}

QPixmap WallpaperArea::stretched() const
{
    // A widget of zero size has nothing to stretch to, so it gets a null pixmap and the fill
    // colour.
    if (picture_.isNull() || width() <= 0 || height() <= 0)
        return QPixmap();
    const qreal dpr = devicePixelRatioF();
    // Device pixels: an 800 by 600 widget at ratio 1.5 asks for 1200 by 900.
    const QSize px(qRound(width() * dpr), qRound(height() * dpr));
    // Scaling happens only when the size or the ratio has changed since the last build. Otherwise
    // each paint reuses the mutable cache.
    if (stretched_.isNull() || stretched_.size() != px || stretched_.devicePixelRatio() != dpr) {
        stretched_ = QPixmap::fromImage(smoothlyScaled(picture_, px));
        // With the ratio set, a pixmap of 1200 by 900 device pixels covers exactly the 800 by 600
        // logical area drawn at (0, 0).
        stretched_.setDevicePixelRatio(dpr);
    }
    return stretched_;
}

void WallpaperArea::resizeEvent(QResizeEvent* e)
{
    // Stretched anew at the next paint.
    QWidget::resizeEvent(e);
    // The repaint is all that is needed: stretched() sees the new size and builds a new pixmap.
    update();
}

void WallpaperArea::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPixmap pm = stretched();
    if (!pm.isNull())
        p.drawPixmap(0, 0, pm);
    else
        p.fillRect(rect(), QColor(0x69, 0x69, 0x69)); // the canvas's own colour
}

// ---------------------------------------------------------------------------

MainWindow::MainWindow(Clock& clock, LockKeys& lockKeys, QWidget* parent)
    : QMainWindow(parent)
    , ticker_(clock)
    , lockKeys_(&lockKeys)
{
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowTitle(mainWindowTitle());
    resize(1280, 800);

    client = new WallpaperArea(this);
    setCentralWidget(client);

    // Clock timer: runs from the start.
    clockTimer = new QTimer(this);
    // Ten ticks a second keep the shown time within a tenth of a second of the clock.
    clockTimer->setInterval(100);
    connect(clockTimer, &QTimer::timeout, this, &MainWindow::clockTick);
    runningTextTimer = new QTimer(this);
    connect(runningTextTimer, &QTimer::timeout, this, &MainWindow::runningTextTick);
    buildStatusBar();
    // This must come after buildStatusBar, because it indexes panels_[2] and panels_[3]. It runs
    // before the first tick so the panels are right from the start.
    refreshLockKeys();
    clockTimer->start();
    // The lock keys change with a key pressed in any window of the program,
    // and in other programs while the program is in the background.
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            refreshLockKeys();
    });

    // The load proper.
    ticker_.resetCounter();
    runningTextTimer->setInterval(200);
    runningTextTimer->start();
    // May show a message box while the window is still being built, when the key caption cannot be
    // read.
    buildRibbon();
    // A missing or unreadable wallpaper gives a null image, and the area then shows its plain
    // canvas.
    client->setPicture(loadWallpaper());
}

MainWindow::~MainWindow() = default;

void MainWindow::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(true);
    // Widths are in twips and become pixels through twipsToPixels.
    struct PanelDef { int widthTwips; const char* text; Qt::Alignment align; };
    const PanelDef defs[] = {
        {3000, "Tanggal hari ini", Qt::AlignLeft | Qt::AlignVCenter},
        {2500, "Waktu Sekarang", Qt::AlignLeft | Qt::AlignVCenter},
        {1440, "CAPS", Qt::AlignCenter},
        {1440, "NUM", Qt::AlignCenter},
        // Running text: wider than at design, aligned right so it types itself
        // in at the right edge and then slides to the left.
        {8300, "", Qt::AlignRight | Qt::AlignVCenter},
    };
    // Panels are named Panel1 to Panel5. panels_ holds them at indexes 0 to 4: date, time, CAPS,
    // NUM and running text, the order clockTick and the other ticks rely on.
    int n = 0;
    for (const PanelDef& d : defs) {
        auto* label = new QLabel(QString::fromUtf8(d.text), bar);
        label->setObjectName(QStringLiteral("Panel%1").arg(++n));
        label->setAlignment(d.align);
        label->setFixedWidth(twipsToPixels(d.widthTwips));
        // Plain text, so the running text and the dates are never read as rich text.
        label->setTextFormat(Qt::PlainText);
        bar->addWidget(label);
        panels_.push_back(label);
    }
    // A light bar under the wallpaper, whatever colours the ribbon's theme gives the window.
    bar->setStyleSheet(QStringLiteral(
        "QStatusBar { background: #eef0f3; border-top: 1px solid #c3c8cf; color: #2b2f36; }"
        "QStatusBar::item { border: none; }"
        "QStatusBar QLabel { border: none; border-right: 1px solid #cfd3d9; padding: 2px 6px; color: #2b2f36; }"
        "QStatusBar QLabel:disabled { color: #a3a8b0; }"));
}

void MainWindow::buildRibbon()
{
    ribbon = new Ribbon(this);
    ribbon->setObjectName(QStringLiteral("ACPRibbon1"));
    ribbon->setFixedHeight(twipsToPixels(1740));
    setMenuWidget(ribbon);

    themeNumber_ = 1;
    ribbon->setTheme(themeNumber_);
    QPalette pal = palette();
    // The window's background uses the theme's colour and picture, set after setTheme so that both
    // come from theme 1.
    pal.setBrush(QPalette::Window, QBrush(ribbon->backColor(), ribbon->backgroundPicture()));
    setPalette(pal);

    ribbon->setImageList(ribbonPictures(32));
    ribbon->setButtonCenter(false);

    ribbon->addTab(QStringLiteral("1"), QStringLiteral("Menu Utama"));
    ribbon->addTab(QStringLiteral("2"), QStringLiteral("PRINT"));
    ribbon->addTab(QStringLiteral("3"), QStringLiteral(" Set Kartu"));

    ribbon->addCat(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("Main Menu"), false);
    ribbon->addCat(QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("Cetak"), false);
    ribbon->addCat(QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("Setting"), true);

    // A caption that cannot be read leaves the button without one rather than
    // with the design name, and is told; damage the start-up's check told
    // already.
    QString unread;
    std::optional<DbFault> fault;
    const std::optional<QString> caption = readKeyFieldCaption(&unread, &fault);
    // An unread caption becomes an empty string, so button 11 reads "By ".
    for (const RibbonButtonDef& b : mainRibbonButtons(caption.value_or(QString())))
        ribbon->addButton(b.id, b.cat, b.caption, b.picture, b.more, b.toolTip);
    ribbon->refresh();

    connect(ribbon, &Ribbon::buttonClicked, this, &MainWindow::onButtonClick);
    // After a restore the database may hold a different card layout, so the caption is read again.
    connect(&restoreNotice(), &RestoreNotice::databaseRestored, this, &MainWindow::rereadKeyCaption);
    // A missing fault (no database) also differs from Damaged and is told. Only damage is left
    // out, because the start-up check has told it already.
    if (!caption && fault != DbFault::Damaged)
        tellKeyCaptionUnread(this, unread);
}

void MainWindow::rereadKeyCaption()
{
    // The restored file was checked whole before it took the database's
    // place, so no damage of it has been told: every fault is.
    QString unread;
    const std::optional<QString> caption = readKeyFieldCaption(&unread);
    // QString::number(CmdPrintByKey) gives "11", the id mainRibbonButtons gave the button.
    ribbon->setButtonCaption(QString::number(CmdPrintByKey), printByKeyButtonCaption(caption.value_or(QString())));
    ribbon->refresh();
    if (!caption)
        tellKeyCaptionUnread(this, unread);
}

QLabel* MainWindow::panel(int n) const
{
    // Numbers run from 1, so 0 or 6 gives nullptr.
    return (n >= 1 && n <= panels_.size()) ? panels_[n - 1] : nullptr;
}

QString MainWindow::panelText(int n) const
{
    const QLabel* l = panel(n);
    return l ? l->text() : QString();
}

void MainWindow::clockTick()
{
    const StatusTicker::ClockTexts t = ticker_.clockTick();
    // The indexes assume the constructor's buildStatusBar has filled panels_.
    panels_[0]->setText(t.date);
    panels_[1]->setText(t.time);
    refreshLockKeys();
}

void MainWindow::refreshLockKeys()
{
    const LockKeyStates states = lockKeys_->read();
    // Only Off greys a panel; an unknown state leaves it enabled, as designed.
    panels_[2]->setEnabled(states.caps != LockState::Off);
    panels_[3]->setEnabled(states.num != LockState::Off);
}

void MainWindow::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        refreshLockKeys();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e)
{
    // A key reaches its window first and then the widgets: one read a key.
    if ((e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) && watched->isWindowType())
        refreshLockKeys();
    // The event is never consumed here.
    return QMainWindow::eventFilter(watched, e);
}

void MainWindow::runningTextTick()
{
    panels_[4]->setText(ticker_.runningTick());
}

void MainWindow::onButtonClick(const QString& id, const QString&)
{
    runCommand(id);
}

void MainWindow::runCommand(const QString& id)
{
    bool ok = false;
    const int n = commandNumber(id, &ok);
    // An id that is not all decimal digits does nothing.
    if (!ok)
        return;
    try {
        // A database whose schema did not read when it was opened holds no
        // table a window could use: until Restore replaces it, what needs
        // the tables refuses as damaged.
        if (commandNeedsTables(n) && hasDbConnection() && dbConnection().damageAtOpen())
            throw *dbConnection().damageAtOpen();
        switch (n) {
        case CmdAbout:
            showAbout(this);
            break;
        case CmdPrintAll:
            printAll(this);
            break;
        case CmdWallpaper: {
            const WallpaperChoice choice = chooseWallpaper(this);
            // The picture is shown once it has been read, even if copying it over the wallpaper
            // file failed; the ribbon is refreshed only when it was saved.
            if (!choice.picture.isNull())
                client->setPicture(choice.picture);
            if (choice.saved)
                ribbon->refresh();
            break;
        }
        default:
            // Every other number goes to openCommandWindow, which does nothing for an id without a
            // window.
            openCommandWindow(n, this);
            break;
        }
    } catch (const DbError& e) {
        qCWarning(lcShell) << "command" << n << "failed:" << e.text();
        msgBox(this, databaseErrorText(e), MsgIcon::Critical, QStringLiteral("Error"));
    } catch (const std::exception& e) {
        qCWarning(lcShell) << "command" << n << "failed:" << e.what();
        msgBox(this, QString::fromLocal8Bit(e.what()), MsgIcon::Critical, QStringLiteral("Error"));
    }
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    // The timers stop before the database closes. The close is always accepted, and unloaded is
    // emitted only after the database is closed.
    clockTimer->stop();
    runningTextTimer->stop();
    closeDbConnection();
    e->accept();
    emit unloaded();
}

} // namespace lumadex
