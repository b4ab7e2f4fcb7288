// The photo a window shows, decoded off its thread: one decode at a time,
// the newest request winning, the photo decoded last kept, and a decode
// that ends after its picture was no longer asked for handing over nothing.
// The decoder here is held at a gate, so that the tests decide when a
// decode ends.

#include "register/PhotoLoader.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QTest>

#include <condition_variable>
#include <memory>
#include <mutex>

using namespace lumadex;

namespace {

// Decodes a source named after a colour into a picture of that colour, each
// decode waiting until the gate lets one through.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    int passes = 0;
    QStringList decoded; // the sources decoded, in order

    void letThrough(int n = 1)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            passes += n;
        }
        opened.notify_all();
    }
};

PhotoSource source(const char* colour, qint64 bytes = 100)
{
    PhotoSource s;
    s.files.append({QString::fromLatin1(colour), bytes, QDateTime::fromMSecsSinceEpoch(1000)});
    s.atLeast = QSize(10, 10);
    return s;
}

class PhotoLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        loader = std::make_unique<PhotoLoader>(nullptr, [gate = gate](const PhotoSource& s) {
            std::unique_lock<std::mutex> lock(gate->mutex);
            gate->opened.wait(lock, [&] { return gate->passes > 0; });
            --gate->passes;
            gate->decoded << s.files.value(0).path;
            QImage picture(4, 4, QImage::Format_RGB32);
            picture.fill(QColor(s.files.value(0).path));
            return picture;
        });
        QObject::connect(loader.get(), &PhotoLoader::pictureChanged, [this](const QImage& picture) {
            handed << (picture.isNull() ? QStringLiteral("none") : picture.pixelColor(0, 0).name());
        });
    }
    void TearDown() override
    {
        gate->letThrough(100); // a decode still running ends
        loader.reset();
    }
    // Lets the decodes through until nothing asked for is still to come.
    void decodeAll()
    {
        while (loader->pending()) {
            bool waiting = false;
            {
                std::lock_guard<std::mutex> lock(gate->mutex);
                waiting = gate->passes == 0;
            }
            if (waiting)
                gate->letThrough();
            QTest::qWait(1);
        }
    }
    QStringList decoded()
    {
        std::lock_guard<std::mutex> lock(gate->mutex);
        return gate->decoded;
    }

    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    std::unique_ptr<PhotoLoader> loader;
    QStringList handed; // what pictureChanged handed over, by colour
};

} // namespace

TEST_F(PhotoLoaderTest, OfTheRequestsMadeDuringADecodeOnlyTheNewestIsDecoded)
{
    for (const char* colour : {"red", "green", "blue", "yellow", "cyan"})
        loader->request(source(colour));
    EXPECT_TRUE(loader->pending());
    decodeAll();
    EXPECT_EQ(decoded(), (QStringList{QStringLiteral("red"), QStringLiteral("cyan")}));
    EXPECT_EQ(loader->decodesStarted(), 2);
    // Red was no longer asked for when it was decoded: only cyan is shown.
    EXPECT_EQ(handed, QStringList{QColor(Qt::cyan).name()});
}

TEST_F(PhotoLoaderTest, ThePhotoDecodedLastIsNotDecodedAgainWhileItsFilesAreUnchanged)
{
    loader->request(source("red"));
    decodeAll();
    ASSERT_EQ(handed, QStringList{QColor(Qt::red).name()});

    // Asked for again while shown (a key's release on the row shown):
    // nothing is decoded or handed over.
    loader->request(source("red"));
    EXPECT_FALSE(loader->pending());
    EXPECT_EQ(handed.size(), 1);

    // Another photo asked for empties the box; back to red before it is
    // decoded, red is shown again at once and the other is dropped.
    loader->request(source("blue"));
    EXPECT_EQ(handed.last(), QStringLiteral("none"));
    loader->request(source("red"));
    EXPECT_FALSE(loader->pending());
    EXPECT_EQ(handed.last(), QColor(Qt::red).name());
    gate->letThrough();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !loader->decoding(); }));
    EXPECT_EQ(decoded().size(), 2);
    EXPECT_EQ(handed.last(), QColor(Qt::red).name());

    // The file changed: decoded anew.
    loader->request(source("red", 101));
    EXPECT_TRUE(loader->pending());
    decodeAll();
    EXPECT_EQ(loader->decodesStarted(), 3);
}

TEST_F(PhotoLoaderTest, APictureShownInsteadIsNotReplacedByADecodeThatEndsLater)
{
    loader->request(source("red"));
    loader->request(source("blue"));
    loader->forget(); // a picture chosen by the operator is shown now
    EXPECT_FALSE(loader->pending());
    gate->letThrough(2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !loader->decoding(); }));
    EXPECT_EQ(loader->decodesStarted(), 1); // blue is never decoded
    EXPECT_EQ(decoded(), QStringList{QStringLiteral("red")});
    EXPECT_TRUE(handed.isEmpty());

    // The next request decodes again, even the photo decoded before.
    loader->request(source("red"));
    EXPECT_TRUE(loader->pending());
    decodeAll();
    EXPECT_EQ(handed, QStringList{QColor(Qt::red).name()});
}

TEST_F(PhotoLoaderTest, ALoaderEndedDuringADecodeLeavesItToEndAlone)
{
    loader->request(source("red"));
    loader.reset();
    gate->letThrough();
    EXPECT_TRUE(QTest::qWaitFor([&] { return decoded().size() == 1; }));
    EXPECT_TRUE(handed.isEmpty());
}
