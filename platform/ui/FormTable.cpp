/*
 * Turns a table of control descriptions measured in twips into Qt widgets placed in pixels by the
 * primary screen's logical DPI. build() makes each row's widget with makeControl(), nests it in a
 * frame named by an earlier row, converts its rectangle, applies font, colour and flags, then
 * hands the cancel button to answerKeys(). That puts one WindowKeys filter on the top-level
 * window, which sends Escape to the cancel button and lets Enter press a push button once per key
 * press. The other helpers centre windows, keep drop-down lists below their box, widen open lists
 * to whole items and disable controls while busy.
 */
#include "platform/ui/FormTable.h"

#include "platform/Fonts.h"
#include "platform/ui/HeldKeys.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QFontDatabase>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QtMath>

namespace lumadex {

namespace {

// Falls back to 96 when there is no primary screen or it reports a non-positive DPI, so the
// conversions below never divide by zero.
qreal screenDpi()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    const qreal dpi = s ? s->logicalDotsPerInchX() : 96.0;
    return dpi > 0 ? dpi : 96.0;
}

// Right wins over centre when both are set, and vertical is middle or else top;
// AlignCenter|AlignMiddle gives AlignHCenter|AlignVCenter.
Qt::Alignment labelAlignment(unsigned flags)
{
    const Qt::Alignment h = (flags & form::AlignRight) ? Qt::AlignRight
        : (flags & form::AlignCenter)                  ? Qt::AlignHCenter
                                                       : Qt::AlignLeft;
    return h | ((flags & form::AlignMiddle) ? Qt::AlignVCenter : Qt::AlignTop);
}

// Returns a widget parented to parent, or nullptr for a Custom control without a factory; a null
// caption becomes empty text, and flags a kind does not use are ignored.
QWidget* makeControl(const form::Control& c, QWidget* parent, const form::CustomFactory& custom)
{
    using form::Kind;
    const QString caption = QString::fromUtf8(c.caption ? c.caption : "");
    switch (c.kind) {
    case Kind::Label: {
        auto* l = new QLabel(caption, parent);
        l->setAlignment(labelAlignment(c.flags));
        l->setWordWrap(c.flags & form::WordWrap);
        if (c.flags & form::Bordered)
            l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        return l;
    }
    case Kind::TextBox: {
        auto* e = new QLineEdit(caption, parent);
        e->setReadOnly(c.flags & form::ReadOnly);
        if (c.flags & form::AlignRight)
            e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return e;
    }
    case Kind::MultiLineText: {
        auto* e = new QPlainTextEdit(caption, parent);
        e->setReadOnly(c.flags & form::ReadOnly);
        return e;
    }
    case Kind::Button: {
        auto* b = new QPushButton(caption, parent);
        // Off so that only a row flagged Default becomes the default button, not whichever push
        // button has focus.
        b->setAutoDefault(false);
        b->setDefault(c.flags & form::Default);
        return b;
    }
    case Kind::CheckBox:
        return new QCheckBox(caption, parent);
    case Kind::OptionButton:
        return new QRadioButton(caption, parent);
    case Kind::DropDownList:
    case Kind::DropDownEdit: {
        auto* box = new QComboBox(parent);
        form::dropDownBelow(box);
        box->setEditable(c.kind == Kind::DropDownEdit);
        // Only an editable box shows the caption; a plain list starts with no items and no text.
        if (box->isEditable())
            box->setEditText(caption);
        return box;
    }
    case Kind::Frame:
        return new QGroupBox(caption, parent);
    case Kind::Picture: {
        auto* p = new QLabel(parent);
        // The picture is stretched to the control's rectangle.
        p->setScaledContents(true);
        if (c.flags & form::Bordered)
            p->setFrameStyle(QFrame::Box | QFrame::Plain);
        return p;
    }
    case Kind::Line: {
        auto* line = new QFrame(parent);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        return line;
    }
    case Kind::ProgressBar:
        return new QProgressBar(parent);
    case Kind::HScrollBar:
        return new QScrollBar(Qt::Horizontal, parent);
    case Kind::VScrollBar:
        return new QScrollBar(Qt::Vertical, parent);
    case Kind::Custom:
        // The factory may give the widget another parent; build() puts it back under the frame.
        return custom ? custom(c, parent) : nullptr;
    }
    return nullptr;
}

// A caption broken at blanks into the lines that fit width, as the classic
// buttons wrap theirs; a word wider than width keeps a line of its own.
QString wrappedCaption(const QString& caption, const QFontMetrics& metrics, int width)
{
    QStringList lines;
    QString line;
    // Splitting on single spaces keeps empty words where blanks repeat, so a run of blanks stays
    // inside a line.
    for (const QString& word : caption.split(QLatin1Char(' '))) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // The first word of a line is always taken, so an over-wide word stands alone; with width
        // 50 and two 30-pixel words, "a b" measures over 50, so "a" is flushed and "b" starts the
        // next line.
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
            lines << line;
            line = word;
        } else {
            line = longer;
        }
    }
    // The last line is always added, so an empty caption gives an empty string.
    lines << line;
    return lines.join(QLatin1Char('\n'));
}

} // namespace

