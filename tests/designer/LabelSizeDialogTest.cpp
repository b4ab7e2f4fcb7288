/*
 * Tests the size dialogs opened for a card's text labels: a fixed table of 22 dialogs, their texts
 * and control placement, and how their alignment options and scroll bars change the label in a
 * CardLayout. The options and bars write straight into the layout given to the dialog and emit
 * labelChanged, so each test checks the layout right after acting on a control. Tests that need
 * the modal path queue their actions with whenOpen before calling openLabelSizeDialog, because
 * that call blocks until the dialog closes. Each test or case builds its own CardLayout, so no
 * state carries between them.
 */
#include "designer/LabelSizeDialog.h"

#include "layout/LabelNumbering.h"
#include "layout/LayoutWriters.h"
#include "platform/IniFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

using namespace lumadex;

namespace {

// Finds a child QLabel by its object name; a missing label yields "<missing>", so the comparison
// fails with a readable value instead of dereferencing null.
QString labelText(const LabelSizeDialog& d, const char* name)
{
    auto* l = d.findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("<missing>");
}

// Runs `act` on the size dialog as soon as it is shown modally.
void whenOpen(std::function<void(LabelSizeDialog&)> act)
{
    // A zero-delay single shot runs only once an event loop spins, here the loop of the modal
    // dialog, so whenOpen must be called before the open call that blocks.
    QTimer::singleShot(0, [act] {
        // If no modal LabelSizeDialog is active, the ASSERT fails and returns from this lambda
        // only, and nothing closes the dialog.
        auto* d = qobject_cast<LabelSizeDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        act(*d);
    });
}

} // namespace

TEST(LabelSizeDialogs, TheTable)
{
    const auto& all = labelSizeDialogs();
    // 22 is the 10 field values plus the 12 back texts that the loops at the end of this test
    // require to have a dialog.
    ASSERT_EQ(all.size(), 22u);
    struct Row {
        const char* name;
        LabelId target;
        int heightMin;
        const char* caption;
        const char* height;
        const char* width;
        const char* button;
    };
    // Only some dialogs have their texts spot-checked here; the placement loop below covers all
    // 22.
    const Row rows[] = {
        {"f90", fieldValue(0), 300, "Size", "Heigth", "Width", "OK"},
        {"f91", fieldValue(1), 300, "size", "Hiegth", "Width", "OK"},
        {"f92", fieldValue(2), 300, "size", "Height", "Width", "OK"},
        {"f94", fieldValue(4), 200, "size", "Height", "Width", "OK"},
        {"f96", fieldValue(6), 200, "size", "Heigth", "Width", "OK"},
        {"f97", fieldValue(7), 200, "size", "Heigth", "Width", "Simpan"},
        {"f99", fieldValue(9), 200, "size", "Heigth", "Width", "Simpan"},
        {"f60", backText(0), 300, "size", "Height", "Width", "Simpan"},
        {"f66", backText(6), 300, "size", "Heigth", "Width", "Simpan"},
        {"f69", backText(9), 300, "size", "Tinggi Label", "Lebar Label", "Simpan"},
        {"f610", backText(10), 300, "size", "Height", "Width", "Simpan"},
        {"f611", backText(11), 300, "size", "Height", "Width", "Simpan"},
    };
    CardLayout layout;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const LabelSizeDialogInfo* s = labelSizeDialogFor(r.target);
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s->name, r.name);
        EXPECT_EQ(s->heightMin, r.heightMin);

        LabelSizeDialog d(layout, r.target);
        EXPECT_EQ(d.objectName(), QString::fromLatin1(r.name));
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8(r.caption));
        EXPECT_EQ(labelText(d, "Label1"), QString::fromUtf8(r.height));
        EXPECT_EQ(labelText(d, "Label2"), QString::fromUtf8(r.width));
        EXPECT_EQ(d.button()->text(), QString::fromUtf8(r.button));
        EXPECT_EQ(d.findChild<QGroupBox*>(QStringLiteral("Frame1"))->title(), QStringLiteral("Aligment"));
        EXPECT_EQ(d.leftOption()->text(), QStringLiteral("Left"));
        EXPECT_EQ(d.centerOption()->text(), QStringLiteral("Center"));
        EXPECT_EQ(d.rightOption()->text(), QStringLiteral("Right"));
    }
    // Every control of every dialog lies inside its client area, none over another.
    for (const LabelSizeDialogInfo& s : all) {
        LabelSizeDialog d(layout, s.target);
        // The table's client size is divided by 15 to give the dialog's size, so a client of 3000
        // by 1500 gives a dialog of 200 by 100.
        EXPECT_EQ(d.size(), QSize(s.client.width() / 15, s.client.height() / 15)) << s.name;
        // A default QRect has a bottom of -1, so the first control only needs a top of at least
        // -1.
        QRect previous;
        for (const char* name : {"Frame1", "Label1", "HScroll1", "Label2", "HScroll2", "Command1"}) {
            auto* w = d.findChild<QWidget*>(QString::fromLatin1(name));
            ASSERT_NE(w, nullptr) << name;
            EXPECT_TRUE(d.rect().contains(w->geometry())) << s.name << " " << name;
            // Controls must come top to bottom in the listed order: each top is no higher than the
            // bottom of the control listed before it.
            EXPECT_GE(w->geometry().top(), previous.bottom()) << s.name << " " << name;
            previous = w->geometry();
        }
    }
    // Every value label and back text has its dialog, nothing else has one.
    for (int i = 0; i < 10; ++i)
        EXPECT_NE(labelSizeDialogFor(fieldValue(i)), nullptr);
    for (int i = 0; i < 12; ++i)
        EXPECT_NE(labelSizeDialogFor(backText(i)), nullptr);
    // Field captions and front texts have no size dialog.
    EXPECT_EQ(labelSizeDialogFor(fieldCaption(0)), nullptr);
    EXPECT_EQ(labelSizeDialogFor(frontText(0)), nullptr);
}

