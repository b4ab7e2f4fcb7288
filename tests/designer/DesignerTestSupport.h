#pragma once
// Fixtures of the designer tests: a designer window over the shared layout's
// stores (tests/layout/LayoutTestSupport.h); picture files made on the spot.

#include "designer/CardDesigner.h"
#include "layout/LayoutSchema.h"
#include "layout/SharedLayout.h"
#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "platform/IniFile.h"
#include "tests/layout/LayoutTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace lumadex::test {

// A picture of one colour, encoded in the given format.
inline QByteArray encoded(const QSize& size, QColor color, const char* format)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}

// A JPEG padded with bytes after its end marker to exactly `total` bytes.
inline QByteArray jpegOfSize(qint64 total)
{
    QByteArray bytes = encoded(QSize(40, 30), Qt::blue, "JPG");
    bytes.append(QByteArray(total - bytes.size(), '\0'));
    return bytes;
}

// A designer window test: the shared layout's stores and scripted prompts.
class CardDesignerFixture : public ::testing::Test {
protected:
    SharedLayoutStores stores;
    ScriptedPrompts prompts;

    // A designer window, shown.
    std::unique_ptr<CardDesigner> open()
    {
        auto w = std::make_unique<CardDesigner>();
        w->show();
        return w;
    }
    // Clicks the window's button of that name.
    static void click(CardDesigner& w, const QString& name)
    {
        QPushButton* b = w.control<QPushButton>(name);
        ASSERT_NE(b, nullptr) << qPrintable(name);
        QTest::mouseClick(b, Qt::LeftButton);
    }
};

} // namespace lumadex::test
