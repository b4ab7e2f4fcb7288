#pragma once
// Windows laid out as data. Every window of the program is designed in twips
// (1440 to the inch): its controls stand in one table (object name, kind,
// caption, place and size, font), and one builder makes the widgets from it.
// Code and tests find a control by its object name through the window's
// named constants.

#include <QByteArray>
#include <QPointer>
#include <QFont>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QString>

#include <cstddef>
#include <deque>
#include <functional>
#include <initializer_list>
#include <vector>

class QAbstractButton;
class QComboBox;
class QWidget;

namespace lumadex {

// The one conversion from design twips to pixels, at the logical resolution
// of the screen (15 twips a pixel at 96 dpi).
int twipsToPixels(int twips);
QRect twipsToPixels(const QRect& twips);
// Pixels back to twips, at the same resolution.
int pixelsToTwips(int pixels);
QSize pixelsToTwips(const QSize& pixels);
// The same resolution as a scale, for drawing in twips and for taking a
// pointer's place in twips: pixels a twip takes (1/15 at 96 dpi) and twips a
// pixel takes (15 at 96 dpi, 12 at 120, 10 at 144: whole pixels give whole
// twips there).
double pixelsPerTwip();
double twipsPerPixel();

namespace form {

enum class Kind {
    Label,         // QLabel
    TextBox,       // QLineEdit
    MultiLineText, // QPlainTextEdit
    Button,        // QPushButton
    CheckBox,      // QCheckBox
    OptionButton,  // QRadioButton
    DropDownList,  // QComboBox, pick only
    DropDownEdit,  // QComboBox, typing allowed
    Frame,         // QGroupBox: a titled frame that holds controls
    Picture,       // QLabel showing a picture, scaled to its size
    Line,          // a sunken horizontal rule
    ProgressBar,   // QProgressBar
    HScrollBar,    // QScrollBar, horizontal
    VScrollBar,    // QScrollBar, vertical
    Custom,        // made by the window's own factory (lists, camera areas)
};

enum Flag : unsigned {
    NoFlags = 0,
    AlignRight = 1u << 0,
    AlignCenter = 1u << 1,
    Hidden = 1u << 2,
    Disabled = 1u << 3,
    ReadOnly = 1u << 4,
    WordWrap = 1u << 5,   // a label wraps; a button breaks its caption at blanks to fit its width
    Bordered = 1u << 6,   // a label with a single sunken border; a picture with a single line
    Default = 1u << 7,    // the button Enter presses
    NoFocus = 1u << 8,    // takes no keyboard focus (labels, pictures)
    Opaque = 1u << 9,     // paints its own background (a label; a frame hides what it is moved over)
    AlignMiddle = 1u << 10, // a label's text centred from top to bottom (else at the top)
    Cancel = 1u << 11,    // the button Escape presses; a window without one ignores Escape
};

// A font as designed: face and points; a null face keeps the window's font.
struct Font {
    const char* face = nullptr;
    double points = 0;
    bool bold = false;
    bool italic = false;
};

struct Control {
    const char* name;          // objectName
    Kind kind;
    const char* caption;       // UTF-8; "" for none
    int left, top, width, height; // twips, relative to the parent
    Font font = {};
    unsigned flags = NoFlags;
    const char* parent = nullptr; // the Frame the control stands in; null: the window
    QRgb textColor = 0;           // qRgb(...) of the text; 0: the palette's
};

// The window itself: object name, caption, client size in twips and the font
// its controls take unless they name their own. A fixed window keeps that
// size; a sizable one opens at it.
struct Window {
    const char* name;
    const char* caption;
    int width, height;
    Font font = {};
    bool sizable = false;
};

// A table put together in code: rows of fixed tables, and rows made in loops
// (control arrays, a row repeated down a frame) with the names made for them,
// which the table keeps as long as it lives.
class Table {
public:
    Table& operator<<(const Control& row);
    template <std::size_t N>
    Table& operator<<(const Control (&rows)[N])
    {
        rows_.insert(rows_.end(), rows, rows + N);
        return *this;
    }
    // A name made on the spot, kept for the rows that name it.
    const char* keep(const QString& name);

