/*
 * Tests form::build, which turns a window description and a table of control rows into Qt widgets,
 * placing each control at its twips rectangle converted to pixels and setting its name, caption,
 * font and flags. Rows that name a frame are made inside it, and only Custom rows are made through
 * the caller's factory. form::find then looks a control up by name and by widget type. The later
 * tests cover behaviour set up along with the widgets: wrapped button captions, centring a window
 * on its first showing, Escape through a Cancel button, drop-down placement, Enter and access
 * keys.
 */
#include "platform/ui/FormTable.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace lumadex;

namespace {

// Window name, title, size in twips and font.
const form::Window kWindow = {"frmSample", "Contoh", 4800, 3600, {"Tahoma", 9}};
// Each row gives name, kind, caption, left, top, width, height, then an optional font, flags and
// containing frame. Combo1 and Cmdok name Frame1, so their coordinates are relative to that frame;
// only Area1 is Custom.
const form::Control kControls[] = {
    {"Label1", form::Kind::Label, "Nama", 120, 240, 1215, 255, {}, form::AlignRight},
    {"Text1", form::Kind::TextBox, "", 1440, 240, 2000, 375, {"Trebuchet MS", 8.25}},
    {"Frame1", form::Kind::Frame, "Pilihan", 120, 720, 4000, 1500},
    {"Combo1", form::Kind::DropDownList, "", 240, 360, 1695, 360, {}, form::NoFlags, "Frame1"},
    {"Cmdok", form::Kind::Button, "&OK", 240, 840, 975, 375, {"Tahoma", 9, true}, form::Disabled, "Frame1"},
    {"Hidden1", form::Kind::TextBox, "", 0, 0, 900, 375, {}, form::Hidden},
    {"Area1", form::Kind::Custom, "", 120, 2400, 1440, 720},
};

// Converts a twips rectangle in the same way build does, so geometry can be compared exactly.
QRect px(int l, int t, int w, int h)
{
    return twipsToPixels(QRect(l, t, w, h));
}

} // namespace

