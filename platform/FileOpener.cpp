#include "platform/FileOpener.h"

#include <QMetaObject>
#include <QProcess>

#include <memory>

namespace lumadex {

CommandFileOpener::CommandFileOpener(QString program, QStringList arguments, QObject* parent)
    : QObject(parent)
    , program_(std::move(program))
    , arguments_(std::move(arguments))
{
}

void CommandFileOpener::open(const QString& path, Done done)
{
    auto* process = new QProcess(this);
    process->setProgram(program_);
    process->setArguments(arguments_ + QStringList{path});
    // The opener's messages go where the program's own go; its input is
    // empty. Nothing is read from it, so a program that it keeps running and
    // that writes much never waits on a full pipe.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    ++running_;

    // Answers once, on the event loop, never inside open().
    auto answer = [this, process, done = std::make_shared<Done>(std::move(done))](bool opened, const QString& why) {
        if (!*done)
            return;
        const Done call = std::move(*done);
        *done = nullptr;
        process->deleteLater();
        QMetaObject::invokeMethod(
            this,
            [this, call, opened, why] {
                --running_;
                call(opened, why);
            },
            Qt::QueuedConnection);
    };
    connect(process, &QProcess::errorOccurred, this, [process, answer](QProcess::ProcessError error) {
        // A crash is answered when the process has finished; errors of the
        // channels do not arise with forwarded channels.
        if (error == QProcess::FailedToStart)
            answer(false, QStringLiteral("%1 did not start: %2").arg(process->program(), process->errorString()));
    });
    connect(process, &QProcess::finished, this, [process, answer](int code, QProcess::ExitStatus status) {
        if (status == QProcess::CrashExit)
            answer(false, QStringLiteral("%1 ended abnormally: %2").arg(process->program(), process->errorString()));
        else if (code != 0)
            answer(false, QStringLiteral("%1 ended with the exit code %2").arg(process->program()).arg(code));
        else
            answer(true, QString());
    });
    process->start();
}

FileOpener& desktopFileOpener()
{
    // Never destroyed: destroying it would end the commands still running.
    static auto* opener = new CommandFileOpener(QStringLiteral("xdg-open"));
    return *opener;
}

} // namespace lumadex
