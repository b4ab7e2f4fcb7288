// The main window as its load leaves it: title, ribbon, status bar, wallpaper,
// and its shut-down.

#include "layout/LayoutSchema.h"
#include "platform/ui/Ribbon.h"
#include "shell/About.h"
#include "shell/Commands.h"
#include "shell/KeyFieldCaption.h"
#include "shell/MainWindow.h"
#include "shell/Restore.h"
#include "shell/StudentRecords.h"
#include "platform/ui/FormTable.h"
#include "tests/shell/MainWindowSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QKeyEvent>
#include <QTest>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

using namespace lumadex;
using namespace lumadex::test;

namespace {

// Fixed at an afternoon time, so the time panel must turn hour 15 into 03 PM.
class FixedClock : public Clock {
public:
    QDateTime at{QDate(2025, 3, 4), QTime(15, 6, 7)};
    QDateTime now() const override { return at; }
};

// Lock keys whose states the test sets; counts the reads.
class FakeLockKeys : public LockKeys {
public:
    LockKeyStates states;
    int reads = 0;
    // Returns the states the test last set and counts each call in reads.
    LockKeyStates read() override
    {
        ++reads;
        return states;
    }
};

// Makes the folder first, since QImage::save does not create it; the ASSERT ends only this helper,
// so callers go on after a failed save.
void writeJpeg(const QString& path, const QSize& size, const QColor& colour)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(img.save(path, "JPEG"));
}

} // namespace

TEST(MainWindowTest, TitleRibbonTabsCategoriesAndButtonsInOrder)
{
    OpenShellDatabase db;
    MainWindow w;
    EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("Lumadex "))) << w.windowTitle().toStdString();
    EXPECT_TRUE(w.windowTitle().contains(productVersion()));

    Ribbon* r = w.ribbon;
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->theme(), 1);
    EXPECT_FALSE(r->buttonCenter());
    EXPECT_EQ(r->imageCount(), 34);
    // The height is given in twips and converted to pixels, as the panel widths are.
    EXPECT_EQ(r->height(), twipsToPixels(1740));

    ASSERT_EQ(r->tabCount(), 3);
    // The third tab's caption starts with a blank, and the test expects it kept.
    const char* tabs[][2] = {{"1", "Menu Utama"}, {"2", "PRINT"}, {"3", " Set Kartu"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r->tabId(i), QString::fromUtf8(tabs[i][0]));
        EXPECT_EQ(r->tabCaption(i), QString::fromUtf8(tabs[i][1]));
    }
    ASSERT_EQ(r->catCount(), 3);
    // Only the Setting category carries a dialog button.
    const struct { const char* id; const char* tab; const char* caption; bool dlg; } cats[] = {
        {"1", "1", "Main Menu", false}, {"2", "2", "Cetak", false}, {"3", "3", "Setting", true}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r->catId(i), QString::fromUtf8(cats[i].id));
        EXPECT_EQ(r->catTab(i), QString::fromUtf8(cats[i].tab));
        EXPECT_EQ(r->catCaption(i), QString::fromUtf8(cats[i].caption));
        EXPECT_EQ(r->catDlgButton(i), cats[i].dlg);
    }

    const QString byKey = QStringLiteral("By ") + keyFieldCaption();
    // Buttons are listed in ribbon order, not by id. Button 11 takes its caption from the key
    // field caption and has no tip of its own, since its tooltip follows the caption.
    const struct { const char* id; const char* cat; QString caption; int pic; const char* tip; } buttons[] = {
        {"0", "1", QStringLiteral("Import Excel"), 27, "untuk Input database"},
        {"13", "1", QStringLiteral("Import Photo"), 34, "untuk Input photo"},
        {"1", "1", QStringLiteral("Input Data"), 20, "Input Data"},
        {"15", "1", QStringLiteral("Data Anggota"), 19, "Data Anggota"},
        {"3", "1", QStringLiteral("Back Up"), 7, "Back Up"},
        {"4", "1", QStringLiteral("Restore"), 8, "Restore"},
        {"5", "1", QStringLiteral("Reset"), 6, "Reset"},
        {"17", "1", QStringLiteral("Wallpaper"), 32, "Wallpaper"},
        {"6", "3", QStringLiteral("Setting"), 28, "Setting"},
        {"8", "1", QStringLiteral("About"), 31, "About"},
        {"10", "2", QStringLiteral("All"), 33, "All"},
        {"11", "2", byKey, 33, nullptr},
        {"12", "2", QStringLiteral("By Filter"), 33, "By Filter"},
        {"14", "2", QStringLiteral("Print Custome"), 33, "Print Custome"},
    };
    ASSERT_EQ(r->buttonCount(), 14);
    for (int i = 0; i < 14; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r->buttonId(i), QString::fromUtf8(buttons[i].id));
        EXPECT_EQ(r->buttonCat(i), QString::fromUtf8(buttons[i].cat));
        EXPECT_EQ(r->buttonCaption(i), buttons[i].caption);
        EXPECT_EQ(r->buttonPicture(i), buttons[i].pic);
        EXPECT_FALSE(r->buttonMore(i));
        // A null tip stands for the byKey text, which button 11 also uses as its tooltip.
        EXPECT_EQ(r->buttonToolTip(i), buttons[i].tip ? QString::fromUtf8(buttons[i].tip) : byKey);
    }
    // The first tab is shown: the eight main-menu buttons plus About.
    int shown = 0;
    // A button on a tab not shown gets an empty rectangle; the nine buttons of category 1 are the
    // ones on the first tab.
    for (int i = 0; i < 14; ++i)
        shown += !r->buttonRect(i).isEmpty();
    EXPECT_EQ(shown, 9);
}

