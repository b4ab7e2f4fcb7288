#pragma once
// A print system without printers, for tests of printing.

#include "platform/printer/Printing.h"

#include <QStringList>

#include <deque>

namespace lumadex::test {

// Stands in for the print system: its printers, the sizes they offer and
// what their queue answers, one answer per question.
class FakePrintSystem : public report::PrintSystem {
public:
    QStringList printers{QStringLiteral("Kartu")};
    report::PrinterPapers offered{{}, true, {}};
    mutable std::deque<QString> refusals; // "" once they run out
    mutable int asked = 0;

    FakePrintSystem() { report::setPrintSystem(this); }
    ~FakePrintSystem() override { report::setPrintSystem(nullptr); }

    QStringList printerNames() const override { return printers; }
    report::PrinterPapers papers(const QPrinter&) const override { return offered; }
    QString refusal(const QPrinter&) const override
    {
        ++asked;
        if (refusals.empty())
            return QString();
        const QString why = refusals.front();
        refusals.pop_front();
        return why;
    }
};

} // namespace lumadex::test
