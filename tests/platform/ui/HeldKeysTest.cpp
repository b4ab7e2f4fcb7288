// A key held down answers no question it did not see: the repeats and the
// release of a key pressed before a message box showed answer nothing there,
// and after the box has closed they press nothing until the key is let go.
// Driven through real message boxes, with the repeats in each form Qt
// delivers them.
#include "platform/ui/FormTable.h"
#include "platform/ui/HeldKeys.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Prompts.h"
#include "tests/support/KeyFeed.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace lumadex;
using namespace lumadex::test;

namespace {

const form::Window kWindow = {"frmHapus", "Hapus", 6000, 3600};
const form::Control kControls[] = {
    {"Cmdhapus", form::Kind::Button, "&Hapus", 120, 120, 1215, 495},
    {"Cmdtutup", form::Kind::Button, "Tutup", 1440, 120, 1215, 495},
    {"Cmdsimpan", form::Kind::Button, "&Simpan", 2760, 120, 1215, 495},
    {"Lv1", form::Kind::Custom, "", 120, 720, 5600, 2500},
};

// "Hapus" (and Enter or a double-click on a row of the list) asks before it
// deletes, and says it has deleted; "Simpan" says it has stored.
class AskingWindow : public QWidget {
public:
    AskingWindow()
    {
        form::build(this, kWindow, kControls, [](const form::Control&, QWidget* parent) {
            return new ListView(parent);
        });
        hapus = form::find<QPushButton>(this, "Cmdhapus");
        list = form::find<ListView>(this, "Lv1");
        list->setColumns({{QStringLiteral("Nama"), 2000}});
        list->setRows({{QStringLiteral("Ani")}, {QStringLiteral("Budi")}});
        connect(hapus, &QPushButton::clicked, this, [this] { ask(); });
        connect(list, &ListView::rowActivated, this, [this] { ask(); });
        simpan = form::find<QPushButton>(this, "Cmdsimpan");
        connect(simpan, &QPushButton::clicked, this, [this] {
            ++saved;
            msgBox(this, QStringLiteral("Data Sudah Tersimpan"), MsgIcon::Information, QStringLiteral("Simpan"));
        });
    }

    void ask()
    {
        ++asked;
        if (msgBox(this, QStringLiteral("Apakah Anda Yakin Menghapus?"), MsgIcon::None, QStringLiteral("Konfirmasi"),
                   MsgButtons::YesNo)
            != MsgResult::Yes)
            return;
        ++deleted;
        msgBox(this, QStringLiteral("Telah dihapus"), MsgIcon::Information, QStringLiteral("Hapus"));
    }

    QPushButton* hapus = nullptr;
    QPushButton* simpan = nullptr;
    ListView* list = nullptr;
    int asked = 0;
    int deleted = 0;
    int saved = 0;
};

class HeldKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setPrompts(nullptr); // the real message boxes
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override { setPrompts(nullptr); }

    QWindow* w() { return window.windowHandle(); }

    AskingWindow window;
    KeyFeed keys;
};

using Repeats = KeyFeed::Repeats;
const struct {
    const char* form;
    Repeats repeats;
} kForms[] = {
    {"repeated presses", Repeats::Presses},
    {"pairs marked as repeats", Repeats::Pairs},
    {"pairs Qt did not mark", Repeats::UnmarkedPairs},
};

} // namespace

