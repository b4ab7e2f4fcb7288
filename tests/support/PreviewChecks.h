#pragma once
// Checks on a report preview as the operator sees it.

#include "platform/ui/ReportPreview.h"
#include "tests/support/Gate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <functional>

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

// A gate the job of a preview (Save PDF, Print) waits at until the test
// opens it: at its start, or (given setJobEndHook) once it has ended.
class JobGate : public Gate {
public:
    using SetHook = void (*)(std::function<void()>);
    explicit JobGate(SetHook setHook = report::setJobStartHook) : setHook_(setHook)
    {
        setHook_([this] { pass(); });
    }
    ~JobGate()
    {
        open();
        setHook_({});
    }

private:
    SetHook setHook_;
};

// The progress window shown, if any.
inline QProgressDialog* shownProgress()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<QProgressDialog*>(top); p && p->isVisible())
            return p;
    return nullptr;
}

// Looks every 20 ms, with `look`, for a progress window shown; once one
// shows, stops looking and hands it to `then`.
inline void whenProgressShows(QTimer& look, const std::function<void(QProgressDialog*)>& then)
{
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&look, then] {
        if (QProgressDialog* progress = shownProgress()) {
            look.stop();
            then(progress);
        }
    });
    look.start();
}

} // namespace lumadex::test