TEST(MainWindowTest, KeyFieldButtonTakesTheStoredCaptionOrTheDesignText)
{
    OpenShellDatabase db;
    // No caption table: the caption box keeps its design text.
    EXPECT_EQ(keyFieldCaption(), QStringLiteral("Text3"));
    {
        // This window is destroyed at the block's end, before the caption table exists.
        MainWindow w;
        EXPECT_EQ(w.ribbon->buttonCaption(11), QStringLiteral("By Text3"));
    }
    // The caption table gets thirty text columns, Label1 to Label30; the key field caption is read
    // from Label5.
    QStringList cols;
    for (int i = 1; i <= 30; ++i)
        cols << QString(QStringLiteral("Label%1 TEXT")).arg(i);
    dbConnection().execute(QStringLiteral("create table templete (") + cols.join(QStringLiteral(", "))
                           + QStringLiteral(")"));
    dbConnection().execute(QStringLiteral("insert into templete (Label5) values (?)"), {QStringLiteral("No. Induk")});
    discardSharedLayout(); // the next start loads the stored caption
    MainWindow w;
    EXPECT_EQ(w.ribbon->buttonCaption(11), QStringLiteral("By No. Induk"));
}

// The caption table held by another program past the wait when the window
// loads: the button shows no design name, and the operator is told why.
TEST(MainWindowTest, AKeyFieldCaptionThatCannotBeReadIsToldAndNoDesignNameShows)
{
    OpenShellDatabase db;
    createLayoutTables(dbConnection());
    seedLayoutTables(dbConnection());
    dbConnection().execute(QStringLiteral("update templete set Label5 = ?"), {QStringLiteral("No. Induk")});
    // Another program's lock is waited for a moment only.
    setDbConnection(Connection::open(databasePath(), databasePassword(), 50));
    // The layout is dropped so the window builds it anew through the short-wait connection.
    discardSharedLayout();
    ScriptedPrompts prompts;
    auto otherProgram = Connection::open(databasePath(), databasePassword());
    // An exclusive transaction on a second connection keeps the main connection from reading until
    // the rollback below.
    otherProgram->execute(QStringLiteral("BEGIN EXCLUSIVE"));
    {
        MainWindow w;
        // The unreadable caption leaves only the By prefix, and exactly one message tells of the
        // locked database.
        EXPECT_EQ(w.ribbon->buttonCaption(11), QStringLiteral("By "));
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].text, fieldCaptionsUnreadText(databaseFaultText(DbFault::Locked)));
        EXPECT_EQ(prompts.messages[0].title, QStringLiteral("Error Load"));
    }
    // Ending the other transaction and closing its connection frees the file, so a fresh layout
    // reads No. Induk without any message.
    otherProgram->rollback();
    otherProgram.reset();
    prompts.messages.clear();
    discardSharedLayout();
    MainWindow w;
    EXPECT_EQ(w.ribbon->buttonCaption(11), QStringLiteral("By No. Induk"));
    EXPECT_TRUE(prompts.messages.empty());
}