// Enter held on "Hapus": the question stands through the key's repeats and
// its release; an Enter pressed while it shows answers it. That Enter, held,
// does not close the message shown after it either.
TEST_F(HeldKeysTest, EnterHeldOnAButtonAnswersNothingItDidNotSee)
{
    for (const auto& f : kForms) {
        SCOPED_TRACE(f.form);
        window.asked = window.deleted = 0;
        std::vector<bool> stood;
        BoxScript script({
            [&](QMessageBox* question) {
                keys.repeat(question->windowHandle(), Qt::Key_Return, f.repeats, 25);
                stood.push_back(question->isVisible());
                keys.release(question->windowHandle(), Qt::Key_Return);
                stood.push_back(question->isVisible());
                keys.press(question->windowHandle(), Qt::Key_Return); // answers, and is held
            },
            [&](QMessageBox* told) {
                EXPECT_EQ(told->text().toStdString(), "Telah dihapus");
                keys.repeat(told->windowHandle(), Qt::Key_Return, f.repeats, 25);
                stood.push_back(told->isVisible());
                keys.release(told->windowHandle(), Qt::Key_Return);
                stood.push_back(told->isVisible());
                keys.click(told->windowHandle(), Qt::Key_Return);
            },
        });
        window.hapus->setFocus();
        keys.press(w(), Qt::Key_Return);
        EXPECT_TRUE(script.done());
        EXPECT_EQ(stood, std::vector<bool>(4, true));
        EXPECT_EQ(window.asked, 1);
        EXPECT_EQ(window.deleted, 1);
    }
}

// A question answered by the mouse while Enter is still held: back in the
// window, the key's repeats press "Hapus" no more, until it is let go.
TEST_F(HeldKeysTest, TheRepeatsPressNothingAfterTheQuestionHasClosed)
{
    for (const auto& f : kForms) {
        SCOPED_TRACE(f.form);
        window.asked = window.deleted = 0;
        BoxScript script({[](QMessageBox* question) { question->button(QMessageBox::No)->click(); }});
        window.hapus->setFocus();
        keys.press(w(), Qt::Key_Return);
        ASSERT_TRUE(script.done());
        keys.repeat(w(), Qt::Key_Return, f.repeats, 25);
        keys.release(w(), Qt::Key_Return);
        EXPECT_EQ(window.asked, 1);
        EXPECT_EQ(window.deleted, 0);
    }
}

// Space held on "Hapus": where Qt takes a repeat for a key let go, the button
// asks, and the rest of the key's repeats and its release leave the question
// standing; Escape pressed while it shows answers No.
TEST_F(HeldKeysTest, SpaceHeldOnAButtonLeavesItsQuestionStanding)
{
    bool stood = false;
    BoxScript script({[&](QMessageBox* question) {
        // The press of the pair whose release asked.
        keys.send(question->windowHandle(), QEvent::KeyPress, Qt::Key_Space, false, true);
        keys.repeat(question->windowHandle(), Qt::Key_Space, Repeats::UnmarkedPairs, 25);
        keys.release(question->windowHandle(), Qt::Key_Space);
        stood = question->isVisible();
        keys.click(question->windowHandle(), Qt::Key_Escape);
    }});
    window.hapus->setFocus();
    keys.press(w(), Qt::Key_Space);
    keys.send(w(), QEvent::KeyRelease, Qt::Key_Space); // a repeat Qt took for a key let go
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(stood);
    EXPECT_EQ(window.asked, 1);
    EXPECT_EQ(window.deleted, 0);
}

// Enter held on a list's row asks once; the question stands through the
// repeats, and an Escape pressed while it shows answers No.
TEST_F(HeldKeysTest, EnterHeldOnAListsRowAsksOnce)
{
    for (const auto& f : kForms) {
        SCOPED_TRACE(f.form);
        window.asked = window.deleted = 0;
        bool stood = false;
        BoxScript script({[&](QMessageBox* question) {
            keys.repeat(question->windowHandle(), Qt::Key_Return, f.repeats, 25);
            keys.release(question->windowHandle(), Qt::Key_Return);
            stood = question->isVisible();
            keys.click(question->windowHandle(), Qt::Key_Escape);
        }});
        window.list->setFocus();
        keys.press(w(), Qt::Key_Return);
        EXPECT_TRUE(script.done());
        EXPECT_TRUE(stood);
        keys.repeat(w(), Qt::Key_Return, f.repeats, 5); // let go only now
        keys.release(w(), Qt::Key_Return);
        EXPECT_EQ(window.asked, 1);
        EXPECT_EQ(window.deleted, 0);
    }
}

