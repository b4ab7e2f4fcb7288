#pragma once
// Checks on a report preview as the operator sees it.

#include "platform/ui/ReportPreview.h"

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace lumadex::test {

// Whether the page shown, with its grey margin, lies wholly inside the
// visible part of the preview's page area, no scroll bar shown.
inline ::testing::AssertionResult wholePageInView(const report::ReportPreview& preview)
{
    const auto* area = preview.findChild<QScrollArea*>(QStringLiteral("pageArea"));
    if (!area)
        return ::testing::AssertionFailure() << "no page area";
    const QWidget* view = preview.pageView();
    const QRect visible = area->viewport()->rect();
    const QRect page = view->geometry();
    const auto describe = [](const QRect& r) {
        return QStringLiteral("(%1, %2) %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
    };
    if (!visible.contains(page))
        return ::testing::AssertionFailure() << "page " << describe(page) << " at zoom " << preview.zoom()
                                             << " beyond the visible " << describe(visible);
    if (area->horizontalScrollBar()->isVisible() || area->verticalScrollBar()->isVisible())
        return ::testing::AssertionFailure() << "a scroll bar shows at zoom " << preview.zoom();
    return ::testing::AssertionSuccess();
}

// Paints the page view until the page it is on shows whole (its pictures
// are made ready on the workers, the paint never waits for them); false
// when it never does.
inline bool showWhole(report::PageView* view)
{
    view->repaint();
    return QTest::qWaitFor([view] {
        if (!view->pageShown())
            view->repaint();
        return view->pageShown();
    }, 60000);
}

} // namespace lumadex::test
