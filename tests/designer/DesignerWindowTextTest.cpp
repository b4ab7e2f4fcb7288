// The designer's windows' texts in the faces installed here: each caption
// whole and on its own.

#include "designer/LabelSizeDialog.h"
#include "tests/designer/DesignerTestSupport.h"
#include "tests/support/WindowText.h"

#include <gtest/gtest.h>

using namespace lumadex;
using namespace lumadex::test;

using DesignerWindowTextTest = CardDesignerFixture;

TEST_F(DesignerWindowTextTest, EveryCaptionStandsWholeAndOnItsOwn)
{
    auto w = open();
    QStringList faults = windowTextFaults(w.get());
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();

    CardLayout layout;
    for (LabelId target : {fieldValue(1), backText(9)}) {
        LabelSizeDialog d(layout, target);
        d.show();
        faults = windowTextFaults(&d);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    }
}
