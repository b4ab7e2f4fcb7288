// The register's windows' texts in the faces installed here: each caption
// whole and on its own.

#include "register/EntryWindow.h"
#include "register/ExcelImportWindow.h"
#include "register/PhotoImportWindow.h"
#include "register/StudentListWindow.h"
#include "register/camera/CameraListDialog.h"
#include "register/camera/CameraWindow.h"
#include "tests/register/RegisterTestSupport.h"
#include "tests/support/FakeCamera.h"
#include "tests/support/WindowText.h"

#include <gtest/gtest.h>

#include <memory>

using namespace lumadex;
using namespace lumadex::test;

namespace {

// Stands in for the entry window that the camera window needs: it reports no student number and
// drops any photo handed to it.
struct NoEntryWindow : PhotoTarget {
    QString studentNumber() const override { return QString(); }
    void setPhoto(const QImage&) override {}
};

} // namespace

using RegisterWindowTextTest = RegisterDatabaseTest;

TEST_F(RegisterWindowTextTest, EveryCaptionStandsWholeAndOnItsOwn)
{
    FakeCameraSystem cameras;
    NoEntryWindow entry;
    // Each window is built through its own factory. The camera window's factory captures entry by
    // reference, so entry is declared first and outlives this call.
    const QStringList faults = windowTextFaults({
        [] { return std::make_unique<EntryWindow>(); },
        [] { return std::make_unique<StudentListWindow>(StudentListHooks{}); },
        [] { return std::make_unique<ExcelImportWindow>(); },
        [] { return std::make_unique<PhotoImportWindow>(); },
        [&] { return std::make_unique<CameraWindow>(entry); },
        [] { return std::make_unique<CameraListDialog>(); },
    });
    // The faults are joined one per line, so a failure lists each of them.
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}
