/*
 * Turns the typed width and height into a selection size, places that selection around the pointer
 * inside the still, and works out the outline and the still's scaled size. StillCrop holds the
 * still, the crop and the selection state. capture must come first: before it, and after a cut,
 * moveTo and cutAt change nothing and return false. Each moveTo places the selection and swaps the
 * outline colour; cutAt copies the placed selection as the crop and ends selecting.
 */
#include "register/camera/StillCrop.h"

#include "platform/ScaledPicture.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace lumadex {

int selectionExtent(const QString& text, int emptyValue, int limit)
{
    // At least 1, so the clamp below never gets a high end under its low end, even for a still of
    // zero width.
    limit = std::max(1, limit);
    static const QRegularExpression leadingNumber(QStringLiteral("^\\s*([+-]?\\d+)"));
    const QRegularExpressionMatch m = leadingNumber.match(text);
    qlonglong value = emptyValue;
    if (m.hasMatch()) {
        bool ok = false;
        value = m.captured(1).toLongLong(&ok);
        // toLongLong fails only on overflow here, since the pattern already matched digits; the
        // sign picks the end.
        if (!ok) // more digits than a number holds
            value = m.captured(1).startsWith(QLatin1Char('-')) ? 1 : limit;
    }
    // With limit 320, "120 px" gives 120, "-5" gives 1, "999" gives 320, and a text with no number
    // gives emptyValue.
    return static_cast<int>(std::clamp<qlonglong>(value, 1, limit));
}

QSize selectionSize(const QString& widthText, const QString& heightText, QSize still)
{
    return QSize(selectionExtent(widthText, kEmptySelectionWidth, still.width()),
                 selectionExtent(heightText, kEmptySelectionHeight, still.height()));
}

QRect placeSelection(QPoint pointer, QSize selection, QSize still)
{
    const int w = selection.width();
    const int h = selection.height();
    // The far edge is checked first, then the near one, so a selection larger than the still
    // starts at 0; a pointer y of 10 with h 150 gives -65, then 0.
    int top = pointer.y() - h / 2;
    if (top + h > still.height())
        top = still.height() - h;
    if (top < 0)
        top = 0;
    int left = pointer.x() - w / 2;
    if (left + w > still.width())
        left = still.width() - w;
    if (left < 0)
        left = 0;
    return QRect(left, top, w, h);
}

QRect selectionOutline(const QRect& s)
{
    // For a selection at (10,20) of 5x4, the corners are (9,19) and (16,25).
    return QRect(QPoint(s.left() - 1, s.top() - 1), QPoint(s.left() + s.width() + 1, s.top() + s.height() + 1));
}

QSize stillSize(int width, double aspect)
{
    // Width 320 with aspect 0.75 gives 240; an aspect that rounds the height to 0 gives 1.
    return QSize(width, std::max(1, static_cast<int>(std::lround(width * aspect))));
}

QImage stillOfFrame(const QImage& frame, QSize still)
{
    // A frame already of the still's size is not scaled; both paths end in RGB32.
    if (frame.size() == still)
        return frame.convertToFormat(QImage::Format_RGB32);
    return smoothlyScaled(frame, still).convertToFormat(QImage::Format_RGB32);
}

void StillCrop::capture(const QImage& still)
{
    still_ = still;
    crop_ = still;
    selection_ = QRect();
    outlineColour_ = Qt::white;
    selecting_ = true;
}

bool StillCrop::moveTo(QPoint pointer, QSize selection)
{
    if (!selecting_)
        return false;
    selection_ = placeSelection(pointer, selection, still_.size());
    // Each move swaps between black and white, starting from the white set by capture.
    outlineColour_ = outlineColour_ == QColor(Qt::black) ? QColor(Qt::white) : QColor(Qt::black);
    return true;
}

bool StillCrop::cutAt(QPoint pointer, QSize selection)
{
    if (!selecting_)
        return false;
    selection_ = placeSelection(pointer, selection, still_.size());
    // The crop is cut from the stored still with the same rectangle that was just placed.
    crop_ = still_.copy(selection_);
    selecting_ = false;
    return true;
}

} // namespace lumadex