// In the window itself a held key goes on as before: an arrow's repeats move
// down the list, and the same key pressed again after its release acts again.
TEST_F(HeldKeysTest, KeysHeldWithinTheWindowKeepWorking)
{
    window.list->setRows({{QStringLiteral("a")}, {QStringLiteral("b")}, {QStringLiteral("c")}, {QStringLiteral("d")}});
    window.list->setFocus();
    window.list->setCurrentRow(0);
    for (const auto& f : kForms) {
        SCOPED_TRACE(f.form);
        window.list->setCurrentRow(0);
        keys.press(w(), Qt::Key_Down);
        keys.repeat(w(), Qt::Key_Down, f.repeats, 2);
        keys.release(w(), Qt::Key_Down);
        EXPECT_EQ(window.list->currentRow(), 3);
    }
    // Enter pressed twice on the button asks twice.
    window.asked = 0;
    int questions = 0;
    BoxScript script({[&](QMessageBox* q) { ++questions; q->button(QMessageBox::No)->click(); },
                      [&](QMessageBox* q) { ++questions; q->button(QMessageBox::No)->click(); }});
    window.hapus->setFocus();
    keys.click(w(), Qt::Key_Return);
    keys.click(w(), Qt::Key_Return);
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(window.asked, 2);
}

// Only a program lets a key go and presses it again within one instant. The
// X server sends a held key's repeat as a release and a press side by side,
// so a press of the instant its key was let go repeats it only with no other
// key between: with one between it is a new press, in the window and in the
// next dialog alike, while the pair itself still repeats a key held across
// the change of window and answers nothing there.
TEST_F(HeldKeysTest, APressOfTheInstantItsKeyWasLetGoIsANewPressWhereOtherKeysCameBetween)
{
    int questions = 0;
    BoxScript script({[&](QMessageBox* q) { ++questions; keys.click(q->windowHandle(), Qt::Key_Escape); },
                      [&](QMessageBox* q) { ++questions; keys.click(q->windowHandle(), Qt::Key_Escape); }});
    window.hapus->setFocus();
    keys.press(w(), Qt::Key_Return); // asks; Escape answers No
    keys.release(w(), Qt::Key_Return);
    keys.send(w(), QEvent::KeyPress, Qt::Key_A, false, true);
    keys.send(w(), QEvent::KeyRelease, Qt::Key_A, false, true);
    keys.send(w(), QEvent::KeyPress, Qt::Key_Return, false, true); // asks again
    keys.send(w(), QEvent::KeyRelease, Qt::Key_Return, false, true);
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(window.asked, 2);

    for (const bool keyBetween : {false, true}) {
        SCOPED_TRACE(keyBetween ? "a key between" : "side by side");
        QDialog first(&window);
        QDialog second(&window);
        auto* typedFirst = new QLineEdit(&first);
        auto* typedSecond = new QLineEdit(&second);
        first.show();
        first.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == first.windowHandle(); }));
        keys.click(first.windowHandle(), Qt::Key_X);
        if (keyBetween) {
            keys.send(first.windowHandle(), QEvent::KeyPress, Qt::Key_Y, false, true);
            keys.send(first.windowHandle(), QEvent::KeyRelease, Qt::Key_Y, false, true);
        }
        first.close();
        second.show();
        second.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == second.windowHandle(); }));
        keys.send(second.windowHandle(), QEvent::KeyPress, Qt::Key_X, false, true);
        keys.send(second.windowHandle(), QEvent::KeyRelease, Qt::Key_X, false, true);
        EXPECT_EQ(typedFirst->text().toStdString(), keyBetween ? "xy" : "x");
        EXPECT_EQ(typedSecond->text().toStdString(), keyBetween ? "x" : "");
    }
}

