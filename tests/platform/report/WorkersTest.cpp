// The engine's workers and the pictures a shown print keeps: the window's
// thread waits for the workers answering and does none of their work; a
// print's pictures are kept as they print in a file that no folder shows.
#include "platform/report/PictureStore.h"
#include "platform/report/Pictures.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/Workers.h"
#include "platform/ui/ReportPreview.h"

#include "tests/support/Gate.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cstdlib>
#include <optional>

using namespace lumadex::report;
using namespace lumadex::test;

namespace {

using lumadex::test::Gate;

// Every worker held at a gate until it is opened (or the holder goes).
class HeldWorkers {
public:
    // Queues one task per pool thread, each blocked at gate_, so while this object lives no worker
    // is free to take new work.
    HeldWorkers()
    {
        for (int i = 0; i < reportWorkers().maxThreadCount(); ++i)
            reportWorkers().start([this] { gate_.pass(); });
    }
    // Releases on destruction as well, so a failed assertion that leaves the test early does not
    // leave the pool blocked.
    ~HeldWorkers() { release(); }
    void release()
    {
        // The gate opens before waitForDone; the other way round the wait would never end, since
        // the held tasks cannot finish.
        gate_.open();
        reportWorkers().waitForDone();
    }

private:
    Gate gate_;
};

// TMPDIR set for the life of one of these.
class TempFolderSetting {
public:
    // Stores whether TMPDIR was set at all as well as its value, so the destructor can tell an
    // unset variable from one set to an empty value and restore the right one.
    explicit TempFolderSetting(const QString& folder) : old_(qgetenv("TMPDIR")), had_(qEnvironmentVariableIsSet("TMPDIR"))
    {
        qputenv("TMPDIR", folder.toLocal8Bit());
    }
    ~TempFolderSetting()
    {
        if (had_)
            qputenv("TMPDIR", old_);
        else
            qunsetenv("TMPDIR");
    }

private:
    QByteArray old_;
    bool had_;
};

// Draws a red and green gradient with blue fixed at 90 and alpha cycling over 40 to 239 by (x + y)
// % 200, then converts; RGB32 drops the alpha and Mono keeps one bit per pixel, so each case tests
// a different kind of storage.
QImage photoLike(QSize size, QImage::Format format)
{
    QImage img(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            img.setPixel(x, y, qRgba(x * 255 / size.width(), y * 255 / size.height(), 90, 40 + (x + y) % 200));
    return img.convertToFormat(format);
}

// Mean absolute difference over red, green and blue (alpha ignored), 0 for equal images and 255 at
// most; a and b must be the same size.
double meanDifference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

} // namespace

TEST(WorkersTest, TheWindowsThreadWaitsAnsweringAndDoesNoneOfTheWork)
{
    QThread* waiting = QThread::currentThread();
    QThread* worker = nullptr;
    Gate gate;
    // The task blocks at the gate, which only the timer on this thread opens; if this thread ran
    // the task itself, the timer could never fire.
    Task<int> task([&] {
        worker = QThread::currentThread();
        gate.pass();
        return 7;
    });
    // The wait handles the thread's events: a timer of its fires, and opens
    // the gate.
    bool fired = false;
    QTimer::singleShot(20, [&] {
        fired = true;
        gate.open();
    });
    int got = 0;
    {
        // The predicate answers each turn of the wait; true keeps waiting.
        AnsweringWait answering([] { return true; });
        // Handling events while waiting is what lets the single-shot timer fire and open the gate.
        got = task.get(); // never started before: queued now, done by a worker
    }
    EXPECT_EQ(got, 7);
    EXPECT_TRUE(fired);
    EXPECT_NE(worker, waiting);
}

TEST(WorkersTest, AWaitTheOperatorGivesUpEndsAtOnceAndLeavesTheWorkToItsWorker)
{
    Gate gate;
    std::atomic<bool> finished{false};
    auto task = std::make_unique<Task<int>>([&] {
        gate.pass();
        finished = true;
        return 1;
    });
    int turns = 0;
    {
        // Returns true on turns 1 and 2 and false on turn 3, so get() gives up with WaitAbandoned
        // after exactly three turns while the task is still at its gate.
        AnsweringWait answering([&] { return ++turns < 3; });
        EXPECT_THROW(task->get(), WaitAbandoned);
    }
    EXPECT_EQ(turns, 3);
    EXPECT_FALSE(finished);
    gate.open();
    // The gate is opened first; destroying the task waits for its worker, which would block
    // forever at a closed gate.
    task.reset(); // waits for the worker that took it
    EXPECT_TRUE(finished);
}

TEST(WorkersTest, WithoutAnsweringTheWaitingThreadDoesWorkNoWorkerTookYet)
{
    // Every worker is held, so the queued task can only be run by this thread.
    HeldWorkers held; // no worker free
    QThread* ran = nullptr;
    Task<int> task([&] {
        ran = QThread::currentThread();
        return 3;
    });
    task.start();
    // With no AnsweringWait in force, get() runs the task that no worker has taken on the calling
    // thread.
    EXPECT_EQ(task.get(), 3);
    EXPECT_EQ(ran, QThread::currentThread());
}

TEST(PictureStoreTest, PicturesComeBackAsThePdfWouldStoreThemFromAFileNoFolderShows)
{
    QTemporaryDir temp;
    // TMPDIR points at an empty folder, so any file the store made there would show up in the
    // listing below.
    TempFolderSetting tmp(temp.path());
    auto store = std::make_shared<PictureStore>();
    struct Case {
        const char* name;
        QImage picture;
        // The opaque picture may come back as a lossy JPEG, so it is compared within a mean
        // difference of 2; the other two must match pixel for pixel after conversion to ARGB32.
        bool exact; // lossless, else a JPEG of the PDF's quality
    } cases[] = {
        {"opaque", photoLike(QSize(188, 225), QImage::Format_RGB32), false},
        {"with transparency", photoLike(QSize(60, 40), QImage::Format_ARGB32), true},
        {"one bit", photoLike(QSize(61, 33), QImage::Format_Mono), true},
    };
    std::vector<PictureStore::Place> places;
    for (const Case& c : cases) {
        const std::optional<PictureStore::Place> place = store->keep(c.picture);
        ASSERT_TRUE(place) << c.name;
        places.push_back(*place);
    }
    EXPECT_EQ(store->kept(), 3);
    // No file of it in the folder for temporary files, while it holds them.
    EXPECT_TRUE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    for (size_t i = 0; i < places.size(); ++i) {
        const Case& c = cases[i];
        const QImage back = store->read(places[i]);
        ASSERT_EQ(back.size(), c.picture.size()) << c.name;
        if (c.exact)
            EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), c.picture.convertToFormat(QImage::Format_ARGB32))
                << c.name;
        else
            EXPECT_LT(meanDifference(back, c.picture), 2.0) << c.name;
    }
}

