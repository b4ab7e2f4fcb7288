/*
 * Decides how the program starts. startUp opens the database and shows the fatal message if that
 * fails. When the command line lacks the admin marker, it starts a detached instance with the
 * marker appended and closes its own connection. Otherwise it sweeps restore leftovers, checks the
 * database whole and builds the main window. ProcessStarter lets that restart be replaced;
 * systemProcessStarter's QProcess-based instance is the real one.
 */
#include "shell/Startup.h"

#include "platform/Database.h"
#include "platform/ui/Prompts.h"
#include "shell/Db.h"
#include "shell/MainWindow.h"
#include "shell/Restore.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <optional>

namespace lumadex {

QString commandLineText(const QStringList& arguments)
{
    return arguments.join(QLatin1Char(' '));
}

bool hasAdminMarker(const QStringList& arguments)
{
    // A substring match on the joined line, so "/admin" glued onto a longer argument such as
    // "x/admin" counts; restartArguments relies on this.
    return commandLineText(arguments).contains(QLatin1String(kAdminMarker), Qt::CaseSensitive);
}

QStringList restartArguments(const QStringList& arguments)
{
    QStringList next = arguments;
    if (next.isEmpty())
        next.append(QString::fromLatin1(kAdminMarker));
    else
        next.last().append(QLatin1String(kAdminMarker));
    return next;
}

namespace {
class QtProcessStarter : public ProcessStarter {
public:
    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        return QProcess::startDetached(program, arguments);
    }
};
} // namespace

ProcessStarter& systemProcessStarter()
{
    static QtProcessStarter starter;
    return starter;
}

void showFatalLoadError(const QString& reason)
{
    QString text = QStringLiteral("Fatal Error, Silakan Hub. Admin");
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    msgBox(nullptr, text, MsgIcon::Critical, QStringLiteral("Error Load"));
}

void checkDatabaseAtStart()
{
    // A fault found while opening is kept as it is; only a clean open is followed by a full read,
    // whose DbError then takes its place.
    std::optional<DbError> damage = dbConnection().damageAtOpen();
    if (!damage) {
        try {
            dbConnection().checkWhole();
        } catch (const DbError& e) {
            damage = e;
        }
    }
    if (!damage)
        return;
    qCWarning(lcDb).noquote() << "check of" << dbConnection().path() << "at start-up:" << damage->text();
    // Other faults are only logged; the operator is warned only about a damaged file.
    if (damage->fault() == DbFault::Damaged)
        msgBox(nullptr,
               QStringLiteral("Database rusak atau tidak utuh.\n"
                              "Gunakan menu Restore untuk mengembalikan database dari file backup."),
               MsgIcon::Exclamation, QStringLiteral("Perhatian"));
}

StartupResult startUp(const QStringList& arguments, ProcessStarter& starter, const QString& program)
{
    StartupResult result;
    try {
        // A damaged file that opens with the password stays open, so that
        // Restore can still replace it.
        openDatabase(true);
    } catch (const std::exception& e) {
        qCCritical(lcDb).noquote() << "the database did not open:" << e.what();
        // Only a Locked DbError adds a reason line to the fatal message; any other exception
        // leaves it without one.
        closeDbConnection();
        // Another program's lock is the one fault the operator can end.
        const auto* dbError = dynamic_cast<const DbError*>(&e);
        showFatalLoadError(dbError && dbError->fault() == DbFault::Locked ? databaseErrorText(*dbError)
                                                                         : QString());
        result.outcome = StartupOutcome::Fatal;
        return result;
    }

    if (!hasAdminMarker(arguments)) {
        // Start again as the instance that runs the program, with the user's
        // own rights, and end this one without showing a window.
        const QString exe = program.isEmpty() ? QCoreApplication::applicationFilePath() : program;
        if (!starter.startDetached(exe, restartArguments(arguments)))
            std::fprintf(stderr, "lumadex: could not start %s\n", qPrintable(exe));
        // The connection closes before this instance ends, even when the new instance could not be
        // started; that failure goes only to stderr.
        closeDbConnection();
        result.outcome = StartupOutcome::Restarted;
        return result;
    }

    // Files of a restore that the program's end cut short go.
    sweepRestoreStaging();
    checkDatabaseAtStart();
    result.window = std::make_unique<MainWindow>();
    result.outcome = StartupOutcome::Running;
    return result;
}

} // namespace lumadex
