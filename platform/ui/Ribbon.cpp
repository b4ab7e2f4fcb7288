/*
 * The ribbon bar: a strip of tabs above a panel in which the current tab's categories sit side by
 * side, each with a row of picture buttons and an optional dialog launcher, all painted by hand in
 * one of three colour schemes. Tabs, categories and buttons go into capped lists; a category names
 * its tab by id and a button its category. layOut() turns them into rectangles, giving one only to
 * the current tab's categories and buttons, and hit tests, tooltips and painting read nothing but
 * those rectangles. Adding or recaptioning items only shows after refresh(); resizes, font changes
 * and tab switches lay out again on their own. A press and release on the same button or launcher
 * emits its signal, while a tab click or the wheel over the strip switches tabs and emits
 * tabClicked.
 */
#include "platform/ui/Ribbon.h"

#include <QHelpEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

namespace lumadex {

namespace {

// Colours of one theme.
struct Scheme {
    QColor window;          // back colour offered to the window around the bar
    QColor stripTop, stripBottom;
    QColor tabText, tabHoverBg, tabActiveText;
    QColor panelTop, panelBottom, panelBorder;
    QColor groupText, separator;
    QColor buttonText;
    QColor hoverTop, hoverBottom, hoverBorder;
    QColor pressTop, pressBottom, pressBorder;
    QColor accent;          // line under the tab strip's edge, launcher arrow
};

// Maps a theme number to its colours: 1 is silver, 2 is dark and any other value is blue. The
// schemes are function-local statics built on the first call, so the returned reference stays
// valid for the program's life.
const Scheme& scheme(int theme)
{
    // Each initializer lists its colours in the order Scheme declares its fields; one colour out
    // of place shifts every colour after it.
    static const Scheme blue = {
        QColor(0xbf, 0xd3, 0xea),
        QColor(0xdf, 0xea, 0xf7), QColor(0xd3, 0xe1, 0xf2),
        QColor(0x15, 0x42, 0x8b), QColor(0xee, 0xf4, 0xfc), QColor(0x15, 0x42, 0x8b),
        QColor(0xfb, 0xfd, 0xff), QColor(0xe2, 0xec, 0xf8), QColor(0x9a, 0xb8, 0xdf),
        QColor(0x3e, 0x6a, 0xaa), QColor(0xbc, 0xcf, 0xe8),
        QColor(0x15, 0x42, 0x8b),
        QColor(0xff, 0xf6, 0xd2), QColor(0xff, 0xe0, 0x8a), QColor(0xe8, 0xc0, 0x5a),
        QColor(0xfc, 0xd0, 0x78), QColor(0xf8, 0xb0, 0x48), QColor(0xc7, 0x8c, 0x2c),
        QColor(0x2b, 0x5c, 0xa8)};
    static const Scheme silver = {
        QColor(0x40, 0x40, 0x40),
        QColor(0x33, 0x3d, 0x4b), QColor(0x2a, 0x33, 0x40),
        QColor(0xe8, 0xec, 0xf1), QColor(0x47, 0x53, 0x63), QColor(0x23, 0x4a, 0x7d),
        QColor(0xfc, 0xfc, 0xfd), QColor(0xee, 0xf0, 0xf3), QColor(0xc6, 0xcb, 0xd2),
        QColor(0x5f, 0x68, 0x75), QColor(0xd5, 0xd9, 0xdf),
        QColor(0x26, 0x2c, 0x35),
        QColor(0xe9, 0xf1, 0xfb), QColor(0xdb, 0xe8, 0xf8), QColor(0xa9, 0xc6, 0xea),
        QColor(0xc6, 0xdb, 0xf4), QColor(0xb3, 0xcd, 0xef), QColor(0x7c, 0xa4, 0xd8),
        QColor(0x2f, 0x6f, 0xc0)};
    static const Scheme dark = {
        QColor(0x1e, 0x1e, 0x1e),
        QColor(0x1b, 0x1b, 0x1c), QColor(0x1b, 0x1b, 0x1c),
        QColor(0xc8, 0xc8, 0xc8), QColor(0x33, 0x33, 0x36), QColor(0xff, 0xff, 0xff),
        QColor(0x33, 0x33, 0x37), QColor(0x2b, 0x2b, 0x2e), QColor(0x45, 0x45, 0x4a),
        QColor(0xa0, 0xa0, 0xa6), QColor(0x4a, 0x4a, 0x50),
        QColor(0xf0, 0xf0, 0xf0),
        QColor(0x48, 0x48, 0x4e), QColor(0x42, 0x42, 0x48), QColor(0x5c, 0x5c, 0x64),
        QColor(0x0e, 0x63, 0x9c), QColor(0x0a, 0x57, 0x8a), QColor(0x1c, 0x97, 0xea),
        QColor(0x1c, 0x97, 0xea)};
    switch (theme) {
    case 1: return silver;
    case 2: return dark;
    default: return blue;
    }
}

// Turns each line break into one space so captions and tooltips always draw on a single line;
// "\r\n" is replaced first so such a break gives one space, not two.
QString oneLine(QString s)
{
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

// Metrics of the bar, in device-independent pixels.
constexpr int kTabPadX = 14;
constexpr int kPanelPad = 3;
constexpr int kGroupPad = 4;
constexpr int kButtonGap = 2;
// A button is never narrower than this, and a group's inner width is never less than it.
constexpr int kButtonMinWidth = 46;
constexpr int kButtonTextPad = 8;
constexpr int kIconSize = 32;
// Side of the square launcher mark; a category with a launcher reserves twice this in its caption
// width.
constexpr int kLauncherSize = 11;

// An open path up the left side, over the top with quadratic corners of `radius`, and down the
// right side. The bottom is left open, so stroking it draws no line where a tab meets the panel,
// while filling closes it.
QPainterPath roundedTop(const QRectF& r, qreal radius)
{
    QPainterPath p;
    p.moveTo(r.bottomLeft());
    p.lineTo(r.left(), r.top() + radius);
    p.quadTo(r.topLeft(), QPointF(r.left() + radius, r.top()));
    p.lineTo(r.right() - radius, r.top());
    p.quadTo(r.topRight(), QPointF(r.right(), r.top() + radius));
    p.lineTo(r.bottomRight());
    return p;
}

} // namespace

Ribbon::Ribbon(QWidget* parent)
    : QWidget(parent)
{
    // Mouse tracking delivers moves with no button held, which hover highlighting needs.
    setMouseTracking(true);
    // paintEvent fills the whole widget (strip plus panel), so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The font is capped at 9 points; a smaller one is kept as it is.
    QFont f = font();
    if (f.pointSizeF() > 9.0)
        f.setPointSizeF(9.0);
    setFont(f);
}

Ribbon::~Ribbon() = default;

void Ribbon::setTheme(int theme)
{
    // Out-of-range themes fall back to blue. Only a repaint follows, since colours do not change
    // the layout.
    theme_ = (theme >= 0 && theme <= 2) ? theme : 0;
    update();
}

// A 64×256 vertical gradient from the scheme's window colour, made 12% lighter at the top, down to
// the plain colour, for the window around the bar to use as its background.
QPixmap Ribbon::backgroundPicture() const
{
    const Scheme& s = scheme(theme_);
    QPixmap pm(64, 256);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, 256);
    g.setColorAt(0, s.window.lighter(112));
    g.setColorAt(1, s.window);
    p.fillRect(pm.rect(), g);
    return pm;
}

QColor Ribbon::backColor() const
{
    return scheme(theme_).window;
}

void Ribbon::setImageList(const QVector<QPixmap>& pictures)
{
    // Button::picture indexes this list from 1. Only a repaint follows, because pictures have no
    // say in sizes.
    images_ = pictures;
    update();
}

void Ribbon::setButtonCenter(bool center)
{
    // Takes effect at the next layOut(); this neither lays out nor repaints.
    buttonCenter_ = center;
}

bool Ribbon::addTab(const QString& id, const QString& caption)
{
    // Returns false once kMaxTabs tabs exist. Ids are not checked for duplicates, and the rect
    // stays empty until layOut().
    if (tabs_.size() >= kMaxTabs)
        return false;
    tabs_.push_back({id, oneLine(caption), QRect()});
    return true;
}

bool Ribbon::addCat(const QString& id, const QString& tabId, const QString& caption, bool dlgButton)
{
    // Capped at kMaxCats. tabId is not checked against the tabs; a category whose tab is never
    // current is never laid out, drawn or hit.
    if (cats_.size() >= kMaxCats)
        return false;
    Cat c;
    c.id = id;
    c.tabId = tabId;
    c.caption = oneLine(caption);
    c.dlgButton = dlgButton;
    cats_.push_back(c);
    return true;
}

bool Ribbon::addButton(const QString& id, const QString& catId, const QString& caption, int picture,
                       bool more, const QString& toolTip)
{
    // Capped at kMaxButtons. An empty toolTip makes the tooltip follow the caption, through later
    // setButtonCaption() calls too; a given tooltip stays fixed.
    if (buttons_.size() >= kMaxButtons)
        return false;
    Button b;
    b.id = id;
    b.catId = catId;
    b.caption = oneLine(caption);
    b.toolTipFromCaption = toolTip.isEmpty();
    b.toolTip = b.toolTipFromCaption ? b.caption : oneLine(toolTip);
    b.picture = picture;
    b.more = more;
    buttons_.push_back(b);
    return true;
}

bool Ribbon::setButtonCaption(const QString& id, const QString& caption)
{
    // Changes the first button with this id, false if none. The width it needs only applies after
    // refresh().
    const int i = buttonIndex(id);
    if (i < 0)
        return false;
    Button& b = buttons_[i];
    b.caption = oneLine(caption);
    if (b.toolTipFromCaption)
        b.toolTip = b.caption;
    return true;
}

void Ribbon::refresh()
{
    layOut();
    update();
}

int Ribbon::buttonIndex(const QString& id) const
{
    // Linear search in insertion order, so the first of duplicate ids wins; -1 when absent.
    for (int i = 0; i < buttons_.size(); ++i)
        if (buttons_[i].id == id)
            return i;
    return -1;
}

void Ribbon::setCurrentTab(int index)
{
    // Ignores indexes out of range and the tab already shown.
    if (index < 0 || index >= tabs_.size() || index == current_)
        return;
    current_ = index;
    // Hover and press indexes are cleared, because the new layout moves or hides the items they
    // name.
    hover_ = pressed_ = Hit();
    refresh();
}

// value() yields a default, null QRect for an index out of range.
QRect Ribbon::tabRect(int i) const { return tabs_.value(i).rect; }
QRect Ribbon::catRect(int i) const { return cats_.value(i).rect; }
QRect Ribbon::dlgButtonRect(int i) const { return cats_.value(i).dlgRect; }
QRect Ribbon::buttonRect(int i) const { return buttons_.value(i).rect; }

int Ribbon::tabStripHeight() const
{
    return fontMetrics().height() + 10;
}

int Ribbon::catCaptionHeight() const
{
    return fontMetrics().height() + 5;
}

// The 640 width is a suggestion only, as the policy expands horizontally. The height stacks the
// strip, panel padding, a button of a 32 px icon plus one text line and 14 px, the category
// caption and 2 px of border.
QSize Ribbon::sizeHint() const
{
    const int buttonH = kIconSize + fontMetrics().height() + 14;
    return QSize(640, tabStripHeight() + 2 * kPanelPad + buttonH + catCaptionHeight() + 2);
}

QSize Ribbon::minimumSizeHint() const
{
    // The height stays fixed, but the bar may shrink to 100 px wide.
    return QSize(100, sizeHint().height());
}

void Ribbon::layOut()
{
    // Clearing every rect first is what hides the other tabs' categories and buttons: hit tests
    // and painting skip null rects.
    for (Tab& t : tabs_)
        t.rect = QRect();
    for (Cat& c : cats_)
        c.rect = c.dlgRect = QRect();
    for (Button& b : buttons_)
        b.rect = QRect();

    const QFontMetrics fm = fontMetrics();
    const int stripH = tabStripHeight();

    // Tabs, left to right, after a small indent.
    int x = 6;
    // Tabs start at x 6 with 2 px between them; a caption 40 px wide gives a 68 px tab.
    for (Tab& t : tabs_) {
        const int w = fm.horizontalAdvance(t.caption) + 2 * kTabPadX;
        t.rect = QRect(x, 3, w, stripH - 3);
        x += w + 2;
    }
    if (tabs_.isEmpty())
        return;
    // Keeps current_ inside the tab list before its id is read.
    if (current_ >= tabs_.size())
        current_ = 0;
    const QString tabId = tabs_[current_].id;

    // The shown tab's categories, side by side.
    const int panelTop = stripH + kPanelPad;
    const int captionH = catCaptionHeight();
    const int panelBottom = height() - 2; // last line is the panel's border
    const int buttonTop = panelTop + 1;
    // Buttons fill the panel between its top and the caption band, but never fall below the icon
    // plus 8 px. With height 130, strip 25 and caption 20: panelTop 28, buttonTop 29, panelBottom
    // 128, so buttonH = max(40, 128 − 20 − 29 − 1) = 78.
    const int buttonH = std::max(kIconSize + 8, panelBottom - captionH - buttonTop - 1);
    x = kPanelPad + 1;
    for (int ci = 0; ci < cats_.size(); ++ci) {
        Cat& c = cats_[ci];
        if (c.tabId != tabId)
            continue;
        QVector<int> members;
        int buttonsW = 0;
        for (int bi = 0; bi < buttons_.size(); ++bi) {
            const Button& b = buttons_[bi];
            if (b.catId != c.id)
                continue;
            members.push_back(bi);
            // Caption plus 8 px each side, at least 46 px; a `more` button asks for 10 px beyond
            // that. A 50 px caption gives 66 px, or 76 px with `more`.
            int w = std::max(kButtonMinWidth, fm.horizontalAdvance(b.caption) + 2 * kButtonTextPad);
            if (b.more)
                w = std::max(w, fm.horizontalAdvance(b.caption) + 2 * kButtonTextPad + 10);
            // Left edge 0 for now; the button is moved once its group's x is known.
            buttons_[bi].rect = QRect(0, buttonTop, w, buttonH);
            buttonsW += w;
        }
        if (!members.isEmpty())
            buttonsW += kButtonGap * (members.size() - 1);
        const int captionW = fm.horizontalAdvance(c.caption) + 16 + (c.dlgButton ? 2 * kLauncherSize : 0);
        // The widest of: buttons plus 4 px padding each side, caption plus 16 px (plus launcher
        // room), or one minimum button with padding. Two 66 px buttons give 66 + 66 + 2 = 134,
        // plus 8 = 142.
        const int groupW = std::max({buttonsW + 2 * kGroupPad, captionW, 2 * kGroupPad + kButtonMinWidth});
        c.rect = QRect(x, panelTop, groupW, panelBottom - panelTop);
        int bx = x + kGroupPad;
        // Because groupW is at least buttonsW + 8, the centring offset is never negative.
        if (buttonCenter_)
            bx = x + (groupW - buttonsW) / 2;
        for (int bi : members) {
            Button& b = buttons_[bi];
            b.rect.moveLeft(bx);
            bx += b.rect.width() + kButtonGap;
        }
        if (c.dlgButton) {
            // The launcher is vertically centred in the caption band, 3 px in from the group's
            // right edge.
            const int ly = c.rect.bottom() - captionH + (captionH - kLauncherSize) / 2 + 1;
            c.dlgRect = QRect(c.rect.right() - kLauncherSize - 3, ly, kLauncherSize, kLauncherSize);
        }
        x += groupW + 1; // one pixel for the separator
    }
}

void Ribbon::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Panel height decides button height, so each resize lays out again.
    layOut();
}