// A chord with Alt that is no access key types no character, in a box nor
// in a drop-down box, also where its button is greyed; the access key of an
// enabled button presses it, and AltGr's characters type.
TEST_F(HeldKeysTest, AnAltChordTypesNoCharacter)
{
    QDialog dialog(&window);
    auto* box = new QLineEdit(&dialog);
    auto* groups = new QComboBox(&dialog);
    groups->addItems({QStringLiteral("alpha"), QStringLiteral("zulu")});
    auto* tambah = new QPushButton(QStringLiteral("&Tambah"), &dialog);
    auto* simpan = new QPushButton(QStringLiteral("&Simpan"), &dialog);
    simpan->setEnabled(false);
    int added = 0;
    QObject::connect(tambah, &QPushButton::clicked, &dialog, [&] { ++added; });
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == dialog.windowHandle(); }));
    QWindow* d = dialog.windowHandle();
    const auto chord = [&](int key, Qt::KeyboardModifiers modifiers) {
        keys.send(d, QEvent::KeyPress, key, false, false, modifiers);
        keys.send(d, QEvent::KeyRelease, key, false, false, modifiers);
    };

    box->setFocus();
    keys.click(d, Qt::Key_A);
    keys.click(d, Qt::Key_B);
    for (const int key : {Qt::Key_Z, Qt::Key_Q, Qt::Key_1, Qt::Key_S})
        chord(key, Qt::AltModifier);
    EXPECT_EQ(box->text().toStdString(), "ab");
    chord(Qt::Key_At, Qt::GroupSwitchModifier);
    EXPECT_EQ(box->text().toStdString(), "ab@");
    chord(Qt::Key_T, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return added == 1; }));
    EXPECT_EQ(box->text().toStdString(), "ab@");

    groups->setFocus();
    chord(Qt::Key_Z, Qt::AltModifier);
    EXPECT_EQ(groups->currentText().toStdString(), "alpha");
    keys.click(d, Qt::Key_Z); // a letter alone finds its item
    EXPECT_EQ(groups->currentText().toStdString(), "zulu");
}

namespace {

// The window system's time at which the question takes the keyboard.
constexpr quint32 kShown = 800000;

class KeysAheadTest : public HeldKeysTest {
protected:
    // One key pressed at a time on the window system's clock, and let go a
    // moment later.
    void clickAt(QWindow* window, int key, quint32 at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        keys.setNow(at - 33);
        keys.send(window, QEvent::KeyPress, key, false, false, modifiers);
        keys.send(window, QEvent::KeyRelease, key, false, false, modifiers);
    }

    FakeKeyClock clock;
};

// A key as a test names it, and what it sends.
struct Keystroke {
    const char* key;
    int code;
    Qt::KeyboardModifiers modifiers;
};

} // namespace

// "Hapus" clicked and a key pressed in the same instant: a press made before
// the question took the keyboard, or sooner after than anyone sees it,
// answers nothing, also when it comes to the program only after the question
// showed; a press made once the question could be seen answers it.
TEST_F(KeysAheadTest, AQuestionIsAnsweredOnlyByAKeyPressedAfterItShowed)
{
    const Keystroke kKeys[] = {
        {"Enter", Qt::Key_Return, Qt::NoModifier},
        {"Space", Qt::Key_Space, Qt::NoModifier},
        {"Escape", Qt::Key_Escape, Qt::NoModifier},
        {"the letter of Yes", Qt::Key_Y, Qt::NoModifier},
        {"Alt and the letter of Yes", Qt::Key_Y, Qt::AltModifier},
    };
    const qint32 kUnseen[] = {-5000, -300, -1, 0, 100, qint32(kKeySeenAfterMs) - 1};
    for (const auto& k : kKeys) {
        for (const qint32 offset : kUnseen) {
            SCOPED_TRACE(testing::Message() << k.key << " pressed " << offset << " ms after the question showed");
            window.asked = window.deleted = 0;
            bool stood = false;
            BoxScript script({
                [&](QMessageBox* question) {
                    clickAt(question->windowHandle(), k.code, kShown + offset, k.modifiers);
                    stood = question->isVisible();
                    clickAt(question->windowHandle(), Qt::Key_Return, kShown + 400); // seen: answers Yes
                },
                [&](QMessageBox* told) { clickAt(told->windowHandle(), Qt::Key_Return, kShown + 900); },
            });
            clock.time = kShown;
            window.hapus->click();
            EXPECT_TRUE(script.done());
            EXPECT_EQ(script.unexpected(), 0);
            EXPECT_TRUE(stood);
            EXPECT_EQ(window.asked, 1);
            EXPECT_EQ(window.deleted, 1);
        }
    }
    // The first key pressed once it can be seen answers: No by Escape.
    window.asked = window.deleted = 0;
    BoxScript script({[&](QMessageBox* question) {
        clickAt(question->windowHandle(), Qt::Key_Escape, kShown + kKeySeenAfterMs);
    }});
    window.hapus->click();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(script.unexpected(), 0);
    EXPECT_EQ(window.deleted, 0);
}