TEST(LabelSizeDialogs, OptionsShowAndSetTheAlignment)
{
    CardLayout layout;
    struct Case { int stored; const char* checked; };
    for (const Case c : {Case{AlignLeft, "Option1"}, Case{AlignCenter, "Option2"}, Case{AlignRight, "Option3"}}) {
        layout.setLabelAlignment(fieldValue(3), c.stored);
        LabelSizeDialog d(layout, fieldValue(3));
        // The stored alignment decides which option opens checked: left is Option1, center
        // Option2, right Option3.
        EXPECT_TRUE(d.findChild<QRadioButton*>(QString::fromLatin1(c.checked))->isChecked()) << c.checked;
    }

    layout.setLabelAlignment(fieldValue(3), AlignLeft);
    const TextLabel before = layout.label(fieldValue(3));
    LabelSizeDialog d(layout, fieldValue(3));
    int changes = 0;
    // Each option click must apply its alignment at once and emit labelChanged with the dialog's
    // own label id.
    QObject::connect(&d, &LabelSizeDialog::labelChanged, [&](LabelId id) {
        EXPECT_EQ(id, fieldValue(3));
        ++changes;
    });
    d.centerOption()->click();
    // Stored values are center 2, right 1 and left 0, so the options' order on screen is not the
    // order of their numbers.
    EXPECT_EQ(layout.label(fieldValue(3)).alignment, 2);
    d.rightOption()->click();
    EXPECT_EQ(layout.label(fieldValue(3)).alignment, 1);
    d.leftOption()->click();
    EXPECT_EQ(layout.label(fieldValue(3)).alignment, 0);
    // Three clicks give three signals, and the label's width and height stay as they were.
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(layout.label(fieldValue(3)).width, before.width);
    EXPECT_EQ(layout.label(fieldValue(3)).height, before.height);
}

