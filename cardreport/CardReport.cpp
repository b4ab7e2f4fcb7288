#include "cardreport/CardReport.h"

#include "cardreport/CardPage.h"
#include "layout/SharedLayout.h"
#include "platform/Database.h"
#include "platform/Prompts.h"
#include "platform/report/Workers.h"

#include <memory>

namespace lumadex {

CardReport::CardReport()
    : band_(detail(), CardBand::Variant::CardReport)
{
    setTitle(QStringLiteral("Lumadex"));
    setProgressText(QStringLiteral("Memproses kartu..."));
    pageHeader().setHeight(0);
    pageFooter().setHeight(0);
    restorePageDesign(*this);
}

void CardReport::setSelection(const QString& sql, const QVariantList& params)
{
    dataSource().setConnection(hasDbConnection() ? &dbConnection() : nullptr);
    dataSource().setSource(sql, params);
}

bool CardReport::selectionHasRows() const
{
    const report::DataSource& ds = dataSource();
    if (!ds.isBound())
        return true;
    try {
        return ds.connection()->query(ds.source(), ds.parameters()).recordCount() > 0;
    } catch (const std::exception&) {
        return true;
    }
}

StudentValues CardReport::currentValues() const
{
    StudentValues v;
    for (int i = 0; i < kStudentFieldCount; ++i) {
        try {
            v.fields[size_t(i)] = field(cardFieldColumn(i)).toString();
        } catch (const std::exception&) {
            v.fields[size_t(i)] = std::nullopt;
        }
    }
    return v;
}

void CardReport::reportStart()
{
    // Every print starts from the stored design and reads the layout, the
    // settings, the extra fields' row and the pictures afresh.
    cards_ = 0;
    decodes_ = 0;
    band_.restoreDesign();
    restorePageDesign(*this);
    settings_.clear();
    pictures_.clear();
    CardLayout& layout = sharedLayout();
    extraFields_.read(hasDbConnection() ? &dbConnection() : nullptr);
    band_.setContext({&layout, &settings_, &pictures_, &extraFields_});
    setUpCardPage(*this, band_, layout);
}

void CardReport::detailFormat()
{
    band_.layoutExtraFields();
    band_.fillStudent(currentValues());
    readPhotosAhead();
    band_.formatCard();
    ++cards_;
}

std::optional<QString> CardReport::keyAhead(int ahead) const
{
    try {
        return fieldAhead(ahead, cardFieldColumn(0)).toString();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void CardReport::readPhotosAhead()
{
    // This card's photo and those of the cards after it, up to a bounded
    // number of cards ahead, are read by the workers while the cards before
    // them are formatted.
    const std::optional<QSizeF> box = band_.photoBox();
    if (!box)
        return;
    const int depth = 4 * report::reportWorkers().maxThreadCount();
    const int records = recordsAhead();
    for (int ahead = pictures_.photosAhead(); ahead < depth && ahead <= records; ++ahead)
        pictures_.readAhead(keyAhead(ahead), *box);
}

void CardReport::detailBeforePrint()
{
    band_.loadCardPictures();
}

void CardReport::detailAfterPrint()
{
    band_.releaseCardPictures();
}

void CardReport::reportEnd()
{
    // The document keeps what it shows; the print's own copies go.
    decodes_ = pictures_.decodeCount();
    pictures_.clear();
    band_.setContext({});
}

void CardReport::releasePrint()
{
    releaseDocument();
    band_.releasePrint();
    pictures_.clear();
    settings_.clear();
    extraFields_.clear();
}

CardReport& aclap()
{
    static std::unique_ptr<CardReport> report;
    if (!report)
        report = std::make_unique<CardReport>();
    return *report;
}

void printCards(QWidget* owner, const QString& sql, const QVariantList& params)
{
    CardReport& report = aclap();
    report.setSelection(sql, params);
    if (!report.selectionHasRows()) {
        msgBox(owner, QStringLiteral("Null!"), MsgIcon::Exclamation, QStringLiteral("Cetak"));
        return;
    }
    report.show(owner);
    report.releasePrint();
}

bool writeCardsPdf(const QString& path, const QString& sql, const QVariantList& params, QString* error,
                   int* cards)
{
    if (cards)
        *cards = 0;
    CardReport& report = aclap();
    report.setSelection(sql, params);
    if (!report.selectionHasRows()) {
        if (error)
            *error = QStringLiteral("Null!");
        return false;
    }
    bool ok = false;
    try {
        ok = report.writePdf(path, error);
        if (cards)
            *cards = report.cardsFormatted();
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
    }
    report.releasePrint();
    return ok;
}

} // namespace lumadex