// A key pressed ahead and held: its repeats and its release answer nothing
// either, in every form Qt delivers them; the next press does.
TEST_F(KeysAheadTest, TheRepeatsOfAKeyPressedAheadAnswerNothing)
{
    for (const auto& f : kForms) {
        SCOPED_TRACE(f.form);
        window.asked = window.deleted = 0;
        bool stood = false;
        BoxScript script({[&](QMessageBox* question) {
            keys.setNow(kShown - 60);
            keys.press(question->windowHandle(), Qt::Key_Return);
            keys.repeat(question->windowHandle(), Qt::Key_Return, f.repeats, 25);
            keys.release(question->windowHandle(), Qt::Key_Return);
            stood = question->isVisible();
            keys.click(question->windowHandle(), Qt::Key_Escape);
        }});
        clock.time = kShown;
        window.hapus->click();
        EXPECT_TRUE(script.done());
        EXPECT_TRUE(stood);
        EXPECT_EQ(window.deleted, 0);
    }
}

// Another window than a question: what is typed ahead reaches the box that
// has the focus, nothing typed is lost; Enter, Escape and an access key
// pressed ahead press nothing there, and pressed once the window is seen,
// they do.
TEST_F(KeysAheadTest, AnotherWindowTakesTheCharactersTypedAheadAndPressesNothing)
{
    QDialog dialog(&window);
    auto* box = new QLineEdit(&dialog);
    auto* ok = new QPushButton(QStringLiteral("&OK"), &dialog);
    ok->setDefault(true);
    int pressed = 0;
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&] { ++pressed; });
    dialog.setModal(false);
    clock.time = kShown;
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == dialog.windowHandle(); }));
    box->setFocus();
    QWindow* d = dialog.windowHandle();

    clickAt(d, Qt::Key_B, kShown - 200);
    clickAt(d, Qt::Key_Return, kShown - 150);
    clickAt(d, Qt::Key_U, kShown - 100);
    clickAt(d, Qt::Key_Space, kShown - 90);
    clickAt(d, Qt::Key_D, kShown + 20);
    clickAt(d, Qt::Key_O, kShown + 40, Qt::AltModifier);
    clickAt(d, Qt::Key_Escape, kShown + 60);
    clickAt(d, Qt::Key_I, kShown + 80);
    EXPECT_EQ(box->text().toStdString(), "bu di");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(ok->isDown());
    EXPECT_EQ(pressed, 0);

    clickAt(d, Qt::Key_O, kShown + 400, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pressed == 1; }));
    clickAt(d, Qt::Key_Return, kShown + 500);
    EXPECT_EQ(pressed, 2);
}