// An option applies its alignment whenever it becomes checked, by the
// mouse, the keyboard, an accessibility tool or from code, and the layout's
// save then stores that alignment.
TEST(LabelSizeDialogs, AnOptionCheckedAnyWayAppliesItsAlignment)
{
    test::TempProgramFolder folder;
    const struct {
        const char* route;
        int alignment;
        std::function<void(LabelSizeDialog&)> choose;
    } cases[] = {
        {"the mouse", AlignRight,
         [](LabelSizeDialog& d) { QTest::mouseClick(d.rightOption(), Qt::LeftButton); }},
        {"from code", AlignRight, [](LabelSizeDialog& d) { d.rightOption()->setChecked(true); }},
        {"the accessibility tool's toggle", AlignRight,
         [](LabelSizeDialog& d) {
             QAccessibleInterface* a = QAccessible::queryAccessibleInterface(d.rightOption());
             ASSERT_NE(a, nullptr);
             QAccessibleActionInterface* actions = a->actionInterface();
             ASSERT_NE(actions, nullptr);
             ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
             actions->doAction(QAccessibleActionInterface::toggleAction());
         }},
        {"an arrow key", AlignCenter,
         [](LabelSizeDialog& d) {
             // From the left option, the Right arrow moves to the next option, center, which is
             // why this case expects AlignCenter.
             d.leftOption()->setFocus();
             QTest::keyClick(d.leftOption(), Qt::Key_Right);
         }},
        {"the space bar", AlignRight,
         [](LabelSizeDialog& d) {
             d.rightOption()->setFocus();
             QTest::keyClick(d.rightOption(), Qt::Key_Space);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.route);
        CardLayout layout;
        layout.setLabelAlignment(fieldValue(3), AlignLeft);
        LabelSizeDialog d(layout, fieldValue(3));
        // The dialog is shown and exposed so that mouse, keyboard and accessibility input reach a
        // real window.
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        c.choose(d);
        // Only right and center occur among the cases, so this picks the option that should now be
        // checked.
        const QRadioButton* shown = c.alignment == AlignRight ? d.rightOption() : d.centerOption();
        EXPECT_TRUE(shown->isChecked());
        EXPECT_EQ(layout.label(fieldValue(3)).alignment, c.alignment);
        // The save writes fieldValue(3)'s alignment under the key label3aligment in the card
        // section; it is read back from the ini as a number.
        ASSERT_TRUE(saveLayoutSettings(layout));
        EXPECT_EQ(readIni(QString::fromLatin1(kCardSection), QStringLiteral("label3aligment")),
                  QString::number(c.alignment));
        // The button closes the dialog before the next case builds a fresh layout and dialog.
        d.button()->click();
    }
}

TEST(LabelSizeDialogs, BarsStartUntouchedAndTakeTheirRange)
{
    struct Case {
        LabelId label;
        int firstHeight;
    };
    for (const Case c : {Case{fieldValue(2), 300}, Case{fieldValue(6), 200}, Case{backText(5), 300}}) {
        CardLayout layout;
        // Stored sizes of 1000 and 2000 do not move the bars: both still start at 0.
        layout.setLabelHeight(c.label, 1000);
        layout.setLabelWidth(c.label, 2000);
        LabelSizeDialog d(layout, c.label);
        EXPECT_EQ(d.heightBar()->value(), 0);
        EXPECT_EQ(d.heightBar()->maximum(), 32767);
        EXPECT_EQ(d.widthBar()->value(), 0);

        // From 0, the first step sets the height to the dialog's minimum (300, or 200 for
        // fieldValue(6)) rather than adding 151.
        d.heightBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(layout.label(c.label).height, c.firstHeight);
        EXPECT_EQ(layout.label(c.label).width, 2000); // only the height moved
        EXPECT_EQ(d.heightBar()->singleStep(), 151);
        EXPECT_EQ(d.heightBar()->pageStep(), 601);
        d.heightBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        // A page step then adds 601 to the bar's value, so 300 becomes 901.
        EXPECT_EQ(layout.label(c.label).height, c.firstHeight + 601);

        // While the thumb is held nothing changes; on release the position is clamped to the
        // width's maximum, so 9000 becomes 4700.
        d.widthBar()->setSliderDown(true);
        d.widthBar()->setSliderPosition(9000);
        EXPECT_EQ(layout.label(c.label).width, 2000); // not until released
        d.widthBar()->setSliderDown(false);
        EXPECT_EQ(layout.label(c.label).width, 4700);
        EXPECT_EQ(d.widthBar()->singleStep(), 236);
        EXPECT_EQ(d.widthBar()->pageStep(), 941);
        d.widthBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        // A single step down from 4700 gives 4464.
        EXPECT_EQ(layout.label(c.label).width, 4700 - 236);
    }
}

TEST(LabelSizeDialogs, MarkLastsUntilTheButtonAndNothingIsStored)
{
    test::TempProgramFolder folder;
    CardLayout layout;
    std::vector<std::pair<LabelId, bool>> marks;
    std::vector<LabelId> changed;
    auto setMark = [&](LabelId id, bool on) { marks.emplace_back(id, on); };

    whenOpen([&](LabelSizeDialog& d) {
        // openLabelSizeDialog sets the mark on before the dialog runs, and only clears it once the
        // dialog closes.
        EXPECT_EQ(marks.size(), 1u); // marked before the dialog shows
        d.centerOption()->click();
        d.heightBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(marks.size(), 1u);
        d.button()->click();
    });
    // Returns true for a label that has a size dialog; the last callback receives each change.
    EXPECT_TRUE(openLabelSizeDialog(nullptr, layout, fieldValue(8), setMark,
                                    [&](LabelId id) { changed.push_back(id); }));
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0], std::make_pair(fieldValue(8), true));
    EXPECT_EQ(marks[1], std::make_pair(fieldValue(8), false));
    // The center click and the height step each report one change.
    EXPECT_EQ(changed.size(), 2u);
    EXPECT_EQ(layout.label(fieldValue(8)).alignment, 2);
    // fieldValue(8)'s first height step gives its minimum of 200.
    EXPECT_EQ(layout.label(fieldValue(8)).height, 200);
    // The temporary program folder starts without an ini, and the dialog's changes stay in the
    // layout in memory.
    EXPECT_FALSE(QFileInfo::exists(iniPath())); // the dialogs store nothing

    // A caption has no size dialog, so the call returns false without marking anything.
    EXPECT_FALSE(openLabelSizeDialog(nullptr, layout, fieldCaption(1), setMark));
    EXPECT_EQ(marks.size(), 2u);
}

