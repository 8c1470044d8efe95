/*
 * Checks that record pictures are fetched only over the web. A loopback HTTP server serves a small
 * red PNG and answers redirects. RecordImage is shown against that server and against local
 * addresses, and WebPictureFetcher is driven directly with file addresses and with redirects to
 * them. SetUp registers a WebPictureFetcher as the PictureFetcher singleton before each test body
 * runs. TearDown clears the locator, stops the server, then joins the thread whose
 * listen_after_bind call returns once stop() is called.
 */
#include <gtest/gtest.h>

#include <thread>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <httplib.h>

#include "core/di/service_locator.h"
#include "core/http/picture_fetcher.h"
#include "core/widgets/record_image.h"
#include "support/await.h"

namespace {

// Encodes an 8x8 red image as PNG in memory; the same bytes are served, written to the local files
// and compared with fetched bytes.
QByteArray redPng()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Reads the centre pixel of a grab, e.g. (20, 20) for a 40 by 40 widget; red there means the
// served image was painted.
QColor middleOf(RecordImage& picture)
{
    return picture.grab().toImage().pixelColor(picture.width() / 2, picture.height() / 2);
}

// A picture server on loopback and the graph's picture downloads.
class RecordImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        locator.registerSingleton<PictureFetcher>(std::make_unique<WebPictureFetcher>());
        const std::string png = redPng().toStdString();
        // The PNG is captured by value because the handler runs on the server thread after SetUp
        // returns.
        server.Get("/picture.png", [png](const httplib::Request&, httplib::Response& response) {
            response.set_content(png, "image/png");
        });
        // "/moved?to=<address>" answers a redirect to the address.
        server.Get("/moved", [](const httplib::Request& request, httplib::Response& response) {
            // Redirects with a 302 to whatever the to parameter holds, so a test can point a
            // redirect at a file: URL.
            response.set_redirect(request.get_param_value("to"), 302);
        });
        // Binding to any free loopback port first makes port known before the listening thread
        // starts.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
    }

    void TearDown() override
    {
        locator.reset();
        server.stop();
        thread.join();
    }

    httplib::Server server;
    std::thread thread;
    int port = 0;
};

} // namespace

TEST_F(RecordImageTest, WebPicturesLoadAndLocalFilesAreNeverRead)
{
    RecordImage web(
        std::nullopt, QStringLiteral("http://127.0.0.1:%1/picture.png").arg(port), {40, 40});
    // Waits until the load settles either way, then requires that it ended Shown with the served
    // red in the middle.
    ASSERT_TRUE(test::waitUntil([&] { return web.state() != RecordImage::State::Loading; }));
    EXPECT_EQ(web.state(), RecordImage::State::Shown);
    EXPECT_EQ(middleOf(web), QColor(Qt::red));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("secret.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(redPng());
    file.close();
    // None of these addresses is http: a file: URL, a bare path, a Qt resource and ftp.
    const QString addresses[] = {QUrl::fromLocalFile(path).toString(), path,
        QStringLiteral("qrc:/assets/images/image-holder.jpeg"), QStringLiteral("ftp://h/x.png")};
    for (const QString& address : addresses) {
        SCOPED_TRACE(address.toStdString());
        RecordImage local(std::nullopt, address, {40, 40});
        // The wait's result is ignored; a picture still Loading after 300 ms also fails the Failed
        // check below.
        test::waitUntil([&] { return local.state() != RecordImage::State::Loading; },
            std::chrono::milliseconds(300));
        EXPECT_EQ(local.state(), RecordImage::State::Failed);
        EXPECT_NE(middleOf(local), QColor(Qt::red));
    }
}

// Whatever address a record holds, and wherever a server redirects, no picture is read from a
// local file (file:///dev/zero would never end).
TEST_F(RecordImageTest, ThePictureFetcherNeverOpensALocalFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("secret.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(redPng());
    file.close();
    const QString local = QUrl::fromLocalFile(path).toString();
    const QString server = QStringLiteral("http://127.0.0.1:%1").arg(port);
    // Percent-encodes the target so its own colon, slashes and question mark arrive as one value
    // of to.
    auto movedTo = [&](const QString& target) {
        return QUrl(server + QStringLiteral("/moved?to=")
            + QString::fromLatin1(QUrl::toPercentEncoding(target)));
    };

    const struct {
        QUrl address;
        bool loads;
    } cases[] = {
        {QUrl(QStringLiteral("file:///dev/zero")), false},
        {QUrl(local), false},
        {QUrl(QStringLiteral("FILE:") + path), false},
        {movedTo(local), false},
        {movedTo(server + QStringLiteral("/picture.png")), true},
    };
    WebPictureFetcher fetcher;
    QObject asker;
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.address.toString().toStdString());
        bool answered = false;
        std::optional<QByteArray> bytes;
        // The callback runs on every outcome, setting answered, and bytes stays empty when the
        // fetch is refused.
        fetcher.fetch(entry.address, &asker, [&](const std::optional<QByteArray>& got) {
            answered = true;
            bytes = got;
        });
        ASSERT_TRUE(test::waitUntil([&] { return answered; }));
        EXPECT_EQ(bytes.has_value(), entry.loads);
        if (bytes) {
            EXPECT_EQ(*bytes, redPng());
        }
    }
}