// A restore that puts in place a database with another key field caption:
// the print-one-student button shows the restored caption at once, or, when
// the restored caption cannot be read, no design name, and says why.
TEST(MainWindowTest, ARestoreReadsTheKeyFieldCaptionAgain)
{
    const struct {
        const char* name;
        bool lockedWhenRead; // another program holds the restored file as the caption is read
        QString button;
        QStringList messages;
    } cases[] = {
        {"restored caption", false, QStringLiteral("By No. Induk"), {QStringLiteral("Restore Complete")}},
        {"restored caption not readable", true, QStringLiteral("By "),
         {fieldCaptionsUnreadText(databaseFaultText(DbFault::Locked)), QStringLiteral("Restore Complete")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts over with its own folder and database, since OpenShellDatabase is made
        // inside the loop.
        OpenShellDatabase db;
        createLayoutTables(dbConnection());
        seedLayoutTables(dbConnection());
        dbConnection().execute(QStringLiteral("update templete set Label5 = ?"), {QStringLiteral("No. Induk")});
        QTemporaryDir elsewhere;
        const QString backup = elsewhere.filePath(QStringLiteral("base.mdb"));
        // The backup is taken while Label5 holds No. Induk, and the live database is then changed
        // to NIS, so a working restore shows as the caption changing back.
        dbConnection().backupTo(backup);
        dbConnection().execute(QStringLiteral("update templete set Label5 = ?"), {QStringLiteral("NIS")});
        // Another program's lock is waited for a moment only.
        setDbConnection(Connection::open(databasePath(), databasePassword(), 50));
        discardSharedLayout();

        // otherProgram is only set when the restore signal fires in the locked case.
        std::unique_ptr<Connection> otherProgram;
        QMetaObject::Connection locker;
        if (c.lockedWhenRead) {
            // Runs before the main window hears of the restore.
            locker = QObject::connect(&restoreNotice(), &RestoreNotice::databaseRestored, [&] {
                // Taking the exclusive lock at that moment makes the window's reread of the
                // restored file fail.
                otherProgram = Connection::open(databasePath(), databasePassword());
                otherProgram->execute(QStringLiteral("BEGIN EXCLUSIVE"));
            });
        }
        ScriptedPrompts prompts;
        MainWindow w;
        EXPECT_EQ(w.ribbon->buttonCaption(11), QStringLiteral("By NIS"));
        RestoreWindow restore(&w);
        restore.show();
        form::find<QLineEdit>(&restore, restorewindow::Text1)->setText(backup);
        // Clicking cmdrestore restores from the path in Text1, and through restoreNotice the
        // window rereads the caption before the click returns.
        QTest::mouseClick(form::find<QPushButton>(&restore, restorewindow::cmdrestore), Qt::LeftButton);
        // Ends the locking slot; when nothing was connected, locker is unset and disconnect does
        // nothing.
        QObject::disconnect(locker);
        if (otherProgram)
            otherProgram->rollback();

        EXPECT_EQ(w.ribbon->buttonCaption(11), c.button);
        EXPECT_EQ(w.ribbon->buttonToolTip(11), c.button);
        QStringList shown;
        for (const auto& m : prompts.messages)
            shown << m.text;
        // In the locked case the read failure is told before Restore Complete.
        EXPECT_EQ(shown, c.messages);
        if (c.lockedWhenRead) {
            EXPECT_EQ(prompts.messages.front().title, QStringLiteral("Error Load"));
        }
    }
}

TEST(MainWindowTest, StatusBarPanels)
{
    OpenShellDatabase db;
    FixedClock clock;
    MainWindow w(clock);
    // Panels are numbered from 1 and there are five; panel(6) gives null.
    ASSERT_NE(w.panel(5), nullptr);
    EXPECT_EQ(w.panel(6), nullptr);
    // Design texts until the first tick of the clock.
    EXPECT_EQ(w.panelText(1), QStringLiteral("Tanggal hari ini"));
    EXPECT_EQ(w.panelText(2), QStringLiteral("Waktu Sekarang"));
    EXPECT_EQ(w.panelText(3), QStringLiteral("CAPS"));
    EXPECT_EQ(w.panelText(4), QStringLiteral("NUM"));
    EXPECT_EQ(w.panelText(5), QStringLiteral(""));
    // Widths in twips, converted by twipsToPixels; the running text panel is the widest and right
    // aligned.
    const int widths[] = {3000, 2500, 1440, 1440, 8300};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(w.panel(i + 1)->width(), twipsToPixels(widths[i])) << i + 1;
    EXPECT_TRUE(w.panel(5)->alignment() & Qt::AlignRight);

    // The clock ticks every 100 ms and the running text every 200 ms; the test calls the ticks
    // directly instead of waiting on the timers.
    EXPECT_EQ(w.clockTimer->interval(), 100);
    EXPECT_TRUE(w.clockTimer->isActive());
    EXPECT_EQ(w.runningTextTimer->interval(), 200);
    EXPECT_TRUE(w.runningTextTimer->isActive());

    w.clockTick();
    EXPECT_EQ(w.panelText(1), statusDateText(QDate(2025, 3, 4)));
    // 04 shows the day zero padded; the month name is left to the locale.
    EXPECT_TRUE(w.panelText(1).startsWith(QStringLiteral("Tanggal: 04 ")));
    EXPECT_EQ(w.panelText(2), QStringLiteral(" 03:06:07 PM "));

    // No running tick has run yet; each one adds one to the counter and shows one more character.
    EXPECT_EQ(w.runningCounter(), 0);
    w.runningTextTick();
    EXPECT_EQ(w.panelText(5), runningSentence(2025).left(1));
    w.runningTextTick();
    EXPECT_EQ(w.panelText(5), runningSentence(2025).left(2));
    EXPECT_EQ(w.runningCounter(), 2);
}

TEST(MainWindowTest, LockKeyPanelsAreGreyWhileTheLockIsOff)
{
    OpenShellDatabase db;
    FixedClock clock;
    FakeLockKeys keys;
    MainWindow w(clock, keys);
    // Unknown keeps both panels enabled as designed; a lock that is Off greys its panel, and one
    // that is On keeps it normal.
    const struct { LockState caps, num; bool capsNormal, numNormal; } cases[] = {
        {LockState::Unknown, LockState::Unknown, true, true}, // no keyboard to ask: the design texts
        {LockState::On, LockState::Off, true, false},
        {LockState::Off, LockState::On, false, true},
        {LockState::Off, LockState::Off, false, false},
        {LockState::On, LockState::On, true, true},
    };
    for (const auto& c : cases) {
        keys.states = {c.caps, c.num};
        w.clockTick(); // the clock timer's tick reads them
        EXPECT_EQ(w.panel(3)->isEnabled(), c.capsNormal) << int(c.caps);
        EXPECT_EQ(w.panel(4)->isEnabled(), c.numNormal) << int(c.num);
        // Only the enabled state changes; the panel texts stay CAPS and NUM.
        EXPECT_EQ(w.panelText(3), QStringLiteral("CAPS"));
        EXPECT_EQ(w.panelText(4), QStringLiteral("NUM"));
    }
    // Greyed: drawn in another colour than the text of a lock that is on.
    keys.states = {LockState::Off, LockState::On};
    w.clockTick();
    // The window gets a real size so grab() draws the panels with their text.
    w.resize(1280, 800);
    const QImage caps = w.panel(3)->grab().toImage(), num = w.panel(4)->grab().toImage();
    // darkest finds the lowest grey level in an image; the greyed CAPS text must be more than 40
    // levels lighter than the NUM text.
    auto darkest = [](const QImage& img) {
        int best = 255;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width() - 4; ++x) // the border at the right is left out
                best = qMin(best, qGray(img.pixel(x, y)));
        return best;
    };
    EXPECT_GT(darkest(caps), darkest(num) + 40);
}

TEST(MainWindowTest, LockKeysAreReadOnKeysAndWhenTheWindowGainsFocus)
{
    OpenShellDatabase db;
    FixedClock clock;
    FakeLockKeys keys;
    MainWindow w(clock, keys);
    // With both timers stopped, only the key event and the activation below can read the lock
    // keys.
    w.clockTimer->stop();
    w.runningTextTimer->stop();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    // A key pressed in the window, as Caps Lock is.
    keys.states = {LockState::On, LockState::Off};
    QKeyEvent press(QEvent::KeyPress, Qt::Key_CapsLock, Qt::NoModifier);
    // Sent to the native window, so it arrives as a real key press does.
    QCoreApplication::sendEvent(w.windowHandle(), &press);
    EXPECT_TRUE(w.panel(3)->isEnabled());
    EXPECT_FALSE(w.panel(4)->isEnabled());

    // Changed in another program; read again when the window is active again.
    keys.states = {LockState::Off, LockState::On};
    QEvent activation(QEvent::ActivationChange);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // ActivationChange is sent once the window is active, and the panels then show the changed
    // states.
    QCoreApplication::sendEvent(&w, &activation);
    EXPECT_FALSE(w.panel(3)->isEnabled());
    EXPECT_TRUE(w.panel(4)->isEnabled());
}

TEST(MainWindowTest, WallpaperIsStretchedToTheClientArea)
{
    OpenShellDatabase db;
    // A 40 x 30 red picture at wallpaperPath is loaded when the window is built.
    writeJpeg(wallpaperPath(), QSize(40, 30), QColor(200, 30, 30));
    MainWindow w;
    ASSERT_FALSE(w.client->picture().isNull());
    w.client->resize(300, 200);
    // The stretched picture follows each resize of the client area, whatever the ratio of the
    // original.
    EXPECT_EQ(w.client->stretched().deviceIndependentSize().toSize(), QSize(300, 200));
    w.client->resize(500, 120);
    EXPECT_EQ(w.client->stretched().deviceIndependentSize().toSize(), QSize(500, 120));
    const QImage shot = w.client->grab().toImage();
    const QColor mid = shot.pixelColor(shot.width() / 2, shot.height() / 2);
    // Loose bounds on the middle pixel allow for JPEG compression of the red.
    EXPECT_GT(mid.red(), 150);
    EXPECT_LT(mid.green(), 80);
}

// A 1-bit picture shrunk to less than half keeps its colour: Qt would scale
// it in its own format, dithered to black and white.
TEST(MainWindowTest, AWallpaperOfOneBitIsStretchedInItsColour)
{
    QImage picture(1200, 800, QImage::Format_Mono);
    // Both table entries are reds and every pixel uses index 0, so the exact colour (220, 0, 0)
    // must come out at the centre; 1200 x 800 to 300 x 200 is a quarter.
    picture.setColorTable({qRgb(220, 0, 0), qRgb(200, 0, 0)});
    picture.fill(0);
    WallpaperArea area;
    area.setPicture(picture);
    area.resize(300, 200);
    const QImage shown = area.stretched().toImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.pixelColor(150, 100), QColor(220, 0, 0));
}