TEST(LabelSizeDialogs, EscLeavesTheDialogOpenTheCloseBoxActsAsTheButton)
{
    CardLayout layout;
    int unmarked = 0;
    auto setMark = [&](LabelId, bool on) { unmarked += on ? 0 : 1; };

    // No cancel: Esc changes nothing, the button is the way out.
    whenOpen([&](LabelSizeDialog& d) {
        // One width step from 0 sets the width to its minimum of 300.
        d.widthBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        // Esc is sent both to the dialog and to the focused width bar; neither closes it or clears
        // the mark.
        QTest::keyClick(&d, Qt::Key_Escape);
        QTest::keyClick(d.widthBar(), Qt::Key_Escape);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(unmarked, 0);
        // Closing the window clears the mark just as the button does, and keeps the change already
        // made.
        d.close();
    });
    openLabelSizeDialog(nullptr, layout, backText(10), setMark);
    EXPECT_EQ(unmarked, 1);
    EXPECT_EQ(layout.label(backText(10)).width, 300); // the change stays

    // A close straight after opening still clears the mark once more.
    whenOpen([](LabelSizeDialog& d) { d.close(); });
    openLabelSizeDialog(nullptr, layout, backText(10), setMark);
    EXPECT_EQ(unmarked, 2);
}

TEST(LabelSizeDialogs, ReopeningStartsTheBarsAgain)
{
    CardLayout layout;
    whenOpen([](LabelSizeDialog& d) {
        // The first page step gives the minimum 300 and the second adds 601, giving 901.
        d.heightBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        d.heightBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        d.button()->click();
    });
    openLabelSizeDialog(nullptr, layout, backText(2), {});
    EXPECT_EQ(layout.label(backText(2)).height, 901);

    whenOpen([](LabelSizeDialog& d) {
        // A reopened dialog starts its bars at 0 again, so its first step resets the height to 300
        // rather than adding 151 to 901.
        EXPECT_EQ(d.heightBar()->value(), 0);
        d.heightBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        d.button()->click();
    });
    openLabelSizeDialog(nullptr, layout, backText(2), {});
    EXPECT_EQ(layout.label(backText(2)).height, 300);
}

// The window opens with the focus on the option that shows the label's
// alignment, so the first arrow key chooses the next option; the group of
// options is then one stop of the tab order, at the option checked.
TEST(LabelSizeDialogs, OpensWithTheFocusOnTheCheckedOption)
{
    const struct {
        int stored;
        const char* focused;
        Qt::Key key;
        int chosen;
        const char* then;
    } cases[] = {
        {AlignLeft, labelsizedialog::Option1, Qt::Key_Right, AlignCenter, labelsizedialog::Option2},
        {AlignCenter, labelsizedialog::Option2, Qt::Key_Right, AlignRight, labelsizedialog::Option3},
        {AlignCenter, labelsizedialog::Option2, Qt::Key_Left, AlignLeft, labelsizedialog::Option1},
        {AlignRight, labelsizedialog::Option3, Qt::Key_Left, AlignCenter, labelsizedialog::Option2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.focused);
        // QTest stamps a window's key events in whole milliseconds, and a
        // case can follow the last within one: each case's keys get an
        // instant of their own, so that none is read as a repeat of the
        // last case's keys.
        QTest::qSleep(2);
        CardLayout layout;
        layout.setLabelAlignment(backText(4), c.stored);
        whenOpen([&c, &layout](LabelSizeDialog& d) {
            auto* focused = d.findChild<QRadioButton*>(QString::fromLatin1(c.focused));
            auto* then = d.findChild<QRadioButton*>(QString::fromLatin1(c.then));
            // Waiting until the window is active makes sure the initial focus has been set before
            // it is checked.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
            EXPECT_EQ(d.focusWidget(), focused);
            EXPECT_EQ(QApplication::focusWidget(), focused);

            // The key goes where the keyboard's keys go: to the window's focus.
            QTest::keyClick(d.windowHandle(), c.key);
            EXPECT_TRUE(then->isChecked());
            EXPECT_EQ(QApplication::focusWidget(), then);
            EXPECT_EQ(layout.label(backText(4)).alignment, c.chosen);

            // Back from the height bar, the focus comes to the option checked.
            d.heightBar()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(d.windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
            // The group's tab stop lands on the option now checked, not on the first option.
            EXPECT_EQ(QApplication::focusWidget(), then);
            d.button()->click();
        });
        // The dialog's alignment change must still be in the layout after the modal call returns.
        EXPECT_TRUE(openLabelSizeDialog(nullptr, layout, backText(4), {}));
        EXPECT_EQ(layout.label(backText(4)).alignment, c.chosen);
    }
}