    const Control* data() const { return rows_.data(); }
    std::size_t size() const { return rows_.size(); }

private:
    std::vector<Control> rows_;
    std::deque<QByteArray> names_;
};

// The name of a member of a control array: indexed("Text1", 3) is "Text1(3)".
QString indexed(const char* array, int index);

// Makes the widget of a Custom control; the builder names, places and
// sizes it.
using CustomFactory = std::function<QWidget*(const Control& control, QWidget* parent)>;

// The QFont of a designed font (classic Windows faces drawn with their
// stand-in faces), based on base.
QFont designFont(const Font& f, const QFont& base);

// Makes every control of the table on window, in table order (which is the
// tab order), and gives window its name, caption and fixed client size.
// A control's parent frame must come before it in the table.
void build(QWidget* window, const Window& design, const Control* controls, std::size_t count,
           const CustomFactory& custom = {});

template <std::size_t N>
void build(QWidget* window, const Window& design, const Control (&controls)[N],
           const CustomFactory& custom = {})
{
    build(window, design, controls, N, custom);
}

inline void build(QWidget* window, const Window& design, const Table& controls, const CustomFactory& custom = {})
{
    build(window, design, controls.data(), controls.size(), custom);
}

// The keys every window answers alike, as the classic windows do:
// - Escape reaching window (no control of it took the key) presses cancel
//   where it is given, visible and enabled, and does nothing otherwise: a
//   window closes on Escape only through a control that answers it, never
//   with its input lost;
// - Enter (Return) on a push button that has the focus presses that button,
//   whichever button is the window's default; a control that takes Enter
//   itself (a box that moves on, a list that acts on its row) keeps it;
// - a key held down presses a button once: Enter and Escape press nothing on
//   their repeats, and a key pressed before a window or message showed
//   answers nothing there;
// - a button's access key (Alt and the underlined letter) presses it at once
//   and gives it the focus, as a click does, in this window as in every
//   other (watchHeldKeys).
// build() does this for every window, with the button flagged Cancel.
void answerKeys(QWidget* window, QAbstractButton* cancel = nullptr);

// Greys a window's controls while it works (reads, copies) and gives them
// back afterwards. Qt moves the focus on from a control it greys, to the next
// that takes it (often "Tutup", which the operator never reached): once the
// controls are back, the control that had the focus has it again.
class BusyControls {
public:
    explicit BusyControls(std::initializer_list<QWidget*> controls);
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }

private:
    std::vector<QPointer<QWidget>> controls_;
    QPointer<QWidget> focus_;
    bool busy_ = false;
};

// The drop-down list of box opens below the box (above it at the screen's
// edge), never over it with the current entry under the pointer. build() does
// this for every drop-down list it makes.
void dropDownBelow(QComboBox* box);

// The open list of box is as wide as its widest item (never narrower than the
// box) and shows every item whole, never shortened with "..."; the closed box
// keeps its size. It follows the items the box is filled with later.
void wholeItemsWhenOpen(QComboBox* box);

// Moves a window to the centre of its screen (windows open centred).
void centreOnScreen(QWidget* window);
// Centres the window on its screen when it is first shown, once its size is
// known (a window laid out by Qt layouts has its size only then).
void centreWhenFirstShown(QWidget* window);

// The control of that name on window (searched recursively), or null when
// there is none or it is of another type.
template <class T>
T* find(const QWidget* window, const char* name);
template <class T>
T* find(const QWidget* window, const QString& name);

} // namespace form
} // namespace lumadex

#include <QWidget>

template <class T>
T* lumadex::form::find(const QWidget* window, const char* name)
{
    return find<T>(window, QString::fromUtf8(name));
}

template <class T>
T* lumadex::form::find(const QWidget* window, const QString& name)
{
    return window ? window->findChild<T*>(name) : nullptr;
}