void Ribbon::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // A new font changes every text width and the strip height, so the layout is redone.
    if (e->type() == QEvent::FontChange) {
        layOut();
        update();
    }
}

Ribbon::Hit Ribbon::hitAt(const QPoint& pos) const
{
    // Tabs are tested first, then launchers, then buttons, and the first containing item is
    // returned; a default Hit (kind None) means nothing. Launchers take 2 px of slack on each
    // side, and beat buttons where the two overlap.
    Hit h;
    for (int i = 0; i < tabs_.size(); ++i) {
        if (tabs_[i].rect.contains(pos)) {
            h.kind = Hit::TabHit;
            h.index = i;
            return h;
        }
    }
    for (int i = 0; i < cats_.size(); ++i) {
        if (!cats_[i].dlgRect.isNull() && cats_[i].dlgRect.adjusted(-2, -2, 2, 2).contains(pos)) {
            h.kind = Hit::DlgHit;
            h.index = i;
            return h;
        }
    }
    for (int i = 0; i < buttons_.size(); ++i) {
        if (!buttons_[i].rect.isNull() && buttons_[i].rect.contains(pos)) {
            h.kind = Hit::ButtonHit;
            h.index = i;
            return h;
        }
    }
    return h;
}

void Ribbon::setHover(const Hit& h)
{
    // Repaints only when the hovered item changes, not on every mouse move.
    if (h == hover_)
        return;
    hover_ = h;
    update();
}

