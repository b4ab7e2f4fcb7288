/*
 * Binds a selection to the one process-wide CardReport and runs it to the preview or to a PDF. The
 * selection is set on the data source and counted once, so an empty one is caught early. Each
 * record then fills the band with its student values, queues photo reads ahead and counts its
 * card. Both paths end with releasePrint(), so nothing is kept between runs.
 */
#include "cardreport/CardReport.h"
#include "cardreport/CardReportLog.h"

#include "platform/Database.h"
#include "platform/ui/Prompts.h"

#include <memory>

namespace lumadex {

CardReport::CardReport()
    : CardBandReport(CardBand::Variant::CardReport)
{
}

void CardReport::setSelection(const QString& sql, const QVariantList& params)
{
    dataSource().setConnection(hasDbConnection() ? &dbConnection() : nullptr);
    dataSource().setSource(sql, params);
}

bool CardReport::selectionHasRows() const
{
    const report::DataSource& ds = dataSource();
    // An unbound source counts as having rows, and the run itself decides.
    if (!ds.isBound())
        return true;
    try {
        // The statement is run an extra time here only to count its rows.
        return ds.connection()->query(ds.source(), ds.parameters()).recordCount() > 0;
    } catch (const std::exception& e) {
        // The report itself meets the failure again and reports it.
        qCWarning(lcCardReport) << "the cards' selection cannot be counted:" << e.what();
        return true;
    }
}

StudentValues CardReport::currentValues() const
{
    StudentValues v;
    for (int i = 0; i < kStudentFieldCount; ++i) {
        try {
            // A column that throws becomes nullopt for that field alone, so the card is still
            // made.
            v.fields[size_t(i)] = field(cardFieldColumn(i)).toString();
        } catch (const std::exception&) {
            v.fields[size_t(i)] = std::nullopt;
        }
    }
    return v;
}

void CardReport::reportStart()
{
    // The layout, the settings and the extra fields' row are read once per
    // print: laid out once, they give every card what a layout of its own
    // would.
    startPrint();
    band().layoutExtraFields();
    band().formatLayout();
}

void CardReport::detailFormat()
{
    band().fillStudent(currentValues());
    // recordsAhead() bounds the lookahead, so no key is asked for past the last record.
    readPhotosAhead(recordsAhead(), [this](int ahead) { return keyAhead(ahead); });
    formatCard();
}

std::optional<QString> CardReport::keyAhead(int ahead) const
{
    try {
        return fieldAhead(ahead, cardFieldColumn(0)).toString();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

CardReport& cardReport()
{
    // Made on first call and kept for the life of the process.
    static std::unique_ptr<CardReport> report;
    if (!report)
        report = std::make_unique<CardReport>();
    return *report;
}

void printCards(QWidget* owner, const QString& sql, const QVariantList& params)
{
    CardReport& report = cardReport();
    report.setSelection(sql, params);
    if (!report.selectionHasRows()) {
        msgBox(owner, QStringLiteral("Null!"), MsgIcon::Exclamation, QStringLiteral("Cetak"));
        return;
    }
    report.preview(owner);
    // Runs once the modal preview returns, however it was closed.
    report.releasePrint();
}

bool writeCardsPdf(const QString& path, const QString& sql, const QVariantList& params, QString* error,
                   int* cards)
{
    // Zeroed first, so an early return reports no cards.
    if (cards)
        *cards = 0;
    CardReport& report = cardReport();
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
        qCWarning(lcCardReport) << "cards PDF" << path << "not written:" << e.what();
        if (error)
            *error = QString::fromUtf8(e.what());
    }
    report.releasePrint();
    return ok;
}

} // namespace lumadex
