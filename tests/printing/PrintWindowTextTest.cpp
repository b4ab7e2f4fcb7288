// The print windows' texts in the faces installed here: each caption whole
// and on its own.

#include "printing/PrintDialogs.h"
#include "printing/PrintQueueWindow.h"
#include "printing/PrintedListWindow.h"
#include "tests/printing/PrintTestSupport.h"
#include "tests/support/WindowText.h"

#include <gtest/gtest.h>

#include <memory>

using namespace lumadex;
using namespace lumadex::test;

using PrintWindowTextTest = PrintTest;

// Each factory builds one print window afresh, and windowTextFaults gathers every caption problem
// it finds across all five of them.
TEST_F(PrintWindowTextTest, EveryCaptionStandsWholeAndOnItsOwn)
{
    const QStringList faults = windowTextFaults({
        [] { return std::make_unique<PrintAllDialog>(); },
        [] { return std::make_unique<PrintByGroupDialog>(); },
        [] { return std::make_unique<PrintByNumberDialog>(); },
        [] { return std::make_unique<PrintQueueWindow>(QueuePrinter{}); },
        [] { return std::make_unique<PrintedListWindow>(); },
    });
    // On failure every fault is printed, one per line, so all the bad captions show at once rather
    // than only the first.
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}