int twipsToPixels(int twips)
{
    // 1440 twips make an inch: at 96 DPI 1000 twips give 1000 × 96 / 1440 = 66.7, rounded to 67
    // pixels.
    return qRound(twips * screenDpi() / 1440.0);
}

QRect twipsToPixels(const QRect& twips)
{
    // Each measure is rounded on its own, so the right edge may land a pixel off from converting
    // left + width in twips.
    return QRect(twipsToPixels(twips.left()), twipsToPixels(twips.top()), twipsToPixels(twips.width()),
                 twipsToPixels(twips.height()));
}

int pixelsToTwips(int pixels)
{
    // Rounds too, so a round trip can shift: at 96 DPI 67 pixels give 1005 twips, not the 1000
    // they came from.
    return qRound(pixels * 1440.0 / screenDpi());
}

QSize pixelsToTwips(const QSize& pixels)
{
    return QSize(pixelsToTwips(pixels.width()), pixelsToTwips(pixels.height()));
}

// At 96 DPI this is 1/15, and twipsPerPixel() is 15.
double pixelsPerTwip()
{
    return screenDpi() / 1440.0;
}

double twipsPerPixel()
{
    return 1440.0 / screenDpi();
}

namespace form {

Table& Table::operator<<(const Control& row)
{
    rows_.push_back(row);
    return *this;
}

const char* Table::keep(const QString& name)
{
    // A UTF-8 copy of name is kept in the table and its bytes returned, so a name built at run
    // time can go into a row's char fields.
    names_.push_back(name.toUtf8());
    return names_.back().constData();
}

QString indexed(const char* array, int index)
{
    // indexed("Option", 2) gives "Option(2)".
    return QStringLiteral("%1(%2)").arg(QString::fromUtf8(array)).arg(index);
}

QFont designFont(const Font& f, const QFont& base)
{
    // Starts from base, so what f leaves unset is inherited.
    QFont font = base;
    if (f.face) {
        const QFont face = compatibleFont(QString::fromUtf8(f.face));
        QStringList families = face.families();
        // A face that is neither installed nor in the table of stand-ins
        // takes the sans face of Arial's widths.
        if (families.size() == 1 && !QFontDatabase::hasFamily(families.first()))
            families << QStringLiteral("Liberation Sans");
        font.setFamilies(families);
        font.setStyleHint(face.styleHint());
    }
    // Zero or negative points keep base's size.
    if (f.points > 0)
        font.setPointSizeF(f.points);
    // Always taken from f, so a false in f clears a bold base.
    font.setBold(f.bold);
    font.setItalic(f.italic);
    return font;
}

// Rows must list each frame before the controls inside it, because parents are looked up among the
// frames already built.
void build(QWidget* window, const Window& design, const Control* controls, std::size_t count,
           const CustomFactory& custom)
{
    window->setObjectName(QString::fromUtf8(design.name));
    window->setWindowTitle(QString::fromUtf8(design.caption));
    // Changed only when the design names a face or size; each control's own font is then built on
    // the window's.
    if (design.font.face || design.font.points > 0)
        window->setFont(designFont(design.font, window->font()));
    const QSize size(twipsToPixels(design.width), twipsToPixels(design.height));
    // A sizable window only starts at the design size; any other is locked to it.
    if (design.sizable)
        window->resize(size);
    else
        window->setFixedSize(size);

    // Frames built so far, by name; a later frame of the same name replaces the earlier one for
    // the rows after it.
    QHash<QByteArray, QWidget*> frames;
    QAbstractButton* cancel = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        const Control& c = controls[i];
        QWidget* parent = window;
        if (c.parent) {
            parent = frames.value(QByteArray(c.parent));
            // Debug builds stop here; in release builds the control goes on the window instead.
            Q_ASSERT_X(parent, "form::build", "a control's frame must come before it");
            if (!parent)
                parent = window;
        }
        QWidget* w = makeControl(c, parent, custom);
        // A Custom row that made no widget is skipped, so it can be neither a frame nor the cancel
        // button.
        if (!w)
            continue;
        if (w->parentWidget() != parent)
            w->setParent(parent);
        w->setObjectName(QString::fromUtf8(c.name));
        // Any font field set gives the control a font built on the window's, so a row with only
        // bold set keeps the window's face and size.
        if (c.font.face || c.font.points > 0 || c.font.bold || c.font.italic)
            w->setFont(designFont(c.font, window->font()));
        w->setGeometry(twipsToPixels(QRect(c.left, c.top, c.width, c.height)));
        // Wrapping needs the final width, so it comes after setGeometry.
        if (c.kind == Kind::Button && (c.flags & WordWrap)) {
            auto* button = static_cast<QPushButton*>(w);
            constexpr int kMargin = 8; // the button's frame and padding, both sides
            button->setText(wrappedCaption(button->text(), button->fontMetrics(), button->width() - kMargin));
        }
        // Zero keeps the palette's colour; WindowText colours labels and check boxes, Text colours
        // edit fields, and the disabled group keeps its greyed text.
        if (c.textColor) {
            QPalette pal = w->palette();
            for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
                pal.setColor(g, QPalette::WindowText, QColor(c.textColor));
                pal.setColor(g, QPalette::Text, QColor(c.textColor));
            }
            w->setPalette(pal);
        }
        // The control then paints its palette's background instead of letting its parent show
        // through.
        if (c.flags & Opaque)
            w->setAutoFillBackground(true);
        if (c.flags & Disabled)
            w->setEnabled(false);
        if (c.flags & NoFocus)
            w->setFocusPolicy(Qt::NoFocus);
        // Hidden explicitly, so it stays hidden when the window is shown.
        if (c.flags & Hidden)
            w->hide();
        // Only frames can be named as parents by later rows.
        if (c.kind == Kind::Frame)
            frames.insert(QByteArray(c.name), w);
        // The last Cancel button in the table wins.
        if ((c.flags & Cancel) && c.kind == Kind::Button)
            cancel = static_cast<QPushButton*>(w);
    }
    // Called even without a cancel button, so Enter handling and held-key watching still apply.
    answerKeys(window, cancel);
}

