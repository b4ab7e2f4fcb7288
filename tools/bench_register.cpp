// lumadex-bench-register: how the student list "Data Siswa" keeps up with a
// large register.
//
// For each number of students it lays out a program folder with a database
// of that many synthetic students (ten filter groups; the letter "y" stands
// in the name of every second student and nowhere else in the searched
// columns; one student in ten has a name with a back-quote, one in ten with
// a typographic apostrophe, as the entry window and an import from
// LibreOffice store them) and measures, on the real window:
//   open    window made and loaded until its list has first been painted
//   key-y   a live-search keystroke that matches half the students, to the repainted list
//   key-all deleting it again (the empty keyword lists everyone), to the repainted list
//   key-'   an apostrophe typed into the empty keyword, which finds both
//           kinds (a fifth of the students), to the repainted list
//   sort    a click on the name column's header, to the repainted list
//   filter  picking a filter group in the drop-down, to the repainted list
//   export  "Export To Excel" of every student, to the written file
// Each figure is the median of several runs (the first open, with the
// program's fonts and styles still cold, is shown apart). Every case runs in
// a process of its own so that its peak memory is its own.
//
//   lumadex-bench-register [--students 1000,20000] [--runs 7]

#include "platform/AppPaths.h"
#include "platform/Database.h"
#include "platform/FileOpener.h"
#include "platform/FileSizeSignal.h"
#include "platform/ui/Prompts.h"
#include "register/StudentListWindow.h"
#include "tools/BenchSupport.h"
#include "platform/ui/FormTable.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

using namespace lumadex;
using namespace lumadex::bench;