TEST(MainWindowTest, MissingOrBrokenWallpaperLeavesAPlainArea)
{
    for (bool broken : {false, true}) {
        OpenShellDatabase db;
        // The broken case writes text that is no image under images/latar.jpg; either way the
        // picture stays null.
        if (broken)
            db.folder.write(QStringLiteral("images/latar.jpg"), "this is no picture");
        MainWindow w;
        EXPECT_TRUE(w.client->picture().isNull());
        w.client->resize(200, 100);
        const QImage shot = w.client->grab().toImage();
        // Opposite corners are alike, so the area is painted in one plain colour.
        EXPECT_EQ(shot.pixelColor(5, 5), shot.pixelColor(190, 90));
    }
}

TEST(MainWindowTest, ClosingClosesTheDatabaseAndEndsTheProgram)
{
    OpenShellDatabase db;
    MainWindow w;
    QSignalSpy unloaded(&w, &MainWindow::unloaded);
    w.show();
    ASSERT_TRUE(hasDbConnection());
    // close() accepts, the shared connection is gone, unloaded fires once and the clock timer is
    // stopped.
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(hasDbConnection());
    EXPECT_EQ(unloaded.count(), 1);
    EXPECT_FALSE(w.clockTimer->isActive());
}

TEST(MainWindowTest, AboutBoxShowsProductAndClosesWithOk)
{
    OpenShellDatabase db;
    MainWindow w;
    // Polls every 5 ms for a modal widget, notes its title, runs onOpen, then rejects or closes
    // whatever is still shown.
    ModalCloser closer;
    QString label;
    bool okPressed = false;
    closer.onOpen = [&](QWidget* box) {
        auto* about = qobject_cast<AboutBox*>(box);
        // An ASSERT failing here returns from this lambda only; the closer still closes the box.
        ASSERT_NE(about, nullptr);
        label = form::find<QLabel>(about, aboutbox::Label1)->text();
        EXPECT_EQ(form::find<QPushButton>(about, aboutbox::Command1)->text(), QStringLiteral("Ok"));
        EXPECT_EQ(about->minimumSize(), about->maximumSize()) << "fixed size";
        form::find<QPushButton>(about, aboutbox::Command1)->click();
        // Ok must hide the box itself, before the closer would.
        okPressed = !about->isVisible();
    };
    // 8 is the About button's id; the box runs modally, and the closer's timer fires inside its
    // event loop.
    w.runCommand(QStringLiteral("8"));
    EXPECT_EQ(closer.titles, QStringList{QStringLiteral("About")});
    EXPECT_TRUE(label.startsWith(QStringLiteral("Lumadex")));
    EXPECT_TRUE(label.contains(productVersion()));
    EXPECT_TRUE(okPressed);
}