// Where the window system's time cannot be read, a key that comes in the
// instant after the question took the keyboard counts as pressed ahead.
TEST_F(KeysAheadTest, WithoutTheWindowSystemsTimeTheKeysArrivalIsJudged)
{
    clock.time.reset();
    clock.arrival = 10000;
    bool stood = false;
    BoxScript script({
        [&](QMessageBox* question) {
            clock.arrival = 10000 + qint64(kKeySeenAfterMs) - 1;
            keys.click(question->windowHandle(), Qt::Key_Return);
            stood = question->isVisible();
            clock.arrival = 10000 + qint64(kKeySeenAfterMs);
            keys.click(question->windowHandle(), Qt::Key_Return);
        },
        [&](QMessageBox* told) {
            clock.arrival = 20000;
            keys.click(told->windowHandle(), Qt::Key_Return);
        },
    });
    window.hapus->click();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(script.unexpected(), 0);
    EXPECT_TRUE(stood);
    EXPECT_EQ(window.deleted, 1);
}

// A window that gets the keyboard back, when the message it opened closes,
// was on the screen all along: Enter and an access key pressed at once after
// the message closed press there.
TEST_F(KeysAheadTest, AWindowThatGetsTheKeyboardBackTakesEveryKeyAtOnce)
{
    const Keystroke kKeys[] = {
        {"Enter", Qt::Key_Return, Qt::NoModifier},
        {"the access key of Hapus", Qt::Key_H, Qt::AltModifier},
    };
    constexpr quint32 kBack = kShown + 900; // the message closes
    for (const auto& k : kKeys) {
        SCOPED_TRACE(k.key);
        window.asked = window.deleted = 0;
        BoxScript script({
            [&](QMessageBox* question) { clickAt(question->windowHandle(), Qt::Key_Return, kShown + 400); },
            [&](QMessageBox* told) {
                clock.time = kBack;
                clickAt(told->windowHandle(), Qt::Key_Return, kBack - 20);
            },
            [&](QMessageBox* again) { again->button(QMessageBox::No)->click(); },
        });
        clock.time = kShown;
        window.hapus->setFocus();
        window.hapus->click();
        ASSERT_EQ(window.deleted, 1);
        window.activateWindow(); // as the window manager gives it back
        ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == w(); }));
        clickAt(w(), k.code, kBack + 100, k.modifiers);
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.done(); }));
        EXPECT_EQ(window.asked, 2);
    }
}

// A drop-down list is part of its window: Down and Enter pressed at once
// after it opened choose the next item.
TEST_F(KeysAheadTest, ADropDownListTakesEveryKeyAtOnce)
{
    QDialog dialog(&window);
    auto* groups = new QComboBox(&dialog);
    groups->addItems({QStringLiteral("7A"), QStringLiteral("7B"), QStringLiteral("7C")});
    clock.time = kShown;
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == dialog.windowHandle(); }));
    groups->setFocus();

    constexpr quint32 kOpened = kShown + 2000;
    clock.time = kOpened;
    groups->showPopup();
    QWindow* list = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        list = QGuiApplication::focusWindow();
        return list && list != dialog.windowHandle();
    }));
    clickAt(list, Qt::Key_Down, kOpened + 50);
    clickAt(list, Qt::Key_Return, kOpened + 100);
    EXPECT_EQ(groups->currentText().toStdString(), "7B");
}

// The window system may hand a window a key before the program hears that
// the window has taken the keyboard: a key pressed in the instant after the
// window showed answers nothing there, one pressed later does.
TEST_F(KeysAheadTest, AKeyReachingAWindowBeforeItTookTheKeyboardIsJudgedByItsShowing)
{
    int answered = 0;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Konfirmasi"), QStringLiteral("Hapus?"),
                    QMessageBox::Yes | QMessageBox::No, &window);
    box.setDefaultButton(QMessageBox::Yes);
    QObject::connect(&box, &QMessageBox::finished, &box, [&] { ++answered; });
    clock.time = kShown;
    box.show();
    // Before the window system's word that the box has the keyboard.
    ASSERT_NE(QGuiApplication::focusWindow(), box.windowHandle());
    clickAt(box.windowHandle(), Qt::Key_Return, kShown + 50);
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(answered, 0);
    clickAt(box.windowHandle(), Qt::Key_Return, kShown + 300);
    EXPECT_EQ(answered, 1);
}

