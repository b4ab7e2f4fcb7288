#pragma once
// Screen sizes are designed in twips (1440 to the inch); these convert them
// to pixels at the screen's logical resolution.

#include <QGuiApplication>
#include <QScreen>
#include <QtMath>

namespace lumadex {

inline qreal screenDpi()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInchX() : 96.0;
}

inline int twipsToPixels(int twips)
{
    return qRound(twips * screenDpi() / 1440.0);
}

} // namespace lumadex
