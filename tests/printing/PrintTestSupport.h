#pragma once
// Helpers of the print tests: the register's database with the card layout
// loaded from it, and every card preview caught instead of shown.

#include "cardreport/CardBand.h"
#include "cardreport/CardReport.h"
#include "layout/SharedLayout.h"
#include "platform/report/ReportDocument.h"
#include "platform/ui/ReportPreview.h"
#include "tests/register/RegisterTestSupport.h"

#include <QImage>
#include <QVariantList>

#include <vector>

namespace lumadex::test {

// One card preview as the report would have opened it.
struct CaughtPreview {
    QWidget* owner = nullptr;
    QString sql;
    QVariantList params;
    int cards = 0;
    report::DocumentPtr doc;
};

class PrintTest : public RegisterDatabaseTest {
protected:
    std::vector<CaughtPreview> previews;

    void SetUp() override
    {
        RegisterDatabaseTest::SetUp();
        discardSharedLayout(); // loaded from this database at its first use
        report::setPreviewHandler([this](report::Report& r, report::DocumentPtr doc, QWidget* owner) {
            previews.push_back({owner, r.dataSource().source(), r.dataSource().parameters(),
                                static_cast<CardReport&>(r).cardsFormatted(), doc});
        });
    }
    void TearDown() override
    {
        report::setPreviewHandler({});
        discardSharedLayout();
        RegisterDatabaseTest::TearDown();
    }

    // The texts a report control printed on a page.
    static QStringList texts(const report::Document& doc, int page, const QString& control)
    {
        QStringList out;
        for (const report::DrawOp& op : doc.pages.value(page).ops) {
            if (op.control == control && op.kind == report::DrawOp::Kind::Text)
                out << op.text;
        }
        return out;
    }
    // The first picture a report control printed on a page.
    static QImage picture(const report::Document& doc, int page, const QString& control)
    {
        for (const report::DrawOp& op : doc.pages.value(page).ops) {
            if (op.control == control && op.kind == report::DrawOp::Kind::Image)
                return op.image;
        }
        return QImage();
    }
};

} // namespace lumadex::test