namespace {

bool makeRegister(const QString& folder, int students)
{
    static const char* const first[] = {"Budi", "Siti", "Andi", "Dewi", "Rina", "Agus", "Eko", "Nur\u2019aini", "Putri", "Ma`ruf"};
    static const char* const withY[] = {"Wahyudi", "Hidayat", "Suryani", "Yulianti", "Nurhayati", "Setyawan"};
    static const char* const withoutY[] = {"Santoso", "Pratama", "Kusuma", "Nugroho", "Lestari", "Wibowo"};
    static const char* const faiths[] = {"Islam", "Kristen", "Katolik", "Hindu", "Buddha"};
    static const char* const towns[] = {"Bandung", "Garut", "Cimahi", "Bogor", "Sumedang", "Tasikmalaya"};
    try {
        auto c = createProgramFolder(folder);
        Transaction t(*c);
        for (int g = 1; g <= 10; ++g)
            c->execute(QStringLiteral("INSERT INTO t_kelas (kelas) VALUES (?)"), {QStringLiteral("Kelas %1").arg(g)});
        for (int i = 0; i < students; ++i) {
            const QString last = QString::fromLatin1(i % 2 ? withY[(i / 2) % 6] : withoutY[(i / 2) % 6]);
            c->execute(QStringLiteral("INSERT INTO tblanggota (NIS, nisn, Nama, ttl, agama, kelamin, alamat, kelas, "
                                      "textdata8, textdata9, KELAS2, status) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
                       {QStringLiteral("2024%1").arg(i, 5, 10, QLatin1Char('0')),
                        QStringLiteral("00%1").arg(91000000 + i * 7),
                        QString::fromUtf8(first[i % 10]) + QLatin1Char(' ') + last,
                        QStringLiteral("%1, %2-%3-2009").arg(QString::fromLatin1(towns[i % 6])).arg(i % 28 + 1).arg(i % 12 + 1),
                        QString::fromLatin1(faiths[i % 5]), i % 3 ? QStringLiteral("L") : QStringLiteral("P"),
                        QStringLiteral("Jl. Merdeka No. %1").arg(i % 300 + 1), QStringLiteral("X-%1").arg(i % 8 + 1),
                        QStringLiteral("O"), QStringLiteral("08%1").arg(1200000000 + i),
                        QStringLiteral("Kelas %1").arg(i % 10 + 1), QStringLiteral("0")});
        }
        t.commit();
        setDbConnection(std::move(c));
    } catch (const DbError& e) {
        std::fprintf(stderr, "database: %s\n", e.what());
        return false;
    }
    return true;
}

// Answers the export's save dialog with one path and its messages with OK.
// The export's workbook is not opened during the measure.
class NoOpener : public FileOpener {
public:
    void open(const QString&, Done done) override { done(true, QString()); }
};

class BenchPrompts : public Prompts {
public:
    QString savePath;
    MsgResult message(QWidget*, const QString&, MsgIcon, const QString&, MsgButtons b) override
    {
        return b == MsgButtons::YesNo ? MsgResult::Yes : MsgResult::Ok;
    }
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&) override { return savePath; }
    QString chooseFolder(QWidget*, const QString&) override { return {}; }
};

// Notes when a widget has been painted.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* w) : w_(w) { w->installEventFilter(this); }
    ~PaintWatch() override { w_->removeEventFilter(this); }
    void reset() { painted_ = false; }
    // Handles events until the widget has been painted.
    bool wait()
    {
        QElapsedTimer t;
        t.start();
        while (!painted_ && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        // The paint event was handled by the time processEvents returned.
        return painted_;
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            painted_ = true;
        return false;
    }

private:
    QWidget* w_;
    bool painted_ = false;
};

// One case in this process: prints one line "key=value ...".
int runOne(int students, int runs)
{
    QTemporaryDir dir;
    if (!dir.isValid() || !makeRegister(dir.path(), students)) {
        std::fprintf(stderr, "set-up failed\n");
        return 1;
    }
    BenchPrompts answers;
    setPrompts(&answers);
    StudentListHooks hooks;
    hooks.editStudent = [](QWidget*, const ListRow&) {};
    hooks.deletePhotos = [](const QString&) {};
    NoOpener noOpener;
    hooks.opener = &noOpener;

    std::map<std::string, std::vector<double>> t;
    double firstOpen = 0;
    long rows = 0;
    for (int run = 0; run <= runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        StudentListWindow window(hooks);
        ListView* list = window.list();
        PaintWatch watch(list->viewport());
        window.show();
        if (!watch.wait()) {
            std::fprintf(stderr, "the list was never painted\n");
            return 1;
        }
        const double open = ms(timer);
        if (run == 0) {
            firstOpen = open; // cold: fonts, styles and the database's pages are read for the first time
            continue;
        }
        t["open"].push_back(open);
        rows = list->count();

        auto* keyword = form::find<QLineEdit>(&window, studentlistwindow::Text1);
        keyword->setFocus();
        watch.reset();
        timer.restart();
        QTest::keyClick(keyword, Qt::Key_Y);
        watch.wait();
        t["key-y"].push_back(ms(timer));
        const int half = list->count();

        watch.reset();
        timer.restart();
        QTest::keyClick(keyword, Qt::Key_Backspace);
        watch.wait();
        t["key-all"].push_back(ms(timer));

        watch.reset();
        timer.restart();
        QTest::keyClick(keyword, '\'');
        watch.wait();
        t["key-quote"].push_back(ms(timer));
        const int quoted = list->count();
        watch.reset();
        keyword->clear(); // everyone again, for the sort
        watch.wait();
        if (run == 1)
            std::fprintf(stderr, "  %d students listed, %d match \"y\", %d match \"'\"\n", list->count(), half,
                         quoted);

        auto* header = list->horizontalHeader();
        const QPoint nameHeader(header->sectionViewportPosition(2) + 10, header->height() / 2);
        watch.reset();
        timer.restart();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, nameHeader);
        watch.wait();
        t["sort"].push_back(ms(timer));

        auto* groups = form::find<QComboBox>(&window, studentlistwindow::CmbKelas);
        groups->setFocus();
        watch.reset();
        timer.restart();
        QTest::keyClick(groups, Qt::Key_Down); // the first group
        watch.wait();
        t["filter"].push_back(ms(timer));
        QTest::keyClick(groups, Qt::Key_Up); // everyone again, for the export

        answers.savePath = dir.filePath(QStringLiteral("export%1.xlsx").arg(run));
        timer.restart();
        QTest::mouseClick(form::find<QPushButton>(&window, studentlistwindow::Export), Qt::LeftButton);
        t["export"].push_back(ms(timer));
        if (!QFileInfo::exists(answers.savePath)) {
            std::fprintf(stderr, "the export wrote nothing\n");
            return 1;
        }
        t["export-kb"].push_back(QFileInfo(answers.savePath).size() / 1024.0);
        QFile::remove(answers.savePath);
        window.close();
    }
    QCoreApplication::processEvents();
    std::printf("students=%d rows=%ld first-open=%.1f", students, rows, firstOpen);
    for (const auto& [name, values] : t)
        std::printf(" %s=%.1f", name.c_str(), median(values));
    std::printf(" peak-mb=%.1f rss-mb=%.1f\n", statusKb("VmHWM:") / 1024.0, statusKb("VmRSS:") / 1024.0);
    std::fflush(stdout);
    setPrompts(nullptr);
    closeDbConnection();
    return 0;
}

