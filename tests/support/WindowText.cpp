/*
 * Checks that every visible caption of a window fits its widget and that no two captions overlap.
 * It walks the window's own visible child widgets and measures each label, button and group-box
 * title with its widget's font metrics. A caption that is cut or overflows adds a fault line, and
 * each caption's drawn rectangle is collected in window coordinates. Every pair of those
 * rectangles is then compared for overlap. The list overload builds each window, shows it so its
 * layout sizes the widgets, and gathers its faults.
 */
#include "tests/support/WindowText.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>

#include <vector>

namespace lumadex::test {

namespace {

// Where a caption is drawn, in the window's coordinates.
struct Caption {
    QString name;
    QRect drawn;
};

QString nameOf(const QWidget* w)
{
    // Falls back to the class name when the object has no name, so a fault line always names
    // something.
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

QRect inWindow(const QWidget* w, const QWidget* window, const QRect& r)
{
    // Only the top-left corner is mapped; the size stays because mapping between a widget and its
    // window is a translation.
    return QRect(w->mapTo(window, r.topLeft()), r.size());
}

// A label: the lines its width gives the text must fit its height (a box
// lower than two lines holds one), and a text that does not wrap its width.
void checkLabel(const QLabel* label, const QWidget* window, QStringList& faults, std::vector<Caption>& captions)
{
    const QString text = label->text();
    if (text.trimmed().isEmpty() || Qt::mightBeRichText(text) || !label->pixmap().isNull())
        return;
    const int margin = label->margin();
    // The margin comes off each side: a contents rect of 100x20 with margin 2 gives a box of
    // 96x16.
    const QRect box = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    const QFontMetrics fm(label->font());
    const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    const QRect needed = fm.boundingRect(box, flags, text);
    // Rounded to whole lines: a needed height of 38 with a line spacing of 19 gives 2, and a
    // near-empty measure still counts as one line.
    const int lines = qMax(1, qRound(double(needed.height()) / fm.lineSpacing()));
    // Integer division, floored at 1: a box 30 px high with a spacing of 19 holds 1 line, and so
    // does a box lower than one line.
    const int room = qMax(1, box.height() / fm.lineSpacing());
    const QString where = nameOf(window) + QLatin1Char('.') + nameOf(label);
    // The width check comes first, and the else keeps a cut label from also being reported for its
    // lines.
    if (needed.width() > box.width())
        faults << QStringLiteral("%1 \"%2\" is cut: %3 px wide in a box of %4 (%5)")
                      .arg(where, text)
                      .arg(needed.width())
                      .arg(box.width())
                      .arg(label->font().family());
    else if (lines > room)
        faults << QStringLiteral("%1 \"%2\" takes %3 lines in a box of %4 (%5)")
                      .arg(where, text)
                      .arg(lines)
                      .arg(room)
                      .arg(label->font().family());
    // Clipped to the label's own rect, so only the part drawn inside the label counts toward
    // overlaps.
    captions.push_back({where, inWindow(label, window, needed.intersected(label->rect()))});
}

// A button's caption (each line of a wrapped one) fits its width.
void checkButton(const QAbstractButton* button, const QWidget* window, QStringList& faults,
                 std::vector<Caption>& captions)
{
    const QString text = button->text();
    if (text.trimmed().isEmpty())
        return;
    const QFontMetrics fm(button->font());
    // The huge rect measures the text unwrapped, and with TextShowMnemonic an '&' marker takes no
    // width.
    const QRect needed = fm.boundingRect(QRect(0, 0, 100000, 100000), Qt::TextShowMnemonic, text);
    int room = button->width();
    QRect drawn;
    if (qobject_cast<const QPushButton*>(button)) {
        // A push button's caption is taken as centred, with 8 px deducted for frame and padding.
        room -= 8; // frame and padding, both sides
        drawn = QRect(QPoint(0, 0), needed.size());
        drawn.moveCenter(button->rect().center());
    } else {
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = text;
        const bool check = qobject_cast<const QCheckBox*>(button);
        // For a check box or radio button, the style's contents rect is the width left beside the
        // indicator.
        drawn = button->style()->subElementRect(check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents,
                                                &opt, button);
        room = drawn.width();
        // The caption starts at the left of the contents rect and is centred vertically on it.
        drawn = QRect(drawn.left(), drawn.center().y() - needed.height() / 2, needed.width(), needed.height());
    }
    const QString where = nameOf(window) + QLatin1Char('.') + nameOf(button);
    if (needed.width() > room)
        faults << QStringLiteral("%1 \"%2\" is cut: %3 px wide in %4 (%5)")
                      .arg(where, text)
                      .arg(needed.width())
                      .arg(room)
                      .arg(button->font().family());
    captions.push_back({where, inWindow(button, window, drawn.intersected(button->rect()))});
}

void checkFrame(const QGroupBox* frame, const QWidget* window, QStringList& faults, std::vector<Caption>& captions)
{
    if (frame->title().trimmed().isEmpty())
        return;
    const QFontMetrics fm(frame->font());
    const int width = fm.horizontalAdvance(frame->title());
    const QString where = nameOf(window) + QLatin1Char('.') + nameOf(frame);
    if (width > frame->width())
        faults << QStringLiteral("%1 title \"%2\" is cut").arg(where, frame->title());
    // The title is taken to start 8 px from the frame's left edge on its top line, one font height
    // tall.
    captions.push_back({where, inWindow(frame, window, QRect(8, 0, width, fm.height()).intersected(frame->rect()))});
}

} // namespace

QStringList windowTextFaults(const QWidget* window)
{
    QStringList faults;
    std::vector<Caption> captions;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        // Skips hidden widgets and any child that is a top-level window of its own, such as a
        // dialog parented to this window.
        if (!w->isVisibleTo(window) || w->window() != window)
            continue;
        if (auto* label = qobject_cast<const QLabel*>(w))
            checkLabel(label, window, faults, captions);
        else if (auto* button = qobject_cast<const QAbstractButton*>(w))
            checkButton(button, window, faults, captions);
        else if (auto* frame = qobject_cast<const QGroupBox*>(w))
            checkFrame(frame, window, faults, captions);
    }
    // Each pair is compared once, so an overlapping pair is reported a single time.
    for (std::size_t i = 0; i < captions.size(); ++i)
        for (std::size_t j = i + 1; j < captions.size(); ++j)
            if (captions[i].drawn.intersects(captions[j].drawn))
                faults << QStringLiteral("%1 and %2 stand over each other").arg(captions[i].name, captions[j].name);
    return faults;
}

QStringList windowTextFaults(std::initializer_list<WindowMaker> windows)
{
    QStringList faults;
    for (const WindowMaker& make : windows) {
        std::unique_ptr<QWidget> w = make();
        // Shown before checking so the layout gives widgets their real sizes; the window is
        // destroyed when its iteration ends.
        w->show();
        faults << windowTextFaults(w.get());
    }
    return faults;
}

} // namespace lumadex::test