void Ribbon::mouseMoveEvent(QMouseEvent* e)
{
    setHover(hitAt(e->position().toPoint()));
}

void Ribbon::leaveEvent(QEvent*)
{
    setHover(Hit());
}

void Ribbon::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const Hit h = hitAt(e->position().toPoint());
    // Tabs act on press and emit tabClicked even when already shown, where setCurrentTab does
    // nothing; buttons and launchers only record the press here.
    if (h.kind == Hit::TabHit) {
        const QString id = tabs_[h.index].id;
        setCurrentTab(h.index);
        emit tabClicked(id);
        return;
    }
    pressed_ = h;
    update();
}

void Ribbon::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const Hit was = pressed_;
    pressed_ = Hit();
    const Hit now = hitAt(e->position().toPoint());
    hover_ = now;
    update();
    // A click counts only when the release falls on the item pressed, so dragging off cancels it.
    // Hover is taken from the release point so the highlight is right without a further move.
    if (was.kind == Hit::None || was != now)
        return;
    if (was.kind == Hit::ButtonHit) {
        // Copied so the strings handed to slots do not live in buttons_, which a connected slot
        // may change.
        const Button b = buttons_[was.index];
        emit buttonClicked(b.id, b.caption);
    } else if (was.kind == Hit::DlgHit) {
        emit dlgButtonClicked(cats_[was.index].id);
    }
}