std::map<QString, double> parse(const QByteArray& line)
{
    std::map<QString, double> values;
    for (const QByteArray& pair : line.trimmed().split(' ')) {
        const int eq = pair.indexOf('=');
        if (eq > 0)
            values[QString::fromLatin1(pair.left(eq))] = pair.mid(eq + 1).toDouble();
    }
    return values;
}

} // namespace

int main(int argc, char** argv)
{
    ignoreFileSizeSignal();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("The student list \"Data Siswa\" at large registers."));
    cli.addHelpOption();
    const QCommandLineOption studentsOption(QStringLiteral("students"),
                                            QStringLiteral("Numbers of students, one case each."),
                                            QStringLiteral("1000,20000"), QStringLiteral("1000,20000"));
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Measured runs per figure."),
                                        QStringLiteral("n"), QStringLiteral("7"));
    const QCommandLineOption oneOption(QStringLiteral("one"), QStringLiteral("Run one case in this process."));
    cli.addOptions({studentsOption, runsOption, oneOption});
    cli.process(app);
    const QStringList counts = cli.value(studentsOption).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const int runs = std::max(1, cli.value(runsOption).toInt());
    const bool one = cli.isSet(oneOption);
    if (one)
        return runOne(counts.value(0).toInt(), runs);

    struct Figure {
        const char* key;
        const char* title;
        double target; // 0: none
    };
    const Figure figures[] = {{"open", "open ms", 300},      {"key-y", "key-y ms", 50}, {"key-all", "key-all ms", 50},
                              {"key-quote", "key-' ms", 50},
                              {"sort", "sort ms", 100},      {"filter", "filter ms", 0}, {"export", "export ms", 1000},
                              {"peak-mb", "peak MB", 200}};
    std::printf("%9s %10s", "students", "first open");
    for (const Figure& f : figures)
        std::printf(" %10s", f.title);
    std::printf("\n");
    std::vector<std::map<QString, double>> results;
    int failures = 0;
    for (const QString& n : counts) {
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.setReadChannel(QProcess::StandardOutput);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--one"), QStringLiteral("--students"), n, QStringLiteral("--runs"),
                     QString::number(runs)});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            std::fprintf(stderr, "%s students: failed\n%s", qPrintable(n), child.readAllStandardError().constData());
            ++failures;
            continue;
        }
        std::fprintf(stderr, "%s", child.readAllStandardError().constData());
        const auto r = parse(child.readAllStandardOutput());
        results.push_back(r);
        std::printf("%9.0f %10.1f", r.at(QStringLiteral("students")), r.at(QStringLiteral("first-open")));
        for (const Figure& f : figures)
            std::printf(" %10.1f", r.count(QString::fromLatin1(f.key)) ? r.at(QString::fromLatin1(f.key)) : -1.0);
        std::printf("\n");
    }
    std::printf("%9s %10s", "target", "");
    for (const Figure& f : figures)
        f.target > 0 ? std::printf(" %10.0f", f.target) : std::printf(" %10s", "-");
    std::printf("\n");
    if (results.size() >= 2) {
        const auto& a = results.front();
        const auto& b = results.back();
        const double students = b.at(QStringLiteral("students")) / a.at(QStringLiteral("students"));
        std::printf("growth from %.0f to %.0f students (%.0fx):", a.at(QStringLiteral("students")),
                    b.at(QStringLiteral("students")), students);
        for (const Figure& f : figures) {
            const QString k = QString::fromLatin1(f.key);
            if (a.count(k) && b.count(k) && a.at(k) > 0)
                std::printf(" %s %.1fx", f.key, b.at(k) / a.at(k));
        }
        std::printf("\n");
    }
    return failures == 0 ? 0 : 1;
}