TEST(PictureStoreTest, APictureThatCannotBeKeptIsReadFromItsFileAgain)
{
    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("photo.png"));
    ASSERT_TRUE(photoLike(QSize(300, 400), QImage::Format_RGB32).save(path));
    const QSize box(150, 200);
    // Decoded into a 150 by 200 box, half of the 300 by 400 file.
    const QImage decoded = readPicture(path, box);
    ASSERT_FALSE(decoded.isNull());

    int reads = 0;
    // Counts reads of picture files from now on, so the test can see which pictures go back to
    // their file.
    watchPictureFiles([&](const QString&) { ++reads; });
    // The log names the system's own reason, once for the print.
    struct Case {
        const char* name;
        QString tempFolder;
        unsigned long long sizeLimit; // 0: none
        bool kept;
        const char* reason;
    } cases[] = {
        {"kept", temp.path(), 0, true, nullptr},
        {"no folder for temporary files", temp.filePath(QStringLiteral("gone")), 0, false,
         "No such file or directory"},
        {"a full disk", temp.path(), 1000, false, "File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolderSetting tmp(c.tempFolder);
        LogCapture log;
        auto store = std::make_shared<PictureStore>();
        std::vector<Picture> held;
        {
            // The size limit holds only in this block, while the pictures are being kept.
            std::optional<FileSizeLimit> limit;
            if (c.sizeLimit)
                limit.emplace(c.sizeLimit);
            for (int i = 0; i < 3; ++i)
                held.push_back(Picture::fromFile(path, box, decoded, box).keptIn(store));
        }
        // Only reads made while drawing are counted, not the ones made while keeping.
        reads = 0;
        for (const Picture& picture : held) {
            EXPECT_EQ(picture.isKept(), c.kept);
            // A copy without pixels keeps the cache key and gives back an image of the box size; a
            // picture that was not kept is read from its file again, so three pictures give three
            // reads, and none when kept.
            const Picture drawn = picture.withoutPixels();
            EXPECT_EQ(drawn.cacheKey(), picture.cacheKey());
            EXPECT_EQ(drawn.image().size(), box);
        }
        EXPECT_EQ(reads, c.kept ? 0 : 3);
        int told = 0;
        for (const LoggedMessage& m : log.messages()) {
            if (!m.text.contains(QStringLiteral("cannot be kept")))
                continue;
            ++told;
            if (c.reason) {
                EXPECT_TRUE(m.text.contains(QString::fromLatin1(c.reason))) << m.text.toStdString();
            }
        }
        // A store that cannot keep pictures logs that once, not once per picture.
        EXPECT_EQ(told, c.reason ? 1 : 0);
    }
    // Clears the watcher so later code never calls a lambda whose captured counter is gone.
    watchPictureFiles({});
}

TEST(PageViewTest, APageWhosePicturesAreNotReadyPaintsBlankAndShowsWholeOnceTheyAre)
{
    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("photo.png"));
    QImage red(120, 160, QImage::Format_RGB32);
    red.fill(QColor(200, 30, 30));
    ASSERT_TRUE(red.save(path));
    auto doc = std::make_shared<Document>();
    DrawOp op;
    op.kind = DrawOp::Kind::Image;
    op.control = QStringLiteral("Photo");
    // The image is 5000 by 6000 document units and the band is placed at 1000,1000, so its middle
    // is at 3500,4000 before scaling to the view.
    op.rect = op.target = QRectF(0, 0, 5000, 6000);
    op.image = Picture::fromFile(path, QSize(), readPicture(path));
    doc->pages.addBand(QPointF(1000, 1000), {op});
    doc->pages.finish();

    PageView view;
    {
        HeldWorkers held;
        view.setDocument(doc);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        // With every worker held, painting does not wait for the photo to be read; the page is not
        // shown and its middle stays white.
        view.repaint(); // returns at once: no worker is free to read the photo
        EXPECT_FALSE(view.pageShown());
        const QImage blank = view.grab().toImage();
        const QPoint middle((1000 + 2500) * view.scale() + 12, (1000 + 3000) * view.scale() + 12);
        EXPECT_EQ(blank.pixelColor(middle), QColor(Qt::white));
    }
    // Painted again by itself as soon as the page is ready.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.pageShown(); }, 30000));
    const QImage shown = view.grab().toImage();
    const QPoint middle((1000 + 2500) * view.scale() + 12, (1000 + 3000) * view.scale() + 12);
    EXPECT_EQ(shown.pixelColor(middle), QColor(200, 30, 30));
}