void Ribbon::wheelEvent(QWheelEvent* e)
{
    // Over the tab strip the wheel steps through the tabs.
    if (e->position().y() > tabStripHeight() || tabs_.isEmpty()) {
        e->ignore();
        return;
    }
    // Wheel up steps to the tab on the left and down to the right, stopping at the ends without
    // wrapping; a zero vertical delta changes nothing, but the event is still accepted.
    const int step = e->angleDelta().y() > 0 ? -1 : (e->angleDelta().y() < 0 ? 1 : 0);
    const int next = std::clamp(current_ + step, 0, int(tabs_.size()) - 1);
    if (next != current_) {
        setCurrentTab(next);
        emit tabClicked(tabs_[next].id);
    }
    e->accept();
}

bool Ribbon::event(QEvent* e)
{
    // A button shows its tooltip text and a launcher its category caption; over anything else any
    // shown tip is hidden and the event ignored, yet still reported as handled.
    if (e->type() == QEvent::ToolTip) {
        auto* he = static_cast<QHelpEvent*>(e);
        const Hit h = hitAt(he->pos());
        if (h.kind == Hit::ButtonHit) {
            // Passing the item's rect hides the tip once the mouse leaves that rect.
            QToolTip::showText(he->globalPos(), buttons_[h.index].toolTip, this, buttons_[h.index].rect);
        } else if (h.kind == Hit::DlgHit) {
            QToolTip::showText(he->globalPos(), cats_[h.index].caption, this, cats_[h.index].dlgRect);
        } else {
            QToolTip::hideText();
            e->ignore();
        }
        return true;
    }
    return QWidget::event(e);
}

