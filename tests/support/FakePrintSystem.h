#pragma once
// A print system without printers, for tests of printing.

#include "platform/printer/Printing.h"

#include <QPrintEngine>
#include <QPrinter>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace lumadex::test {

// Stands in for the print system: its printers, the sizes they offer, what
// their queue answers (one answer per question), and the jobs handed to it,
// refused at the step `refuseAt` names, then reported in the states of
// `states`, one a read (the last one stays; none: printed at once). Its clock
// moves only when it is waited on (`wait`) or read (`readMs` a read).
class FakePrintSystem : public report::PrintSystem {
public:
    enum class Step { None, Create, Start, Write, Finish };
    struct Job {
        QString queue, title;
        report::JobOptions options;
        QByteArray pdf;
        bool finished = false;
        bool cancelled = false;
    };

    QStringList names{QStringLiteral("Kartu")};
    bool unreachable = false;
    QString unreachableReason; // the system's error text when not reached
    report::PrinterPapers offered{{}, true, {}};
    mutable std::deque<report::QueueRefusal> refusals; // none once they run out
    mutable int asked = 0;
    Step refuseAt = Step::None;
    report::PrintSystemError error;
    std::deque<report::JobStatus> states;
    std::vector<Job> jobs;
    bool refuseCancel = false; // a job, once handed on, cannot be withdrawn
    // Called at each step of a job as it reaches it (Step::None: a read of
    // its state).
    std::function<void(Step)> onStep;
    int waits = 0;
    int cancels = 0; // asked to withdraw a job
    int reads = 0;   // of a job's state
    int readMs = 0;  // how long a read of a job's state takes
    qint64 clock = 0;

    FakePrintSystem() { report::setPrintSystem(this); }
    // Sets up `printer` as a printer of this print system, on `queue` (a
    // QPrinter itself forgets the name of a printer the real print system
    // does not have).
    static void onQueue(QPrinter& printer, const QString& queue = QStringLiteral("Kartu"))
    {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.printEngine()->setProperty(QPrintEngine::PPK_PrinterName, queue);
    }
    ~FakePrintSystem() override { report::setPrintSystem(nullptr); }

    report::Printers printers() const override
    {
        return {unreachable ? QStringList() : names, unreachable, unreachableReason};
    }
    report::PrinterPapers papers(const QPrinter&) const override { return offered; }
    report::QueueRefusal refusal(const QString&) const override
    {
        ++asked;
        if (refusals.empty())
            return {};
        const report::QueueRefusal why = refusals.front();
        refusals.pop_front();
        return why;
    }
    int createJob(const QString& queue, const QString& title, const report::JobOptions& options) override
    {
        if (onStep)
            onStep(Step::Create);
        if (refuseAt == Step::Create)
            return 0;
        jobs.push_back({queue, title, options, {}, false, false});
        return int(jobs.size());
    }
    bool startDocument(const QString&, int, const QString&) override
    {
        if (onStep)
            onStep(Step::Start);
        return refuseAt != Step::Start;
    }
    bool writeData(const QByteArray& data) override
    {
        if (onStep)
            onStep(Step::Write);
        jobs.back().pdf += data;
        return refuseAt != Step::Write;
    }
    bool finishDocument(const QString&) override
    {
        if (onStep)
            onStep(Step::Finish);
        jobs.back().finished = refuseAt != Step::Finish;
        return jobs.back().finished;
    }
    bool cancelJob(const QString&, int job) override
    {
        ++cancels;
        if (refuseCancel)
            return false;
        jobs.at(job - 1).cancelled = true;
        return true;
    }
    report::PrintSystemError lastError() const override { return error; }
    report::JobStatus jobStatus(const QString&, int) override
    {
        if (onStep)
            onStep(Step::None);
        ++reads;
        clock += readMs;
        if (states.empty())
            return {report::JobStatus::State::Completed, {}, false, {}};
        const report::JobStatus status = states.front();
        if (states.size() > 1)
            states.pop_front();
        return status;
    }
    void wait(int ms) override
    {
        ++waits;
        clock += ms;
    }
    qint64 clockMs() const override { return clock; }
};

} // namespace lumadex::test