TEST(FormTable, ControlsStandAtTheirTwipsPlacesWithNamesFontsAndFlags)
{
    QWidget w;
    QStringList made;
    // The factory is called only for Custom rows, as the check that made holds only "Area1" shows.
    form::build(&w, kWindow, kControls, [&](const form::Control& c, QWidget* parent) -> QWidget* {
        made << QString::fromUtf8(c.name);
        return new QWidget(parent);
    });

    EXPECT_EQ(w.objectName(), QStringLiteral("frmSample"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Contoh"));
    EXPECT_EQ(w.size(), QSize(twipsToPixels(4800), twipsToPixels(3600)));
    EXPECT_TRUE(w.font().families().contains(QStringLiteral("Liberation Sans")));

    auto* label = form::find<QLabel>(&w, "Label1");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Nama"));
    EXPECT_EQ(label->geometry(), px(120, 240, 1215, 255));
    EXPECT_TRUE(label->alignment() & Qt::AlignRight);

    auto* text = form::find<QLineEdit>(&w, "Text1");
    ASSERT_NE(text, nullptr);
    EXPECT_DOUBLE_EQ(text->font().pointSizeF(), 8.25);

    // Controls in a frame stand relative to it.
    auto* frame = form::find<QGroupBox>(&w, "Frame1");
    auto* combo = form::find<QComboBox>(&w, "Combo1");
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->parentWidget(), frame);
    EXPECT_EQ(combo->geometry(), px(240, 360, 1695, 360));
    // A DropDownList row gives a combo box that cannot be typed into.
    EXPECT_FALSE(combo->isEditable());

    auto* ok = form::find<QPushButton>(&w, "Cmdok");
    ASSERT_NE(ok, nullptr);
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_TRUE(ok->font().bold());
    EXPECT_EQ(ok->text(), QStringLiteral("&OK"));

    // Visibility only means something once the window is shown; the Hidden flag keeps Hidden1
    // hidden after that.
    w.show();
    EXPECT_FALSE(form::find<QLineEdit>(&w, "Hidden1")->isVisible());
    EXPECT_EQ(made, QStringList{QStringLiteral("Area1")});
    ASSERT_NE(form::find<QWidget>(&w, "Area1"), nullptr);
    EXPECT_EQ(form::find<QWidget>(&w, "Area1")->geometry(), px(120, 2400, 1440, 720));

    // A name of another type is not found as that type.
    EXPECT_EQ(form::find<QPushButton>(&w, "Label1"), nullptr);
}

TEST(FormTable, AWrappingButtonBreaksItsCaptionAtBlanksIntoTheLinesItsWidthHolds)
{
    // The first caption is too long for its 1815-twip width, so it must break; "Tutup" fits and
    // stays one line; Command9 has no WordWrap flag and keeps its caption whole.
    const form::Control controls[] = {
        {"Command8", form::Kind::Button, "Tambahkan Ke Daftar sudah Cetak", 0, 0, 1815, 495, {}, form::WordWrap},
        {"Command5", form::Kind::Button, "Tutup", 0, 600, 1575, 495, {}, form::WordWrap},
        {"Command9", form::Kind::Button, "Lihat Data sudah Cetak", 0, 1200, 1575, 495},
    };
    QWidget w;
    form::build(&w, kWindow, controls);
    auto* wrapped = form::find<QPushButton>(&w, "Command8");
    const QStringList lines = wrapped->text().split(QLatin1Char('\n'));
    EXPECT_GE(lines.size(), 2);
    // Breaks only replace blanks, so joining with spaces gives the caption back unchanged.
    EXPECT_EQ(lines.join(QLatin1Char(' ')), QStringLiteral("Tambahkan Ke Daftar sudah Cetak"));
    for (const QString& line : lines)
        EXPECT_LE(wrapped->fontMetrics().horizontalAdvance(line), wrapped->width()) << qPrintable(line);
    EXPECT_EQ(form::find<QPushButton>(&w, "Command5")->text(), QStringLiteral("Tutup"));
    EXPECT_EQ(form::find<QPushButton>(&w, "Command9")->text(), QStringLiteral("Lihat Data sudah Cetak"));
}

TEST(FormTable, TwipsAndPixelsConvertAtTheScreenResolution)
{
    const int fifteenth = twipsToPixels(1440);
    EXPECT_GT(fifteenth, 0);
    // 1440 twips converts to pixels and back to exactly 1440, and zero stays zero.
    EXPECT_EQ(pixelsToTwips(twipsToPixels(1440)), 1440);
    EXPECT_EQ(twipsToPixels(0), 0);
}

TEST(FormTable, AWindowSizedByItsLayoutOpensCentredOnceAndKeepsAPlaceMovedTo)
{
    QDialog window;
    auto* layout = new QVBoxLayout(&window);
    auto* body = new QWidget(&window);
    body->setFixedSize(300, 200);
    layout->addWidget(body);
    // The layout fixes the window's size, so that size is only known once the window is shown.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    form::centreWhenFirstShown(&window);

    window.show();
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_EQ(window.pos(), centre - QPoint(window.width() / 2, window.height() / 2))
        << "centred with the size its layout gives";
    // Wider than the body alone, because of the layout's margins, so the centring used the size
    // the layout gave.
    EXPECT_GT(window.width(), 300);

    window.hide();
    window.move(10, 20);
    window.show();
    // Centring happens only on the first showing; after a move the window keeps its place when
    // shown again.
    EXPECT_EQ(window.pos(), QPoint(10, 20)) << "a second showing keeps the place";
}

TEST(FormTable, EscapeClosesAWindowOnlyThroughItsCancelButton)
{
    const form::Control plain[] = {
        {"Text1", form::Kind::TextBox, "", 120, 120, 2000, 375},
        {"Command1", form::Kind::Button, "Tutup", 120, 720, 1215, 495},
    };
    const form::Control withCancel[] = {
        {"Text1", form::Kind::TextBox, "", 120, 120, 2000, 375},
        {"Command1", form::Kind::Button, "Cancel", 120, 720, 1215, 495, {}, form::Cancel},
    };
    // The table without a Cancel flag must ignore Escape; with the flag, Escape presses the button
    // only while it is enabled.
    const struct {
        const form::Control* controls;
        bool cancelEnabled;
        bool closes;
    } cases[] = {
        {plain, true, false},       // no control answers Escape: the window and its input stay
        {withCancel, true, true},   // Escape presses "Cancel"
        {withCancel, false, false}, // a disabled "Cancel" is not pressed
    };
    for (const auto& c : cases) {
        QDialog d;
        // Here the controls are a pointer, so the row count is given.
        form::build(&d, kWindow, c.controls, 2);
        auto* button = form::find<QPushButton>(&d, "Command1");
        // A press is seen as the dialog hiding.
        QObject::connect(button, &QPushButton::clicked, &d, &QDialog::reject);
        button->setEnabled(c.cancelEnabled);
        d.show();
        auto* text = form::find<QLineEdit>(&d, "Text1");
        text->setFocus();
        QTest::keyClicks(text, QStringLiteral("Siswa Baru"));
        QTest::keyClick(text, Qt::Key_Escape);
        EXPECT_EQ(d.isVisible(), !c.closes) << button->text().toStdString() << c.cancelEnabled;
        // Escape never clears the box's text, whether the window closes or not.
        EXPECT_EQ(text->text(), QStringLiteral("Siswa Baru"));
        // Escape sent to the dialog itself must also close it only through the Cancel button.
        QTest::keyClick(&d, Qt::Key_Escape); // reaching the window itself, not through a control
        EXPECT_EQ(d.isVisible(), !c.closes);
    }
}

TEST(FormTable, ADropDownListOpensBelowItsBoxOrAboveAtTheScreensEdge)
{
    const form::Control controls[] = {
        {"Combo1", form::Kind::DropDownList, "", 120, 120, 1695, 360},
    };
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (bool atBottom : {false, true}) {
        QWidget w;
        form::build(&w, {"frmSample", "Contoh", 2400, 900}, controls);
        auto* combo = form::find<QComboBox>(&w, "Combo1");
        for (int i = 1; i <= 8; ++i)
            combo->addItem(QStringLiteral("Kelas %1").arg(i));
        // With entry 5 current, a popup placed to line that entry up with the box would cover the
        // box; the checks require the whole popup below the box, or above it at the screen's
        // bottom edge.
        combo->setCurrentIndex(5); // the current entry is in the middle of the list
        // Either 40 pixels in from the top of the usable screen or flush with its bottom edge.
        w.move(screen.left() + 40, atBottom ? screen.bottom() - w.height() : screen.top() + 40);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        combo->showPopup();
        QWidget* popup = combo->view()->window();
        ASSERT_TRUE(popup->isVisible());
        const QRect box(combo->mapToGlobal(QPoint(0, 0)), combo->size());
        if (atBottom)
            EXPECT_LE(popup->geometry().bottom(), box.top()) << "the popup stands over its box";
        else
            EXPECT_GE(popup->geometry().top(), box.bottom()) << "the popup stands over its box";
        combo->hidePopup();
    }
}

// Enter on a focused button presses it, and a button pressed by its access
// key takes the focus, in a window built from a table and in one laid out by
// hand whose buttons are made after its keys are set up.
TEST(FormTable, EnterPressesTheFocusedButtonAndAnAccessKeyGivesItsButtonTheFocus)
{
    const form::Control controls[] = {
        {"Text1", form::Kind::TextBox, "", 120, 120, 2000, 375},
        {"Cmdok", form::Kind::Button, "OK", 120, 720, 1215, 495, {}, form::Default},
        {"Cmdhapus", form::Kind::Button, "&Hapus", 1440, 720, 1215, 495},
    };
    const auto byTable = [&](QDialog& d) { form::build(&d, kWindow, controls); };
    // answerKeys is called before any button exists, so it must also serve buttons made
    // afterwards; autoDefault is off and only OK is the default.
    const auto byHand = [](QDialog& d) {
        form::answerKeys(&d);
        auto* layout = new QVBoxLayout(&d);
        auto* text = new QLineEdit(&d);
        text->setObjectName(QStringLiteral("Text1"));
        auto* ok = new QPushButton(QStringLiteral("OK"), &d);
        ok->setObjectName(QStringLiteral("Cmdok"));
        ok->setAutoDefault(false);
        ok->setDefault(true);
        auto* hapus = new QPushButton(QStringLiteral("&Hapus"), &d);
        hapus->setObjectName(QStringLiteral("Cmdhapus"));
        hapus->setAutoDefault(false);
        for (QWidget* w : {static_cast<QWidget*>(text), static_cast<QWidget*>(ok), static_cast<QWidget*>(hapus)})
            layout->addWidget(w);
    };
    const struct {
        const char* name;
        std::function<void(QDialog&)> make;
    } windows[] = {{"by table", byTable}, {"by hand", byHand}};
    for (const auto& w : windows) {
        QDialog d;
        w.make(d);
        auto* text = form::find<QLineEdit>(&d, "Text1");
        auto* ok = form::find<QPushButton>(&d, "Cmdok");
        auto* hapus = form::find<QPushButton>(&d, "Cmdhapus");
        QStringList pressed;
        QObject::connect(ok, &QPushButton::clicked, [&] { pressed << QStringLiteral("OK"); });
        QObject::connect(hapus, &QPushButton::clicked, [&] { pressed << QStringLiteral("Hapus"); });
        d.show();
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d)) << w.name;

        hapus->setFocus();
        // Both Return and Enter press the focused button, once each, rather than the default OK.
        QTest::keyClick(hapus, Qt::Key_Return);
        QTest::keyClick(hapus, Qt::Key_Enter);
        EXPECT_EQ(pressed, (QStringList{QStringLiteral("Hapus"), QStringLiteral("Hapus")})) << w.name;
        pressed.clear();
        // In a box Enter is the window's: its default button.
        text->setFocus();
        // From the text box, Return goes to the window's default button.
        QTest::keyClick(text, Qt::Key_Return);
        EXPECT_EQ(pressed, QStringList{QStringLiteral("OK")}) << w.name;
        pressed.clear();
        // The access key presses the button at once and gives it the focus,
        // as a click does.
        QTest::keyClick(text, Qt::Key_H, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), hapus) << w.name;
        EXPECT_EQ(pressed, QStringList{QStringLiteral("Hapus")}) << w.name;
        EXPECT_TRUE(d.isVisible()) << w.name;
    }
}
