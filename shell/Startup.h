#pragma once
// Start-up: open the database (a failure is the one fatal error; a damaged
// file that opens with the password is not), start the program again with
// "/admin" when it was started without it, otherwise remove what a restore
// cut short left behind and build the main window.

#include <QString>
#include <QStringList>

#include <memory>

namespace lumadex {

class MainWindow;
class Clock;

// The marker on the command line of the instance that runs the program.
inline constexpr const char* kAdminMarker = "/admin";

// The command line as one text: the arguments (without the program) joined with blanks.
QString commandLineText(const QStringList& arguments);
// true when the command line holds "/admin" anywhere, in exactly that case.
bool hasAdminMarker(const QStringList& arguments);
// The arguments of the new instance: the whole command line followed directly
// by "/admin". Kept as a list, the marker joins the last argument: none gives
// {"/admin"}, {"x"} gives {"x/admin"}, {"a", "b c"} gives {"a", "b c/admin"}.
QStringList restartArguments(const QStringList& arguments);

// Starts programs; tests install one that records instead.
class ProcessStarter {
public:
    virtual ~ProcessStarter() = default;
    // Starts program with arguments, detached; false when it could not be started.
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
};
ProcessStarter& systemProcessStarter();

enum class StartupOutcome {
    Fatal,     // the database did not open: the message was shown
    Restarted, // a new instance with "/admin" was asked for; this one ends
    Running,   // the main window is built
};

struct StartupResult {
    StartupOutcome outcome = StartupOutcome::Fatal;
    std::unique_ptr<MainWindow> window; // set when Running; not yet shown
};

// Runs the start-up for the given arguments (without the program itself).
// program is the executable to start again (the running one by default).
StartupResult startUp(const QStringList& arguments, ProcessStarter& starter,
                      const QString& program = QString());

// The fatal message of a failed database open; a reason, when given, on a
// line of its own below it.
void showFatalLoadError(const QString& reason = QString());

// Reads the whole open database once (unless its opening already found it
// damaged); when it is damaged, warns that Restore brings back a backup. The
// program goes on either way.
void checkDatabaseAtStart();

} // namespace lumadex