// An access key presses its button at once: the question or message it opens
// shows before the next key is handled, so Enter pressed right after the
// access key answers nothing there and presses nothing behind it, and a
// press is never repeated by a timer. An Enter pressed once the question can
// be seen answers it.
TEST_F(KeysAheadTest, AnAccessKeyPressesItsButtonOnceAtOnce)
{
    const struct {
        const char* name;
        int key;
        quint32 answerAt; // the Enter that answers, after the window showed
        int asked, deleted, saved;
    } kCases[] = {
        {"Alt+H, then Enter 50 ms later", Qt::Key_H, 0, 1, 0, 0},
        {"Alt+H, Enter 50 ms later, and Enter once the question is seen", Qt::Key_H, 400, 1, 1, 0},
        {"Alt+S, then Enter 50 ms later", Qt::Key_S, 0, 0, 0, 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        window.asked = window.deleted = window.saved = 0;
        window.activateWindow(); // as the window manager gives it back
        ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == w(); }));
        window.list->setFocus();
        KeyFeed::AccessKeyThenEnter sent;
        std::vector<QString> shown;
        const auto look = [&](QMessageBox* box) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return sent.enterSent; }));
            if (shown.empty()) {
                EXPECT_TRUE(sent.pressing) << "the access key opens it as it is pressed";
            }
            shown.push_back(box->text());
            if (c.answerAt) {
                clickAt(box->windowHandle(), Qt::Key_Return, kShown + c.answerAt);
            } else if (box->isVisible()) {
                if (QAbstractButton* no = box->button(QMessageBox::No))
                    no->click(); // by the mouse
                else
                    box->accept();
            }
        };
        BoxScript script({look, look});
        clock.time = kShown;
        keys.accessKeyThenEnter(w(), c.key, kShown, 50, sent);
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return sent.enterSent && !window.hapus->isDown() && !window.simpan->isDown()
                && !QApplication::activeModalWidget();
        }));
        EXPECT_EQ(script.unexpected(), 0);
        EXPECT_EQ(window.asked, c.asked);
        EXPECT_EQ(window.deleted, c.deleted);
        EXPECT_EQ(window.saved, c.saved);
        EXPECT_EQ(shown.size(), size_t(c.asked + c.deleted + c.saved));
        EXPECT_EQ(window.focusWidget(), c.key == Qt::Key_H ? window.hapus : window.simpan);
    }

    // In the question the underlined letter alone answers at once.
    window.asked = window.deleted = 0;
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == w(); }));
    bool stood = true;
    BoxScript no({[&](QMessageBox* question) {
        clickAt(question->windowHandle(), Qt::Key_N, kShown + 400);
        stood = question->isVisible();
    }});
    clickAt(w(), Qt::Key_H, kShown + 2000, Qt::AltModifier);
    EXPECT_TRUE(no.done());
    EXPECT_FALSE(stood);
    EXPECT_EQ(window.asked, 1);
    EXPECT_EQ(window.deleted, 0);

    // Held down, it presses once, and the button takes the focus.
    QDialog dialog(&window);
    auto* box = new QLineEdit(&dialog);
    auto* tambah = new QPushButton(QStringLiteral("&Tambah"), &dialog);
    tambah->move(0, 40);
    int added = 0;
    QObject::connect(tambah, &QPushButton::clicked, &dialog, [&] { ++added; });
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == dialog.windowHandle(); }));
    box->setFocus();
    keys.setNow(kShown + 3000);
    for (int i = 0; i < 6; ++i)
        keys.send(dialog.windowHandle(), QEvent::KeyPress, Qt::Key_T, i > 0, false, Qt::AltModifier);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(QApplication::focusWidget(), tambah);
    keys.send(dialog.windowHandle(), QEvent::KeyRelease, Qt::Key_T, false, false, Qt::AltModifier);
    keys.send(dialog.windowHandle(), QEvent::KeyPress, Qt::Key_T, false, false, Qt::AltModifier);
    EXPECT_EQ(added, 2);
    EXPECT_TRUE(box->text().isEmpty());
}