void centreOnScreen(QWidget* window)
{
    // Centres the window's current size in its screen's available area, or the primary screen's
    // before it has one, so it must come after sizing.
    const QScreen* s = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (s)
        window->move(s->availableGeometry().center() - QPoint(window->width() / 2, window->height() / 2));
}

namespace {

// Centres the window it watches at its first showing, then goes.
class FirstShowCentring : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // After centring it removes itself, so later showings keep where the window was moved.
        if (event->type() == QEvent::Show && watched == parent()) {
            centreOnScreen(static_cast<QWidget*>(watched));
            watched->removeEventFilter(this);
            // Deleted later, not now, because this filter is still running.
            deleteLater();
        }
        // Never eats the event.
        return false;
    }
};

} // namespace

namespace {

// The keys of answerKeys(): watches its window for the Escape that no
// control took, and the window's buttons for Enter.
class WindowKeys : public QObject {
public:
    // Parented to the window, so it is freed with it.
    WindowKeys(QWidget* window, QAbstractButton* cancel)
        : QObject(window), cancel_(cancel)
    {
    }

    void setCancel(QAbstractButton* cancel) { cancel_ = cancel; }

    // Events of the window handle Escape, Enter repeats and the watching of buttons; events of a
    // watched button go to buttonEvent().
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != parent()) {
            // (A button being destroyed is a button no more.)
            auto* button = qobject_cast<QAbstractButton*>(watched);
            return button && buttonEvent(button, event);
        }
        if (event->type() == QEvent::Show) {
            // Buttons made since are watched too; a button watched already
            // keeps one watch.
            for (QAbstractButton* b : static_cast<QWidget*>(watched)->findChildren<QAbstractButton*>())
                b->installEventFilter(this);
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (isEnter(*key)) {
            // The default button is pressed once a press, however long
            // Enter is held.
            return isKeyRepeat(*key);
        }
        // Everything but the platform's cancel key passes through.
        if (!key->matches(QKeySequence::Cancel))
            return false;
        // Escape is swallowed even when no visible, enabled cancel button takes it, and a held
        // Escape clicks only once.
        if (!isKeyRepeat(*key) && cancel_ && cancel_->isVisible() && cancel_->isEnabled())
            cancel_->click();
        return true;
    }

private:
    // Only push buttons take Enter here; check and radio buttons get their keys unchanged.
    static bool buttonEvent(QAbstractButton* button, QEvent* event)
    {
        if (event->type() != QEvent::KeyPress || !qobject_cast<QPushButton*>(button))
            return false;
        // Enter presses the push button it reaches (one that is not the
        // default would let it go on to press the default button), once a
        // press.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!isEnter(*key))
            return false;
        if (!isKeyRepeat(*key))
            button->click();
        return true;
    }

