#pragma once
// The entry window's photo, decoded off the window's thread: the tests wait
// for it as the operator does.

#include "register/EntryWindow.h"

#include <gtest/gtest.h>

#include <QTest>

namespace lumadex::test {

// What the photo box shows once the photo asked for last is decoded; the
// bound only ends a hang.
inline QImage shownPhoto(const EntryWindow& w)
{
    EXPECT_TRUE(QTest::qWaitFor([&w] { return !w.photoPending(); }, 60000)) << "the photo is still being decoded";
    return w.photo();
}

} // namespace lumadex::test