void Ribbon::paintEvent(QPaintEvent*)
{
    // Layers go strip, panel, tabs, categories, buttons, later ones over earlier. Antialiasing is
    // on only for curved shapes and off again afterwards, so lines and text stay on whole pixels.
    const Scheme& s = scheme(theme_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QFontMetrics fm = fontMetrics();
    const int stripH = tabStripHeight();
    const QRect all = rect();

    // Tab strip.
    QLinearGradient strip(0, 0, 0, stripH);
    strip.setColorAt(0, s.stripTop);
    strip.setColorAt(1, s.stripBottom);
    p.fillRect(QRect(0, 0, all.width(), stripH), strip);

    // Panel under the strip.
    const QRect panel(0, stripH, all.width(), all.height() - stripH);
    QLinearGradient pg(0, panel.top(), 0, panel.bottom());
    pg.setColorAt(0, s.panelTop);
    pg.setColorAt(1, s.panelBottom);
    p.fillRect(panel, pg);
    p.setPen(s.panelBorder);
    p.drawLine(0, stripH, all.width(), stripH);
    p.drawLine(0, all.bottom(), all.width(), all.bottom());

    // Tabs; the shown one joins the panel.
    for (int i = 0; i < tabs_.size(); ++i) {
        const Tab& t = tabs_[i];
        if (t.rect.isNull())
            continue;
        const bool active = i == current_;
        const bool hot = hover_.kind == Hit::TabHit && hover_.index == i;
        p.setRenderHint(QPainter::Antialiasing, true);
        if (active) {
            // The shown tab reaches 1 px below its rect, over the panel's top border, and the line
            // in the panel colour then erases that border under it so tab and panel join.
            const QRectF r = QRectF(t.rect).adjusted(0.5, 0.5, -0.5, 1.0);
            QPainterPath path = roundedTop(r, 3);
            p.fillPath(path, s.panelTop);
            p.setPen(s.panelBorder);
            p.drawPath(path);
            p.setPen(s.panelTop);
            p.drawLine(QPointF(r.left() + 1, stripH), QPointF(r.right() - 1, stripH));
        } else if (hot) {
            QPainterPath path = roundedTop(QRectF(t.rect).adjusted(1.5, 2.5, -1.5, 0), 3);
            p.fillPath(path, s.tabHoverBg);
        }
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(active ? s.tabActiveText : s.tabText);
        p.drawText(t.rect.adjusted(0, 1, 0, 0), Qt::AlignCenter, t.caption);
    }

    // Categories of the shown tab.
    const int captionH = catCaptionHeight();
    for (int ci = 0; ci < cats_.size(); ++ci) {
        const Cat& c = cats_[ci];
        if (c.rect.isNull())
            continue;
        // The caption band is the group's bottom captionH pixels; with a launcher the text is
        // narrowed equally on both sides so it stays centred.
        const QRect capRect(c.rect.left(), c.rect.bottom() - captionH + 1, c.rect.width(), captionH);
        p.setPen(s.groupText);
        QRect textRect = capRect;
        if (c.dlgButton)
            textRect.adjust(kLauncherSize, 0, -kLauncherSize, 0);
        p.drawText(textRect, Qt::AlignCenter, c.caption);
        // Separator at the group's right edge.
        p.setPen(s.separator);
        // Drawn in the one pixel layOut() leaves between groups.
        p.drawLine(c.rect.right() + 1, c.rect.top() + 2, c.rect.right() + 1, c.rect.bottom() - 2);

        if (c.dlgButton && !c.dlgRect.isNull()) {
            const QRect r = c.dlgRect;
            const bool hot = hover_.kind == Hit::DlgHit && hover_.index == ci;
            // A launcher shows pressed only while the mouse is still over it; held but moved off,
            // it is drawn plain.
            const bool down = pressed_.kind == Hit::DlgHit && pressed_.index == ci && hot;
            if (hot || down) {
                p.setRenderHint(QPainter::Antialiasing, true);
                QLinearGradient hg(0, r.top() - 2, 0, r.bottom() + 2);
                hg.setColorAt(0, down ? s.pressTop : s.hoverTop);
                hg.setColorAt(1, down ? s.pressBottom : s.hoverBottom);
                p.setBrush(hg);
                p.setPen(down ? s.pressBorder : s.hoverBorder);
                p.drawRoundedRect(QRectF(r).adjusted(-1.5, -1.5, 1.5, 1.5), 2, 2);
                p.setRenderHint(QPainter::Antialiasing, false);
            }
            // The launcher mark: a corner with an arrow pointing down and right.
            p.setPen(QPen(s.groupText, 1));
            p.drawLine(r.left(), r.top(), r.left() + 4, r.top());
            p.drawLine(r.left(), r.top(), r.left(), r.top() + 4);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setPen(QPen(s.groupText, 1.2));
            p.drawLine(QPointF(r.left() + 3, r.top() + 3), QPointF(r.right() - 1, r.bottom() - 1));
            QPolygonF head;
            head << QPointF(r.right() + 0.5, r.bottom() + 0.5) << QPointF(r.right() - 4.5, r.bottom() + 0.5)
                 << QPointF(r.right() + 0.5, r.bottom() - 4.5);
            p.setBrush(s.groupText);
            p.setPen(Qt::NoPen);
            p.drawPolygon(head);
            p.setBrush(Qt::NoBrush);
            p.setRenderHint(QPainter::Antialiasing, false);
        }
    }

    // Buttons.
    for (int bi = 0; bi < buttons_.size(); ++bi) {
        const Button& b = buttons_[bi];
        if (b.rect.isNull())
            continue;
        const bool hot = hover_.kind == Hit::ButtonHit && hover_.index == bi;
        // A button pressed and then left keeps a hover-coloured frame; only pressed and hovered
        // together draws it sunk.
        const bool down = pressed_.kind == Hit::ButtonHit && pressed_.index == bi;
        if (hot || down) {
            const bool sunk = down && hot;
            p.setRenderHint(QPainter::Antialiasing, true);
            QLinearGradient hg(0, b.rect.top(), 0, b.rect.bottom());
            hg.setColorAt(0, sunk ? s.pressTop : s.hoverTop);
            hg.setColorAt(1, sunk ? s.pressBottom : s.hoverBottom);
            p.setBrush(hg);
            p.setPen(sunk ? s.pressBorder : s.hoverBorder);
            p.drawRoundedRect(QRectF(b.rect).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
            p.setBrush(Qt::NoBrush);
            p.setRenderHint(QPainter::Antialiasing, false);
        }
        // Picture and caption centred together in the button's height.
        const int contentH = kIconSize + 4 + fm.height() + (b.more ? 5 : 0);
        const int top = b.rect.top() + std::max(3, (b.rect.height() - contentH) / 2);
        const QRect iconRect(b.rect.left() + (b.rect.width() - kIconSize) / 2, top, kIconSize, kIconSize);
        // picture counts from 1; 0, an index past the list or a null pixmap leaves the icon area
        // empty.
        if (b.picture >= 1 && b.picture <= images_.size() && !images_[b.picture - 1].isNull()) {
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            p.drawPixmap(iconRect, images_[b.picture - 1]);
        }
        const int textTop = iconRect.bottom() + 4;
        QRect textRect(b.rect.left() + 2, textTop, b.rect.width() - 4, fm.height() + 2);
        p.setPen(s.buttonText);
        p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, b.caption);
        // A small downward triangle under the caption marks a `more` button.
        if (b.more) {
            const int ax = b.rect.center().x();
            const int ay = textRect.top() + fm.height() + 3;
            QPolygon arrow;
            arrow << QPoint(ax - 3, ay) << QPoint(ax + 3, ay) << QPoint(ax, ay + 3);
            p.setBrush(s.buttonText);
            p.setPen(Qt::NoPen);
            p.drawPolygon(arrow);
            p.setBrush(Qt::NoBrush);
        }
    }
}

} // namespace lumadex