    // Keypad Enter counts and Shift is allowed; with Alt, Ctrl or Meta held it is not Enter.
    static bool isEnter(const QKeyEvent& key)
    {
        return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)
            && !(key.modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier));
    }

    // A destroyed cancel button reads as null here instead of dangling.
    QPointer<QAbstractButton> cancel_;
};

// The application's style, except that a drop-down list opens below its box.
class DropDownBelowStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        // Zero turns off the popup-menu list, so the list opens below the box instead of over its
        // current item.
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

} // namespace

// One WindowKeys per top-level window, found again through a dynamic property.
void answerKeys(QWidget* window, QAbstractButton* cancel)
{
    // Escape and Enter go up from the focused control to the top-level
    // window, which may hold the table's widget inside its own.
    watchHeldKeys();
    QWidget* top = window->window();
    static const char* const kProperty = "lumadexWindowKeys";
    // A later call only replaces the cancel button, and only when it gives one.
    if (auto* existing = static_cast<WindowKeys*>(top->property(kProperty).value<QObject*>())) {
        if (cancel)
            existing->setCancel(cancel);
        return;
    }
    auto* filter = new WindowKeys(top, cancel);
    top->setProperty(kProperty, QVariant::fromValue<QObject*>(filter));
    // Only the window is filtered now; its buttons are added when it is shown.
    top->installEventFilter(filter);
}

BusyControls::BusyControls(std::initializer_list<QWidget*> controls)
    : controls_(controls.begin(), controls.end())
{
}

// Repeated calls with the same state do nothing, so focus is remembered only when turning busy.
void BusyControls::setBusy(bool busy)
{
    if (busy == busy_)
        return;
    busy_ = busy;
    // Focus is taken from the first control's window; if that control is gone none is remembered.
    if (busy && !controls_.empty() && controls_.front())
        focus_ = controls_.front()->window()->focusWidget();
    for (const QPointer<QWidget>& c : controls_) {
        // Controls destroyed meanwhile are skipped.
        if (c)
            c->setEnabled(!busy);
    }
    if (busy)
        return;
    // The remembered widget gets focus back only if it can still take it.
    if (focus_ && focus_->isEnabled() && focus_->isVisible())
        focus_->setFocus(Qt::OtherFocusReason);
    focus_ = nullptr;
}

void dropDownBelow(QComboBox* box)
{
    // One style shared by every box and owned by the application; it is made again if destroyed.
    static QPointer<QStyle> style;
    if (!style) {
        style = new DropDownBelowStyle;
        style->setParent(qApp);
    }
    box->setStyle(style);
}

void wholeItemsWhenOpen(QComboBox* box)
{
    QAbstractItemView* view = box->view();
    // Items show whole, not shortened with an ellipsis.
    view->setTextElideMode(Qt::ElideNone);
    // The list opens at least as wide as the view's least width: the widest
    // item as the list draws it (text and margins), the view's frame, and the
    // scroll bar when there are more items than the list shows at once.
    const auto fit = [box, view] {
        // With the widest item at 180 and a frame of 1, width is 182; with 25 items and 10 shown,
        // a 16-pixel scroll bar makes it 198.
        int width = qMax(0, view->sizeHintForColumn(box->modelColumn())) + 2 * view->frameWidth();
        if (box->count() > box->maxVisibleItems())
            width += view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view->verticalScrollBar());
        // Only a minimum, so a box wider than this can still open a wider list.
        view->setMinimumWidth(width);
    };
    QAbstractItemModel* model = box->model();
    // Refits on every change to the items of the box's current model; the box as context ends the
    // connections with it.
    QObject::connect(model, &QAbstractItemModel::rowsInserted, box, fit);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, box, fit);
    QObject::connect(model, &QAbstractItemModel::dataChanged, box, fit);
    QObject::connect(model, &QAbstractItemModel::modelReset, box, fit);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, box, fit);
    // Fits the items already there.
    fit();
}

void centreWhenFirstShown(QWidget* window)
{
    // The filter is parented to the window, so it is freed with it even if the window is never
    // shown.
    window->installEventFilter(new FirstShowCentring(window));
}

} // namespace form
} // namespace lumadex
